/*
 * Takes DOS paths apart at their last part and makes names of at most eight characters that no
 * path in a set uses yet. Paths already in use are added first; a new name is then made from a
 * tag, tested against the set and the one beneath it, and entered at once, so that the next tag
 * cannot get it. The free functions put such a name into a template's path. Lookup and insertion
 * share one upper-case buffer, so even a const lookup writes to the object.
 */
#include "formats/dos_names.h"

#include <algorithm>
#include <array>

#include "formats/network_area.h"

namespace zantor::formats {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The names DOS gives its devices: no directory can be called so.
bool IsDevice(std::string_view name) {
  // Compared as written, so the name must already be in upper case, as Make's are.
  static constexpr std::array devices{"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  if (std::find(devices.begin(), devices.end(), name) != devices.end()) return true;
  return name.size() == 4 && (name.substr(0, 3) == "COM" || name.substr(0, 3) == "LPT") && name[3] >= '1' &&
         name[3] <= '9';
}

// Where the last part of a path starts: after its last separator or its
// drive's colon.
size_t LastPartStart(std::string_view path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::string_view LastPartOf(std::string_view dosPath) {
  while (!dosPath.empty() && IsSeparator(dosPath.back())) dosPath.remove_suffix(1);
  return dosPath.substr(LastPartStart(dosPath));
}

std::string_view DirectoryOf(std::string_view filePath) { return filePath.substr(0, LastPartStart(filePath)); }

void DosNames::AddPath(std::string_view dosPath) {
  const std::string_view last = LastPartOf(dosPath);
  if (last.empty()) return;
  Add(last);
  // Only the first dot counts, and not a leading one: A.B.C also takes A, .CFG only itself.
  if (const size_t dot = last.find('.'); dot != std::string_view::npos && dot > 0) Add(last.substr(0, dot));
}

// The view points into upper_ and holds only until the next call on this object, which is why
// Insert copies the characters into the pool.
std::string_view DosNames::Upper(std::string_view name) const {
  upper_.assign(name);
  for (char& c : upper_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper_;
}

void DosNames::Insert(std::string_view upper) {
  // Kept before it is looked up: a name added twice leaves its few bytes
  // unused in the pool, and one lookup is saved for every name.
  char* kept = static_cast<char*>(pool_.allocate(upper.size(), 1));
  std::copy(upper.begin(), upper.end(), kept);
  used_.insert(std::string_view(kept, upper.size()));
}

void DosNames::Add(std::string_view name) { Insert(Upper(name)); }

bool DosNames::InUse(std::string_view name) const {
  const std::string_view upper = Upper(name);
  return used_.count(upper) > 0 || (under_ && under_->InUse(upper));
}

std::string DosNameOf(std::string_view tag) {
  std::string base;
  for (char c : UpperAscii(tag))
    if (((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && base.size() < 8) base += c;
  return base.empty() ? "AREA" : base;
}

std::string DosNames::Make(std::string_view tag) {
  const std::string base = DosNameOf(tag);
  std::string name = base;
  // A reference into next_, so the count reached below is kept for the next tag with this base.
  unsigned& n = next_[base];
  if (n == 0) n = 1;
  while (InUse(name) || IsDevice(name)) {
    const std::string digits = std::to_string(n++);
    // Letters give way to keep the name within 8: GENERAL with 9 gives GENERAL9, with 10 GENERA10.
    // Another base may have made that one already, so it is tested again.
    name = base.substr(0, std::min(base.size(), 8 - digits.size())) + digits;
  }
  Insert(name);
  return name;
}

std::string ReplaceLastPart(std::string_view templatePath, std::string_view name) {
  std::string_view path = templatePath;
  size_t trailing = 0;
  while (trailing < path.size() && IsSeparator(path[path.size() - 1 - trailing])) ++trailing;
  const std::string_view tail = path.substr(path.size() - trailing);
  path.remove_suffix(trailing);
  const size_t start = LastPartStart(path);
  if (start == path.size() && (!path.empty() || trailing > 0)) {
    // A root, or a drive alone: the name goes below it.
    std::string out(templatePath);
    if (trailing == 0 && out.back() != ':') out += '\\';
    // D: gives D:\NAME; as D:NAME it would depend on the drive's current directory.
    if (out.back() == ':') out += '\\';
    return out + std::string(name) + (trailing > 0 ? std::string(tail.substr(0, 1)) : "");
  }
  return std::string(path.substr(0, start)) + std::string(name) + std::string(tail);
}

std::string ReplaceDirectoryOfFile(std::string_view templatePath, std::string_view name) {
  const std::string_view dir = DirectoryOf(templatePath);
  const std::string_view file = templatePath.substr(dir.size());
  if (dir.empty()) return std::string(name) + "\\" + std::string(file);
  std::string out = ReplaceLastPart(dir, name);
  // Needed for a bare drive: D:FILES.BBS gives D:\NAME first, then D:\NAME\FILES.BBS.
  if (!IsSeparator(out.back())) out += '\\';
  return out + std::string(file);
}

}  // namespace zantor::formats
