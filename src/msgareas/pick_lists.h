// The pick lists of the message-area global change: the choice lists of the
// four coded fields and the picker of the host's network addresses. Each
// returns the 0-based position of the line picked, which is the value
// stored in the record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace zantor::msgareas {

// Choice lists 1 to 4: message kind, message type, name option, message base.
enum ChoiceListNumber : int { KindList = 1, TypeList = 2, NameOptionList = 3, BaseList = 4 };

// The entries of a choice list, trailing blanks included. The name-option
// list has its fourth entry only while "MESSAGES.PB" is in the directory.
std::vector<std::string_view> ChoiceEntries(int list);

// Shows a choice list over the screen and returns the code picked.
uint16_t ChoiceList(platform::Machine& machine, int list);

// The picker's lines: the addresses of AKA.PRO, at least 20 lines. Lines the
// file has no record for keep what they showed before in this run (empty at
// first).
struct AkaLines {
  std::vector<std::string> lines = std::vector<std::string>(20);
};

// Reads AKA.PRO into the lines and lets the sysop pick one; a file with more
// than 20 addresses makes a longer, scrolling list. Only a line with a record
// of the file can be picked: Enter on another beeps, and Esc or Alt-F10 on
// it picks nothing. AKA.PRO that is missing or not a regular file is told
// as missing, one that cannot be read with its reason, and nothing is
// picked; one cut short gives a box naming the bytes after its last whole
// record, and the list shows the whole records. The file is opened without
// waiting, so a FIFO of the name cannot hold the program.
std::optional<uint16_t> AkaPicker(platform::Machine& machine, AkaLines& aka);

}  // namespace zantor::msgareas
