// The message-area editor (F5): the message-area field menu with the values
// of one record in it, for either layout. MESSAGES.PB shows and edits the
// reply area, the echomail tag and the QWK name on the rows the menu labels;
// MSGAREAS.PB does not say where it keeps them, and those rows stay blank.
#pragma once
#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "desktop/area_editor.h"
#include "msgareas/pick_lists.h"
#include "ui/popup.h"

namespace zantor::msgareas {

// The editor of a layout, picking choices and addresses with these lines of
// the AKA picker.
desktop::EditorScreen MsgEditorScreen(const areas::AreaFileType& type, AkaLines& aka);

// F5 of a message-area desktop; Drives: where its paths are on Linux
// (nullptr: no drive map).
void EditMsgArea(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type, AkaLines& aka,
                 const formats::DriveMap* drives = nullptr);

}  // namespace zantor::msgareas
