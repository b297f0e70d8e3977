#include "app/readme_screens.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/main_menu.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/screen_text.h"
#include "records/file_area.h"

namespace zantor::app {

namespace {

using platform::HeadlessBackend;
using platform::Screen;
namespace key = platform::key;

// Keeps every picture presented, so that a passing screen (the progress of
// a save) can be taken too.
struct RecordingBackend : HeadlessBackend {
  std::vector<Screen> presented;
  void Present(const Screen& screen) override {
    HeadlessBackend::Present(screen);
    presented.push_back(screen);
  }
};

// A fresh directory to stand in for the host's, current while it lives.
class HostDirectory {
 public:
  HostDirectory() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-screens-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~HostDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_, old_;
};

// A few file areas of an invented host.
void WriteFileAreas() {
  struct Area {
    const char* name;
    uint8_t g1, g2;
  };
  const Area areas[] = {
      {"Uploads Awaiting Sysop Review", 1, 0}, {"Sysop Tools and Utilities", 1, 2}, {"", 0, 0},
      {"Communications Programs", 3, 0},       {"Games - Adventure and Text", 4, 12}, {"Graphics and Fonts", 5, 0},
      {"Hobbies: Ham Radio", 6, 0},            {"Newsletters of the Month", 7, 130},
  };
  platform::File f;
  f.Open("FILECFG.PRO", platform::OpenMode::Create);
  for (const Area& a : areas) {
    records::FileAreaRecord r;
    r.setName(a.name);
    r.setFileLocation("C:\\FILES\\");
    r.setGroup(1, a.g1);
    r.setGroup(2, a.g2);
    f.Write(r.data(), r.bytes.size());
  }
  f.Close();
}

// Runs the main menu with these keys until the program ends.
void RunMenu(HeadlessBackend& backend, const std::function<void(HeadlessBackend&)>& script) {
  platform::Machine machine(backend);
  App app(machine);
  script(backend);
  backend.PushKey(key::Esc);
  try {
    RunMainMenu(app);
  } catch (const platform::PlannedEnd&) {
    // Esc on the menu: the end of the script.
  }
}

}  // namespace

std::vector<ReadmeScreen> DrawReadmeScreens() {
  std::vector<ReadmeScreen> screens;
  auto take = [&](std::string name) {
    return [&screens, name](const Screen& s) { screens.push_back({name, platform::ScreenText(s)}); };
  };
  HostDirectory host;
  WriteFileAreas();

  {
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushCheck(take("title"));
      b.PushKeys({key::Right, key::Right});
      b.PushCheck(take("external-menu"));
    });
  }
  {
    // File Areas, two lines tagged; then a save, whose last progress screen
    // is taken from the pictures presented meanwhile.
    RecordingBackend backend;
    backend.clockStep = platform::Machine::PresentIntervalMs;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys({key::Enter, key::Down, key::Space, key::Down, key::Space});
      b.PushCheck(take("file-desktop"));
      b.PushKeys({key::F(2), key::Esc});
    });
    const Screen* progress = nullptr;
    for (const Screen& s : backend.presented)
      if (s.RowText(5).starts_with("Standby Updating FILE AREAS")) progress = &s;
    if (!progress) throw std::runtime_error("the save showed no progress screen");
    screens.push_back({"save-progress", platform::ScreenText(*progress)});
  }
  return screens;
}

}  // namespace zantor::app
