#include "fileareas/file_desktop.h"

namespace zantor::fileareas {

const desktop::AreaFileProfile& FileAreaProfile() {
  static const desktop::AreaFileProfile profile = [] {
    desktop::AreaFileProfile p;
    p.loadName = "filecfg.PRO";
    p.existsName = "Filecfg.Pro";
    p.copySource = "Filecfg.pro";
    p.backupName = "filecfg.qzb";
    p.backupReadName = "Filecfg.qzb";
    p.replaceName = "FILECFG.PRO";
    p.changeName = "Filecfg.pro";
    p.fileLabel = "FILECFG.PRO";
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
