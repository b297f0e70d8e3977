// The file-area editor (F5): the "Files Templet" with the values of one
// FILECFG.PRO record in it, and the area name on a row of its own above the
// paths.
#pragma once
#include "desktop/area_desktop.h"
#include "desktop/area_editor.h"
#include "ui/popup.h"

namespace zantor::fileareas {

// The editor of FILECFG.PRO.
const desktop::EditorScreen& FileEditorScreen();

// F5 of the file-area desktop; Drives: where its paths are on Linux
// (nullptr: no drive map).
void EditFileArea(desktop::AreaDesktop& desk, ui::Popups& popups, const formats::DriveMap* drives = nullptr);

}  // namespace zantor::fileareas
