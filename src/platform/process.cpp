#include "platform/process.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/cp437.h"
#include "platform/terminal.h"

extern char** environ;

namespace zantor::platform {

namespace {

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string MoveTo(int x, int y) { return "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H"; }

// The picture as plain text for the normal screen: cleared, each row without
// its trailing blanks, and the cursor at the start of a fresh line (on its
// own row when it stands in column 1, else on the row below), so that what
// the child writes follows what the program wrote.
std::string NormalScreenPicture(const Screen& screen, bool utf8) {
  std::string out = "\033[0m\033[H\033[2J";
  for (int y = 1; y <= ScreenRows; ++y) {
    std::string row = screen.RowText(y);
    for (char& c : row)
      if (static_cast<uint8_t>(c) < 0x20 || (!utf8 && static_cast<uint8_t>(c) >= 0x7F)) c = ' ';
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) out += MoveTo(1, y) + (utf8 ? Cp437ToUtf8(row) : row);
  }
  if (screen.cursorX <= 1)
    out += MoveTo(1, screen.cursorY);
  else if (screen.cursorY < ScreenRows)
    out += MoveTo(1, screen.cursorY + 1);
  else
    out += MoveTo(1, ScreenRows) + "\n";
  return out;
}

// The terminal goes to the child and comes back; only a real terminal has a
// normal screen to put the picture on.
class HandOver {
 public:
  explicit HandOver(Machine& m) : m_(m) {
    m_.Present();
    m_.backend.Suspend();
    if (dynamic_cast<TerminalBackend*>(&m_.backend) != nullptr) {
      const char* codeset = nl_langinfo(CODESET);
      WriteAll(STDOUT_FILENO, NormalScreenPicture(m_.screen, codeset && std::strcmp(codeset, "UTF-8") == 0));
    }
  }
  ~HandOver() { m_.backend.Resume(); }
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

 private:
  Machine& m_;
};

// SIGINT and SIGQUIT typed at the terminal go to the whole foreground group:
// they are the child's business, so the waiting program ignores them.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ign;
    std::memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &oldInt_);
    sigaction(SIGQUIT, &ign, &oldQuit_);
  }
  ~IgnoreTerminalSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
  IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

 private:
  struct sigaction oldInt_, oldQuit_;
};

}  // namespace

ChildOutcome RunChild(Machine& machine, const std::vector<std::string>& argv) {
  ChildOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.startError = ENOENT;
    return outcome;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Every signal at its default, none blocked: what the program ignores or
  // catches for itself is not the child's.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  {
    HandOver handOver(machine);
    IgnoreTerminalSignals ignore;
    pid_t pid = 0;
    // The program's descriptors are all opened close-on-exec, so the child
    // gets only the terminal's.
    outcome.startError = posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
    if (outcome.startError == 0) {
      while (waitpid(pid, &outcome.waitStatus, 0) < 0) {
        if (errno != EINTR) break;
      }
    }
  }
  posix_spawnattr_destroy(&attr);
  return outcome;
}

ProgramCheck CheckProgram(const std::string& path) {
  const std::string notExecutable = "Permission denied (the file is not executable)";
  // Without waiting: a FIFO of the tool's name would hold the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {ProgramKind::Unusable, std::strerror(errno)};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {ProgramKind::Unusable, "Not a regular file"};
  }
  char head[256];
  ssize_t n;
  do {
    n = read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  close(fd);
  const std::string_view start(head, n > 0 ? static_cast<size_t>(n) : 0);

  if (start.starts_with("\x7f" "ELF"))
    return access(path.c_str(), X_OK) == 0 ? ProgramCheck{ProgramKind::Native, {}}
                                           : ProgramCheck{ProgramKind::Unusable, notExecutable};
  if (start.starts_with("#!")) {
    if (access(path.c_str(), X_OK) != 0) return {ProgramKind::Unusable, notExecutable};
    std::string_view line = start.substr(2);
    line = line.substr(0, line.find('\n'));
    const size_t from = line.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {ProgramKind::Unusable, "Exec format error (no interpreter after #!)"};
    const std::string interpreter(line.substr(from, line.find_first_of(" \t\r", from) - from));
    if (access(interpreter.c_str(), X_OK) != 0)
      return {ProgramKind::Unusable, "Interpreter " + interpreter + ": " + std::strerror(errno)};
    return {ProgramKind::Native, {}};
  }
  return {ProgramKind::Foreign, {}};
}

namespace {

// The current directory's name, or nothing with errno set.
std::optional<std::string> WorkingDirectoryName() {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

HeldDirectory::HeldDirectory() {
  // O_PATH asks for no permission on the directory itself.
  fd_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) openError_ = errno;
  name_ = WorkingDirectoryName().value_or("");
}

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) close(fd_);
}

int HeldDirectory::Enter() const {
  if (fd_ < 0) return openError_;
  return fchdir(fd_) == 0 ? 0 : errno;
}

}  // namespace zantor::platform
