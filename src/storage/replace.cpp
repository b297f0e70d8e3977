#include "storage/replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <future>
#include <vector>
#include "storage/file_steps.h"
#include "storage/lock.h"
#include "storage/system.h"
#include "storage/unique_fd.h"

namespace zantor::storage {

using namespace detail;

namespace {

// A directory as a message names it: as the name gave it, or the current
// directory's real path (the sysop may not know where the program runs).
std::string DirShown(const std::string& dir) {
  if (dir.empty()) {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("this directory");
  }
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// A new file that cannot be made in Dir: the directory is what refused it,
// not the area file (which the sysop may well be allowed to write).
FileError CannotCreateIn(const std::string& dir, int err) {
  FileError e = ErrorOf(DirShown(dir), FileStep::Create, err);
  e.text = "cannot create a file in " + e.file + ": " + e.Reason();
  return e;
}

// Why Entry in Dir cannot be replaced by a rename, when that is because the
// directory has the sticky bit (a shared directory): there only the owner of
// a file, of the directory, or root may replace or remove it.
std::optional<FileError> StickyRefusal(int dir, const std::string& entry, const std::string& display) {
  struct stat d, f;
  const uid_t me = ::geteuid();
  if (me == 0 || Sys().FStat(dir, &d) != 0 || !(d.st_mode & S_ISVTX) || d.st_uid == me) return std::nullopt;
  if (Sys().FStatAt(dir, entry.c_str(), &f, AT_SYMLINK_NOFOLLOW) != 0 || f.st_uid == me) return std::nullopt;
  FileError e = ErrorOf(display, FileStep::Rename, EPERM);
  const std::string owner = UserName(f.st_uid);
  e.text = display + " belongs to " + owner + ", and this directory lets only its owner replace it: ask " + owner +
           " or root to remove it";
  return e;
}

// A rename of From over To in Dir, the errno of a failure made into the
// message the sysop needs.
std::optional<FileError> RenameWithin(int dir, const std::string& from, const std::string& to,
                                      const std::string& display, bool changed = false) {
  if (Sys().RenameAt(dir, from.c_str(), dir, to.c_str()) == 0) return std::nullopt;
  const int err = errno;
  if (err == EPERM)
    if (auto e = StickyRefusal(dir, to, display)) return e;
  return ErrorOf(display, FileStep::Rename, err, changed);
}

// fsync, where a file system that cannot sync this kind of file says EINVAL.
int Flush(int fd) { return Sys().FSync(fd) != 0 && errno != EINVAL ? errno : 0; }

int CloseChecked(int& fd) {
  int f = fd;
  fd = -1;
  return Sys().Close(f) != 0 && errno != EINTR ? errno : 0;
}

// What a replacement writes: new contents whole, or the area file as it is
// (Size bytes read from Source) with a patch put into it.
struct NewContents {
  std::span<const uint8_t> whole;
  const Patch* patch = nullptr;
  int source = -1;
  uint64_t size = 0;
};

NewContents Whole(std::span<const uint8_t> bytes) { return NewContents{bytes, nullptr, -1, bytes.size()}; }

// The new contents into an open file from its start.
int WriteContents(int fd, const NewContents& c, const WriteTold& told) {
  if (!c.patch) return WriteAllAt(fd, c.whole.data(), c.whole.size(), 0, told);
  if (int err = CopyRange(c.source, fd, c.size, told)) return err;
  return WriteAllAt(fd, c.patch->bytes.data(), c.patch->bytes.size(), static_cast<off_t>(c.patch->offset));
}

// Temporary files of a save are named TempPrefix and six characters. The
// save holds a lock on its temporary file (flock, released by the system
// when the process ends, however it ends) from its creation until it is
// renamed into place or removed; an unlocked one is a leftover of a save
// that was killed, and the next save removes it.
constexpr std::string_view TempPrefix = ".zantor-save-";
constexpr size_t TempNameLength = TempPrefix.size() + 6;

// Removes the leftovers of killed saves from the directory Dir. One that
// another running save holds, or that cannot be looked at, is left alone:
// its name never matches an area file, so nothing reads it.
void RemoveLeftoverTemps(int dir) {
  std::vector<std::string> names;
  if (Sys().ListDirectory(dir, ".", names) != 0) return;
  for (const std::string& n : names) {
    if (n.size() != TempNameLength || !n.starts_with(TempPrefix)) continue;
    int fd = Sys().OpenAt(dir, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (Sys().FStat(fd, &held) == 0 && S_ISREG(held.st_mode) && Sys().Flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        Sys().FStatAt(dir, n.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      Sys().UnlinkAt(dir, n.c_str(), 0);
    Sys().Close(fd);
  }
}

// Six characters of a new temporary file's name.
std::string RandomSuffix() {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto t = static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(::getpid()) << 20) ^
                   reinterpret_cast<uintptr_t>(&bytes);
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(t >> (i * 7));
  }
  std::string s;
  for (uint8_t b : bytes) s += Letters[b % (sizeof Letters - 1)];
  return s;
}

// A new file in a directory, locked as a save's own, which disappears
// unless it is kept (renamed into place). The lock is held on a descriptor
// of its own, so that the file can be closed (and its close checked)
// before the rename.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd >= 0) Sys().Close(fd);
    if (!name.empty()) Sys().UnlinkAt(dir, name.c_str(), 0);
    if (lockFd >= 0) Sys().Close(lockFd);
  }
  // Made in the directory In (whose descriptor must outlast this file).
  int Create(int in) {
    RemoveLeftoverTemps(in);
    for (;;) {
      std::string n = std::string(TempPrefix) + RandomSuffix();
      int f = Sys().OpenAt(in, n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (f < 0 && errno == EEXIST) continue;
      if (f < 0) return errno;
      // Another save's sweep may have taken the new file for a leftover in
      // the moment before the lock: then it is gone, and a new one is made.
      // Where the file system has no locks, the file is left unlocked (and
      // no sweep can lock it to remove it).
      struct stat st;
      if (Sys().Flock(f, LOCK_EX) == 0 && Sys().FStat(f, &st) == 0 && st.st_nlink == 0) {
        Sys().Close(f);
        continue;
      }
      int l = Sys().Dup(f);
      if (l < 0) {
        int err = errno;
        Sys().Close(f);
        Sys().UnlinkAt(in, n.c_str(), 0);
        return err;
      }
      dir = in;
      fd = f;
      lockFd = l;
      name = n;
      return 0;
    }
  }
  // Renamed into place: the name is no longer ours to remove. The lock
  // passes to the caller on the descriptor returned, to be closed once the
  // file is in place.
  int Kept() {
    name.clear();
    int l = lockFd;
    lockFd = -1;
    return l;
  }

  int dir = -1;
  int fd = -1;
  int lockFd = -1;
  std::string name;  // in dir
};

// Writes the temporary file whole and flushed, with the given mode and
// owner; false in *ownerRefused when the system will not give it that owner.
std::optional<FileError> FillTemp(TempFile& temp, const std::string& display, const NewContents& contents,
                                  const struct stat& like, bool ownerRequired, bool* ownerRefused,
                                  FileStamp* stamp, const WriteTold& told) {
  // The owner before the mode: a change of owner may clear set-id bits.
  mode_t mode = like.st_mode & 07777;
  if (Sys().FChown(temp.fd, like.st_uid, like.st_gid) != 0) {
    if (errno != EPERM) return ErrorOf(display, FileStep::Chown, errno);
    if (ownerRequired) {
      *ownerRefused = true;
      return std::nullopt;
    }
    // Without the owner, the group where the system allows it (the program's
    // user is a member); else the file's rights for its group would go to
    // the group the new file got, and they are left out.
    struct stat got;
    if (Sys().FChown(temp.fd, static_cast<uid_t>(-1), like.st_gid) != 0 && errno != EPERM)
      return ErrorOf(display, FileStep::Chown, errno);
    if (Sys().FStat(temp.fd, &got) != 0) return ErrorOf(display, FileStep::Look, errno);
    if (got.st_gid != like.st_gid) mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  }
  if (Sys().FChmod(temp.fd, mode) != 0) return ErrorOf(display, FileStep::Chmod, errno);
  if (int err = WriteContents(temp.fd, contents, told)) return ErrorOf(display, FileStep::Write, err);
  if (int err = Flush(temp.fd)) return ErrorOf(display, FileStep::Flush, err);
  struct stat st;
  if (Sys().FStat(temp.fd, &st) != 0) return ErrorOf(display, FileStep::Look, errno);
  if (stamp) *stamp = StampOf(st);
  if (int err = CloseChecked(temp.fd)) return ErrorOf(display, FileStep::Close, err);
  return std::nullopt;
}

// Told just before a write first changes the area file (the backup is put
// in place there); an error stops the write with nothing changed.
using BeforeChange = std::function<std::optional<FileError>()>;

// Whether Size bytes would pass the process's file-size limit: found
// before a byte is written, so that a write in place is refused whole.
bool BeyondSizeLimit(uint64_t size) {
  struct rlimit lim;
  return ::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && size > lim.rlim_cur;
}

// The wait for a node that holds the file open denying writes, told as
// the wait for the lock is: false from it stops the wait.
struct MarkWaiting {
  int waitMs = 0;
  std::function<bool(int waitedMs)> keepWaiting;
};

// The deny-mode mark for a write in place of the file open at Fd, waited
// for while a node holds it. Nothing when it is held, or when the file
// system keeps no locks there (no node can hold it either); Stopped when
// the wait was stopped.
std::optional<FileError> TakeMark(InPlaceWriteGuard& guard, int fd, const std::string& display,
                                  const MarkWaiting& waiting, bool& stopped) {
  using Outcome = InPlaceWriteGuard::Outcome;
  const InPlaceWriteGuard::Result r = guard.Take(fd, waiting.waitMs, [&](const MarkWait& w) {
    return !waiting.keepWaiting || waiting.keepWaiting(w.waitedMs);
  });
  switch (r.outcome) {
    case Outcome::Held:
    case Outcome::NoLocks:
      return std::nullopt;
    case Outcome::Cancelled:
      stopped = true;
      return std::nullopt;
    case Outcome::TimedOut:
      return Refused(display, FileStep::Lock,
                     "open in another program that denies writes" +
                         (r.last.holder > 0 ? " (pid " + std::to_string(r.last.holder) + ")" : std::string()) +
                         " for " + std::to_string((r.last.waitedMs + 500) / 1000) + " seconds");
    case Outcome::Failed:
      break;
  }
  return ErrorOf(display, FileStep::Lock, r.error);
}

// The target's contents overwritten where they are, for a file whose owner
// a new file could not get or that has several names. Only the file that
// was locked and checked is written, through the locked descriptor: when
// Path or the name in its directory has been given another file or a link
// since, nothing is written and Moved is set. The deny-mode mark is held
// from before the file first changes (its size included) to the end; when
// the wait for it is stopped, nothing is written and Stopped is set.
std::optional<FileError> WriteInPlace(const AreaFileLock& lock, const std::string& path, const NewContents& contents,
                                      off_t oldSize, FileStamp& stamp, bool& moved, bool& stopped,
                                      const MarkWaiting& waiting, const WriteTold& told,
                                      const BeforeChange& beforeChange) {
  const std::string& display = lock.display();
  if (!lock.StillNamed(path)) {
    moved = true;
    return std::nullopt;
  }
  // Written through the locked descriptor, the one a whole-file lock lets
  // write.
  if (!lock.writable()) return ErrorOf(display, FileStep::Open, lock.writeError() ? lock.writeError() : EBADF);
  const int fd = lock.fd();
  // The mark is taken on (a duplicate of) that descriptor too; it goes with
  // the guard, once the file is flushed.
  InPlaceWriteGuard mark;
  if (auto e = TakeMark(mark, fd, display, waiting, stopped)) return e;
  if (stopped) return std::nullopt;
  if (const Patch* p = contents.patch) {
    // Only the patch changes: the rest of the file is already in place.
    if (auto e = beforeChange()) return e;
    if (told) told(0);
    if (int err = WriteAllAt(fd, p->bytes.data(), p->bytes.size(), static_cast<off_t>(p->offset)))
      return ErrorOf(display, FileStep::Write, err, true);
    if (told) told(contents.size);
  } else {
    const std::span<const uint8_t> bytes = contents.whole;
    const off_t newSize = static_cast<off_t>(bytes.size());
    // A size limit, and room for a longer file, first, so that either
    // shows before a byte is overwritten.
    if (newSize > oldSize && BeyondSizeLimit(bytes.size())) return ErrorOf(display, FileStep::Write, EFBIG);
    if (newSize > oldSize && Sys().FAllocate(fd, oldSize, newSize - oldSize) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
      int err = errno;
      if (Sys().FTruncate(fd, oldSize) != 0) return ErrorOf(display, FileStep::Write, err, true);
      return ErrorOf(display, FileStep::Write, err);
    }
    if (auto e = beforeChange()) {
      if (newSize > oldSize && Sys().FTruncate(fd, oldSize) != 0) e->fileChanged = true;
      return e;
    }
    if (int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0, told)) return ErrorOf(display, FileStep::Write, err, true);
    if (Sys().FTruncate(fd, newSize) != 0) return ErrorOf(display, FileStep::Write, errno, true);
  }
  if (int err = Flush(fd)) return ErrorOf(display, FileStep::Flush, err, true);
  struct stat st;
  if (Sys().FStat(fd, &st) != 0) return ErrorOf(display, FileStep::Look, errno, true);
  stamp = StampOf(st);
  return std::nullopt;
}

// The area file's backup, made in two steps so that a write that is
// refused before it changes a byte leaves the previous backup alone: Write
// puts the file as it was into a temporary file beside the backup, whole
// and flushed to the disk; Put renames it over the previous backup (just
// before the area file is first changed) and flushes the directory. It
// gets the area file's mode and its owner and group as far as that is
// allowed (see FillTemp). Destroyed before Put, it removes its file.
class Backup {
 public:
  std::optional<FileError> Write(const AreaFileLock& lock, const AreaFile& file, std::span<const uint8_t> bytes,
                                 const WriteTold& told) {
    display_ = file.backupPath;
    entry_ = BaseOf(file.backupPath);
    dir_ = lock.nameDirFd();
    // A backup another user owns in a shared directory cannot be replaced:
    // said before anything is written.
    if (auto e = StickyRefusal(dir_, entry_, display_)) return e;
    struct stat like;
    if (Sys().FStat(lock.fd(), &like) != 0) return ErrorOf(lock.display(), FileStep::Look, errno);
    if (int err = temp_.Create(dir_)) return CannotCreateIn(DirOf(file.path), err);
    // The backup is a new file of ours: it keeps the area file's owner and
    // group only where the system allows it.
    return FillTemp(temp_, display_, Whole(bytes), like, false, nullptr, nullptr, told);
  }
  std::optional<FileError> Put() {
    if (auto e = RenameWithin(dir_, temp_.name, entry_, display_)) return e;
    Sys().Close(temp_.Kept());
    made_ = true;
    if (int err = Flush(dir_)) return ErrorOf(display_, FileStep::Flush, err);
    return std::nullopt;
  }
  bool made() const { return made_; }

 private:
  TempFile temp_;
  int dir_ = -1;
  std::string entry_, display_;
  bool made_ = false;
};

// New contents for the area file in two steps, so that the backup can be
// made between them. Prepare writes the temporary file (or, for a file to
// be written in place, only chooses that route); Commit puts the contents
// in place, through the locked file's directory only. A replacement
// destroyed before Commit removes its temporary file; the new file stays
// locked until the replacement is destroyed, so that no other program
// takes the lock on it before the write is done.
class Replacement {
 public:
  Replacement(AreaFile& file, const AreaFileLock& lock) : file_(file), lock_(lock) {}
  ~Replacement() {
    if (newLock_ >= 0) Sys().Close(newLock_);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  std::optional<FileError> Prepare(const NewContents& contents, const WriteTold& told) {
    contents_ = contents;
    const std::string& display = lock_.display();
    struct stat was;
    if (Sys().FStat(lock_.fd(), &was) != 0) return ErrorOf(display, FileStep::Look, errno);
    if (auto e = WritableError(was, lock_.dirFd(), lock_.entry(), display)) return e;
    oldSize_ = was.st_size;
    route_ = was.st_nlink > 1 ? ReplaceRoute::InPlace : ReplaceRoute::Renamed;
    if (route_ == ReplaceRoute::Renamed) {
      if (auto e = StickyRefusal(lock_.dirFd(), lock_.entry(), display)) return e;
      if (int err = temp_.Create(lock_.dirFd())) return CannotCreateIn(lock_.dirPath(), err);
      bool ownerRefused = false;
      if (auto e = FillTemp(temp_, display, contents, was, true, &ownerRefused, &stamp_, told)) return e;
      if (ownerRefused) route_ = ReplaceRoute::InPlace;
    }
    return std::nullopt;
  }

  std::optional<FileError> Commit(const MarkWaiting& waiting, const WriteTold& told, const BeforeChange& beforeChange) {
    if (route_ == ReplaceRoute::Renamed) {
      // The name must still lead to the file checked under the lock: one
      // given another file or a link meanwhile is not replaced.
      if (!lock_.StillNamed(file_.path)) {
        moved_ = true;
        return std::nullopt;
      }
      if (auto e = beforeChange()) return e;
      // Putting the backup in place takes a rename and a flush of its own:
      // the name is looked at again right before the one rename that
      // replaces the file.
      if (!lock_.StillNamed(file_.path)) {
        moved_ = true;
        return std::nullopt;
      }
      if (auto e = RenameWithin(lock_.dirFd(), temp_.name, lock_.entry(), lock_.display())) return e;
      newLock_ = temp_.Kept();
      if (int err = Flush(lock_.dirFd())) return ErrorOf(lock_.display(), FileStep::Flush, err, true);
    } else {
      if (auto e = WriteInPlace(lock_, file_.path, contents_, oldSize_, stamp_, moved_, stopped_, waiting, told,
                                beforeChange))
        return e;
      if (moved_ || stopped_) return std::nullopt;
    }
    file_.stamp = stamp_;
    return std::nullopt;
  }

  ReplaceRoute route() const { return route_; }
  // Commit wrote nothing: the name no longer leads to the file checked.
  bool moved() const { return moved_; }
  // Commit wrote nothing: the wait for a node to let go was stopped.
  bool stopped() const { return stopped_; }

 private:
  AreaFile& file_;
  const AreaFileLock& lock_;
  bool moved_ = false, stopped_ = false;
  NewContents contents_;
  ReplaceRoute route_ = ReplaceRoute::Renamed;
  TempFile temp_;     // the prepared file, until it is renamed
  int newLock_ = -1;  // the new file's lock once it is in place
  FileStamp stamp_;
  int64_t oldSize_ = 0;
};

// Whether every holder Found is one of those Asked about
// (FileHolder::SameAs).
bool AllAsked(const std::vector<FileHolder>& found, const std::vector<FileHolder>& asked) {
  return std::all_of(found.begin(), found.end(), [&](const FileHolder& h) { return h.In(asked); });
}

// One try of Replace under the lock. With Asked, the holders of the file
// are looked for, and when one of them is not among those Asked about,
// nothing is written: ToAsk gets them all, and the lock and every file
// made meanwhile are let go, so that the caller can ask with nobody kept
// waiting.
ReplaceResult ReplaceUnderLock(AreaFile& file, std::span<const uint8_t> contents, const Patch* patch,
                               const ReplaceOptions& options, const std::function<bool(int)>& waiting,
                               const std::vector<FileHolder>* asked,
                               std::optional<std::vector<FileHolder>>& toAsk) {
  ReplaceResult result;
  auto failed = [&](FileError e) {
    result.outcome = ReplaceOutcome::Failed;
    result.error = std::move(e);
    return result;
  };
  auto tell = [&](ReplaceStage stage, uint64_t total) -> WriteTold {
    if (!options.progress) return {};
    return [&options, stage, total](uint64_t done) {
      ReplaceProgress p{stage, done, total};
      options.progress(p);
    };
  };

  AreaFileLock lock;
  if (auto e = lock.Take(file.path, options.lockWaitMs, waiting)) {
    if (!lock.stopped()) return failed(*e);
    result.outcome = ReplaceOutcome::Stopped;
    return result;
  }
  if (options.locked) options.locked();
  // Under the lock: the file as it is now is the one loaded, or nothing is
  // written.
  FileStamp now;
  if (StampOfLocked(lock, now) || now != *file.stamp) {
    result.outcome = ReplaceOutcome::Changed;
    return result;
  }

  // The file as it is is read from the locked descriptor.
  const int source = lock.fd();
  // The file's contents, from the caller or read now, once they are needed.
  std::vector<uint8_t> read;
  std::optional<std::span<const uint8_t>> current = options.current;
  auto currentBytes = [&]() -> std::optional<FileError> {
    if (current) return std::nullopt;
    if (auto e = ReadAllOf(source, lock.display(), now.size, read)) return e;
    current = std::span<const uint8_t>(read);
    return std::nullopt;
  };
  // A patch: the file as it is, read by the system, with the patch put
  // into it.
  NewContents next = Whole(contents);
  if (patch) {
    if (patch->offset > now.size || patch->bytes.size() > now.size - patch->offset)
      return failed(Refused(file.path, FileStep::Read, "the record is not in the file"));
    next = NewContents{{}, patch, source, now.size};
  }
  if (options.skipWhenSame && now.size == next.size) {
    bool same = false;
    if (patch) {
      std::vector<uint8_t> there(patch->bytes.size());
      if (auto e = ReadAllAt(source, file.path, patch->offset, there)) return failed(*e);
      same = std::equal(there.begin(), there.end(), patch->bytes.begin(), patch->bytes.end());
    } else {
      if (auto e = currentBytes()) return failed(*e);
      same = std::equal(contents.begin(), contents.end(), current->begin(), current->end());
    }
    if (same) {
      result.outcome = ReplaceOutcome::Same;
      return result;
    }
  }

  // The holders are looked for through the locked descriptor (the search
  // opens no other descriptor of the file), while the new file and the
  // backup are written beside: the search reads every process's list of
  // descriptors, which takes a while, and only a holder not asked about
  // stops the write, before the file or its backup changes. Another ZANTOR
  // (one waiting for this lock has the file open for a moment at each
  // try) is no such holder, nor a program that had the file open for a
  // moment only (FindLastingHolders).
  std::future<std::vector<FileHolder>> holders;
  if (asked)
    holders = std::async(std::launch::async, [source] { return FindLastingHolders(source); });
  auto holdersAsked = [&] {
    if (!holders.valid()) return true;
    std::vector<FileHolder> found = holders.get();
    if (AllAsked(found, *asked)) return true;
    toAsk = std::move(found);
    return false;
  };

  Replacement replacement(file, lock);
  auto e = replacement.Prepare(next, tell(ReplaceStage::WritingNewFile, next.size));
  result.route = replacement.route();
  if (e) return failed(*e);
  const bool backUp = options.backup == BackupPolicy::Always ||
                      (options.backup == BackupPolicy::BeforeInPlace && result.route == ReplaceRoute::InPlace);
  Backup backup;
  if (backUp) {
    if (auto e = currentBytes()) return failed(*e);
    if (auto e = backup.Write(lock, file, *current, tell(ReplaceStage::WritingBackup, current->size())))
      return failed(*e);
  }
  if (!holdersAsked()) return result;
  // The backup goes in place only once nothing can stop the write before
  // it changes the area file.
  const BeforeChange putBackup = [&]() -> std::optional<FileError> {
    if (!backUp) return std::nullopt;
    auto e = backup.Put();
    result.backupMade = backup.made();
    if (!e && options.progress) tell(ReplaceStage::BackupMade, current->size())(current->size());
    return e;
  };
  const bool inPlace = result.route == ReplaceRoute::InPlace;
  const MarkWaiting markWaiting{options.lockWaitMs, waiting};
  if (auto e = replacement.Commit(markWaiting, inPlace ? tell(ReplaceStage::WritingNewFile, next.size) : WriteTold{},
                                  putBackup))
    return failed(*e);
  result.outcome = replacement.moved()     ? ReplaceOutcome::Changed
                   : replacement.stopped() ? ReplaceOutcome::Stopped
                                           : ReplaceOutcome::Written;
  return result;
}

// Replace, for new contents whole or for a patch of the file as it is: a
// try under the lock, and while programs not asked about yet hold the
// file, the question with the lock let go and another try. Nobody is
// asked about a write that will not happen: the file as the caller read it
// already holds the new contents.
ReplaceResult ReplaceWith(AreaFile& file, std::span<const uint8_t> contents, const Patch* patch,
                          const ReplaceOptions& options) {
  auto outcome = [](ReplaceOutcome o) {
    ReplaceResult r;
    r.outcome = o;
    return r;
  };
  if (!file.stamp) return outcome(ReplaceOutcome::Changed);
  std::function<bool(int)> waiting;
  if (options.progress)
    waiting = [&](int ms) {
      ReplaceProgress p{ReplaceStage::WaitingForLock, static_cast<uint64_t>(ms),
                        static_cast<uint64_t>(options.lockWaitMs)};
      options.progress(p);
      return !p.stopWaiting;
    };
  const bool askHolders = options.holdersFound && !(options.skipWhenSame && !patch && options.current &&
                                                    std::equal(contents.begin(), contents.end(),
                                                               options.current->begin(), options.current->end()));
  std::vector<FileHolder> asked;  // the holders the caller said to write past
  for (;;) {
    std::optional<std::vector<FileHolder>> toAsk;
    ReplaceResult result =
        ReplaceUnderLock(file, contents, patch, options, waiting, askHolders ? &asked : nullptr, toAsk);
    if (!toAsk) return result;
    if (!options.holdersFound(*toAsk)) return outcome(ReplaceOutcome::Declined);
    asked.insert(asked.end(), toAsk->begin(), toAsk->end());
  }
}

}  // namespace

ReplaceResult Replace(AreaFile& file, std::span<const uint8_t> contents, const ReplaceOptions& options) {
  return ReplaceWith(file, contents, nullptr, options);
}

ReplaceResult Replace(AreaFile& file, const Patch& patch, const ReplaceOptions& options) {
  return ReplaceWith(file, {}, &patch, options);
}
}  // namespace zantor::storage
