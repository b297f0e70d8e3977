// FILECFG.PRO: the settings of a file area on the "Files Templet", in the
// area editor and in the global change.
#include "areas/area_types.h"
#include "records/file_area.h"

namespace zantor::areas {

namespace {

namespace file = records::file;
using K = ValueKind;
using E = Editor;

// The pop-ups, and the Yes/No question's texts the group rows share.
constexpr Window Narrow{25, 10, 55, 14}, DriveWindow{25, 10, 65, 14}, Wide{1, 10, 76, 14},
    YesNoWindow{25, 10, 55, 16};
constexpr std::string_view GroupConfirm = "   Update FILECFG.PRO with new Group number   ";

// A setting on the left column of the templet: the label after its letter
// at column 7, the value one blank after the label's colon.
constexpr Shown Left(int row, std::string_view label, Window window = {}, std::string_view prompt = {},
                     int width = 25) {
  return {.label = label, .row = row, .labelColumn = 9, .column = 24, .width = width, .from = 7,
          .window = window, .prompt = prompt};
}
// A path or the name: the label without a letter, the value across the
// rest of the row (where F7's hints for its keys 1 to 3 stand).
constexpr Shown Across(int row, std::string_view label, std::string_view prompt) {
  return {.label = label, .row = row, .labelColumn = 9, .column = 24, .width = 46, .from = 9, .window = Wide,
          .prompt = prompt};
}
// A setting on the right column: "K-Max files:" and the value after it.
constexpr Shown Right(int row, std::string_view label, std::string_view prompt) {
  return {.label = label, .row = row, .labelColumn = 52, .column = 63, .width = 7, .from = 50, .window = Narrow,
          .prompt = prompt};
}
// The key that sets the value asked in its pop-up.
constexpr GlobalKey Sets(char key, std::string_view confirm, int element = 0) {
  return {.key = key, .element = element, .confirm = confirm};
}
// The keys that change a path's drive letter alone.
constexpr GlobalKey DriveOf(char key, std::string_view prompt, std::string_view confirm) {
  return {.key = key, .change = Change::Drive, .confirm = confirm, .window = DriveWindow, .prompt = prompt,
          .length = 1};
}

// The settings in the order --list gives them. The name, which the templet
// has no row for, is on the box row above the paths in the area editor.
constexpr Setting Settings[] = {
    {.name = "name", .field = file::name, .kind = K::Text, .editor = E::Text, .length = 79,
     .shown = {Shown{.label = "Area Name    :", .row = 5, .labelColumn = 9, .editorOnly = true, .column = 24,
                     .width = 46, .from = 9, .window = Wide, .prompt = " Enter area name"}}},
    {.name = "groups", .field = file::groups, .kind = K::Groups, .editor = E::Byte, .length = 3, .min = 0,
     .max = 255,
     .shown = {Left(16, "Group #1     :", Narrow, "  Enter Group 1  Number  "),
               Left(17, "Group #2     :", Narrow, "  Enter Group 2  Number  "),
               Left(18, "Group #3     :", Narrow, "  Enter Group 3  Number  "),
               Left(19, "Group #4     :", Narrow, "  Enter Group 4  Number  ")},
     .keys = {Sets('F', GroupConfirm, 0), Sets('G', GroupConfirm, 1), Sets('H', GroupConfirm, 2),
              Sets('I', GroupConfirm, 3)}},
    {.name = "allGroups", .field = file::allGroups, .kind = K::YesNo, .editor = E::YesNo,
     .shown = {Left(20, "All Groups   :", YesNoWindow, "  In All Groups YES or NO")},
     .keys = {Sets('J', "   Update FILECFG.PRO with new all groups flag  ")}},
    {.name = "level", .field = file::level, .kind = K::Number, .editor = E::Word, .length = 5, .min = 0,
     .max = 65535, .shown = {Left(10, "Access Level :", Narrow, "  Enter Level ")},
     .keys = {Sets('B', "   Update FILECFG.PRO with new levels.  ")}},
    // The flag-set editor confirms itself.
    {.name = "flags", .field = file::flags, .kind = K::Flags, .editor = E::Flags,
     .shown = {Left(9, "Access Flags :", {}, {}, 32)}, .keys = {Sets('A', {})}},
    // The replacement path starts with the one entered last time.
    {.name = "listFile", .field = file::listFile, .kind = K::Text, .editor = E::Text, .length = 79,
     .path = PathKind::File, .shown = {Across(7, "Listing file :", " Enter listing file")},
     .keys = {DriveOf('2', " Enter new drive for file path ", "   Update FILECFG.PRO with new list path  "),
              GlobalKey{.key = '3', .change = Change::ReplacePart,
                        .confirm = "   Update FILECFG.PRO with new drive and path  ", .window = Wide,
                        .prompt = " Enter path to search for", .secondPrompt = " Enter new path ", .length = 70}}},
    {.name = "fileLocation", .field = file::fileLocation, .kind = K::Text, .editor = E::Text, .length = 79,
     .path = PathKind::Directory, .shown = {Across(6, "File Location:", " Enter file location")},
     .keys = {DriveOf('1', " Enter new drive for file path", "   Update FILECFG.PRO with new file path  ")}},
    {.name = "cdromFlags", .field = file::cdromFlags, .kind = K::YesNo, .editor = E::YesNo,
     .shown = {Left(12, "Copy local   :", YesNoWindow, "   Local copy YES or NO")},
     .keys = {Sets('C', "   Update FILECFG.PRO with new Cdrom Flags  ")}},
    // "In TOPFILES" is stored inverted: 0 for Yes.
    {.name = "notInTopFiles", .field = file::notInTopFiles, .kind = K::YesNo, .editor = E::YesNo,
     .inverted = true, .shown = {Left(13, "In TOPFILES  :", YesNoWindow, "  In top files YES or NO")},
     .keys = {Sets('D', "   Update FILECFG.PRO with new top files flags  ")}},
    {.name = "freeArea", .field = file::freeArea, .kind = K::YesNo, .editor = E::YesNo,
     .shown = {Left(14, "Free Area    :", YesNoWindow, "  Is Area Free YES or NO")},
     .keys = {Sets('E', "   Update FILECFG.PRO with new Free Areas   ")}},
    // The integer field with 5 characters: a minus sign and four digits at
    // least.
    {.name = "maxFiles", .field = file::maxFiles, .kind = K::Number, .editor = E::Integer, .length = 5,
     .min = -9999, .max = 32767, .shown = {Right(12, "Max files:", "  Enter MAX files per day")},
     .keys = {Sets('K', "   Update FILECFG.PRO with new MAX files per day   ")}},
    {.name = "maxKb", .field = file::maxKb, .kind = K::Number, .editor = E::Integer, .length = 5, .min = -9999,
     .max = 32767, .shown = {Right(13, "Max Kb   :", "  Enter MAX KB per day")},
     .keys = {Sets('L', "   Update FILECFG.PRO with new MAX KB per day   ")}},
};

}  // namespace

const AreaFileType& FileAreas() {
  static const AreaFileType type{.fileName = "FILECFG.PRO",
                                 .layout = &records::FileAreaLayout,
                                 .recordSize = records::FileAreaRecordSize,
                                 .settings = Settings,
                                 .name = file::name,
                                 .groups = file::groups};
  return type;
}

}  // namespace zantor::areas
