/*
 * Matches file names against directory entries without regard to case. HostDirectory lists a
 * directory once and keeps the entries that fit the names asked for; Named and Pick then answer
 * from that list without touching the disk again. MatchingNames returns all matches, while
 * FindName and FindEntry settle on one through PickEntry, which tries the exact spelling before it
 * lists anything.
 */
#include "storage/directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/cp437.h"
#include "storage/system.h"

namespace zantor::storage {

namespace {

// Path split into its directory (with the slash; "" for none) and its last part.
void SplitPath(std::string_view path, std::string& dir, std::string& base) {
  // "a/b.pro" gives "a/" and "b.pro"; the slash stays so that dir + base is again a path.
  const auto slash = path.find_last_of('/');
  dir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  base = slash == std::string_view::npos ? std::string(path) : std::string(path.substr(slash + 1));
}

// The entry Base of the directory Dir (taken from the directory open at
// At) as FindName takes it.
std::optional<std::string> PickEntry(int at, const std::string& dir, const std::string& base) {
  struct stat st;
  // The link itself is looked at, so an exactly spelt link counts as an entry even when it leads
  // to nothing.
  if (Sys().FStatAt(at, (dir + base).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return base;
  return HostDirectory(at, dir, {base}).Pick(base);
}

}  // namespace

HostDirectory::HostDirectory(std::string_view dir, std::initializer_list<std::string_view> names)
    : HostDirectory(AT_FDCWD, dir, names) {}

HostDirectory::HostDirectory(int at, std::string_view dir, std::initializer_list<std::string_view> names) {
  const std::string listed = dir.empty() ? std::string(".") : std::string(dir);
  std::vector<std::string> all;
  // On failure entries_ stays empty, so callers that do not ask error() see the same as for no
  // match.
  error_ = Sys().ListDirectory(at, listed.c_str(), all);
  if (error_ != 0) return;
  for (std::string& e : all)
    if (names.size() == 0 ||
        std::any_of(names.begin(), names.end(), [&](std::string_view n) { return platform::SameIgnoringCase(e, n); }))
      entries_.push_back(std::move(e));
}

std::vector<std::string> HostDirectory::Named(std::string_view name) const {
  std::vector<std::string> found;
  for (const std::string& e : entries_)
    if (platform::SameIgnoringCase(e, name)) found.push_back(e);
  // Listing order is up to the file system; sorting makes the choice of the first match in Pick
  // repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> HostDirectory::Pick(std::string_view name) const {
  const std::vector<std::string> found = Named(name);
  if (found.empty()) return std::nullopt;
  const auto exact = std::find(found.begin(), found.end(), name);
  return exact != found.end() ? *exact : found.front();
}

std::vector<std::string> MatchingNames(std::string_view path) {
  std::string dir, base;
  SplitPath(path, dir, base);
  std::vector<std::string> found;
  // A path ending in a slash, or an empty one, names no entry.
  if (base.empty()) return found;
  for (const std::string& e : HostDirectory(dir, {base}).Named(base)) found.push_back(dir + e);
  return found;
}

std::optional<std::string> FindName(std::string_view path) {
  std::string dir, base;
  SplitPath(path, dir, base);
  if (base.empty()) return std::nullopt;
  const std::optional<std::string> entry = PickEntry(AT_FDCWD, dir, base);
  if (!entry) return std::nullopt;
  return dir + *entry;
}

std::optional<std::string> FindEntry(int dir, std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The empty directory part makes the listing read ".", which is taken relative to dir.
  return PickEntry(dir, "", std::string(name));
}

}  // namespace zantor::storage
