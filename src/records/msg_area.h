// The host's message-area lists: MESSAGES.PB (500-byte records) and the older
// MSGAREAS.PB (300-byte records). Both hold the same fields at different
// offsets, so code that handles "a message area" takes a MsgAreaLayout and
// works for either file through its fields.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/layout.h"

namespace zantor::records {

struct MsgAreaLayout {
  size_t size;  // bytes per record
  Field areaNumber;           // the record's 1-based position, set on every save
  Field name;
  Field msgType, msgKind, msgBase;  // choice codes
  Field path;
  Field nameOption;  // choice code
  Field readLevel, readFlags, writeLevel, writeFlags, sysopLevel, sysopFlags;
  Field originLine;
  Field akaIndex;  // 0 is the first record of AKA.PRO
  Field killRcvdDays, killUnreadDays, maxMsgs;
  Field sysopName;
  Field groups;     // group numbers 1 to 4
  Field allGroups;  // non-zero: the area belongs to all groups
  // Every byte of the record, in order: the fields above and the ranges the
  // program carries through without interpreting them.
  RecordLayout table;
};

// The most areas a message list may hold: the host numbers each area by its
// place in a 16-bit areaNumber, so area 65,536 would be numbered 0 and the
// ones after it would take the numbers of the first areas.
constexpr int32_t MaxMessageAreas = 65535;

extern const MsgAreaLayout MessagesLayout;  // MESSAGES.PB
extern const MsgAreaLayout MsgAreasLayout;  // MSGAREAS.PB

}  // namespace zantor::records
