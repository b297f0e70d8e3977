/*
 * Builds a change table from the field menu and the pick lists for each call, and runs the common
 * global change on it with the caller's dialogue state.
 */
#include "msgareas/msg_global_change.h"

#include "msgareas/field_menu.h"

namespace zantor::msgareas {

namespace {

void DrawMenu(platform::Console& con) { DrawMessageAreaFieldMenu(con.screen()); }

}  // namespace

desktop::ChangeTable MsgChangeTable(const areas::AreaFileType& type, AkaLines& aka) {
  // The pick hook keeps a reference to aka, which must outlive the table.
  return {&type, DrawMenu, {}, false, PickFromLists(aka)};
}

void MsgGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type,
                     MsgChangeState& state) {
  desktop::GlobalChange(desk, popups, MsgChangeTable(type, state.aka), state.dialogue);
}

}  // namespace zantor::msgareas
