/*
 * Describes two message-area record formats as byte offsets, with one namespace per format and the
 * same constant names in both. Each namespace also has a Table covering its whole record in order,
 * where nameless entries stand for ranges that have no constant. A macro at the end expands one
 * field list for either namespace, so both public layouts fill MsgAreaLayout alike and a caller
 * changes format just by taking the other layout.
 */
#include "records/msg_area.h"

#include <cstdint>

namespace zantor::records {

namespace {

// MESSAGES.PB, 500 bytes.
namespace m500 {
constexpr Field areaNumber{"areaNumber", 0, 2, FieldKind::U16};
// Starts at 4 because bytes 2 and 3 are a nameless range in Table. 81 bytes hold 80 characters and
// the zero byte.
constexpr Field name{"name", 4, 81, FieldKind::Text};
constexpr Field msgType{"msgType", 85, 1, FieldKind::U8};
constexpr Field msgKind{"msgKind", 86, 1, FieldKind::U8};
constexpr Field msgBase{"msgBase", 87, 1, FieldKind::U8};
constexpr Field path{"path", 88, 81, FieldKind::Text};
constexpr Field nameOption{"nameOption", 169, 1, FieldKind::U8};
constexpr Field readLevel{"readLevel", 170, 2, FieldKind::U16};
constexpr Field readFlags{"readFlags", 172, 4, FieldKind::Flags};
// readFlags ends at 176, and four bytes without a constant lie before this field. The same gap
// follows writeFlags and sysopFlags.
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
// Like replyBoard and qwkName, this has no counterpart in m300 and so no member in MsgAreaLayout;
// it is reached through the table.
constexpr Field echoTag{"echoTag", 308, 61, FieldKind::Text};
constexpr Field qwkName{"qwkName", 369, 13, FieldKind::Text};
constexpr Field groups{"groups", 382, 4, FieldKind::Bytes};
constexpr Field allGroups{"allGroups", 386, 1, FieldKind::U8};

// The entries must stay in offset order and leave no gap: the last starts at 387 and 387 + 113 =
// 500. When a field is moved or resized, the nameless range beside it has to change too.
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
// 31 bytes hold 30 characters, against 80 in m500, so a longer name from there is cut when stored
// here.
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
// Follows the 36 carried bytes that start at 241: 241 + 36 = 277.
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

// The order must be that of the members of MsgAreaLayout, which is filled by position. They are
// all of type Field, so two swapped entries would still compile and would read the wrong bytes. A
// macro is used since a namespace cannot be a template argument.
#define ZANTOR_MSG_FIELDS(ns)                                                                            \
  ns::areaNumber, ns::name, ns::msgType, ns::msgKind, ns::msgBase, ns::path, ns::nameOption,            \
      ns::readLevel, ns::readFlags, ns::writeLevel, ns::writeFlags, ns::sysopLevel, ns::sysopFlags,     \
      ns::originLine, ns::akaIndex, ns::killRcvdDays, ns::killUnreadDays, ns::maxMsgs, ns::sysopName,   \
      ns::groups, ns::allGroups

// The record size appears twice, for the layout and for its table, and both must agree. The table
// only points at m500::Table, which lasts as long as the program.
const MsgAreaLayout MessagesLayout{500, ZANTOR_MSG_FIELDS(m500), {"MsgAreaRecord", 500, m500::Table}};
const MsgAreaLayout MsgAreasLayout{300, ZANTOR_MSG_FIELDS(m300),
                                   {"OldMsgAreaRecord", 300, m300::Table}};

#undef ZANTOR_MSG_FIELDS

}  // namespace zantor::records
