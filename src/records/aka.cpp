#include "records/aka.h"

namespace zantor::records {

namespace {
constexpr Field Fields[] = {aka::zone, aka::net, aka::node, aka::point};
}  // namespace

const RecordLayout AkaLayout{"AkaRecord", AkaRecordSize, Fields};

std::string FormatAka(const uint8_t* rec) {
  return std::to_string(GetI16(rec, aka::zone)) + ":" + std::to_string(GetI16(rec, aka::net)) + "/" +
         std::to_string(GetI16(rec, aka::node)) + "." + std::to_string(GetI16(rec, aka::point));
}

}  // namespace zantor::records
