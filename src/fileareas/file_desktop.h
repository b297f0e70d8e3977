// The file-area desktop: the area list desktop on FILECFG.PRO.
#pragma once
#include <array>
#include <string>

#include "desktop/area_desktop.h"
#include "desktop/global_change.h"
#include "formats/drive_map.h"
#include "kept/working_record.h"
#include "platform/machine.h"
#include "records/file_area.h"
#include "ui/popup.h"

namespace zantor::fileareas {

// What the file-area desktop keeps for the whole run: the working record the
// save and the global change share (never cleared; before the first save or
// global change it is all zero), and the global change's values, which it
// keeps from one F7 to the next.
struct FileAreaState {
  kept::WorkingRecord working{records::FileAreaRecordSize};
  desktop::DialogueState change;
  desktop::DesktopWatch* watch = nullptr;  // who follows the desktop, or nobody
  const formats::DriveMap* drives = nullptr;  // the area editor's paths on Linux; nullptr: no drive map
};

// The profile without a global change, and the one whose F7 runs the global
// change on these pop-ups and this state.
const desktop::AreaFileProfile& FileAreaProfile();
desktop::AreaFileProfile FileAreaProfile(ui::Popups& popups, FileAreaState& state);

// Opens the desktop on FILECFG.PRO and returns when the sysop leaves it.
void OpenFileAreaDesktop(ui::Popups& popups, FileAreaState& state, const std::string& statusNotice);

}  // namespace zantor::fileareas
