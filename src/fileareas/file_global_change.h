// The file-area global change: the "Files Templet" field menu, and the
// paths' normalising; what each key sets is FILECFG.PRO's description.
#pragma once
#include "desktop/area_desktop.h"
#include "desktop/global_change.h"
#include "ui/popup.h"

namespace zantor::fileareas {

// The dialogue's keys: 1, 2, 3, A to L.
const desktop::ChangeTable& FileChangeTable();

// Draws the field menu on the cleared whole-screen output window; the
// cursor is left at the start of row 25.
void DrawFileTemplate(platform::Console& console);

// What every record a confirmed change writes also gets: the file location
// in capitals ending in "\" or ":", the listing file in capitals.
void NormalisePaths(uint8_t* record);

// F7 of the file-area desktop.
void FileGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, desktop::DialogueState& state);

}  // namespace zantor::fileareas
