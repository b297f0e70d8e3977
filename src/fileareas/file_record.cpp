/*
 * Gathers the field descriptors into FileAreaLayout in offset order, name to reserved, so that
 * together they cover the 266 bytes without a gap.
 */
#include "fileareas/file_record.h"

namespace zantor::fileareas {

namespace {
constexpr ui::Field Fields[] = {
    field::name,       field::listFile, field::fileLocation,  field::level,    field::flags,
    field::cdromFlags, field::maxFiles, field::maxKb,         field::notInTopFiles,
    field::freeArea,   field::groups,   field::notInAllGroups, field::reserved,
};
}  // namespace

const ui::RecordLayout FileAreaLayout{"FileAreaRecord", FileAreaRecordSize, Fields};

}  // namespace zantor::fileareas
