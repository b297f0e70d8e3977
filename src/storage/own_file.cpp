/*
 * Makes a new file and later deletes it, both through one descriptor of its directory, so a
 * directory renamed in between does not lead the removal elsewhere.
 */
#include "storage/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "storage/directory.h"
#include "storage/system.h"

namespace zantor::storage {

OwnFile::Made OwnFile::Create(std::string_view name) {
  if (fd_ >= 0) return {EBUSY, {}};
  const auto slash = name.find_last_of('/');
  // The slash stays with the directory: "/x" gives "/" and "x", where an empty directory would
  // mean the current one.
  const std::string dir = slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
  const std::string base = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (base.empty()) return {ENOENT, {}};
  const int dirFd = Sys().Open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {errno, {}};
  // Any entry of the name in another letter case is the host's file as much
  // as one spelled alike.
  const std::vector<std::string> found = MatchingNames(name);
  if (!found.empty()) {
    Sys().Close(dirFd);
    return {EEXIST, found.front()};
  }
  const int fd = Sys().OpenAt(dirFd, base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Saved first, since the close may overwrite errno.
    const int err = errno;
    Sys().Close(dirFd);
    // Made by someone else between the look and the open.
    return {err, err == EEXIST ? std::string(name) : std::string()};
  }
  // Set only on success, so a failed Create leaves the object closed and free to try again.
  fd_ = fd;
  dirFd_ = dirFd;
  path_ = std::string(name);
  base_ = base;
  return {};
}

void OwnFile::Remove() noexcept {
  if (fd_ < 0) return;
  struct stat mine, named;
  if (Sys().FStat(fd_, &mine) == 0 && Sys().FStatAt(dirFd_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
    Sys().UnlinkAt(dirFd_, base_.c_str(), 0);
  // Closed after the comparison: while it is open, its inode number cannot pass to another file.
  Sys().Close(fd_);
  Sys().Close(dirFd_);
  fd_ = dirFd_ = -1;
}

}  // namespace zantor::storage
