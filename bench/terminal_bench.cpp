// The desktops as the sysop meets them: the real program on a pseudo-
// terminal (xterm-256color, 80 x 25, UTF-8), a key pressed, and the time
// until the finished screen has arrived, beside the least work the same job
// needs, measured in the same run. Prints one line per measure:
// "<desktop> <name>: <ms> ms, floor <ms> ms, ratio <r>, above the floor
// <ms> ms" (or "goal <ms> ms, ratio <r>" for the keys that have a fixed
// limit). A floor is the fastest way found to do the same work.
//
// The screen is finished when the program has read the key, waits for the
// next one again (blocked in its input wait without a time limit) and every
// byte it wrote has been read; the time is that of the last byte. Nothing
// in the program is there for the benchmark. Each figure is the best of a
// few runs, as in the in-process benchmark.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fileareas/file_desktop.h"
#include "msgareas/msg_desktop.h"
#include "records/msg_area.h"
#include "platform/headless.h"

using namespace zantor;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Areas = 100000;
// A message list holds at most this many areas: the desktop saves no more.
constexpr int MsgAreas = records::MaxMessageAreas;
constexpr int Runs = 7;
constexpr double KeyGoalMs = 5.0;
constexpr int TimeoutMs = 10000;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The best of the runs, as the in-process benchmark takes it: the figures
// stay steady on a machine that others use too.
double Best(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "terminal bench: %s\n", why.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------- the program on a pseudo-terminal

class PtySession {
 public:
  PtySession(const fs::path& dir, const char* binary) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) Fail(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      execl(binary, binary, static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() {
    kill(pid_, SIGTERM);
    // Whatever the program still writes while it ends, so that it never
    // blocks on a full terminal.
    for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
      Drain();
      usleep(5000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(fd_);
  }

  // Sends the bytes of a key and returns the moment they went.
  Clock::time_point Send(std::string_view bytes) {
    readBefore_ = BytesRead();
    keyBytes_ = bytes.size();
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno != EINTR && errno != EAGAIN) Fail(std::string("write: ") + std::strerror(errno));
      if (n > 0) bytes.remove_prefix(static_cast<size_t>(n));
    }
    return Clock::now();
  }

  // Reads what the program writes until it has taken the key sent last
  // (its count of bytes read has grown by the key's bytes at least) and
  // waits for the next one, blocked without a time limit, with all its
  // output read. Returns the moment of the last byte, or of the moment the
  // wait was seen when the key changed nothing on the screen.
  Clock::time_point WaitFinished(Clock::time_point sent) {
    Clock::time_point last = sent;
    bool output = false;
    const auto deadline = sent + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
      if (Drain()) {
        last = Clock::now();
        output = true;
        continue;
      }
      if (BytesRead() >= readBefore_ + keyBytes_ && WaitingForKey() && Unread() == 0)
        return output ? last : Clock::now();
      if (Clock::now() > deadline) {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
        std::string line;
        std::getline(in, line);
        Fail("the program did not finish its screen in time (" + line + ")");
      }
      struct pollfd p = {fd_, POLLIN, 0};
      poll(&p, 1, 1);
    }
  }

 private:
  size_t Drain() {
    size_t total = 0;
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) {
        total += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return total;
    }
  }
  size_t Unread() {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
  }
  // The program is blocked in poll without a time limit: its wait for input.
  bool WaitingForKey() {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream fields(line);
    long nr = -1;
    std::string a[4];
    if (!(fields >> nr >> a[0] >> a[1] >> a[2] >> a[3])) return false;
    const unsigned long long arg2 = std::strtoull(a[2].c_str(), nullptr, 16);
#ifdef SYS_poll
    if (nr == SYS_poll) return static_cast<int>(arg2) == -1;
#endif
    if (nr == SYS_ppoll) return arg2 == 0;  // no timeout given
    return false;
  }

  // The bytes the program has read from any file, its terminal too.
  uint64_t BytesRead() {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    uint64_t value = 0;
    while (in >> name >> value)
      if (name == "rchar:") return value;
    Fail("cannot read the program's input count");
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  uint64_t readBefore_ = 0;
  size_t keyBytes_ = 0;
};

// ---------------------------------------------------------------- floors

std::string ReadAll(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) Fail("cannot open " + name);
  std::string bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) Fail("cannot read " + name);
  ::close(fd);
  return bytes;
}

// Where a floor reads the file to: memory already in use (as the
// program's own heap is after its start: no page to map), or memory fresh
// from the system, mapped page by page as the read fills it. Which is
// faster depends on the machine; a floor takes the faster.
enum class Into { InUse, Fresh };

class FileReader {
 public:
  explicit FileReader(std::string name) : name_(std::move(name)) {}
  ~FileReader() { Release(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Before a timed run, not timed: the memory in use touched once, the
  // fresh memory of the last run given back.
  void Prepare(Into into) {
    Release();
    if (into == Into::InUse && inUse_.size() != Size()) inUse_.assign(Size(), '\0');
  }
  // The file's bytes in memory of that kind.
  const char* Read(Into into) {
    int fd = ::open(name_.c_str(), O_RDONLY);
    if (fd < 0) Fail("cannot open " + name_);
    const auto size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
    char* to = inUse_.data();
    if (into == Into::Fresh) {
      void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m == MAP_FAILED) Fail("mmap");
      fresh_ = static_cast<char*>(m);
      freshSize_ = size;
      to = fresh_;
    }
    if (::pread(fd, to, size, 0) != static_cast<ssize_t>(size)) Fail("cannot read " + name_);
    ::close(fd);
    size_ = size;
    return to;
  }
  size_t size() const { return size_; }

 private:
  size_t Size() {
    if (size_ == 0) size_ = static_cast<size_t>(fs::file_size(name_));
    return size_;
  }
  void Release() {
    if (fresh_) ::munmap(fresh_, freshSize_);
    fresh_ = nullptr;
  }
  std::string name_;
  std::string inUse_;
  char* fresh_ = nullptr;
  size_t freshSize_ = 0, size_ = 0;
};

void WriteAndSync(const std::string& name, const char* bytes, size_t size) {
  int fd = ::open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0 || ::write(fd, bytes, size) != static_cast<ssize_t>(size)) Fail("floor write");
  ::fsync(fd);
  ::close(fd);
}

double TimeMs(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return MsBetween(t0, Clock::now());
}

double BestOf(const std::function<void()>& setup, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < Runs; ++i) {
    setup();
    t.push_back(TimeMs(f));
  }
  return Best(t);
}

// The line texts the desktop sorts, as its own load builds them.
std::vector<std::string> LineTexts(const desktop::AreaFileProfile& profile) {
  platform::HeadlessBackend backend;
  platform::Machine machine(backend);
  std::vector<uint8_t> working(profile.recordSize);
  ui::PopupState popupState;
  struct : platform::KeyReader {
    platform::Key ReadKey(platform::Machine& m) override { return m.ReadKey(); }
  } reader;
  ui::Popups popups(machine, popupState, reader);
  desktop::AreaDesktop desk(popups, profile, working, std::string(34, ' '));
  desk.list().Load();
  std::vector<std::string> texts;
  texts.reserve(desk.list().lines().lines().size());
  for (const auto& l : desk.list().lines().lines()) texts.push_back(l.text);
  return texts;
}

// What a save of the list as loaded from these bytes writes: the same
// records, each with the desktop's own step before it is written (the
// message areas number themselves).
std::string Saved(const desktop::AreaFileProfile& profile, std::string bytes) {
  if (!profile.beforeWrite) return bytes;
  for (size_t i = 0; i < bytes.size() / profile.recordSize; ++i)
    profile.beforeWrite(reinterpret_cast<uint8_t*>(bytes.data()) + i * profile.recordSize, static_cast<int32_t>(i + 1));
  return bytes;
}

// ---------------------------------------------------------------- the table

// xterm's key strings (the keypad left in its normal mode).
namespace keys {
const std::string Enter = "\r", Esc = "\033", Right = "\033OC", Space = " ", Down = "\033OB", PgDn = "\033[6~", End = "\033OF",
                  Home = "\033OH", Ins = "\033[2~", Del = "\033[3~", F1 = "\033OP", F2 = "\033OQ", F4 = "\033OS",
                  F7 = "\033[18~", F8 = "\033[19~", F10 = "\033[21~", F11 = "\033[23~", AltT = "\033t";
}

// The demo tool's host directory: its options, then the directory.
void RunDemo(std::vector<std::string> options, const fs::path& dir) {
  std::string command = std::string("'") + ZANTOR_DEMO_TOOL + "'";
  for (const std::string& o : options) command += " " + o;
  command += " '" + dir.string() + "' >/dev/null";
  if (std::system(command.c_str()) != 0) Fail("the demo tool failed: " + command);
}

// MSGAREAS.PB with the areas of the demo tool's MESSAGES.PB: each record's
// name, groups and number in the older layout (the demo tool writes only
// the newer file).
void WriteOlderMsgAreas(const fs::path& dir) {
  RunDemo({"--msg-areas", std::to_string(MsgAreas)}, dir);
  const records::MsgAreaLayout &from = records::MessagesLayout, &to = records::MsgAreasLayout;
  const std::string newer = ReadAll((dir / "MESSAGES.PB").string());
  std::string older(newer.size() / from.size * to.size, '\0');
  for (size_t i = 0; i < newer.size() / from.size; ++i) {
    const auto* rec = reinterpret_cast<const uint8_t*>(newer.data()) + i * from.size;
    auto* out = reinterpret_cast<uint8_t*>(older.data()) + i * to.size;
    records::SetText(out, to.name, records::TextView(rec, from.name));
    std::memcpy(out + to.groups.offset, rec + from.groups.offset, 4);
    std::memcpy(out + to.areaNumber.offset, rec + from.areaNumber.offset, 2);
  }
  fs::remove(dir / "MESSAGES.PB");
  WriteAndSync((dir / "MSGAREAS.PB").string(), older.data(), older.size());
}

// One desktop: how its host file of Areas records (MsgAreas for a message
// list) is made in a directory of its own, its profile, the menu keys that
// open it first, and the keys of a global change after F7 up to its Yes/No
// question.
struct DesktopRow {
  const char* name;
  std::function<void(const fs::path&)> write;
  std::function<desktop::AreaFileProfile()> profile;
  std::string openKeys;
  std::vector<std::string> changeKeys;
  // The keys that open it again: the menu's bar stays on the last pick.
  std::string reopenKeys = keys::Enter;
};

const DesktopRow Desktops[] = {
    {"file areas", [](const fs::path& d) { RunDemo({"--file-areas", std::to_string(Areas)}, d); },
     [] { return fileareas::FileAreaProfile(); }, keys::Enter, {"h", "12", keys::Enter}},  // group 3 := 12
    {"MESSAGES.PB", [](const fs::path& d) { RunDemo({"--msg-areas", std::to_string(MsgAreas)}, d); },
     [] { return msgareas::MsgAreaProfile(msgareas::MessagesFile); }, keys::Right + keys::Enter,
     {"m", "12", keys::Enter}},
    {"MSGAREAS.PB", WriteOlderMsgAreas, [] { return msgareas::MsgAreaProfile(msgareas::MsgAreasFile); },
     keys::Right + keys::Enter, {"m", "12", keys::Enter}},
};

enum class Floor { ReadFile, CopyTwiceAndSync, SortLines, WriteAndSync, KeyGoal, CopyTwiceRenameAndSync };

// One measure: what comes before it (not timed; Reopen: leave and open the
// desktop again, for a list as loaded; Change: every line tagged, F7 and
// the desktop's global change up to its question), the key timed, what it
// is measured against, and what follows it (not timed). Open is timed from
// the menu.
struct KeyRow {
  const char* name;
  bool open = false;
  bool reopen = false;
  std::vector<std::string> before;
  std::string key;
  Floor floor = Floor::KeyGoal;
  std::vector<std::string> after = {};
  bool change = false;
  // The key leaves the list other than the file holds it, so that leaving
  // the desktop after it asks whether to save: answered No.
  bool listDiffers = false;
  // The file as it was made is put back before the desktop is opened again
  // (and once more after the last run), so that each run has the same
  // work: the key saves a list the file does not hold yet.
  bool restore = false;
};

const KeyRow Keys[] = {
    {"open", true, false, {}, "", Floor::ReadFile},
    // Each save deletes the first area, so that the file changes: a list
    // the file already holds is not written.
    {"save (F2)", false, false, {keys::Home, keys::Space, keys::Del}, keys::F2, Floor::CopyTwiceAndSync},
    // The sysop's sort and save: every record moves, so the new file is
    // built from records all over the old one.
    {"save after sort (F4, F2)", false, true, {keys::F4}, keys::F2, Floor::CopyTwiceRenameAndSync, {}, false, false,
     true},
    {"sort+pack (F4)", false, true, {}, keys::F4, Floor::SortLines, {}, false, true},
    {"down", false, false, {}, keys::Down},
    {"pgdn", false, false, {}, keys::PgDn},
    {"end", false, false, {keys::Home}, keys::End},
    {"home", false, false, {keys::End}, keys::Home},
    {"space", false, false, {}, keys::Space},
    {"ins", false, false, {keys::Space}, keys::Ins},
    {"del", false, false, {keys::Space}, keys::Del},
    {"swap (F10)", false, false, {keys::Space}, keys::F10},
    {"block move (F11)", false, false, {keys::Space, keys::Down, keys::Down}, keys::F11},
    {"pack (F8)", false, false, {keys::Space}, keys::F8},
    {"tag all (Alt-T)", false, false, {keys::F1}, keys::AltT},
    {"untag all (F1)", false, false, {keys::AltT}, keys::F1},
    {"field menu (F7)", false, false, {}, keys::F7, Floor::KeyGoal, {keys::Esc}},
    // Last: it changes the file.
    {"global change (F7, Yes)", false, false, {}, "y", Floor::WriteAndSync, {}, true},
};

void Report(const DesktopRow& d, const KeyRow& k, double ms, double floor) {
  if (k.floor == Floor::KeyGoal)
    std::printf("%s %s: %.2f ms, goal %.2f ms, ratio %.2f\n", d.name, k.name, ms, floor, ms / floor);
  else
    std::printf("%s %s: %.2f ms, floor %.2f ms, ratio %.2f, above the floor %.2f ms\n", d.name, k.name, ms, floor,
                floor > 0 ? ms / floor : 0.0, ms - floor);
  std::fflush(stdout);
}

void Measure(const DesktopRow& d, const fs::path& dir, const char* binary) {
  const desktop::AreaFileProfile profile = d.profile();
  const std::string file = profile.fileName;  // in the current directory, as the desktop finds it
  const std::string original = ReadAll(file);

  const std::string copyA = "FLOOR.QZB", copyB = "FLOOR.NEW", copyC = "FLOOR.PRO";
  std::vector<std::string> texts;
  FileReader reader(file);
  // The work of a floor that reads the file, with the faster of the two
  // kinds of memory.
  double reads[2] = {};  // the reading alone, into either kind
  auto fastest = [&](const std::function<void(const char*)>& then) {
    for (Into into : {Into::InUse, Into::Fresh})
      reads[static_cast<int>(into)] = BestOf([&] { reader.Prepare(into); }, [&] { then(reader.Read(into)); });
    return std::min(reads[0], reads[1]);
  };
  const double readFloor = fastest([](const char*) {});
  std::printf("%s read: into memory in use %.2f ms, into fresh memory %.2f ms\n", d.name, reads[0], reads[1]);
  const double floors[] = {
      readFloor,
      fastest([&](const char* bytes) {
        WriteAndSync(copyA, bytes, reader.size());
        WriteAndSync(copyB, bytes, reader.size());
      }),
      BestOf([&] { texts = LineTexts(profile); }, [&] { std::sort(texts.begin(), texts.end()); }),
      fastest([&](const char* bytes) { WriteAndSync(copyA, bytes, reader.size()); }),
      KeyGoalMs,
      // A save's files: the new file and the backup, each written and
      // flushed, the new one renamed into place and the directory flushed.
      fastest([&](const char* bytes) {
        WriteAndSync(copyA, bytes, reader.size());
        WriteAndSync(copyB, bytes, reader.size());
        if (std::rename(copyB.c_str(), copyC.c_str()) != 0) Fail("floor rename");
        const int d = ::open(".", O_RDONLY | O_DIRECTORY);
        ::fsync(d);
        ::close(d);
      }),
  };
  fs::remove(copyA);
  fs::remove(copyB);
  fs::remove(copyC);

  PtySession s(dir, binary);
  s.Send("");
  s.WaitFinished(Clock::now());  // the title screen and the menu
  auto press = [&](const std::string& key) { return s.WaitFinished(s.Send(key)); };
  auto open = [&] { return press(d.reopenKeys); };
  auto leave = [&] { press(keys::Esc); };
  // The first opening after the start, once, then each row.
  const KeyRow first{"open (first)", true, false, {}, "", Floor::ReadFile};
  const auto sent = s.Send(d.openKeys);
  Report(d, first, MsBetween(sent, s.WaitFinished(sent)), floors[static_cast<int>(first.floor)]);
  for (const KeyRow& k : Keys) {
    std::vector<double> t;
    for (int run = 0; run < Runs; ++run) {
      if (k.open || k.reopen) {
        leave();
        if (run > 0 && k.listDiffers) press("n");
      }
      if (k.restore) WriteAndSync(file, original.data(), original.size());
      if (k.open) {
        const auto sent = s.Send(d.reopenKeys);
        t.push_back(MsBetween(sent, s.WaitFinished(sent)));
        continue;
      }
      if (k.reopen) open();
      for (const std::string& b : k.before) press(b);
      if (k.change) {
        press(keys::AltT);
        press(keys::F7);
        for (const std::string& b : d.changeKeys) press(b);
      }
      const auto sent = s.Send(k.key);
      t.push_back(MsBetween(sent, s.WaitFinished(sent)));
      for (const std::string& a : k.after) press(a);
    }
    Report(d, k, Best(t), floors[static_cast<int>(k.floor)]);
    if (k.restore) {
      if (ReadAll(file) == original) std::printf("%s %s: the key wrote nothing\n", d.name, k.name);
      WriteAndSync(file, original.data(), original.size());
    }
    if (k.floor == Floor::CopyTwiceAndSync &&
        ReadAll(file) != Saved(profile, original.substr(Runs * profile.recordSize)))
      std::printf("%s: the saved file is not the loaded one without its first %d areas\n", d.name, Runs);
  }
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "zantor-terminal-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
  const fs::path top = tmpl;
  int n = 0;
  for (const DesktopRow& d : Desktops) {
    const fs::path dir = top / std::to_string(++n);
    fs::create_directory(dir);
    d.write(dir);
    fs::current_path(dir);
    Measure(d, dir, ZANTOR_BINARY);
    fs::current_path(top);
    fs::remove_all(dir);
  }
  fs::current_path("/");
  fs::remove_all(top);
  return 0;
}
