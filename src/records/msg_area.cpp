#include "records/msg_area.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zantor::records {

namespace {

// MESSAGES.PB, 500 bytes.
namespace m500 {
constexpr Field areaNumber{"areaNumber", 0, 2, FieldKind::U16};
constexpr Field name{"name", 4, 81, FieldKind::Text};
constexpr Field msgType{"msgType", 85, 1, FieldKind::U8};
constexpr Field msgKind{"msgKind", 86, 1, FieldKind::U8};
constexpr Field msgBase{"msgBase", 87, 1, FieldKind::U8};
constexpr Field path{"path", 88, 81, FieldKind::Text};
constexpr Field nameOption{"nameOption", 169, 1, FieldKind::U8};
constexpr Field readLevel{"readLevel", 170, 2, FieldKind::U16};
constexpr Field readFlags{"readFlags", 172, 4, FieldKind::Flags};
constexpr Field writeLevel{"writeLevel", 180, 2, FieldKind::U16};
constexpr Field writeFlags{"writeFlags", 182, 4, FieldKind::Flags};
constexpr Field sysopLevel{"sysopLevel", 190, 2, FieldKind::U16};
constexpr Field sysopFlags{"sysopFlags", 192, 4, FieldKind::Flags};
constexpr Field originLine{"originLine", 200, 62, FieldKind::Text};
constexpr Field akaIndex{"akaIndex", 262, 2, FieldKind::U16};
constexpr Field killRcvdDays{"killRcvdDays", 264, 2, FieldKind::I16};
constexpr Field killUnreadDays{"killUnreadDays", 266, 2, FieldKind::I16};
constexpr Field maxMsgs{"maxMsgs", 268, 2, FieldKind::I16};
// 36 bytes, 35 characters and the zero byte: the two bytes after it are the
// host's reply area.
constexpr Field sysopName{"sysopName", 270, 36, FieldKind::Text};
// The number of the area where replies go.
constexpr Field replyBoard{"replyBoard", 306, 2, FieldKind::I16};
constexpr Field echoTag{"echoTag", 308, 61, FieldKind::Text};
constexpr Field qwkName{"qwkName", 369, 13, FieldKind::Text};
constexpr Field groups{"groups", 382, 4, FieldKind::Bytes};
constexpr Field allGroups{"allGroups", 386, 1, FieldKind::U8};

constexpr Field Table[] = {
    areaNumber,  {"", 2, 2, FieldKind::Bytes},
    name,        msgType,
    msgKind,     msgBase,
    path,        nameOption,
    readLevel,   readFlags,
    {"", 176, 4, FieldKind::Bytes},
    writeLevel,  writeFlags,
    {"", 186, 4, FieldKind::Bytes},
    sysopLevel,  sysopFlags,
    {"", 196, 4, FieldKind::Bytes},
    originLine,  akaIndex,
    killRcvdDays, killUnreadDays,
    maxMsgs,     sysopName,
    replyBoard,  echoTag,
    qwkName,
    groups,      allGroups,
    {"", 387, 113, FieldKind::Bytes},
};
}  // namespace m500

// MSGAREAS.PB, 300 bytes: the same fields, packed, with shorter texts.
namespace m300 {
constexpr Field areaNumber{"areaNumber", 0, 2, FieldKind::U16};
constexpr Field name{"name", 2, 31, FieldKind::Text};
constexpr Field msgType{"msgType", 33, 1, FieldKind::U8};
constexpr Field msgKind{"msgKind", 34, 1, FieldKind::U8};
constexpr Field msgBase{"msgBase", 35, 1, FieldKind::U8};
constexpr Field path{"path", 36, 80, FieldKind::Text};
constexpr Field nameOption{"nameOption", 116, 1, FieldKind::U8};
constexpr Field readLevel{"readLevel", 117, 2, FieldKind::U16};
constexpr Field readFlags{"readFlags", 119, 4, FieldKind::Flags};
constexpr Field writeLevel{"writeLevel", 123, 2, FieldKind::U16};
constexpr Field writeFlags{"writeFlags", 125, 4, FieldKind::Flags};
constexpr Field sysopLevel{"sysopLevel", 129, 2, FieldKind::U16};
constexpr Field sysopFlags{"sysopFlags", 131, 4, FieldKind::Flags};
constexpr Field originLine{"originLine", 135, 62, FieldKind::Text};
constexpr Field akaIndex{"akaIndex", 197, 2, FieldKind::U16};
constexpr Field killRcvdDays{"killRcvdDays", 199, 2, FieldKind::I16};
constexpr Field killUnreadDays{"killUnreadDays", 201, 2, FieldKind::I16};
constexpr Field maxMsgs{"maxMsgs", 203, 2, FieldKind::I16};
// 36 bytes, 35 characters and the zero byte, as in MESSAGES.PB: byte 241
// after it is the first of the host's reply area.
constexpr Field sysopName{"sysopName", 205, 36, FieldKind::Text};
constexpr Field groups{"groups", 277, 4, FieldKind::Bytes};
constexpr Field allGroups{"allGroups", 281, 1, FieldKind::U8};

constexpr Field Table[] = {
    areaNumber,  name,        msgType,      msgKind,        msgBase,
    path,        nameOption,  readLevel,    readFlags,      writeLevel,
    writeFlags,  sysopLevel,  sysopFlags,   originLine,     akaIndex,
    killRcvdDays, killUnreadDays, maxMsgs,  sysopName,
    {"", 241, 36, FieldKind::Bytes},
    groups,      allGroups,
    {"", 282, 18, FieldKind::Bytes},
};
}  // namespace m300

}  // namespace

#define ZANTOR_MSG_FIELDS(ns)                                                                            \
  ns::areaNumber, ns::name, ns::msgType, ns::msgKind, ns::msgBase, ns::path, ns::nameOption,            \
      ns::readLevel, ns::readFlags, ns::writeLevel, ns::writeFlags, ns::sysopLevel, ns::sysopFlags,     \
      ns::originLine, ns::akaIndex, ns::killRcvdDays, ns::killUnreadDays, ns::maxMsgs, ns::sysopName,   \
      ns::groups, ns::allGroups

const MsgAreaLayout MessagesLayout{"MESSAGES.PB", 500, ZANTOR_MSG_FIELDS(m500), {"MsgAreaRecord", 500, m500::Table}};
const MsgAreaLayout MsgAreasLayout{"MSGAREAS.PB", 300, ZANTOR_MSG_FIELDS(m300),
                                   {"OldMsgAreaRecord", 300, m300::Table}};

#undef ZANTOR_MSG_FIELDS

namespace {

// The settings of a layout in the order --list gives them, with the labels
// and keys of the message-area field menu and the editors of its global
// change; a text takes as many characters as its field holds besides its
// zero byte.
std::vector<FieldSetting> MsgSettings(const MsgAreaLayout& l) {
  using K = ValueKind;
  using E = Editor;
  auto text = [](const Field& f, std::string_view label, std::string_view keys) {
    return FieldSetting{.name = f.name, .field = f, .kind = K::Text, .editor = E::Text, .length = f.size - 1,
                     .labels = label, .keys = keys};
  };
  auto choice = [](const Field& f, std::string_view label, std::string_view key, uint8_t list, uint8_t offered) {
    return FieldSetting{.name = f.name, .field = f, .kind = K::Choice, .editor = E::Choice, .labels = label,
                     .keys = key, .list = list, .offered = offered};
  };
  auto level = [](const Field& f, std::string_view label, std::string_view key) {
    return FieldSetting{.name = f.name, .field = f, .kind = K::Number, .editor = E::Word, .length = 5, .min = 0,
                     .max = 65535, .labels = label, .keys = key};
  };
  auto flags = [](const Field& f, std::string_view label, std::string_view key) {
    return FieldSetting{.name = f.name, .field = f, .kind = K::Flags, .editor = E::Flags, .labels = label, .keys = key};
  };
  // EnterInteger with Length characters: a minus sign and one digit fewer
  // at the least.
  auto integer = [](const Field& f, std::string_view label, std::string_view key, int length) {
    int32_t most = 1;
    for (int i = 0; i < length; ++i) most *= 10;
    return FieldSetting{.name = f.name, .field = f, .kind = K::Number, .editor = E::Integer, .length = length,
                     .min = -(most / 10 - 1), .max = std::min<int32_t>(most - 1, INT16_MAX), .labels = label,
                     .keys = key};
  };
  // The name-option list offers its fourth text only beside MESSAGES.PB.
  const uint8_t nameOptions = l.size == 500 ? 4 : 3;
  std::vector<FieldSetting> s = {
      text(l.name, "Name         :", ""),
      {.name = "groups", .field = l.groups, .kind = K::Groups, .editor = E::Byte, .length = 3, .min = 0, .max = 255,
       .labels = "Group #1 :|Group #2 :|Group #3 :|Group #4 :", .keys = "KLMN"},
      {.name = "allGroups", .field = l.allGroups, .kind = K::YesNo, .editor = E::YesNo, .labels = "All groups :",
       .keys = "O"},
      choice(l.msgKind, "Message Kind :", "A", 1, 4),
      choice(l.msgType, "Message Type :", "B", 2, 4),
      choice(l.nameOption, "Name Options :", "C", 3, nameOptions),
      choice(l.msgBase, "Message Base :", "D", 4, 4),
      text(l.path, "Path", "12"),
      level(l.readLevel, "Read Level   :", "E"),
      flags(l.readFlags, "Read Flags:", "P"),
      level(l.writeLevel, "Write Level  :", "F"),
      flags(l.writeFlags, "Write Flags:", "Q"),
      level(l.sysopLevel, "Sysop Level  :", "G"),
      flags(l.sysopFlags, "Sysop Flags:", "R"),
      {.name = "akaIndex", .field = l.akaIndex, .kind = K::AkaIndex, .editor = E::AkaPicker, .min = 0,
       .max = 65535, .labels = "Use AKA      :", .keys = "I"},
      // The same bytes as an address of AKA.PRO.
      {.name = "aka", .field = l.akaIndex, .kind = K::Address},
      text(l.originLine, "Origin Line  :", "H"),
      text(l.sysopName, "Sysop        :", "J"),
      integer(l.killUnreadDays, "Kill after", "S", 3),
      integer(l.killRcvdDays, "Kill rcvd after", "T", 3),
      integer(l.maxMsgs, "Max", "U", 4),
  };
  // The fields only MESSAGES.PB has, which its menu labels and leaves
  // without a key.
  for (const Field& f : l.table.fields) {
    if (f.name == "replyBoard")
      s.push_back({.name = f.name, .field = f, .kind = K::Number, .editor = E::Integer, .length = 5, .min = 0,
                   .max = INT16_MAX, .labels = "Reply Area   :"});
    if (f.name == "echoTag") s.push_back(text(f, "EchoMail Tag :", ""));
    if (f.name == "qwkName") s.push_back(text(f, "QWK Area Name:", ""));
  }
  return s;
}

}  // namespace

const FieldTable& MsgAreaFields(const MsgAreaLayout& layout) {
  static const std::vector<FieldSetting> messages = MsgSettings(MessagesLayout), msgAreas = MsgSettings(MsgAreasLayout);
  static const FieldTable tables[] = {{MessagesLayout.fileName, MessagesLayout.size, messages},
                                      {MsgAreasLayout.fileName, MsgAreasLayout.size, msgAreas}};
  return layout.size == MsgAreasLayout.size ? tables[1] : tables[0];
}

}  // namespace zantor::records
