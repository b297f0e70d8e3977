// The message-area desktops: the area list desktop on MESSAGES.PB and on the
// older MSGAREAS.PB, and the choice between the two files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "formats/drive_map.h"
#include "kept/working_record.h"
#include "msgareas/msg_global_change.h"
#include "platform/machine.h"
#include "records/msg_area.h"
#include "ui/popup.h"

namespace zantor::msgareas {

// One message-area list: its description, and what its desktop adds to
// the common engine. A further layout is one more of these.
struct MsgAreaFile {
  const areas::AreaFileType& type;
  // The line shows the record number a second time after the common line.
  bool recordNumberTwice;
};

extern const MsgAreaFile MessagesFile;  // MESSAGES.PB
extern const MsgAreaFile MsgAreasFile;  // MSGAREAS.PB

// What one message-area desktop keeps for the whole run: the working record
// the load and the save share. The load reads every record into it, so a
// placeholder saved as the first line repeats the last record loaded.
struct MsgDesktopState {
  explicit MsgDesktopState(const MsgAreaFile& f) : file(f), working(f.type.recordSize) {}
  const MsgAreaFile& file;
  kept::WorkingRecord working;
};

// Both desktops, and the global change they share.
struct MsgAreaState {
  MsgDesktopState messages{MessagesFile};
  MsgDesktopState msgAreas{MsgAreasFile};
  MsgChangeState change;
  desktop::DesktopWatch* watch = nullptr;  // who follows the desktops, or nobody
  const formats::DriveMap* drives = nullptr;  // the area editor's paths on Linux; nullptr: no drive map
};

// The desktop's profile for one list without a global change, and the one
// whose F7 runs the global change on these pop-ups and this state.
desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file);
desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file, ui::Popups& popups, MsgAreaState& state);

// Runs the desktop on one list and returns when the sysop leaves it.
void OpenMsgAreaDesktop(ui::Popups& popups, MsgAreaState& state, MsgDesktopState& desktop,
                        const std::string& statusNotice);

// The box of Msg Areas in a directory without a message list.
inline constexpr std::string_view NoMessageList = "No MESSAGES.PB or MSGAREAS.PB in this directory";

// Msg Areas of the main menu: chooses the list (areas::FindMessageList)
// and runs its desktop. With both files present the sysop is told to
// remove the older one, and no desktop opens; with neither, a box says so.
// Either way the menu comes back afterwards.
void OpenMsgAreaDesktops(ui::Popups& popups, MsgAreaState& state, const std::string& statusNotice);

}  // namespace zantor::msgareas
