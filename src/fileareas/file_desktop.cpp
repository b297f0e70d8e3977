#include "fileareas/file_desktop.h"

namespace zantor::fileareas {

const desktop::AreaFileProfile& FileAreaProfile() {
  static const desktop::AreaFileProfile profile = [] {
    desktop::AreaFileProfile p;
    p.fileName = "FILECFG.PRO";
    p.recordSize = records::FileAreaRecordSize;
    p.nameField = records::file::name;
    p.groupsOffset = records::file::groups.offset;
    p.title = " ESC - Exit  File Util Desktop  F2 - SAVE  F7 - Global Change  ";
    p.progressTitle = "Standby Updating FILE AREAS";
    return p;
  }();
  return profile;
}

void OpenFileAreaDesktop(platform::Machine& machine, FileAreaState& state, const std::string& statusNotice) {
  desktop::AreaDesktop desk(machine, FileAreaProfile(), state.working, statusNotice);
  desk.Run();
}

}  // namespace zantor::fileareas
