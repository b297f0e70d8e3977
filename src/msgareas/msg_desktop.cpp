#include "msgareas/msg_desktop.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "msgareas/msg_editor.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::msgareas {

const MsgAreaFile MessagesFile{records::MessagesLayout, "MESSAGES.PB", false, false};
const MsgAreaFile MsgAreasFile{records::MsgAreasLayout, "MSGAREAS.PB", true, true};

desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file) {
  desktop::AreaFileProfile p;
  p.fileName = file.fileName;
  p.recordSize = file.layout.size;
  p.maxAreas = records::MaxMessageAreas;
  p.nameField = file.layout.name;
  p.groupsOffset = file.layout.groups.offset;
  p.title = "     ESC - Exit  Rodoroz Desktop  F2 - SAVE  F7 Global Change    ";
  p.progressTitle = "Standby Updating MESSAGE AREAS";
  if (file.recordNumberTwice)
    p.lineSuffix = [](int32_t number) {
      // PadLeft(LongToStr(number), 6) in one text: built for every line of
      // the list at each load.
      std::string field(6, ' ');
      char digits[16];
      const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
      const size_t n = std::min<size_t>(static_cast<size_t>(end - digits), field.size());
      std::memcpy(field.data() + field.size() - n, end - n, n);
      return field;
    };
  p.loadIntoWorkingRecord = true;
  // Every save numbers the areas 1, 2, 3, ... in list order.
  const records::Field areaNumber = file.layout.areaNumber;
  p.beforeWrite = [areaNumber](uint8_t* rec, int32_t position) {
    records::SetU16(rec, areaNumber, static_cast<uint16_t>(position));
  };
  return p;
}

desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file, ui::Popups& popups, MsgAreaState& state) {
  desktop::AreaFileProfile p = MsgAreaProfile(file);
  p.globalChange = [&file, &popups, &state](desktop::AreaDesktop& desk) {
    MsgGlobalChange(desk, popups, file.layout, file.olderConfirmations, state.change);
  };
  p.editArea = [&file, &popups, &state](desktop::AreaDesktop& desk) {
    EditMsgArea(desk, popups, file.layout, state.change.aka);
  };
  p.watch = state.watch;
  return p;
}

void OpenMsgAreaDesktop(ui::Popups& popups, MsgAreaState& state, MsgDesktopState& desktop,
                        const std::string& statusNotice) {
  const desktop::AreaFileProfile profile = MsgAreaProfile(desktop.file, popups, state);
  desktop::AreaDesktop desk(popups, profile, desktop.working, statusNotice);
  desk.Run();
}

void OpenMsgAreaDesktops(ui::Popups& popups, MsgAreaState& state, const std::string& statusNotice) {
  platform::Machine& machine = popups.machine;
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
  if (ui::FileExists("Msgareas.pb")) OpenMsgAreaDesktop(popups, state, state.msgAreas, statusNotice);
  else if (ui::FileExists("Messages.pb")) OpenMsgAreaDesktop(popups, state, state.messages, statusNotice);
  else ui::ShowMessage(machine, {std::string(NoMessageList)});
}

}  // namespace zantor::msgareas
