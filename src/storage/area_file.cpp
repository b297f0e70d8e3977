/*
 * Finds the one directory entry that stands for an area file, decides whether it may be used, and
 * later tells whether it has changed. ResolveAreaFile sorts the matches into a state and, for a
 * regular file, works out the backup path. It leaves the stamp empty, so the stamp must be set at
 * load before UnchangedSinceLoad can return true. CheckWritable opens the file afresh and judges
 * what it opened.
 */
#include "storage/area_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "storage/directory.h"
#include "storage/file_steps.h"
#include "storage/lock.h"
#include "storage/system.h"

namespace zantor::storage {

using namespace detail;

namespace {

// The backup of the area file at Path (see ResolveAreaFile).
std::string BackupPathOf(std::string_view path) {
  std::string p(path);
  const size_t slash = p.find_last_of('/');
  const size_t dot = p.find_last_of('.');
  // A dot before the last slash belongs to a directory, so "/bbs.d/AREAS" keeps its whole path as
  // the stem.
  std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? p : p.substr(0, dot);
  const unsigned char last = stem.empty() ? 'A' : static_cast<unsigned char>(stem.back());
  // "FILECFG.PRO" gives "FILECFG.QZB" and "filecfg.pro" gives "filecfg.qzb"; a stem ending in a
  // digit gets the upper-case form.
  std::string derived = stem + (last >= 'a' && last <= 'z' ? ".qzb" : ".QZB");
  std::vector<std::string> existing = MatchingNames(derived);
  // With several matching backups none is preferred, and the derived spelling is used.
  return existing.size() == 1 ? existing.front() : derived;
}

}  // namespace

AreaFile ResolveAreaFile(std::string_view name, std::string_view dir) {
  AreaFile f;
  f.name = std::string(name);
  std::string look = dir.empty() ? f.name : std::string(dir) + (dir.back() == '/' ? "" : "/") + f.name;
  f.matches = MatchingNames(look);
  // The state is still Missing, its default.
  if (f.matches.empty()) return f;
  if (f.matches.size() > 1) {
    f.state = AreaFileState::Ambiguous;
    return f;
  }
  f.path = f.matches.front();
  struct stat st;
  // Links are judged first, because Stat follows them. A link to nothing passes CheckLinks and is
  // reported by the next branch.
  if (auto refused = CheckLinks(f.path)) {
    f.state = AreaFileState::NotFollowed;
    f.refusal = refused->Text();
  } else if (Sys().Stat(f.path.c_str(), &st) != 0) {
    f.state = AreaFileState::NotRegular;
    f.kind = "a link to nothing";
  } else if (!S_ISREG(st.st_mode)) {
    f.state = AreaFileState::NotRegular;
    f.kind = KindOf(st.st_mode);
  } else {
    f.state = AreaFileState::Found;
    f.backupPath = BackupPathOf(f.path);
  }
  return f;
}

std::optional<FileError> detail::CheckLinks(const std::string& path) {
  struct stat st, target;
  if (Sys().LStat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  // A link to nothing leads nowhere: opening it says so.
  if (Sys().Stat(path.c_str(), &target) != 0) return std::nullopt;
  const uid_t me = ::geteuid();
  std::string at = path;
  // Each link on the way, as the system follows them (at most 40).
  for (int hops = 0; hops < 40 && S_ISLNK(st.st_mode); ++hops) {
    // A link passes if its owner is the effective user or owns the final target; one failing link
    // in the chain refuses the path.
    if (st.st_uid != me && st.st_uid != target.st_uid) {
      FileError e = ErrorOf(at, FileStep::Open, EACCES);
      e.text = at + " is a link owned by " + UserName(st.st_uid) + " to a file owned by " +
               UserName(target.st_uid) + "; it is not followed";
      return e;
    }
    char buf[PATH_MAX];
    const ssize_t n = Sys().ReadLink(at.c_str(), buf, sizeof buf);
    // A result that fills the buffer may have been cut short, so it is not followed.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return std::nullopt;
    const std::string to(buf, static_cast<size_t>(n));
    // A relative target counts from the link's own directory: "/a/b/x" to "../c" becomes
    // "/a/b/../c".
    at = to.starts_with('/') ? to : DirOf(at) + to;
    if (Sys().LStat(at.c_str(), &st) != 0) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<FileStamp> CurrentStamp(const AreaFile& file) {
  struct stat st;
  if (file.path.empty() || Sys().Stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOf(st);
}

// A file without a stamp counts as changed, and so does one that can no longer be looked at.
bool UnchangedSinceLoad(const AreaFile& file) { return file.stamp && CurrentStamp(file) == file.stamp; }

std::optional<FileError> CheckWritable(const AreaFile& file) {
  AreaFileLock opened;
  // Opened without the lock (a look before the work, which Replace does
  // again under it).
  if (auto e = opened.Take(file.path, -1)) return e;
  struct stat st;
  if (Sys().FStat(opened.fd(), &st) != 0) return ErrorOf(opened.display(), FileStep::Look, errno);
  return WritableError(st, opened.dirFd(), opened.entry(), opened.display());
}
}  // namespace zantor::storage
