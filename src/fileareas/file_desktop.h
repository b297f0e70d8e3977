// The file-area desktop: the area list desktop on FILECFG.PRO.
#pragma once
#include <array>
#include <string>

#include "desktop/area_desktop.h"
#include "records/file_area.h"
#include "platform/machine.h"

namespace zantor::fileareas {

// What the file-area desktop keeps for the whole run: the working record the
// save and the global change share. It is never cleared; before the first
// save or global change it is all zero.
struct FileAreaState {
  std::array<uint8_t, records::FileAreaRecordSize> working{};
};

const desktop::AreaFileProfile& FileAreaProfile();

// Opens the desktop on FILECFG.PRO and returns when the sysop leaves it.
void OpenFileAreaDesktop(platform::Machine& machine, FileAreaState& state, const std::string& statusNotice);

}  // namespace zantor::fileareas
