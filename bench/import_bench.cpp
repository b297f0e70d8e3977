// A network's list imported: 10,000 file echoes into a FILECFG.PRO of
// 100,000 areas and 5,000 echo areas into a MESSAGES.PB of 60,000, through
// the real program (--import) and through the rules alone (the areas the
// file holds gathered, then the new areas made, as the desktop's Enter
// makes them), and through the desktop (Alt-I's pick list read, then
// Enter with every new area tagged). The tags share their first eight
// letters and digits, so that every DOS name but the first is numbered: the
// hardest case for the names and for finding the areas again. Prints one
// line per measure: "<file> <name>: <ms> ms, floor <ms> ms, ratio <r>,
// goal <ms> ms". The program's floor is the file written once and flushed
// to the disk; the rules' floor is one hash table entry per record of the
// file and area of the list, the least a lookup by tag needs; Enter's floor
// is that and one copy of the desktop's lines, the least an insertion among
// them moves. Each time is the best of a few runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "areas/area_types.h"
#include "desktop/echo_import.h"
#include "fileareas/file_desktop.h"
#include "formats/area_list.h"
#include "msgareas/msg_desktop.h"
#include "newareas/new_areas.h"
#include "platform/headless.h"
#include "ui/popup.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace zantor::bench {
void Fail(const std::string& why) {
  std::fprintf(stderr, "import bench: %s\n", why.c_str());
  std::exit(1);
}
}  // namespace zantor::bench

namespace {

using namespace zantor::bench;

constexpr int Runs = 3;
constexpr double ProgramGoalMs = 1000.0, RulesGoalMs = 200.0;

struct Layout {
  const char* file;
  const char* kind;
  const zantor::areas::AreaFileType& type;
  int areas;  // of the list
  // Line I of the list (from 1).
  std::string (*line)(int i);
};

std::string FileEcho(int i) { return "Area NETFILES_" + std::to_string(i) + " 0 ! File echo number " + std::to_string(i); }
std::string Echo(int i) { return "NETECHOES." + std::to_string(i) + "  Echo area number " + std::to_string(i); }

void Report(const char* file, const std::string& name, double ms, double floor, double goal) {
  std::printf("%s %s: %.1f ms, floor %.1f ms, ratio %.2f, goal %.0f ms\n", file, name.c_str(), ms, floor, ms / floor,
              goal);
}

// The pop-ups' reader of the desktop: the machine's keys.
struct MachineKeys final : zantor::platform::KeyReader {
  zantor::platform::Key ReadKey(zantor::platform::Machine& machine) override { return machine.ReadKey(); }
};

// Enter in Alt-I's pick list: the desktop of the file in the current
// directory loaded, its middle line highlighted, the list read and every
// new area tagged (not timed); then Enter's work timed. Alt-I's reading
// (the areas of the desktop gathered, the pick list made) is timed too.
// Each run starts from the file as loaded. Sets Added to the lines added.
void BenchEnter(const Layout& l, const std::string& list, double& read, double& enter, size_t& added) {
  using namespace zantor;
  platform::HeadlessBackend backend;
  platform::Machine machine(backend);
  ui::PopupState popupState;
  MachineKeys reader;
  ui::Popups popups(machine, popupState, reader);
  fileareas::FileAreaState fileState;
  msgareas::MsgAreaState msgState;
  const bool files = &l.type == &areas::FileAreas();
  const desktop::AreaFileProfile profile = files ? fileareas::FileAreaProfile(popups, fileState)
                                                 : msgareas::MsgAreaProfile(msgareas::MessagesFile, popups, msgState);
  desktop::AreaDesktop desk(popups, profile, files ? fileState.working : msgState.messages.working, "");
  read = enter = 1e300;
  for (int i = 0; i < Runs; ++i) {
    if (desk.list().Load() != desktop::AreaList::LoadResult::Loaded) Fail(std::string(l.file) + ": the desktop's load");
    desk.browser().AssignList(desk.list().lines());
    desk.browser().HighlightItem(desk.list().Count() / 2);
    desktop::EchoImport import(desk);
    auto t0 = std::chrono::steady_clock::now();
    if (!import.Read(list)) Fail(std::string(l.file) + ": Alt-I did not read " + list);
    read = std::min(read, MsSince(t0));
    import.TagNew();
    t0 = std::chrono::steady_clock::now();
    added = import.AddTagged();
    enter = std::min(enter, MsSince(t0));
  }
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "zantor-import-bench-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  const std::string demo = std::string(ZANTOR_DEMO_TOOL) + " --file-areas 100000 --msg-areas 60000 " + dir.string() +
                           " >/dev/null";
  if (std::system(demo.c_str()) != 0) Fail("the demo generator failed");

  const Layout layouts[] = {
      {"FILECFG.PRO", "files", zantor::areas::FileAreas(), 10000, FileEcho},
      {"MESSAGES.PB", "messages", zantor::areas::Messages(), 5000, Echo},
  };
  for (const Layout& l : layouts) {
    const std::string name = l.file;
    const fs::path path = dir / name, original = dir / "ORIGINAL", list = dir / "LIST.NA";
    const std::string backup = (dir / (name.substr(0, name.find('.')) + ".QZB")).string();
    fs::copy_file(path, original, fs::copy_options::overwrite_existing);
    std::string text;
    for (int i = 1; i <= l.areas; ++i) text += l.line(i) + "\r\n";
    std::ofstream(list, std::ios::binary) << text;
    const std::string bytes = ReadAll(original);

    // The program, against the file written once.
    double floor = 1e300;
    for (int i = 0; i < Runs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      WriteAndSync(dir / "FLOOR.BIN", bytes);
      floor = std::min(floor, MsSince(t0));
    }
    fs::remove(dir / "FLOOR.BIN");
    const std::string added = std::to_string(l.areas) + " added, 0 there already";
    double import = 1e300, again = 1e300;
    for (int i = 0; i < Runs; ++i) {
      fs::copy_file(original, path, fs::copy_options::overwrite_existing);
      fs::remove(backup);
      Run run = RunProgram(dir, {std::string("--import=") + l.kind, list.string()}, dir / "import.out");
      std::string out = ReadAll(dir / "import.out");
      if (run.code != 0 || out.find(name + ": " + added) == std::string::npos)
        Fail(name + " import: exit " + std::to_string(run.code) + ", last output \"" + out.substr(out.rfind('\n', out.size() - 2) + 1) + "\"");
      import = std::min(import, run.ms);
      // The same list again: every area found, nothing written.
      run = RunProgram(dir, {std::string("--import=") + l.kind, list.string()}, dir / "import.out");
      out = ReadAll(dir / "import.out");
      if (run.code != 0 || out.find(name + ": 0 added, " + std::to_string(l.areas) + " there already") == std::string::npos)
        Fail(name + " import again: exit " + std::to_string(run.code));
      again = std::min(again, run.ms);
    }
    const std::string count = std::to_string(l.areas / 1000) + ",000";
    Report(l.file, "--import of " + count + " areas", import, floor, ProgramGoalMs);
    Report(l.file, "--import of the same " + count + " again", again, floor, ProgramGoalMs);

    // The rules alone, on the records and the list in memory.
    const zantor::formats::ListRead read = zantor::formats::ReadAreaList(text);
    const std::vector<uint8_t> records(bytes.begin(), bytes.end());
    const size_t size = l.type.recordSize, n = records.size() / size;
    double hashes = 1e300, rules = 1e300;
    size_t made = 0;
    for (int i = 0; i < Runs; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      std::unordered_set<std::string> set;
      for (size_t r = 0; r < n; ++r) set.insert(std::string(reinterpret_cast<const char*>(&records[r * size]), 12));
      for (const auto& a : read.areas) set.insert(a.tag);
      hashes = std::min(hashes, MsSince(t0));
      t0 = std::chrono::steady_clock::now();
      zantor::newareas::AreasInUse inUse(l.type);
      inUse.AddRecords(records);
      const std::vector<uint8_t> templ(records.end() - static_cast<std::ptrdiff_t>(size), records.end());
      zantor::newareas::Request rq;
      rq.list = &read;
      rq.templ = templ;
      made = zantor::newareas::MakeNewAreas(rq, inUse).made();
      rules = std::min(rules, MsSince(t0));
    }
    if (made != static_cast<size_t>(l.areas)) Fail(name + ": the rules made " + std::to_string(made) + " areas");
    Report(l.file, "the rules alone on " + count + " areas", rules, hashes, RulesGoalMs);

    // The desktop's Enter, against the rules' floor and one copy of as many
    // lines as the desktop shows.
    std::vector<std::string> lines(n, std::string(60, 'x')), copy;
    double copyFloor = 1e300;
    for (int i = 0; i < Runs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      copy = lines;
      copyFloor = std::min(copyFloor, MsSince(t0));
    }
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
    fs::current_path(dir);
    double altI = 0, enter = 0;
    size_t linesAdded = 0;
    BenchEnter(l, list.filename().string(), altI, enter, linesAdded);
    fs::current_path("/");
    if (linesAdded != static_cast<size_t>(l.areas))
      Fail(name + ": Enter added " + std::to_string(linesAdded) + " areas");
    Report(l.file, "Alt-I reading " + count + " areas", altI, hashes + copyFloor, RulesGoalMs);
    Report(l.file, "Enter in the desktop adding " + count + " areas", enter, hashes + copyFloor, RulesGoalMs);
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
  }
  fs::remove_all(dir);
  return 0;
}
