// The host's three area files, each described once: FILECFG.PRO, and the
// message lists MESSAGES.PB and the older MSGAREAS.PB. A description holds
// the file's name, its record layout, the fields the desktop's lines show,
// and one row per setting (areas/setting.h); the desktops, their area
// editor and global change, and the command line's options are made from
// it. Which message list a directory has is decided here too.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "areas/setting.h"
#include "records/layout.h"
#include "records/msg_area.h"

namespace zantor::areas {

struct AreaFileType {
  // As the host spells it: the file is looked up without regard to case,
  // and messages name it so.
  std::string_view fileName = {};
  // Every byte of a record, in order.
  const records::RecordLayout* layout = nullptr;
  size_t recordSize = 0;
  // The settings in the order --list gives them.
  std::span<const Setting> settings = {};
  // The area's name and its four group numbers, as the desktop's lines
  // show them.
  records::Field name = {}, groups = {};
  // The record's position (from 1), set on every save; nothing where the
  // file keeps none.
  std::optional<records::Field> areaNumber = {};
  // The most areas the host can number in the file; 0 where it sets no
  // limit of its own.
  int32_t maxAreas = 0;
  // A message list's named fields; nullptr for the file areas.
  const records::MsgAreaLayout* messages = nullptr;

  // The setting of that name; nullptr when the file has none.
  const Setting* Find(std::string_view name) const;
  // The setting a key of the global change selects (upper case), and the
  // key and the element it changes; nullptr when the key selects none.
  const Setting* FindKey(char key, int* element = nullptr, const GlobalKey** globalKey = nullptr) const;
};

const AreaFileType& FileAreas();  // FILECFG.PRO
const AreaFileType& Messages();   // MESSAGES.PB
const AreaFileType& MsgAreas();   // MSGAREAS.PB

// The message list of the current directory. The host reads one of the two
// files: a directory where both are regular files has none the program may
// take, and the sysop is told so (BothMessageLists) on the screen and on
// the command line alike. A name of either file in any letter case counts.
struct MessageList {
  // The list: the one regular file of the two; where neither is one, the
  // first that has an entry of its name at all (a directory, a FIFO ...:
  // the caller says what it is). nullptr for neither, or both.
  const AreaFileType* type = nullptr;
  bool regular = false;  // type is a regular file
  bool both = false;     // both are regular files
};
MessageList FindMessageList();

// What the sysop is told when both message lists are present.
inline constexpr std::array<std::string_view, 2> BothMessageLists = {
    "Found both Messages.pb and Msgareas.pb", "If you are using the 2.2X then you must kill Msgareas.pb"};

}  // namespace zantor::areas
