#include "msgareas/msg_desktop.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "msgareas/msg_editor.h"
#include "msgareas/pick_lists.h"
#include "storage/area_file.h"
#include "ui/toolkit.h"

namespace zantor::msgareas {

const MsgAreaFile MessagesFile{areas::Messages(), false};
const MsgAreaFile MsgAreasFile{areas::MsgAreas(), true};

desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file) {
  desktop::AreaFileProfile p = desktop::ProfileOf(file.type);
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
  p.readAkas = ReadAkaRecords;
  return p;
}

desktop::AreaFileProfile MsgAreaProfile(const MsgAreaFile& file, ui::Popups& popups, MsgAreaState& state) {
  desktop::AreaFileProfile p = MsgAreaProfile(file);
  p.globalChange = [&file, &popups, &state](desktop::AreaDesktop& desk) {
    MsgGlobalChange(desk, popups, file.type, state.change);
  };
  p.editArea = [&file, &popups, &state](desktop::AreaDesktop& desk) {
    EditMsgArea(desk, popups, file.type, state.change.aka, state.drives);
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
  const areas::MessageList list = areas::FindMessageList();
  if (list.both) {
    // The host reads only one of them; which one the sysop keeps is for
    // the sysop to decide, so nothing is opened and the menu comes back.
    platform::Console& con = machine.console;
    con.ClrScr();
    for (std::string_view line : areas::BothMessageLists) con.WriteLn(line);
    machine.ReadKey();
    return;
  }
  // A directory, FIFO ... of a list's name is no list.
  if (!list.regular) {
    ui::ShowMessage(machine, {std::string(NoMessageList)});
    return;
  }
  OpenMsgAreaDesktop(popups, state, list.type == &areas::MsgAreas() ? state.msgAreas : state.messages, statusNotice);
}

}  // namespace zantor::msgareas
