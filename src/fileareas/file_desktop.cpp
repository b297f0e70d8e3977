/*
 * Fits the general area desktop to file areas: a shared profile is built once, copied and given
 * its callbacks, and then drives one desktop until Run returns.
 */
#include "fileareas/file_desktop.h"

#include "areas/area_types.h"
#include "fileareas/file_editor.h"
#include "fileareas/file_global_change.h"

namespace zantor::fileareas {

const desktop::AreaFileProfile& FileAreaProfile() {
  static const desktop::AreaFileProfile profile = [] {
    desktop::AreaFileProfile p = desktop::ProfileOf(areas::FileAreas());
    p.title = " ESC - Exit  File Util Desktop  F2 - SAVE  F7 - Global Change  ";
    p.progressTitle = "Standby Updating FILE AREAS";
    return p;
  }();
  return profile;
}

desktop::AreaFileProfile FileAreaProfile(ui::Popups& popups, FileAreaState& state) {
  // Working on a copy keeps the shared profile free of callbacks tied to one caller's state.
  desktop::AreaFileProfile p = FileAreaProfile();
  // Both callbacks hold popups and state by reference, so these must outlive the profile and its
  // copies.
  p.globalChange = [&popups, &state](desktop::AreaDesktop& desk) { FileGlobalChange(desk, popups, state.change); };
  p.editArea = [&popups, &state](desktop::AreaDesktop& desk) { EditFileArea(desk, popups, state.drives); };
  p.watch = state.watch;
  return p;
}

void OpenFileAreaDesktop(ui::Popups& popups, FileAreaState& state, const std::string& statusNotice) {
  const desktop::AreaFileProfile profile = FileAreaProfile(popups, state);
  desktop::AreaDesktop desk(popups, profile, state.working, statusNotice);
  desk.Run();
}

}  // namespace zantor::fileareas
