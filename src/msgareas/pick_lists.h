// The pick lists of the message-area global change: the choice lists of the
// four coded fields and the picker of the host's network addresses. Each
// returns the 0-based position of the line picked, which is the value
// stored in the record.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/global_change.h"
#include "platform/key_table.h"
#include "platform/machine.h"
#include "storage/area_file.h"

namespace zantor::msgareas {

// The keys of a pick list, in the order of the manual: the list browser's
// moving keys, and Enter, Esc and Alt-F10, which close it. Enter on a line
// without an entry beeps instead.
struct PickList;
std::span<const platform::KeyRow<PickList>> PickListKeys();

// Choice lists 1 to 4: message kind, message type, name option, message base.
enum ChoiceListNumber : int { KindList = 1, TypeList = 2, NameOptionList = 3, BaseList = 4 };

// The entries of a choice list, trailing blanks included. The name-option
// list has its fourth entry only while MESSAGES.PB is in the directory.
std::vector<std::string_view> ChoiceEntries(int list);

// Where a pick list starts and what Esc means there. The global change
// starts on the first line and takes the highlighted line whichever key
// closes the list; the area editor starts on the area's own value, and Esc
// or Alt-F10 there picks nothing, so that the value stays.
struct PickFrom {
  int line = 0;  // the position, from 0, the highlight starts on (the first line when there is none)
  bool escPicksNothing = false;
};

// Shows a choice list over the screen and returns the code picked.
uint16_t ChoiceList(platform::Machine& machine, int list);
// The same from a starting line: the code picked, nothing for Esc or
// Alt-F10 when the start says so.
std::optional<uint16_t> ChoiceList(platform::Machine& machine, int list, const PickFrom& from);

// The picker's lines: the addresses of AKA.PRO, at least 20 lines. Lines the
// file has no record for keep what they showed before in this run (empty at
// first).
struct AkaLines {
  std::vector<std::string> lines = std::vector<std::string>(20);
};

// The pick of a setting's list: the choice list of a Choice setting, the AKA
// picker (on these lines) for the address; from the first line without a
// current value, from the area's own value with one.
desktop::PickHook PickFromLists(AkaLines& aka);

// Reads AKA.PRO into the lines and lets the sysop pick one; a file with more
// than 20 addresses makes a longer, scrolling list. Only a line with a record
// of the file can be picked: Enter on another beeps, and Esc or Alt-F10 on
// it picks nothing. AKA.PRO that is missing or not a regular file is told
// as missing, one that cannot be read with its reason, and nothing is
// picked; one cut short gives a box naming the bytes after its last whole
// record, and the list shows the whole records. The file is opened without
// waiting, so a FIFO of the name cannot hold the program. The highlight
// starts on the line From names when there is one; Esc and Alt-F10 pick
// nothing on any line when From says so.
std::optional<uint16_t> AkaPicker(platform::Machine& machine, AkaLines& aka, const PickFrom& from = {});

// The whole records of the address file at Path, as many as an akaIndex can
// name (65,536), read a block at a time without waiting; its stamp (the
// size of the whole file) in Stamp; why it could not be read, the records
// then none.
std::optional<storage::FileError> ReadAkaFile(const std::string& path, std::vector<uint8_t>& bytes,
                                                 storage::FileStamp& stamp);
// The whole records of AKA.PRO, as many as an akaIndex can name, read without
// waiting; nothing when there is none to read (missing, not a regular file,
// unreadable). For showing an area's address, not for telling why.
std::vector<uint8_t> ReadAkaRecords();

}  // namespace zantor::msgareas
