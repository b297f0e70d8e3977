/*
 * Gathers the field constants of the header into one table, in offset order, and publishes it with
 * the record size as FileAreaLayout.
 */
#include "records/file_area.h"

namespace zantor::records {

namespace {
constexpr Field Fields[] = {
    file::name,       file::listFile, file::fileLocation,  file::level,    file::flags,
    file::cdromFlags, file::maxFiles, file::maxKb,         file::notInTopFiles,
    file::freeArea,   file::groups,   file::allGroups, file::reserved,
};
}  // namespace

const RecordLayout FileAreaLayout{"FileAreaRecord", FileAreaRecordSize, Fields};

}  // namespace zantor::records
