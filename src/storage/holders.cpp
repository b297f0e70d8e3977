#include "storage/holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace zantor::storage {

// The mark lies at 4 GiB: a 32-bit file offset cannot name it.
static_assert(sizeof(off_t) >= 8, "locks on the deny-mode mark need a 64-bit off_t");

namespace {

constexpr int64_t ToEnd = INT64_MAX;  // the end of a lock that runs to the end of the file

uint32_t Bit(Hold h) { return 1u << static_cast<unsigned>(h); }

// A byte-range lock as the system describes it; End is the last byte.
struct Lock {
  bool write = false;
  int64_t start = 0, end = ToEnd;

  auto Key() const { return std::tie(write, start, end); }
  bool operator<(const Lock& o) const { return Key() < o.Key(); }
  // What holding it means: the one byte of the mark is the deny-mode mark;
  // any other range, even one that runs over the mark, is a region lock.
  Hold Kind() const {
    if (start == DenyModeMark && end == DenyModeMark) return write ? Hold::DenyModeWrite : Hold::DenyModeRead;
    return write ? Hold::RegionWrite : Hold::RegionRead;
  }
};

// A small file of /proc, whole; false when it cannot be read.
bool ReadSmall(int dirFd, const char* name, std::string& out) {
  out.clear();
  int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(fd);
      return n == 0;
    }
  }
}

std::string_view NextToken(std::string_view& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) {
    s = {};
    return {};
  }
  s.remove_prefix(b);
  size_t e = s.find_first_of(" \t");
  std::string_view t = s.substr(0, e);
  s.remove_prefix(e == std::string_view::npos ? s.size() : e);
  return t;
}

// The next line of Rest, without its newline, taken off Rest.
std::string_view NextLine(std::string_view& rest) {
  size_t nl = rest.find('\n');
  std::string_view line = rest.substr(0, nl);
  rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  return line;
}

template <typename T>
bool ParseNumber(std::string_view s, T& v, int base = 10) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The device and inode of a file as the system's lock lists name them:
// the device of its file system in hex ("fe:00"), the inode in decimal.
struct KernelId {
  unsigned major = 0, minor = 0;
  uint64_t ino = 0;
  bool operator==(const KernelId&) const = default;
};

// A granted POSIX or open-file-description lock in the form of /proc/locks
// and of the "lock:" lines of fdinfo:
//   "1: POSIX  ADVISORY  READ 812 fe:00:10954130 0 EOF"
//   "2: OFDLCK ADVISORY  WRITE -1 fe:00:10954130 4294967296 4294967296"
// A line of a waiter ("->"), a flock or a lease is none.
struct LockLine {
  bool ofd = false;
  int64_t pid = 0;
  KernelId file;
  Lock lock;
};
bool ParseLockLine(std::string_view s, LockLine& l) {
  NextToken(s);  // the number
  std::string_view t = NextToken(s);
  if (t == "POSIX")
    l.ofd = false;
  else if (t == "OFDLCK")
    l.ofd = true;
  else
    return false;
  NextToken(s);  // ADVISORY or MANDATORY
  t = NextToken(s);
  if (t != "READ" && t != "WRITE") return false;
  l.lock.write = t == "WRITE";
  if (!ParseNumber(NextToken(s), l.pid)) return false;
  std::string_view id = NextToken(s);
  size_t c1 = id.find(':'), c2 = id.rfind(':');
  if (c1 == std::string_view::npos || c2 == c1) return false;
  if (!ParseNumber(id.substr(0, c1), l.file.major, 16) || !ParseNumber(id.substr(c1 + 1, c2 - c1 - 1), l.file.minor, 16) ||
      !ParseNumber(id.substr(c2 + 1), l.file.ino))
    return false;
  if (!ParseNumber(NextToken(s), l.lock.start)) return false;
  t = NextToken(s);
  if (t == "EOF") {
    l.lock.end = ToEnd;
    return true;
  }
  return ParseNumber(t, l.lock.end);
}

// The value of a "name:\tvalue" line of a /proc file, or empty.
std::string_view Field(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    std::string_view line = NextLine(text);
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      return NextToken(line);
    }
  }
  return {};
}

// How the lock lists name the file open at Fd. A file system may report
// another device in stat than the one its locks are filed under (the
// device of a subvolume, of an overlay's lower layer), so the device is
// taken from the mount the descriptor was opened through and the inode
// from the descriptor's own fdinfo; stat's values where /proc cannot tell.
KernelId KernelIdOf(int fd, const struct stat& st) {
  KernelId id{::major(st.st_dev), ::minor(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  std::string info, mounts;
  if (!ReadSmall(AT_FDCWD, ("/proc/self/fdinfo/" + std::to_string(fd)).c_str(), info)) return id;
  uint64_t ino = 0;
  if (ParseNumber(Field(info, "ino"), ino)) id.ino = ino;
  std::string_view mnt = Field(info, "mnt_id");
  if (mnt.empty() || !ReadSmall(AT_FDCWD, "/proc/self/mountinfo", mounts)) return id;
  // "36 35 98:0 /mnt1 /mnt2 rw ...": the mount's id, its parent's, its device.
  std::string_view rest = mounts;
  while (!rest.empty()) {
    std::string_view line = NextLine(rest);
    if (NextToken(line) != mnt) continue;
    NextToken(line);
    std::string_view dev = NextToken(line);
    size_t c = dev.find(':');
    unsigned major = 0, minor = 0;
    if (c != std::string_view::npos && ParseNumber(dev.substr(0, c), major) && ParseNumber(dev.substr(c + 1), minor)) {
      id.major = major;
      id.minor = minor;
    }
    break;
  }
  return id;
}

// The holders found so far, and the open-file-description locks seen in
// the processes looked into (this one's too), which name the holders of
// such locks that the lock list shows without a process.
class Found {
 public:
  explicit Found(int procFd) : procFd_(procFd) {}

  void Add(pid_t pid, Hold h) {
    FileHolder& f = byPid_[pid];
    if (f.pid == 0 && pid > 0) {
      f.pid = pid;
      std::string comm;
      if (ReadSmall(procFd_, (std::to_string(pid) + "/comm").c_str(), comm)) {
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        f.program = comm;
      }
    }
    f.holds |= Bit(h);
  }
  void SeenInProcess(const Lock& l) { ++seen_[l]; }
  // A lock the list shows without its holder: it is one seen in a process
  // looked into, or one whose holder cannot be named.
  void Unnamed(const Lock& l) {
    auto it = seen_.find(l);
    if (it != seen_.end() && it->second > 0) {
      --it->second;
      return;
    }
    Add(0, l.Kind());
  }
  // Whether a lock of this range and type was seen in a list already.
  bool Known(const Lock& l) const { return listed_.count(l) > 0 || seen_.count(l) > 0; }
  void Listed(const Lock& l) { listed_.insert(l); }

  std::vector<FileHolder> Sorted() const {
    std::vector<FileHolder> out;
    for (const auto& [pid, f] : byPid_)
      if (pid > 0) out.push_back(f);
    auto unnamed = byPid_.find(0);
    if (unnamed != byPid_.end()) out.push_back(unnamed->second);
    return out;
  }

 private:
  int procFd_;
  std::map<pid_t, FileHolder> byPid_;
  std::map<Lock, int> seen_;
  std::set<Lock> listed_;
};

// Every process this user may look into that has a descriptor on the file,
// with the locks its descriptors hold.
void ScanProcesses(int procFd, const struct stat& file, pid_t self, Found& found) {
  int listFd = ::openat(procFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* procs = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!procs) {
    if (listFd >= 0) ::close(listFd);
    return;
  }
  std::string info;
  while (const dirent* p = ::readdir(procs)) {
    pid_t pid = 0;
    if (!ParseNumber(std::string_view(p->d_name), pid) || pid <= 0) continue;
    const std::string dir = p->d_name;
    // Another user's process (and one gone meanwhile) cannot be looked into.
    int fdsFd = ::openat(procFd, (dir + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* fds = fdsFd >= 0 ? ::fdopendir(fdsFd) : nullptr;
    if (!fds) {
      if (fdsFd >= 0) ::close(fdsFd);
      continue;
    }
    while (const dirent* e = ::readdir(fds)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      // The descriptor's file itself, by device and inode: the name it was
      // opened by says nothing (a link, another spelling, a rename since).
      struct stat st;
      if (::fstatat(::dirfd(fds), e->d_name, &st, 0) != 0 || st.st_dev != file.st_dev || st.st_ino != file.st_ino)
        continue;
      if (pid != self) found.Add(pid, Hold::Open);
      if (!ReadSmall(procFd, (dir + "/fdinfo/" + e->d_name).c_str(), info)) continue;
      unsigned flags = 0;
      if (pid != self && ParseNumber(Field(info, "flags"), flags, 8) && (flags & O_ACCMODE) != O_RDONLY)
        found.Add(pid, Hold::OpenForWriting);
      // The locks held through this descriptor: the process's own POSIX
      // locks on the file, and the descriptor's open-file-description locks.
      std::string_view rest = info;
      while (!rest.empty()) {
        std::string_view line = NextLine(rest);
        LockLine l;
        if (!line.starts_with("lock:") || !ParseLockLine(line.substr(5), l)) continue;
        if (l.ofd) found.SeenInProcess(l.lock);
        if (pid != self) found.Add(pid, l.lock.Kind());
      }
    }
    ::closedir(fds);
  }
  ::closedir(procs);
}

// Every lock on the file in the system's list of locks, which names the
// holder of a POSIX lock whoever it is, and of an open-file-description
// lock at most the process that took it.
void ScanLockList(int procFd, const KernelId& id, pid_t self, Found& found) {
  std::string list;
  if (!ReadSmall(procFd, "locks", list)) return;
  std::string_view rest = list;
  while (!rest.empty()) {
    std::string_view line = NextLine(rest);
    LockLine l;
    if (!ParseLockLine(line, l) || !(l.file == id)) continue;
    found.Listed(l.lock);
    if (l.pid == self) continue;
    if (l.pid > 0)
      found.Add(static_cast<pid_t>(l.pid), l.lock.Kind());
    else
      found.Unnamed(l.lock);
  }
}

// Asks the system for a lock of another that stands in the way of a lock
// of Type on [Start, End]: through the open-file-description call, for
// which every other descriptor's locks and every other process's are in
// the way (this process's own POSIX locks too, which are then told by
// their pid), else through the classic one.
bool Conflict(int fd, short type, int64_t start, int64_t end, Lock& lock, pid_t& pid) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = end == ToEnd ? 0 : end - start + 1;
  int r = -1;
#ifdef F_OFD_GETLK
  r = ::fcntl(fd, F_OFD_GETLK, &fl);
  if (r != 0 && errno == EINVAL) {
    fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = end == ToEnd ? 0 : end - start + 1;
    r = ::fcntl(fd, F_GETLK, &fl);
  }
#else
  r = ::fcntl(fd, F_GETLK, &fl);
#endif
  if (r != 0 || fl.l_type == F_UNLCK) return false;
  lock.write = fl.l_type == F_WRLCK;
  lock.start = fl.l_start;
  lock.end = fl.l_len == 0 ? ToEnd : fl.l_start + fl.l_len - 1;
  pid = fl.l_pid;
  return true;
}

// The locks a look at the lock list may have missed, where that list
// cannot be read (a container may hide it): the system names one lock in
// the way of each probe. A write probe meets any lock, a read probe only a
// write lock, which a read lock met first may hide; the bytes below the
// mark, the mark, and those above it are asked apart.
void Probe(int fd, pid_t self, Found& found) {
  struct Ask {
    short type;
    int64_t start, end;
  };
  const Ask asks[] = {
      {F_WRLCK, 0, DenyModeMark - 1},
      {F_RDLCK, 0, DenyModeMark - 1},
      {F_WRLCK, DenyModeMark, DenyModeMark},
      {F_WRLCK, DenyModeMark + 1, ToEnd},
  };
  for (const Ask& a : asks) {
    Lock l;
    pid_t pid = 0;
    if (!Conflict(fd, a.type, a.start, a.end, l, pid) || pid == self) continue;
    if (pid > 0)
      found.Add(pid, l.Kind());
    else if (!found.Known(l))
      found.Add(0, l.Kind());
  }
}

int64_t NowMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  struct timespec ts {ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Sets (or clears) a lock on the mark's byte: on the descriptor where the
// system has open-file-description locks (PerDescriptor is cleared when it
// has not), else for the process.
int SetMark(int fd, short type, bool& perDescriptor) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = DenyModeMark;
  fl.l_len = 1;
#ifdef F_OFD_SETLK
  if (perDescriptor) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINVAL) return errno;
    perDescriptor = false;
  }
#else
  perDescriptor = false;
#endif
  return ::fcntl(fd, F_SETLK, &fl) == 0 ? 0 : errno;
}

}  // namespace

HolderSearch FindHolders(int fd, pid_t self) {
  HolderSearch result;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
    return result;
  }
  int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Found found(procFd);
  if (procFd >= 0) {
    ScanProcesses(procFd, st, self, found);
    ScanLockList(procFd, KernelIdOf(fd, st), self, found);
  }
  Probe(fd, self, found);
  if (procFd >= 0) ::close(procFd);
  result.holders = found.Sorted();
  return result;
}

HolderSearch FindHolders(const std::string& path, pid_t self) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return HolderSearch{errno, {}};
  if (!S_ISREG(st.st_mode)) return HolderSearch{EINVAL, {}};
  return FindHolders(fd.get(), self);
}

std::vector<FileHolder> FindLastingHolders(int fd, int settleMs) {
  std::vector<FileHolder> found = FindHolders(fd).holders;
  std::erase_if(found, IsThisProgram);
  if (found.empty() || settleMs <= 0) return found;
  const struct timespec pause = {settleMs / 1000, (settleMs % 1000) * 1000000L};
  ::nanosleep(&pause, nullptr);
  const std::vector<FileHolder> again = FindHolders(fd).holders;
  std::erase_if(found, [&](const FileHolder& h) { return !h.In(again); });
  return found;
}

bool IsThisProgram(const FileHolder& holder) {
  static const std::string self = [] {
    std::string comm;
    if (!ReadSmall(AT_FDCWD, "/proc/self/comm", comm)) return std::string();
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
  }();
  return holder.pid > 0 && !self.empty() && holder.program == self;
}

std::string ShownProgram(std::string_view program) {
  std::string shown;
  for (char c : program) shown += c >= 0x20 && c < 0x7F ? c : '?';
  return shown;
}

std::string HolderName(const FileHolder& holder) {
  if (holder.pid <= 0) return "a program of another user";
  const std::string pid = "(pid " + std::to_string(holder.pid) + ")";
  return (holder.program.empty() ? std::string("a program") : ShownProgram(holder.program)) + " " + pid;
}

std::string OpenInText(std::string_view file, const std::vector<FileHolder>& holders, size_t shown) {
  // Counting one more is no shorter than naming it.
  const size_t named = holders.size() <= shown + 1 ? holders.size() : shown;
  std::string text = std::string(file) + " is open in ";
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) text += i + 1 == named && named == holders.size() ? " and " : ", ";
    text += HolderName(holders[i]);
  }
  if (named < holders.size()) text += " and " + std::to_string(holders.size() - named) + " more";
  return text + ".";
}

std::string HowHeld(const FileHolder& holder) {
  std::string how = holder.Has(Hold::OpenForWriting) ? "open for writing" : holder.Has(Hold::Open) ? "open" : "";
  auto add = [&](std::string_view what) { how += (how.empty() ? "" : ", ") + std::string(what); };
  if (holder.Has(Hold::RegionRead) || holder.Has(Hold::RegionWrite)) add("a region locked");
  if (holder.Has(Hold::DenyModeRead)) add("opened denying writes");
  if (holder.Has(Hold::DenyModeWrite)) add("deny-mode opens shut out");
  return how;
}

// The lock is an open-file-description lock where the system has them:
// it belongs to the guard's descriptor, so it holds whatever else the
// program does with the file meanwhile. A classic POSIX lock belongs to
// the process and goes as soon as the process closes any descriptor of the
// file, and a save opens and closes several (the lock's, the backup's, a
// check's); it is the fallback for a system without the other.
InPlaceWriteGuard::Result InPlaceWriteGuard::Take(int fd, int timeoutMs,
                                                  const std::function<bool(const MarkWait&)>& keepWaiting) {
  Release();
  Result result;
  UniqueFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (own.get() < 0) {
    result.error = errno;
    return result;
  }
  perDescriptor_ = true;
  const int64_t start = NowMs();
  // A node may let go of the mark only for a moment between two opens of
  // the file: the pause between tries stays short to catch that moment.
  for (int pause = 1;; pause = std::min(pause * 2, 4)) {
    const int err = SetMark(own.get(), F_WRLCK, perDescriptor_);
    if (err == 0) {
      fd_.Reset(own.Release());
      result.outcome = Outcome::Held;
      return result;
    }
    // A file system without locks, or one that cannot lock that far out:
    // no node can set the mark there either.
    if (err == ENOLCK || err == EOVERFLOW || err == EINVAL) {
      result.outcome = Outcome::NoLocks;
      return result;
    }
    if (err != EAGAIN && err != EACCES && err != EINTR) {
      result.error = err;
      return result;
    }
    MarkWait& w = result.last;
    w.waitedMs = static_cast<int>(NowMs() - start);
    Lock l;
    pid_t pid = 0;
    if (Conflict(own.get(), F_WRLCK, DenyModeMark, DenyModeMark, l, pid)) {
      w.holder = pid > 0 ? pid : 0;
      w.holderReads = !l.write;
    }
    if (timeoutMs >= 0 && w.waitedMs >= timeoutMs) {
      result.outcome = Outcome::TimedOut;
      return result;
    }
    if (keepWaiting && !keepWaiting(w)) {
      result.outcome = Outcome::Cancelled;
      return result;
    }
    SleepMs(pause);
  }
}

void InPlaceWriteGuard::Release() noexcept {
  if (fd_.get() < 0) return;
  // The descriptor is a duplicate of the caller's, which may stay open:
  // closing it would not end an open-file-description lock.
  SetMark(fd_.get(), F_UNLCK, perDescriptor_);
  fd_.Reset();
}

}  // namespace zantor::storage
