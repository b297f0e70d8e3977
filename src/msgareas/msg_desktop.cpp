#include "msgareas/msg_desktop.h"

#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::msgareas {

const MsgAreaFile MessagesFile{records::MessagesLayout, "MESSAGES.PB", false};
const MsgAreaFile MsgAreasFile{records::MsgAreasLayout, "MSGAREAS.PB", true};

desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file) {
  desktop::AreaFileProfile p;
  p.fileName = file.fileName;
  p.recordSize = file.layout.size;
  p.nameField = file.layout.name;
  p.groupsOffset = file.layout.groups.offset;
  p.title = "     ESC - Exit  Rodoroz Desktop  F2 - SAVE  F7 Global Change    ";
  p.progressTitle = "Standby Updating MESSAGE AREAS";
  if (file.recordNumberTwice)
    p.lineSuffix = [](int32_t number) { return ui::PadLeft(ui::LongToStr(number), 6); };
  p.loadIntoWorkingRecord = true;
  // Every save numbers the areas 1, 2, 3, ... in list order.
  const records::Field areaNumber = file.layout.areaNumber;
  p.beforeWrite = [areaNumber](uint8_t* rec, int32_t position) {
    records::SetU16(rec, areaNumber, static_cast<uint16_t>(position));
  };
  return p;
}

void OpenMsgAreaDesktop(platform::Machine& machine, MsgDesktopState& state, const std::string& statusNotice) {
  const desktop::AreaFileProfile profile = MsgAreaProfile(state.file);
  desktop::AreaDesktop desk(machine, profile, state.working, statusNotice);
  desk.Run();
}

void OpenMsgAreaDesktops(platform::Machine& machine, MsgAreaState& state, const std::string& statusNotice) {
  if (ui::FileExists("messages.pb") && ui::FileExists("msgareas.pb")) {
    // The host reads only one of them; which one the sysop keeps is for
    // the sysop to decide, so nothing is opened and the menu comes back.
    platform::Console& con = machine.console;
    con.ClrScr();
    con.WriteLn("Found both Messages.pb and Msgareas.pb");
    con.WriteLn("If you are using the 2.2X then you must kill Msgareas.pb");
    machine.ReadKey();
    return;
  }
  if (ui::FileExists("Msgareas.pb")) OpenMsgAreaDesktop(machine, state.msgAreas, statusNotice);
  if (ui::FileExists("Messages.pb")) OpenMsgAreaDesktop(machine, state.messages, statusNotice);
}

}  // namespace zantor::msgareas
