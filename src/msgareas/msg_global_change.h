// The message-area global change: one table of the fields F7 can set, with
// the confirmation texts of both lists, made into the rows of either layout
// by the fields' names; the field menu; the pick lists.
#pragma once
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "desktop/global_change.h"
#include "msgareas/pick_lists.h"
#include "ui/popup.h"

namespace zantor::msgareas {

// What the global change keeps for the whole run, shared by both desktops:
// the values of the dialogue and the lines of the AKA picker.
struct MsgChangeState {
  desktop::DialogueState dialogue;
  AkaLines aka;
};

// The rows of the dialogue for one layout, one per key: 1, 2, A to U.
std::vector<desktop::ChangeRow> MsgChangeRows(const areas::AreaFileType& type, AkaLines& aka);

// F7 of a message-area desktop; older picks the confirmation texts of
// MSGAREAS.PB.
void MsgGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type,
                     bool older, MsgChangeState& state);

}  // namespace zantor::msgareas
