// DOS paths on Linux: the lookup without regard to letter case, the
// directory an area's path needs, and the making of missing directories
// inside a drive's directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <optional>

#include "formats/drive_map.h"
#include "storage/directory.h"
#include "storage/system.h"
#include "storage/unique_fd.h"

namespace zantor::formats {

namespace {

// A DOS path taken apart: its drive and its parts from the root.
struct DosPath {
  char drive = 0;
  std::vector<std::string> parts;
  bool dotDot = false;  // it had a ".." part
  std::string why;      // set when it is no DOS path
};

DosPath Split(std::string_view path) {
  DosPath p;
  const bool letter = path.size() >= 2 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
  if (!letter) {
    p.why = "no drive letter";
    return p;
  }
  if (path.size() == 2 || (path[2] != '\\' && path[2] != '/')) {
    p.why = "not a path from the drive's root";
    return p;
  }
  for (size_t pos = 3; pos <= path.size();) {
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      p.dotDot = true;
      if (p.parts.empty()) {
        p.why = "a \"..\" leads above the drive's root";
        return p;
      }
      p.parts.pop_back();
      continue;
    }
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7F || std::strchr("\"*?<>|:", c)) {
        p.why = "a character no DOS name can hold";
        return p;
      }
    p.parts.emplace_back(part);
  }
  p.drive = static_cast<char>(path[0] & ~0x20);
  return p;
}

std::string Join(std::string base, const std::string& part) {
  if (base.empty() || base.back() != '/') base += '/';
  return base + part;
}

// The entry Name is in the directory open at Dir (at Path), as
// storage::FindEntry takes it: the name as written, else the first that
// matches without regard to case.
std::optional<std::string> EntryOf(int dir, const std::string& path, const std::string& name,
                                   DirectoryListings* listings) {
  if (!listings) return storage::FindEntry(dir, name);
  struct stat st;
  if (name.empty()) return std::nullopt;
  if (storage::Sys().FStatAt(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  return listings->Find(dir, path, name);
}

// The rest of the parts from Index, in upper case, after Path.
std::string WithRest(std::string path, const std::vector<std::string>& parts, size_t index) {
  for (size_t i = index; i < parts.size(); ++i) path = Join(path, UpperAscii(parts[i]));
  return path;
}

}  // namespace

std::optional<std::string> DirectoryListings::Find(int dir, const std::string& path, std::string_view name) {
  auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Listing& l) { return l.path == path; });
  if (kept == kept_.end()) {
    std::vector<std::string> all;
    if (storage::Sys().ListDirectory(dir, ".", all) != 0) return std::nullopt;
    Listing l{path, {}};
    l.byName.reserve(all.size());
    for (std::string& e : all) l.byName.emplace_back(UpperAscii(e), std::move(e));
    std::sort(l.byName.begin(), l.byName.end());
    if (kept_.size() == Kept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(l));
    kept = kept_.end() - 1;
  } else if (kept + 1 != kept_.end()) {
    std::rotate(kept, kept + 1, kept_.end());
    kept = kept_.end() - 1;
  }
  // The first of the entries of that name in upper case is the first in
  // byte order among those that match.
  const std::string upper = UpperAscii(name);
  const auto& byName = kept->byName;
  const auto at = std::lower_bound(byName.begin(), byName.end(), upper,
                                   [](const auto& entry, const std::string& u) { return entry.first < u; });
  if (at == byName.end() || at->first != upper) return std::nullopt;
  return at->second;
}

void DirectoryListings::Made(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return;
  const std::string parent(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Listing& l) { return l.path == parent; });
  if (kept == kept_.end()) return;
  std::pair<std::string, std::string> entry{UpperAscii(path.substr(slash + 1)), std::string(path.substr(slash + 1))};
  auto& byName = kept->byName;
  byName.insert(std::lower_bound(byName.begin(), byName.end(), entry), std::move(entry));
}

MappedPath MapDosPath(const DriveMap& map, std::string_view dosPath, DirectoryListings* listings) {
  MappedPath m;
  const DosPath p = Split(dosPath);
  if (!p.why.empty()) {
    m.why = p.why;
    return m;
  }
  m.drive = p.drive;
  const std::string& root = map.Root(p.drive);
  if (root.empty()) {
    m.state = PathState::NotMapped;
    return m;
  }
  m.state = PathState::Missing;
  storage::UniqueFd dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    m.linuxPath = WithRest(root, p.parts, 0);
    return m;
  }
  std::string path = root;
  for (size_t i = 0; i < p.parts.size(); ++i) {
    const auto entry = EntryOf(dir.get(), path, p.parts[i], listings);
    if (!entry) {
      m.linuxPath = WithRest(path, p.parts, i);
      return m;
    }
    path = Join(path, *entry);
    if (i + 1 == p.parts.size()) break;
    dir.Reset(openat(dir.get(), entry->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
      m.linuxPath = WithRest(path, p.parts, i + 1);
      return m;
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    m.linuxPath = path;
    return m;
  }
  m.state = PathState::Exists;
  m.linuxPath = path;
  m.isDirectory = S_ISDIR(st.st_mode);
  return m;
}

namespace {

// Where an open descriptor is, as the kernel names it.
std::optional<std::string> WhereIs(int fd) {
  char link[64], target[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, PATH_MAX);
  if (n <= 0) return std::nullopt;
  return std::string(target, static_cast<size_t>(n));
}

bool Inside(const std::string& path, const std::string& root) {
  return root == "/" || path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                         path[root.size()] == '/');
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

DirectoriesMade MakeDirectories(const DriveMap& map, std::string_view dosPath, DirectoryListings* listings) {
  DirectoriesMade r;
  const DosPath p = Split(dosPath);
  if (!p.why.empty()) {
    r.outcome = MakeOutcome::NotDosPath;
    r.problem = p.why;
    return r;
  }
  if (p.dotDot) {
    r.outcome = MakeOutcome::Refused;
    r.problem = "a path with \"..\" is not made: write it without";
    return r;
  }
  const std::string& root = map.Root(p.drive);
  if (root.empty()) {
    r.outcome = MakeOutcome::NotMapped;
    return r;
  }
  const std::string drive = std::string("drive ") + p.drive + ":";
  storage::UniqueFd dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  char realRoot[PATH_MAX + 1];
  if (dir.get() < 0 || !realpath(root.c_str(), realRoot)) {
    r.problem = "the directory of " + drive + " " + root + " cannot be opened: " + Reason(errno);
    return r;
  }
  std::string path = root;
  for (const std::string& part : p.parts) {
    std::optional<std::string> entry = EntryOf(dir.get(), path, part, listings);
    bool made = false;
    if (!entry) {
      const std::string name = UpperAscii(part);
      if (mkdirat(dir.get(), name.c_str(), 0755) == 0) {
        made = true;
      } else if (errno != EEXIST) {
        r.problem = Join(path, name) + " cannot be made: " + Reason(errno);
        return r;
      }
      // Made by another program meanwhile: as it spelt it.
      entry = made ? name : storage::FindEntry(dir.get(), part).value_or(name);
    }
    path = Join(path, *entry);
    if (made) {
      r.made.push_back(path);
      if (listings) listings->Made(path);
    }
    int fd = openat(dir.get(), entry->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = errno;
    struct stat st;
    const bool isLink = fd < 0 && fstatat(dir.get(), entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(st.st_mode);
    if (isLink && made) {
      r.outcome = MakeOutcome::Refused;
      r.problem = path + " was made, then replaced by a link: not followed";
      return r;
    }
    if (isLink) {
      // A link: followed only where the directory it leads to is inside
      // the drive's, as the descriptor opened shows.
      fd = openat(dir.get(), entry->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        const auto where = WhereIs(fd);
        if (!where || !Inside(*where, realRoot)) {
          close(fd);
          r.outcome = MakeOutcome::Refused;
          r.problem = path + " is a link leading out of the directory of " + drive + " " +
                      (where ? "(to " + *where + ")" : "(cannot tell where)");
          return r;
        }
      }
    } else {
      errno = openError;
    }
    if (fd < 0) {
      r.problem = path + " cannot be opened as a directory: " + Reason(errno);
      return r;
    }
    dir.Reset(fd);
  }
  r.outcome = MakeOutcome::Done;
  return r;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The extension of a message base's header file, by which its name is found.
std::string_view HeaderExtension(PathUse use) {
  switch (use) {
    case PathUse::SquishBase: return ".SQD";
    case PathUse::JamBase: return ".JHR";
    default: return {};
  }
}

}  // namespace

std::string NeededDirectory(std::string_view dosPath, PathUse use) {
  if (use == PathUse::Directory || dosPath.empty() || IsSeparator(dosPath.back())) return std::string(dosPath);
  const size_t last = dosPath.find_last_of("\\/");
  if (last == std::string_view::npos) return std::string(dosPath);
  // A last part of "." or ".." names a directory too.
  if (const std::string_view part = dosPath.substr(last + 1); part == "." || part == "..") return std::string(dosPath);
  // "C:\FILES.BBS" is in the drive's root, which keeps its separator.
  return std::string(dosPath.substr(0, last == 2 ? 3 : last));
}

AreaPath MapAreaPath(const DriveMap& map, std::string_view dosPath, PathUse use, DirectoryListings* listings) {
  AreaPath a;
  a.directoryDos = NeededDirectory(dosPath, use);
  a.directory = MapDosPath(map, a.directoryDos, listings);
  if (a.directoryDos == dosPath) {
    a.path = a.directory;
    return a;
  }
  a.path = MapDosPath(map, dosPath, listings);
  const std::string_view extension = HeaderExtension(use);
  if (extension.empty() || a.directory.state == PathState::NotDosPath || a.directory.state == PathState::NotMapped)
    return a;
  // A base is its files' name: what the header file is called there, as
  // written in upper case until it is made.
  const std::string name(dosPath.substr(dosPath.find_last_of("\\/") + 1));
  std::optional<std::string> header;
  if (a.DirectoryThere()) {
    storage::UniqueFd dir(open(a.directory.linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) header = EntryOf(dir.get(), a.directory.linuxPath, name + std::string(extension), listings);
  }
  a.path.state = header ? PathState::Exists : PathState::Missing;
  a.path.isDirectory = false;
  a.path.linuxPath = Join(a.directory.linuxPath, header ? header->substr(0, header->size() - extension.size())
                                                        : UpperAscii(name));
  return a;
}

}  // namespace zantor::formats
