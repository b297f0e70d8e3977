// The message-area global change: the field menu and the pick lists; what
// each key sets, and how each list words its questions, is the list's
// description.
#pragma once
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

// The dialogue of a list, picking choices and addresses with these lines
// of the AKA picker; its keys are 1, 2, A to U.
desktop::ChangeTable MsgChangeTable(const areas::AreaFileType& type, AkaLines& aka);

// F7 of a message-area desktop.
void MsgGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type,
                     MsgChangeState& state);

}  // namespace zantor::msgareas
