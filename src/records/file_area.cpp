#include "records/file_area.h"

namespace zantor::records {

namespace {
constexpr Field Fields[] = {
    file::name,       file::listFile, file::fileLocation,  file::level,    file::flags,
    file::cdromFlags, file::maxFiles, file::maxKb,         file::notInTopFiles,
    file::freeArea,   file::groups,   file::allGroups, file::reserved,
};

using K = ValueKind;
using E = Editor;

// The settings in the order --list gives them; the labels and keys of the
// "Files Templet", the editors and lengths of its global change. The name,
// which the templet has no row for, has a label of its own.
constexpr FieldSetting Settings[] = {
    {.name = "name", .field = file::name, .kind = K::Text, .editor = E::Text, .length = 79,
     .labels = "Area Name    :"},
    {.name = "groups", .field = file::groups, .kind = K::Groups, .editor = E::Byte, .length = 3, .min = 0,
     .max = 255, .labels = "Group #1     :|Group #2     :|Group #3     :|Group #4     :", .keys = "FGHI"},
    {.name = "allGroups", .field = file::allGroups, .kind = K::YesNo, .editor = E::YesNo,
     .labels = "All Groups   :", .keys = "J"},
    {.name = "level", .field = file::level, .kind = K::Number, .editor = E::Word, .length = 5, .min = 0,
     .max = 65535, .labels = "Access Level :", .keys = "B"},
    {.name = "flags", .field = file::flags, .kind = K::Flags, .editor = E::Flags, .labels = "Access Flags :",
     .keys = "A"},
    {.name = "listFile", .field = file::listFile, .kind = K::Text, .editor = E::Text, .length = 79,
     .labels = "Listing file :", .keys = "23"},
    {.name = "fileLocation", .field = file::fileLocation, .kind = K::Text, .editor = E::Text, .length = 79,
     .labels = "File Location:", .keys = "1"},
    {.name = "cdromFlags", .field = file::cdromFlags, .kind = K::YesNo, .editor = E::YesNo,
     .labels = "Copy local   :", .keys = "C"},
    // "In TOPFILES" is stored inverted: 0 for Yes.
    {.name = "notInTopFiles", .field = file::notInTopFiles, .kind = K::YesNo, .editor = E::YesNo,
     .labels = "In TOPFILES  :", .keys = "D", .inverted = true},
    {.name = "freeArea", .field = file::freeArea, .kind = K::YesNo, .editor = E::YesNo, .labels = "Free Area    :",
     .keys = "E"},
    // EnterInteger with 5 characters: a minus sign and four digits at least.
    {.name = "maxFiles", .field = file::maxFiles, .kind = K::Number, .editor = E::Integer, .length = 5,
     .min = -9999, .max = 32767, .labels = "Max files:", .keys = "K"},
    {.name = "maxKb", .field = file::maxKb, .kind = K::Number, .editor = E::Integer, .length = 5, .min = -9999,
     .max = 32767, .labels = "Max Kb   :", .keys = "L"},
};
}  // namespace

const RecordLayout FileAreaLayout{"FileAreaRecord", FileAreaRecordSize, Fields};

const FieldTable& FileAreaFields() {
  static const FieldTable table{"FILECFG.PRO", FileAreaRecordSize, Settings};
  return table;
}

}  // namespace zantor::records
