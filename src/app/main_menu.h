// The application: start-up, the title screen, the main menu loop and
// the closing wipe.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "exec/external.h"
#include "fileareas/file_desktop.h"
#include "formats/drive_map.h"
#include "menu/menu.h"
#include "msgareas/msg_desktop.h"
#include "platform/machine.h"
#include "ui/popup.h"

namespace zantor::app {

constexpr uint16_t ExitWipeDelay = 10;

// The five lines of the title, each 77 characters.
extern const std::array<std::string, 5> TitleBanner;
// The 34-character notice of row 25, built from its stored form.
std::string BuildStatusNotice();

// What the application keeps for the whole run.
struct App {
  // Drives: the host's drive map, which the area editors show the paths
  // through.
  explicit App(platform::Machine& m, formats::HostDrives drives = {});
  platform::Machine& machine;
  menu::MenuState menu;
  menu::MenuDefinition definition{};
  menu::MenuPick pick{1, 4};
  std::string statusNotice;
  // The pop-up windows, the last confirmation and the function-key texts.
  ui::PopupState popups;
  fileareas::FileAreaState fileAreas;
  msgareas::MsgAreaState msgAreas;
  exec::ExternalState external;  // its swap file goes with the App, on every way out
  formats::HostDrives drives;
};

// Paints the title screen: the shade fill, the banner and the notice.
void PaintTitle(App& app);
// The box of a drive map that could not take every line, over the title
// screen; nothing when it took them all.
void TellDriveMapProblems(App& app);
// Runs the main loop until Quit or Esc, which end the program with exit
// code 0 after the wipe; a drive map's problems are told first.
[[noreturn]] void RunMainMenu(App& app);

// The closing effect on the output window: the picture parts at the middle
// row and both halves slide off, leaving the window blank.
void ExitWipe(platform::Machine& m, uint16_t delayMs);

}  // namespace zantor::app
