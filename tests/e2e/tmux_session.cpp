#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp437.h"

extern char** environ;

namespace zantor::e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr Ms PollInterval{15};

// The program runs under a small shell that, when it has ended, puts its
// exit code into the pane title and keeps the terminal open. tmux reads the
// title from the same stream as the screen, so once the title is there every
// byte the program wrote is on the screen; tmux's own record of a dead pane
// can lose the last output of a program that exits right after writing, and
// under load tmux may even miss the exit. A signal gives 128 + its number;
// the shell's own messages (such as "Terminated") go nowhere. Ctrl-C and
// Ctrl-\ typed at the terminal reach the whole foreground group: the shell
// catches them, so that it outlives a child program killed by them, and the
// program starts with both at their defaults.
constexpr std::string_view ExitTitle = "zantor-e2e-exit:";
const std::string ExitReporter = "trap : INT QUIT; exec 3>&2 2>/dev/null; \"$@\" 2>&3 3>&-; code=$?; printf '\\033]2;" +
                                 std::string(ExitTitle) + "%d\\033\\\\' \"$code\"; exec sleep 1000000";

// ---------------------------------------------------------------------------
// Colours

// ANSI colour order (red 1, blue 4) to DOS order (blue 1, red 4) and back:
// the same swap of bits 0 and 2.
int SwapRedBlue(int c) { return (c & ~5) | ((c & 1) << 2) | ((c & 4) >> 2); }

struct SgrState {
  int fg = -1;  // ANSI colour 0-15, -1 for the terminal's default
  int bg = -1;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool reverse = false;

  uint8_t Attr() const {
    int f = fg < 0 ? 7 : fg;
    int b = bg < 0 ? 0 : bg;
    if (bold && f < 8) f += 8;             // terminals of 8 colours show bright as bold
    if (dim && !bold && f == 7) f = 8;     // and dark grey as dim white
    if (reverse) std::swap(f, b);
    int attr = (SwapRedBlue(f & 7) | (f & 8)) | SwapRedBlue(b & 7) << 4;
    if (blink || (b & 8)) attr |= 0x80;
    return static_cast<uint8_t>(attr);
  }

  void Apply(std::string_view params) {
    // Parameters separated by ';' (or ':' in sub-parameters); empty is 0.
    std::vector<int> p;
    int v = 0;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
      } else if (c == ';' || c == ':') {
        p.push_back(v);
        v = 0;
      }
    }
    p.push_back(v);

    for (size_t i = 0; i < p.size(); ++i) {
      int n = p[i];
      if (n == 0) {
        *this = SgrState{};
      } else if (n == 1) {
        bold = true;
      } else if (n == 2) {
        dim = true;
      } else if (n == 22) {
        bold = dim = false;
      } else if (n == 5 || n == 6) {
        blink = true;
      } else if (n == 25) {
        blink = false;
      } else if (n == 7) {
        reverse = true;
      } else if (n == 27) {
        reverse = false;
      } else if (n >= 30 && n <= 37) {
        fg = n - 30;
      } else if (n == 39) {
        fg = -1;
      } else if (n >= 40 && n <= 47) {
        bg = n - 40;
      } else if (n == 49) {
        bg = -1;
      } else if (n >= 90 && n <= 97) {
        fg = n - 90 + 8;
      } else if (n >= 100 && n <= 107) {
        bg = n - 100 + 8;
      } else if ((n == 38 || n == 48) && i + 1 < p.size()) {
        int& target = n == 38 ? fg : bg;
        if (p[i + 1] == 5 && i + 2 < p.size()) {
          if (p[i + 2] < 16) target = p[i + 2];  // the 16 base colours are all DOS has
          i += 2;
        } else if (p[i + 1] == 2) {
          i += 4;
        }
      }
    }
  }
};

// One UTF-8 code point from s[i], advancing i; invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char b = s[i];
  int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (n == 0) {
    ++i;
    return b;
  }
  if (n < 0 || i + n >= s.size()) {
    ++i;
    return U'\uFFFD';
  }
  char32_t c = b & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char cont = s[i + k];
    if ((cont & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    c = (c << 6) | (cont & 0x3F);
  }
  i += n + 1;
  return c;
}

// ---------------------------------------------------------------------------
// Processes

struct CommandResult {
  int status = -1;
  std::string out, err;
};

std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    // A tmux of the developer's own must not take the commands.
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=")) continue;
    env.emplace_back(v);
  }
  return env;
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  static const std::vector<std::string> envStrings = TmuxEnvironment();
  std::vector<char*> envp;
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(rc));
  }

  CommandResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buf[8192];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[k]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zantor-e2e-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

}  // namespace

// ---------------------------------------------------------------------------
// ScreenImage

ScreenImage::ScreenImage(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

const ScreenCell& ScreenImage::At(int x, int y) const {
  if (x < 1 || x > columns_ || y < 1 || y > rows_) throw std::out_of_range("cell outside the screen");
  return cells_[static_cast<size_t>((y - 1) * columns_ + (x - 1))];
}

ScreenCell& ScreenImage::At(int x, int y) {
  return const_cast<ScreenCell&>(static_cast<const ScreenImage&>(*this).At(x, y));
}

std::string ScreenImage::Text(int x, int y, int length) const {
  std::string s;
  for (int i = 0; i < length && x + i <= columns_; ++i) s += static_cast<char>(Char(x + i, y));
  return s;
}

std::string ScreenImage::Row(int y) const { return Text(1, y, columns_); }

bool ScreenImage::RowContains(int y, std::string_view text) const {
  return Row(y).find(text) != std::string::npos;
}

bool ScreenImage::Shows(std::string_view text) const {
  for (int y = 1; y <= rows_; ++y)
    if (RowContains(y, text)) return true;
  return false;
}

bool ScreenImage::Looks(int x, int y, uint8_t ch, uint8_t attr) const {
  const ScreenCell& c = At(x, y);
  if (c.ch != ch) return false;
  if (ch == ' ') return (c.attr & 0x70) == (attr & 0x70);
  return c.attr == attr;
}

bool ScreenImage::IsBlank() const {
  return std::all_of(cells_.begin(), cells_.end(), [](const ScreenCell& c) { return c.ch == ' '; });
}

std::string ScreenImage::Dump() const {
  std::ostringstream out;
  std::string rule = "    +" + std::string(static_cast<size_t>(columns_), '-') + "+\n";
  out << rule;
  for (int y = 1; y <= rows_; ++y) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d |", y);
    out << num << platform::Cp437ToUtf8(Row(y)) << "|\n";
  }
  out << rule << "attributes (columns:attribute in hex):\n";
  for (int y = 1; y <= rows_; ++y) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d:", y);
    out << num;
    for (int x = 1; x <= columns_;) {
      int end = x;
      while (end < columns_ && Attr(end + 1, y) == Attr(x, y)) ++end;
      char run[48];
      if (end == x)
        std::snprintf(run, sizeof run, " %d:%02X", x, Attr(x, y));
      else
        std::snprintf(run, sizeof run, " %d-%d:%02X", x, end, Attr(x, y));
      out << run;
      x = end + 1;
    }
    out << '\n';
  }
  return out.str();
}

uint8_t AttrFromSgr(std::string_view params) {
  SgrState s;
  s.Apply(params);
  return s.Attr();
}

ScreenImage ParseCapture(std::string_view text, int columns, int rows) {
  ScreenImage screen(columns, rows);
  SgrState sgr;  // tmux writes only the changes, also across line ends
  int x = 1, y = 1;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') {
      ++y;
      x = 1;
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '\033') {
      if (i + 1 < text.size() && text[i + 1] == '[') {
        size_t j = i + 2;
        while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
        if (j < text.size() && text[j] == 'm') sgr.Apply(text.substr(i + 2, j - (i + 2)));
        i = j + 1;
      } else if (i + 1 < text.size() && text[i + 1] == ']') {  // OSC, up to BEL or ST
        size_t j = i + 2;
        while (j < text.size() && text[j] != '\a' && !(text[j] == '\033' && j + 1 < text.size() && text[j + 1] == '\\'))
          ++j;
        i = j < text.size() && text[j] == '\a' ? j + 1 : j + 2;
      } else {
        i += 2;
      }
      continue;
    }
    char32_t cp = NextCodePoint(text, i);
    if (y <= rows && x <= columns) {
      ScreenCell& cell = screen.At(x, y);
      cell.ch = platform::UnicodeToCp437(cp).value_or('?');
      cell.attr = sgr.Attr();
      cell.reported = true;
    }
    ++x;
  }
  return screen;
}

// ---------------------------------------------------------------------------
// TmuxSession

// The session's temporary directory holds the tmux server's socket and the
// program's own directory beside it, so that the program sees only its files
// and nothing is left anywhere else. A socket path is limited to about 100
// bytes: the names are kept short.
TmuxSession::TmuxSession(SessionOptions options)
    : options_(std::move(options)), base_(MakeTempDir()), last_(options_.columns, options_.rows) {
  dir_ = base_ + "/host";
  socket_ = base_ + "/tmux";
  fs::create_directory(dir_);
  if (socket_.size() >= 100) throw std::runtime_error("the temporary directory's path is too long for a socket: " + base_);
}

TmuxSession::~TmuxSession() {
  if (started_) {
    try {
      Tmux({"kill-server"}, false);
    } catch (...) {
    }
  }
  if (std::getenv("ZANTOR_E2E_KEEP")) {
    std::fprintf(stderr, "kept %s\n", dir_.c_str());
    return;
  }
  std::error_code ec;
  fs::remove_all(base_, ec);
}

std::string TmuxSession::PathOf(std::string_view name) const { return (fs::path(dir_) / name).string(); }

void TmuxSession::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string TmuxSession::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TmuxSession::HasFile(std::string_view name) const { return fs::exists(PathOf(name)); }

void TmuxSession::WriteDemo(const std::vector<std::string>& options) const {
  std::vector<std::string> argv = {ZANTOR_DEMO_TOOL};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(dir_);
  CommandResult r = RunCommand(argv);
  if (r.status != 0) throw std::runtime_error("the demo generator failed: " + r.err);
}

std::string TmuxSession::Tmux(std::vector<std::string> args, bool mustSucceed) {
  args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  CommandResult r = RunCommand(args);
  if (mustSucceed && r.status != 0) {
    std::string cmd;
    for (const std::string& a : args) cmd += a + " ";
    throw std::runtime_error("tmux failed (" + std::to_string(r.status) + "): " + cmd + "\n" + r.err);
  }
  return r.out;
}

void TmuxSession::Start(const std::vector<std::string>& argv) {
  if (started_) throw std::logic_error("the session already runs a program");
  std::vector<std::string> args = {
      "start-server", ";",
      "set-option", "-g", "exit-empty", "off", ";",
      "set-option", "-s", "escape-time", "0", ";",
      "set-option", "-g", "status", "off", ";",
      "set-option", "-g", "default-terminal", options_.term, ";",
      "set-option", "-g", "remain-on-exit", "on", ";",
      // No "Pane is dead" line: it would scroll the last screen up by one row.
      "set-option", "-g", "remain-on-exit-format", "", ";",
      "set-option", "-g", "alternate-screen", options_.alternateScreen ? "on" : "off", ";",
      "new-session", "-d", "-s", "main", "-x", std::to_string(options_.columns), "-y",
      std::to_string(options_.rows), "-c", dir_, "--",
      "sh", "-c", ExitReporter, "sh",
      // The drive map only as a test gives it (NAME=value before the program).
      "env", "-u", "ZANTOR_DRIVES", "-u", "ZANTOR_DOSBOX_CONF", "TERM=" + options_.term, "LANG=" + options_.lang,
      "LC_ALL=" + options_.lang};
  args.insert(args.end(), argv.begin(), argv.end());
  started_ = true;
  Tmux(args);
}

void TmuxSession::StartZantor() { Start({ZANTOR_BINARY}); }

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  SendKeys(std::vector<std::string>(keys.begin(), keys.end()));
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendText(std::string_view text) { Tmux({"send-keys", "-t", "main", "-l", "--", std::string(text)}); }

namespace {
// One mouse report: code is the button (0 to 2), 3 for a release in X10, plus
// 32 for a movement; SGR ends a release with 'm'.
std::string MouseReportBytes(MouseReport report, int code, int x, int y, bool release) {
  if (report == MouseReport::Sgr)
    return "\033[<" + std::to_string(code) + ";" + std::to_string(x) + ";" + std::to_string(y) + (release ? "m" : "M");
  return std::string("\033[M") + static_cast<char>(32 + (release ? 3 : code)) + static_cast<char>(32 + x) +
         static_cast<char>(32 + y);
}
}  // namespace

void TmuxSession::Click(int x, int y, MouseButton button, MouseReport report) {
  int b = static_cast<int>(button);
  SendText(MouseReportBytes(report, b, x, y, false) + MouseReportBytes(report, b, x, y, true));
}

void TmuxSession::MoveMouse(int x, int y, MouseReport report) {
  SendText(MouseReportBytes(report, 32 + 3, x, y, false));  // movement with no button held
}

const ScreenImage& TmuxSession::Capture() {
  last_ = ParseCapture(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}), options_.columns, options_.rows);
  return last_;
}

std::optional<int> TmuxSession::ProgramPid() {
  // The pane runs the reporting shell, whose one child is the program (env
  // replaces itself with it).
  const std::string pane = Tmux({"display-message", "-p", "-t", "main", "#{pane_pid}"});
  const int shell = std::atoi(pane.c_str());
  if (shell <= 0) return std::nullopt;
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  int pid = 0;
  if (!(children >> pid) || pid <= 0) return std::nullopt;
  return pid;
}

bool TmuxSession::Signal(int signal) {
  const std::optional<int> pid = ProgramPid();
  return pid && kill(*pid, signal) == 0;
}

std::string TmuxSession::PaneFormat(std::string_view format) {
  std::string out = Tmux({"display-message", "-p", "-t", "main", std::string(format)});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  options_.columns = columns;
  options_.rows = rows;
  // tmux may give the pane's terminal its new size a little later: until
  // then the program has not been told, and the pane may still show the
  // old grid.
  const std::string tty = PaneFormat("#{pane_tty}");
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + tty + ": " + std::strerror(errno));
  const auto deadline = Clock::now() + DefaultTimeout;
  struct winsize ws{};
  while ((ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col != columns || ws.ws_row != rows) && Clock::now() < deadline)
    std::this_thread::sleep_for(PollInterval);
  close(fd);
  if (ws.ws_col != columns || ws.ws_row != rows)
    throw std::runtime_error("the pane's terminal did not take the size " + std::to_string(columns) + " x " +
                             std::to_string(rows));
}

bool TmuxSession::ProgramStopped() {
  // The state is the first field of /proc/<pid>/stat after the command name.
  const std::optional<int> pid = ProgramPid();
  if (!pid) return false;
  std::ifstream in("/proc/" + std::to_string(*pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

std::string TmuxSession::TtyModes() {
  CommandResult r = RunCommand({"sh", "-c", "stty -a < \"$1\"", "sh", PaneFormat("#{pane_tty}")});
  if (r.status != 0) throw std::runtime_error("stty failed: " + r.err);
  return r.out;
}

testing::AssertionResult TmuxSession::WaitForInputRead(Ms timeout) {
  // The bytes still waiting in the terminal's input queue, read from its
  // side of the pane (without making it our controlling terminal).
  std::string tty = PaneFormat("#{pane_tty}");
  int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return testing::AssertionFailure() << "cannot open " << tty << ": " << std::strerror(errno);
  auto deadline = Clock::now() + timeout;
  int waiting = -1;
  while ((ioctl(fd, FIONREAD, &waiting) != 0 || waiting > 0) && Clock::now() < deadline)
    std::this_thread::sleep_for(PollInterval);
  close(fd);
  if (waiting != 0) return testing::AssertionFailure() << waiting << " bytes sent to the program were not read";
  return testing::AssertionSuccess();
}

std::optional<int> TmuxSession::ExitCode() {
  std::string s = Tmux({"display-message", "-p", "-t", "main",
                        "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}|#{pid}|#{pane_title}"});
  std::istringstream in(s);
  std::string dead, status, signal, server, title;
  std::getline(in, dead, '|');
  std::getline(in, status, '|');
  std::getline(in, signal, '|');
  std::getline(in, server, '|');
  std::getline(in, title);
  if (title.starts_with(ExitTitle)) return std::atoi(title.c_str() + ExitTitle.size());
  // Only when the reporting shell itself is gone: tmux's own record.
  if (dead != "1") return std::nullopt;
  if (!status.empty()) return std::atoi(status.c_str());
  if (!signal.empty() && signal != "0") return 128 + std::atoi(signal.c_str());
  // The terminal has closed but tmux has not collected the status yet. A
  // tmux built with utempter can miss the SIGCHLD for good when the program
  // exits while the pane's login record is being removed; a repeated signal
  // to our own server makes it look again.
  if (pid_t pid = std::atoi(server.c_str()); pid > 0) kill(pid, SIGCHLD);
  return std::nullopt;
}

testing::AssertionResult TmuxSession::WaitUntil(const std::function<bool(const ScreenImage&)>& condition,
                                                std::string_view what, Ms timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition(Capture())) return testing::AssertionSuccess();
    std::optional<int> code = ExitCode();
    if (code) {
      // The screen stays as the program left it; look once more.
      if (condition(Capture())) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "the program ended (exit code " << *code << ") before: " << what
                                         << "\n" << last_.Dump();
    }
    if (Clock::now() >= deadline)
      return testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for: " << what
                                         << "\n" << last_.Dump();
    std::this_thread::sleep_for(PollInterval);
  }
}

testing::AssertionResult TmuxSession::WaitForText(int y, std::string_view text, Ms timeout) {
  std::string s(text);
  return WaitUntil([&](const ScreenImage& sc) { return sc.RowContains(y, s); },
                   "\"" + platform::Cp437ToUtf8(s) + "\" on row " + std::to_string(y), timeout);
}

testing::AssertionResult TmuxSession::WaitForTextAt(int x, int y, std::string_view text, Ms timeout) {
  std::string s(text);
  return WaitUntil([&](const ScreenImage& sc) { return sc.Text(x, y, static_cast<int>(s.size())) == s; },
                   "\"" + platform::Cp437ToUtf8(s) + "\" at column " + std::to_string(x) + ", row " +
                       std::to_string(y),
                   timeout);
}

std::optional<int> TmuxSession::WaitForExit(Ms timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (std::optional<int> code = ExitCode()) {
      Capture();
      return code;
    }
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms\n" << Capture().Dump();
      return std::nullopt;
    }
    std::this_thread::sleep_for(PollInterval);
  }
}

}  // namespace zantor::e2e
