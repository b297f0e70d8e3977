// Desktop operations on 100,000 file areas, each measured side by side with
// the least work the same job needs, in the same run. Prints one line per
// measure: "<name>: <ms> ms, floor <ms> ms, ratio <r>".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fileareas/file_desktop.h"
#include "ui/popup.h"
#include "platform/headless.h"
#include "ui/text.h"

using namespace zantor;

namespace {

constexpr int Records = 100000;
constexpr int Tagged = 1000;

double Ms(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The best of a few runs, to keep the figures steady from run to run.
double Best(int runs, const std::function<void()>& setup, const std::function<void()>& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    setup();
    best = std::min(best, Ms(f));
  }
  return best;
}

void Report(const char* name, double ms, double floor) {
  std::printf("%s: %.1f ms, floor %.1f ms, ratio %.2f\n", name, ms, floor, floor > 0 ? ms / floor : 0.0);
}

// The machine of the benchmark: a real clock, and a picture that is copied
// when shown, as a terminal backend would take it.
struct BenchBackend : platform::HeadlessBackend {
  uint64_t NowMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
};

std::string MakeFile() {
  std::string bytes;
  bytes.reserve(size_t(Records) * records::FileAreaRecordSize);
  uint32_t seed = 12345;
  for (int i = 0; i < Records; ++i) {
    records::FileAreaRecord r;
    std::string name = "Area ";
    for (int k = 0; k < 12; ++k) {
      seed = seed * 1103515245u + 12345u;
      name += static_cast<char>('a' + (seed >> 16) % 26);
    }
    if (i % 97 == 0) name.clear();
    r.setName(name);
    r.setListFile("C:\\FILES\\LIST.TXT");
    r.setFileLocation("C:\\FILES\\");
    for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>((i * g) % 256));
    bytes.append(reinterpret_cast<const char*>(r.data()), records::FileAreaRecordSize);
  }
  return bytes;
}

std::string ReadAll(const char* name) {
  int fd = ::open(name, O_RDONLY);
  std::string bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
  return bytes;
}

void WriteAndSync(const char* name, const std::string& bytes) {
  int fd = ::open(name, O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(tmpl.data());
  std::filesystem::current_path(dir);
  const std::string original = MakeFile();
  WriteAndSync("FILECFG.PRO", original);

  BenchBackend backend;
  platform::Machine machine(backend);
  fileareas::FileAreaState state;
  desktop::AreaDesktop desk(machine, fileareas::FileAreaProfile(), state.working, std::string(34, ' '));
  auto key = [&](ui::BrowserKey k) { desk.Hook(k); };
  auto tagEvery = [&](int step) {
    desk.Load();
    desk.browser().AssignList(desk.lines());
    desk.lines().SetCurrent(desk.lines().Count() / 2);
    for (int i = 1; i <= desk.lines().Count() && i / step < Tagged; i += step) desk.lines().SetTag(i, true);
  };

  // Load, against reading the same file into memory.
  double loadFloor = Best(3, [] {}, [] { (void)ReadAll("FILECFG.PRO"); });
  double load = Best(3, [] {}, [&] { desk.Load(); });
  Report("load", load, loadFloor);

  // Save, against writing the file's bytes to a backup and to a copy, each
  // flushed to the disk.
  double saveFloor = Best(3, [] {}, [] {
    const std::string bytes = ReadAll("FILECFG.PRO");
    WriteAndSync("FLOOR.QZB", bytes);
    WriteAndSync("FLOOR.PRO", bytes);
  });
  double save = Best(3, [&] { desk.Load(); }, [&] { key(ui::bkey::F2); });
  Report("save", save, saveFloor);
  if (ReadAll("FILECFG.PRO") != original) std::puts("save: the saved file differs from the loaded one");

  // Sort and pack, against sorting the same line texts.
  std::vector<std::string> texts;
  double sortFloor = Best(3, [&] {
    desk.Load();
    texts.clear();
    for (auto& l : desk.lines().lines()) texts.push_back(l.text);
  }, [&] { std::sort(texts.begin(), texts.end()); });
  double sort = Best(3, [&] { desk.Load(); }, [&] { key(ui::bkey::F4); });
  Report("sort+pack", sort, sortFloor);

  // The keys with 1,000 tagged lines, against one pass copying the lines.
  std::vector<ui::StringList::Line> copy;
  double passFloor = Best(3, [&] { desk.Load(); }, [&] { copy = desk.lines().lines(); });
  const std::pair<const char*, ui::BrowserKey> keys[] = {
      {"ins", ui::bkey::Ins}, {"del", ui::bkey::Del}, {"swap", ui::bkey::F10},
      {"block-move", ui::bkey::F11}, {"block-move-sorted", ui::bkey::F12}};
  for (auto& [name, k] : keys) {
    ui::BrowserKey code = k;
    double ms = Best(3, [&] { tagEvery(Records / Tagged); }, [&] { key(code); });
    Report(name, ms, passFloor);
  }

  // The global change of group 3 on every line, against writing a copy of
  // the file and flushing it to the disk.
  {
    ui::PopupState popupState;
    menu::MenuKeyReader reader;
    ui::Popups popups(machine, popupState, reader);
    const desktop::AreaFileProfile profile = fileareas::FileAreaProfile(popups, state);
    desktop::AreaDesktop changer(machine, profile, state.working, std::string(34, ' '));
    double changeFloor = Best(3, [] {}, [] { WriteAndSync("FLOOR.PRO", ReadAll("FILECFG.PRO")); });
    double change = Best(3, [&] {
      changer.Load();
      for (auto& l : changer.lines().lines()) l.status |= 1;
      backend.PushText("h12");
      backend.PushKeys({platform::key::Enter, platform::key::Char('y')});
    }, [&] {
      ui::BrowserKey f7 = ui::bkey::F7;
      changer.Hook(f7);
    });
    Report("global-change", change, changeFloor);
    const std::string changed = ReadAll("FILECFG.PRO");
    bool all = changed.size() == original.size();
    for (size_t i = 0; all && i < changed.size(); i += records::FileAreaRecordSize)
      all = static_cast<uint8_t>(changed[i + 255]) == 12;
    if (!all) std::puts("global-change: not every record has the new group");
  }

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
