// Desktop operations on 100,000 areas of each area file, each measured side
// by side with the least work the same job needs, in the same run. Prints one
// line per measure: "<name>: <ms> ms, floor <ms> ms, ratio <r>" (the memory
// of the undo history in MB), and a line for a goal missed.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fileareas/file_desktop.h"
#include "msgareas/msg_desktop.h"
#include "ui/popup.h"
#include "platform/headless.h"

using namespace zantor;

namespace {

// The pop-ups' reader: the machine's keys (the benchmark gives no mouse).
struct MachineKeys final : platform::KeyReader {
  platform::Key ReadKey(platform::Machine& machine) override { return machine.ReadKey(); }
};

constexpr int Records = 100000;
// A message list holds at most this many areas: the desktop saves no more.
constexpr int MsgRecords = records::MaxMessageAreas;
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

// A pseudo-random area name, and now and then an empty one.
std::string RandomName(int i, uint32_t& seed) {
  std::string name = "Area ";
  for (int k = 0; k < 12; ++k) {
    seed = seed * 1103515245u + 12345u;
    name += static_cast<char>('a' + (seed >> 16) % 26);
  }
  if (i % 97 == 0) name.clear();
  return name;
}

std::string MakeFile() {
  std::string bytes;
  bytes.reserve(size_t(Records) * records::FileAreaRecordSize);
  uint32_t seed = 12345;
  for (int i = 0; i < Records; ++i) {
    records::FileAreaRecord r;
    r.setName(RandomName(i, seed));
    r.setListFile("C:\\FILES\\LIST.TXT");
    r.setFileLocation("C:\\FILES\\");
    for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>((i * g) % 256));
    bytes.append(reinterpret_cast<const char*>(r.data()), records::FileAreaRecordSize);
  }
  return bytes;
}

// Message areas numbered 1, 2, 3, ... as a save leaves them, so that saving
// right after loading writes the same bytes.
std::string MakeMsgFile(const records::MsgAreaLayout& L) {
  std::string bytes(size_t(MsgRecords) * L.size, '\0');
  uint32_t seed = 54321;
  for (int i = 0; i < MsgRecords; ++i) {
    uint8_t* r = reinterpret_cast<uint8_t*>(bytes.data()) + size_t(i) * L.size;
    records::SetU16(r, L.areaNumber, static_cast<uint16_t>(i + 1));
    records::SetText(r, L.name, RandomName(i, seed));
    records::SetText(r, L.path, "C:\\MSGS\\");
    for (int g = 0; g < 4; ++g) records::SetByteAt(r, L.groups, g, static_cast<uint8_t>((i * (g + 1)) % 256));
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

// How the global change of a benchmark is run: the keys typed, and the check
// that every record got the change; and the area editor's key for group 3.
struct ChangeScript {
  std::function<void(platform::HeadlessBackend&)> keys;
  std::function<bool(const std::string& bytes)> changedAll;
  char groupThreeKey;
  size_t groupThreeOffset;
};

// The bytes in use on the heap.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Gives every line a new name of the same length in place, as a write that
// keeps the record numbers would (an area editor): the next F4 is a new
// order of every line.
void Rename(std::vector<ui::StringList::Line>& lines, uint32_t& seed) {
  for (auto& l : lines)
    for (size_t k = 0; k < 12 && k < l.text.size(); ++k) {
      seed = seed * 1103515245u + 12345u;
      l.text[k] = static_cast<char>('A' + (seed >> 16) % 26);
    }
}

// Alt-U and Alt-R of an F4 on every line, against moving each line once to
// a place of a random order; and the memory of 100 F4 steps, each a new
// order of every line, against the memory of 100 orders at 4 bytes a line.
void BenchUndo(const std::string& label, desktop::AreaDesktop& desk, const std::function<void(platform::Key)>& key) {
  auto report = [&](const char* what, double ms, double floor) { Report((label + what).c_str(), ms, floor); };
  std::vector<int32_t> order;
  double moveFloor = Best(3, [&] {
    desk.list().Load();
    order.resize(desk.list().lines().lines().size());
    uint32_t seed = 99;
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    for (size_t i = order.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
  }, [&] {
    std::vector<ui::StringList::Line>& lines = desk.list().lines().lines();
    std::vector<ui::StringList::Line> moved(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) moved[static_cast<size_t>(order[i])] = std::move(lines[i]);
    lines = std::move(moved);
  });
  double undo = Best(3, [&] {
    desk.list().Load();
    key(platform::key::F(4));
  }, [&] { key(platform::key::AltU); });
  report("undo-sort", undo, moveFloor);
  for (int i = 1; i <= desk.list().lines().Count(); ++i)
    if (desk.list().lines().LineAt(i)->data != i) {
      std::printf("%sundo-sort: the list is not as loaded\n", label.c_str());
      break;
    }
  double redo = Best(3, [&] {
    desk.list().Load();
    key(platform::key::F(4));
    key(platform::key::AltU);
  }, [&] { key(platform::key::AltR); });
  report("redo-sort", redo, moveFloor);
  if (undo > 20) std::printf("%sundo-sort: more than 20 ms\n", label.c_str());

  constexpr int Steps = 100;
  const size_t floorBefore = HeapInUse();
  {
    std::vector<std::vector<int32_t>> orders(Steps);
    for (auto& o : orders) o.assign(static_cast<size_t>(Records), 1);
    const double floorMb = static_cast<double>(HeapInUse() - floorBefore) / 1e6;
    desk.list().Load();
    uint32_t seed = 4321;
    const size_t before = HeapInUse();
    for (int i = 0; i < Steps; ++i) {
      Rename(desk.list().lines().lines(), seed);
      key(platform::key::F(4));
    }
    const double mb = static_cast<double>(HeapInUse() - before) / 1e6;
    std::printf("%sundo-memory of %d F4 steps: %.1f MB, floor %.1f MB, ratio %.2f (the history counts %.1f MB)\n",
                label.c_str(), Steps, mb, floorMb, mb / floorMb, static_cast<double>(desk.list().history().Bytes()) / 1e6);
    if (mb >= 100) std::printf("%sundo-memory: 100 MB or more\n", label.c_str());
    if (desk.list().history().done() != Steps) std::printf("%sundo-memory: not %d steps\n", label.c_str(), Steps);
    double all = Ms([&] {
      for (int i = 0; i < Steps; ++i) key(platform::key::AltU);
    });
    std::printf("%sundo of %d F4 steps: %.1f ms, %.2f ms a step\n", label.c_str(), Steps, all, all / Steps);
  }
}

// Load, save, sort + pack (and, for the file areas, the reordering keys) of
// one area file's desktop, and its global change on every line. The profile
// is made for the pop-ups of the benchmark's machine.
void BenchDesktop(const std::string& label, const char* fileName,
                  const std::function<desktop::AreaFileProfile(ui::Popups&)>& makeProfile,
                  std::span<uint8_t> working, const std::string& original, bool keys, const ChangeScript& change) {
  WriteAndSync(fileName, original);
  BenchBackend backend;
  platform::Machine machine(backend);
  ui::PopupState popupState;
  MachineKeys reader;
  ui::Popups popups(machine, popupState, reader);
  const desktop::AreaFileProfile profile = makeProfile(popups);
  desktop::AreaDesktop desk(popups, profile, working, std::string(34, ' '));
  auto key = [&](platform::Key k) { desk.Hook(k); };
  auto tagEvery = [&](int step) {
    desk.list().Load();
    desk.browser().AssignList(desk.list().lines());
    desk.browser().HighlightItem(desk.list().lines().Count() / 2);
    for (int i = 1; i <= desk.list().lines().Count() && i / step < Tagged; i += step) desk.list().lines().SetTag(i, true);
  };
  auto report = [&](const char* what, double ms, double floor) { Report((label + what).c_str(), ms, floor); };

  // Load, against reading the same file into memory.
  double loadFloor = Best(3, [] {}, [&] { (void)ReadAll(fileName); });
  double load = Best(3, [] {}, [&] { desk.list().Load(); });
  report("load", load, loadFloor);

  // Save, against writing the file's bytes to a backup and to a copy, each
  // flushed to the disk. Each save exchanges the first two lines, so that
  // the file changes (a list the file already holds is not written): after
  // an odd number of saves the file holds them exchanged.
  double saveFloor = Best(3, [] {}, [&] {
    const std::string bytes = ReadAll(fileName);
    WriteAndSync("FLOOR.QZB", bytes);
    WriteAndSync("FLOOR.PRO", bytes);
  });
  double save = Best(3, [&] {
    desk.list().Load();
    std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  }, [&] { key(platform::key::F(2)); });
  report("save", save, saveFloor);
  std::string exchanged = original;
  const size_t size = profile.recordSize;
  std::swap_ranges(exchanged.begin(), exchanged.begin() + static_cast<long>(size),
                   exchanged.begin() + static_cast<long>(size));
  for (size_t i = 0; profile.beforeWrite && i < exchanged.size() / size; ++i)
    profile.beforeWrite(reinterpret_cast<uint8_t*>(exchanged.data()) + i * size, static_cast<int32_t>(i + 1));
  if (ReadAll(fileName) != exchanged)
    std::printf("%ssave: the saved file is not the list with its first two lines exchanged\n", label.c_str());

  // Finding a text that no name holds (every name is looked at), against
  // looking for it in every line's text; and what the names take.
  size_t found = 0;
  double findFloor = Best(3, [&] { desk.list().Load(); }, [&] {
    for (const auto& l : desk.list().lines().lines()) found += l.text.find("ZZZZ!") != std::string::npos;
  });
  double find = Best(3, [&] { desk.list().Load(); }, [&] { found += desk.list().FindName("zzzz!", 1).has_value(); });
  report("find", find, findFloor);
  if (found) std::printf("%sfind: a name holds a text none has\n", label.c_str());
  std::printf("%snames: %zu bytes for %d lines, %.1f a line\n", label.c_str(), desk.list().names().Bytes(),
              desk.list().lines().Count(), static_cast<double>(desk.list().names().Bytes()) / desk.list().lines().Count());

  // Sort and pack, against sorting the same line texts.
  std::vector<std::string> texts;
  double sortFloor = Best(3, [&] {
    desk.list().Load();
    texts.clear();
    for (auto& l : desk.list().lines().lines()) texts.push_back(l.text);
  }, [&] { std::sort(texts.begin(), texts.end()); });
  double sort = Best(3, [&] { desk.list().Load(); }, [&] { key(platform::key::F(4)); });
  report("sort+pack", sort, sortFloor);

  if (keys) {
    // The keys with 1,000 tagged lines, against one pass copying the lines.
    std::vector<ui::StringList::Line> copy;
    double passFloor = Best(3, [&] { desk.list().Load(); }, [&] { copy = desk.list().lines().lines(); });
    const std::pair<const char*, platform::Key> keyList[] = {
        {"ins", platform::key::Ins}, {"del", platform::key::Del}, {"swap", platform::key::F(10)},
        {"block-move", platform::key::F(11)}, {"block-move-sorted", platform::key::F(12)}};
    for (auto& [name, k] : keyList) {
      platform::Key code = k;
      double ms = Best(3, [&] { tagEvery(Records / Tagged); }, [&] { key(code); });
      report(name, ms, passFloor);
    }
    BenchUndo(label, desk, key);
  }

  // The global change on every line, against writing a copy of the file and
  // flushing it to the disk.
  double changeFloor = Best(3, [] {}, [&] { WriteAndSync("FLOOR.PRO", ReadAll(fileName)); });
  double changed = Best(3, [&] {
    desk.list().Load();
    for (auto& l : desk.list().lines().lines()) l.tagged = true;
    change.keys(backend);
  }, [&] { key(platform::key::F(7)); });
  report("global-change", changed, changeFloor);
  if (!change.changedAll(ReadAll(fileName)))
    std::printf("%sglobal-change: not every record has the new value\n", label.c_str());

  // The area editor on the middle line: opened and left at once, against
  // the goal of 5 ms; and one area edited and written (F5, group 3, F2,
  // Esc), against writing the file once and flushing it.
  const int middle = desk.list().lines().Count() / 2;
  auto onMiddle = [&] {
    desk.list().Load();
    desk.browser().AssignList(desk.list().lines());
    desk.browser().HighlightItem(middle);
  };
  double open = Best(5, [&] {
    onMiddle();
    backend.PushKey(platform::key::Esc);
  }, [&] { key(platform::key::F(5)); });
  std::printf("%sarea-editor-open: %.2f ms, goal 5 ms\n", label.c_str(), open);
  if (open >= 5) std::printf("%sarea-editor-open: 5 ms or more\n", label.c_str());
  const std::string bytes = ReadAll(fileName);
  double writeFloor = Best(5, [] {}, [&] { WriteAndSync("FLOOR.PRO", bytes); });
  int value = 100;
  double edit = Best(5, [&] {
    onMiddle();
    backend.PushKeys({platform::key::Char(static_cast<uint8_t>(change.groupThreeKey)), platform::key::Char(25)});
    backend.PushText(std::to_string(++value));
    backend.PushKeys({platform::key::Enter, platform::key::F(2), platform::key::Esc});
  }, [&] { key(platform::key::F(5)); });
  report("area-editor-write", edit, writeFloor);
  if (edit > 1.5 * writeFloor) std::printf("%sarea-editor-write: more than 1.5 times the floor\n", label.c_str());
  const std::string after = ReadAll(fileName);
  const size_t at = static_cast<size_t>(middle - 1) * size + change.groupThreeOffset;
  if (after.size() != bytes.size() || static_cast<uint8_t>(after[at]) != value)
    std::printf("%sarea-editor-write: the record does not hold the new value\n", label.c_str());
}

// Every record of the file has byte value at offset.
bool EveryRecordHas(const std::string& bytes, size_t recordSize, size_t offset, uint8_t value) {
  for (size_t i = 0; i + recordSize <= bytes.size(); i += recordSize)
    if (static_cast<uint8_t>(bytes[i + offset]) != value) return false;
  return !bytes.empty();
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(tmpl.data());
  std::filesystem::current_path(dir);

  // File areas: group 3 becomes 12.
  fileareas::FileAreaState fileState;
  const ChangeScript fileChange{
      [](platform::HeadlessBackend& b) {
        b.PushText("h12");
        b.PushKeys({platform::key::Enter, platform::key::Char('y')});
      },
      [](const std::string& bytes) { return EveryRecordHas(bytes, records::FileAreaRecordSize, 255, 12); }, 'h',
      255};
  BenchDesktop("", "FILECFG.PRO", [&](ui::Popups& p) { return fileareas::FileAreaProfile(p, fileState); },
               fileState.working, MakeFile(), true, fileChange);
  std::filesystem::remove("FILECFG.PRO");

  // The two message-area lists: the save renumbers every record; the global
  // change sets group 3 to 12.
  msgareas::MsgAreaState msgState;
  for (msgareas::MsgDesktopState* st : {&msgState.messages, &msgState.msgAreas}) {
    const msgareas::MsgAreaFile& f = st->file;
    const std::string label = std::string(f.type.fileName) + " ";
    const size_t size = f.type.recordSize, group3 = f.type.groups.offset + 2u;
    const ChangeScript msgChange{
        [](platform::HeadlessBackend& b) {
          b.PushText("m12");
          b.PushKeys({platform::key::Enter, platform::key::Char('y')});
        },
        [=](const std::string& bytes) { return EveryRecordHas(bytes, size, group3, 12); }, 'm', group3};
    BenchDesktop(label, std::string(f.type.fileName).c_str(),
                 [&](ui::Popups& p) { return msgareas::MsgAreaProfile(f, p, msgState); }, st->working,
                 MakeMsgFile(*f.type.messages), false, msgChange);
    std::filesystem::remove(std::string(f.type.fileName));
  }

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
