// MESSAGES.PB and MSGAREAS.PB: the settings of a message area on the
// message-area field menu, in the area editor and in the global change,
// written once for both lists; and which of the two a directory has.
#include <algorithm>
#include <vector>

#include "areas/area_types.h"
#include "storage/area_file.h"

namespace zantor::areas {

namespace {

using K = ValueKind;
using E = Editor;

constexpr Window DriveWindow{25, 10, 65, 14}, Wide{1, 10, 76, 14}, LevelWindow{10, 10, 65, 14},
    SysopWindow{10, 10, 55, 14}, Group1Window{25, 10, 55, 14}, GroupWindow{25, 10, 60, 14},
    YesNoWindow{25, 10, 55, 16}, DaysWindow{25, 10, 65, 14}, LimitWindow{25, 10, 65, 14};

// A setting of the menu's left column: the label after its letter at
// column 3 (or, for the fields without a letter, after the blanks there),
// the value from column 22, where the menu's own texts of the choices
// stand.
constexpr Shown Left(int row, std::string_view label, int width, Window window = {}, std::string_view prompt = {},
                     int from = 3) {
  return {.label = label, .row = row, .labelColumn = 7, .column = 22, .width = width, .from = from,
          .window = window, .prompt = prompt};
}
// A level: one blank after its colon, in the five blanks before the flags'
// letter.
constexpr Shown Level(int row, std::string_view label, std::string_view prompt) {
  return {.label = label, .row = row, .labelColumn = 7, .column = 21, .width = 5, .align = Align::OneIn, .from = 3,
          .window = LevelWindow, .prompt = prompt};
}
// Flags: after the letter at column 26 and the label, where the menu's
// dashes are.
constexpr Shown FlagsAt(int row, int labelColumn, std::string_view label) {
  return {.label = label, .row = row, .labelColumn = labelColumn, .column = 43, .width = 32, .from = 26};
}
// A group number: one blank after its colon in the right column.
constexpr Shown Group(int row, std::string_view label, Window window, std::string_view prompt) {
  return {.label = label, .row = row, .labelColumn = 55, .column = 66, .width = 12, .from = 51, .window = window,
          .prompt = prompt};
}
// The days and the message limit, right-aligned in the blanks before
// "days" and "msgs".
constexpr Shown Before(int row, int labelColumn, std::string_view label, Window window, std::string_view prompt) {
  return {.label = label, .row = row, .labelColumn = labelColumn, .column = 65, .width = 5, .align = Align::Right,
          .from = 45, .window = window, .prompt = prompt};
}

// The settings of a layout in the order --list gives them; a text takes as
// many characters as its field holds besides its zero byte. The Yes/No
// questions of the global change name the list (older: MSGAREAS.PB) where
// the two differ.
std::vector<Setting> MsgSettings(const records::MsgAreaLayout& l, bool older) {
  auto either = [older](std::string_view messages, std::string_view msgAreas) { return older ? msgAreas : messages; };
  auto text = [](const records::Field& f, Shown shown, std::array<GlobalKey, 4> keys = {},
                 PathKind path = PathKind::None) {
    return Setting{.name = f.name, .field = f, .kind = K::Text, .editor = E::Text, .length = f.size - 1,
                   .path = path, .shown = {shown}, .keys = keys};
  };
  const std::string_view pickConfirm = either("   Update MESSAGES.PB  ", "   Update MSGAREAS.PB    ");
  auto choice = [&](const records::Field& f, uint8_t list, uint8_t offered, Shown shown, char key) {
    return Setting{.name = f.name, .field = f, .kind = K::Choice, .editor = E::Choice, .list = list,
                   .offered = offered, .shown = {shown}, .keys = {GlobalKey{.key = key, .confirm = pickConfirm}}};
  };
  const std::string_view levelConfirm =
      either("   Update MESSAGES.PB with new Level ", "   Update MSGAREAS.PB with new Level ");
  auto level = [&](const records::Field& f, Shown shown, char key) {
    return Setting{.name = f.name, .field = f, .kind = K::Number, .editor = E::Word, .length = 5, .min = 0,
                   .max = 65535, .shown = {shown}, .keys = {GlobalKey{.key = key, .confirm = levelConfirm}}};
  };
  // The flag-set editor confirms itself.
  auto flags = [](const records::Field& f, Shown shown, char key) {
    return Setting{.name = f.name, .field = f, .kind = K::Flags, .editor = E::Flags, .shown = {shown},
                   .keys = {GlobalKey{.key = key}}};
  };
  // The integer field with Length characters: a minus sign and one digit
  // fewer at the least.
  auto integer = [](const records::Field& f, int length, Shown shown, GlobalKey key) {
    int32_t most = 1;
    for (int i = 0; i < length; ++i) most *= 10;
    return Setting{.name = f.name, .field = f, .kind = K::Number, .editor = E::Integer, .length = length,
                   .min = -(most / 10 - 1), .max = std::min<int32_t>(most - 1, INT16_MAX), .shown = {shown},
                   .keys = {key}};
  };
  const std::string_view groupConfirm =
      either("   Update MESSAGES.PB with new Group number   ", "   Update MSGAREAS.PB with new Group number   ");
  std::vector<Setting> s = {
      text(l.name, Left(3, "Name         :", 28, Wide, " Enter area name", 7)),
      {.name = "groups", .field = l.groups, .kind = K::Groups, .editor = E::Byte, .length = 3, .min = 0, .max = 255,
       .shown = {Group(3, "Group #1 :", Group1Window, "  Enter Group 1  Number  "),
                 Group(4, "Group #2 :", GroupWindow, "  Enter Group 2  Number  "),
                 Group(5, "Group #3 :", GroupWindow, "  Enter Group 3  Number  "),
                 Group(6, "Group #4 :", GroupWindow, "  Enter Group 4  Number  ")},
       // The older list's question for group 4 is the host's, as it was.
       .keys = {GlobalKey{.key = 'K', .element = 0, .confirm = groupConfirm},
                GlobalKey{.key = 'L', .element = 1, .confirm = groupConfirm},
                GlobalKey{.key = 'M', .element = 2, .confirm = groupConfirm},
                GlobalKey{.key = 'N', .element = 3,
                          .confirm = either(groupConfirm, "   Update MGSAREAS.PB with new Group number   ")}}},
      {.name = "allGroups", .field = l.allGroups, .kind = K::YesNo, .editor = E::YesNo,
       .shown = {Shown{.label = "All groups :", .row = 8, .labelColumn = 55, .column = 68, .width = 10, .from = 51,
                       .window = YesNoWindow, .prompt = "  In All Groups YES or NO"}},
       .keys = {GlobalKey{.key = 'O',
                          .confirm = either("   Update MESSAGES.PB with new all groups flag  ",
                                            "   Update MSGAREAS.PB with new all groups flag  ")}}},
      choice(l.msgKind, 1, 4, Left(5, "Message Kind :", 28), 'A'),
      choice(l.msgType, 2, 4, Left(6, "Message Type :", 28), 'B'),
      // The name-option list offers its fourth text only beside MESSAGES.PB.
      choice(l.nameOption, 3, older ? 3 : 4, Left(7, "Name Options :", 28), 'C'),
      choice(l.msgBase, 4, 4, Left(8, "Message Base :", 28), 'D'),
      // The path across its row, where F7's hints for its keys 1 and 2
      // stand on its menu; the replacement starts with the text entered
      // last time, and each path changed is shown.
      text(l.path,
           Shown{.label = "Path", .row = 4, .labelColumn = 7, .column = 12, .width = 38, .from = 7, .window = Wide,
                 .prompt = " Enter area path"},
           {GlobalKey{.key = '1', .change = Change::Drive, .confirm = "   Update MESSAGES.PB with new drive ",
                      .window = DriveWindow, .prompt = " Enter new drive for area path", .length = 1},
            GlobalKey{.key = '2', .change = Change::ReplacePart,
                      .confirm = "   Update Messages.PB with new drive and path  ", .window = Wide,
                      .prompt = " Enter path to Update ", .secondPrompt = " Enter path to replace old path ",
                      .length = 70, .showNewText = true}},
           PathKind::MessageBase),
      level(l.readLevel, Level(10, "Read Level   :", " Enter level needed to read messages in this area"), 'E'),
      flags(l.readFlags, FlagsAt(10, 31, "Read Flags:"), 'P'),
      level(l.writeLevel, Level(11, "Write Level  :", " Enter level needed to write messages in this area"), 'F'),
      flags(l.writeFlags, FlagsAt(11, 30, "Write Flags:"), 'Q'),
      level(l.sysopLevel, Level(12, "Sysop Level  :", " Enter level needed for sysop access in this area"), 'G'),
      flags(l.sysopFlags, FlagsAt(12, 30, "Sysop Flags:"), 'R'),
      {.name = "akaIndex", .field = l.akaIndex, .kind = K::AkaIndex, .editor = E::AkaPicker, .min = 0,
       .max = 65535, .shown = {Left(15, "Use AKA      :", 56)},
       .keys = {GlobalKey{.key = 'I',
                          .confirm = either("   Update MESSAGES.PB with new AKA number   ",
                                            "   Update MSGAREAS.PB with new AKA number   ")}}},
      // The same bytes as an address of AKA.PRO.
      {.name = "aka", .field = l.akaIndex, .kind = K::Address},
      text(l.originLine, Left(14, "Origin Line  :", 56, Wide, " Enter new Origin line "),
           {GlobalKey{.key = 'H', .confirm = "   Update Messages.PB with new origin line  "}}),
      // 35 characters: in either layout the two bytes after the name are
      // the host's reply area.
      text(l.sysopName, Left(19, "Sysop        :", 56, SysopWindow, "  Enter Sysop name  "),
           {GlobalKey{.key = 'J',
                      .confirm = either("   Update MESSAGES.PB with new Sysop name  ",
                                        "   Update MSGAREAS.PB with new Sysop name   ")}}),
      integer(l.killUnreadDays, 3,
              Before(16, 54, "Kill after", DaysWindow, "  Enter Max days to keep unread MAIL "),
              GlobalKey{.key = 'S', .confirm = "   Update MESSAGES.PB with new MAX days for unread mail "}),
      integer(l.killRcvdDays, 3,
              Before(17, 49, "Kill rcvd after", DaysWindow, "  Enter MAX days to keep received mail"),
              GlobalKey{.key = 'T', .confirm = "   Update MESSAGES.PB with new MAX days to keep received mail  "}),
      integer(l.maxMsgs, 4, Before(18, 61, "Max", LimitWindow, "  Enter MAX messages for this area"),
              GlobalKey{.key = 'U', .confirm = "   Update Messages.PB  with new MAX messages for this areas "}),
  };
  // The fields only MESSAGES.PB has, which its menu labels and leaves
  // without a key.
  if (!older) {
    const records::RecordLayout& t = l.table;
    s.push_back({.name = "replyBoard", .field = t.Find("replyBoard"), .kind = K::Number, .editor = E::Integer,
                 .length = 5, .min = 0, .max = INT16_MAX,
                 .shown = {Left(18, "Reply Area   :", 22, LimitWindow, "  Enter reply area number", 7)}});
    s.push_back(text(t.Find("echoTag"), Left(16, "EchoMail Tag :", 22, Wide, " Enter EchoMail tag", 7)));
    s.push_back(text(t.Find("qwkName"), Left(17, "QWK Area Name:", 22, SysopWindow, " Enter QWK area name", 7)));
  }
  return s;
}

AreaFileType MsgType(std::string_view fileName, const records::MsgAreaLayout& l, std::span<const Setting> settings) {
  return {.fileName = fileName,
          .layout = &l.table,
          .recordSize = l.size,
          .settings = settings,
          .name = l.name,
          .groups = l.groups,
          .areaNumber = l.areaNumber,
          .maxAreas = records::MaxMessageAreas,
          .messages = &l};
}

}  // namespace

const AreaFileType& Messages() {
  static const std::vector<Setting> settings = MsgSettings(records::MessagesLayout, false);
  static const AreaFileType type = MsgType("MESSAGES.PB", records::MessagesLayout, settings);
  return type;
}

const AreaFileType& MsgAreas() {
  static const std::vector<Setting> settings = MsgSettings(records::MsgAreasLayout, true);
  static const AreaFileType type = MsgType("MSGAREAS.PB", records::MsgAreasLayout, settings);
  return type;
}

MessageList FindMessageList() {
  struct Entry {
    const AreaFileType* type;
    storage::AreaFile file;
  };
  std::array<Entry, 2> lists = {Entry{&Messages(), storage::ResolveAreaFile(Messages().fileName)},
                                Entry{&MsgAreas(), storage::ResolveAreaFile(MsgAreas().fileName)}};
  MessageList found;
  if (lists[0].file.present() && lists[1].file.present()) {
    found.both = true;
    return found;
  }
  for (bool presentOnly : {true, false})
    for (const Entry& e : lists)
      if (e.file.state != storage::AreaFileState::Missing && (e.file.present() || !presentOnly)) {
        found.type = e.type;
        found.regular = e.file.present();
        return found;
      }
  return found;
}

}  // namespace zantor::areas
