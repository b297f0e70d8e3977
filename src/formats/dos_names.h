// DOS names for the paths of new areas: made from an echo tag, unique among
// the names a list's paths already use, and put in place of the last part
// of a template's path.
#pragma once
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zantor::formats {

// The name Make starts from for Tag: its letters and digits (A to Z, 0 to
// 9) in upper case, at most 8; AREA where it has none.
std::string DosNameOf(std::string_view tag);

// The names in use, compared without regard to letter case. They are kept
// in one pool that grows and is let go as a whole: a file of 100,000 areas
// has as many names, each a small piece of memory otherwise.
class DosNames {
 public:
  DosNames() = default;
  // Names in use are Under's as well as its own: the names of a list made
  // apart from the paths it is checked against, which stay as they are
  // (Under must outlive it).
  explicit DosNames(const DosNames* under) : under_(under) {}
  DosNames(const DosNames&) = delete;
  DosNames& operator=(const DosNames&) = delete;

  // Marks the last part of a DOS path as in use ("D:\MSG\GENERAL\" and the
  // Squish base "D:\MSG\GENERAL" both use GENERAL; "GENERAL.SQD" uses both
  // GENERAL.SQD and GENERAL).
  void AddPath(std::string_view dosPath);
  // Room for about Paths paths' names, so that adding them grows no table.
  void Reserve(size_t paths) { used_.reserve(paths); }
  void Add(std::string_view name);
  bool InUse(std::string_view name) const;

  // A new name for Tag, marked in use: DosNameOf(Tag), or where that is in
  // use, or is a DOS device (CON, NUL, COM1, ...), digits at the end in
  // the place of its last letters: GENERAL, GENERAL1, ..., GENERA10.
  std::string Make(std::string_view tag);

 private:
  // Name in upper case, in a buffer of its own (reused).
  std::string_view Upper(std::string_view name) const;
  void Insert(std::string_view upper);

  const DosNames* under_ = nullptr;
  std::pmr::monotonic_buffer_resource pool_;
  // The names, upper case; their characters are in pool_.
  std::pmr::unordered_set<std::string_view> used_{&pool_};
  // Per name made from a tag, the number to try next: a list of many tags
  // alike is numbered in one pass.
  std::unordered_map<std::string, unsigned> next_;
  mutable std::string upper_;
};

// The last part of a DOS path, its trailing separators left out:
// D:\MSG\GENERAL\ and D:\MSG\GENERAL give GENERAL; a root or a drive alone
// none.
std::string_view LastPartOf(std::string_view dosPath);
// The directory of a file's path with its separator: D:\FILES\OLD\ for
// D:\FILES\OLD\FILES.BBS; none for FILES.BBS.
std::string_view DirectoryOf(std::string_view filePath);

// Template's path with its last part replaced by Name, the template's
// trailing backslash (or its absence) kept: D:\MSG\OLDAREA\ gives
// D:\MSG\NAME\, the Squish base D:\MSG\OLDAREA gives D:\MSG\NAME. A root
// (D:\) or an empty template has no last part: D:\NAME\, NAME.
std::string ReplaceLastPart(std::string_view templatePath, std::string_view name);

// A file's path with the last part of its directory replaced by Name:
// D:\FILES\OLD\FILES.BBS gives D:\FILES\NAME\FILES.BBS; D:\FILES.BBS gives
// D:\NAME\FILES.BBS, and FILES.BBS gives NAME\FILES.BBS.
std::string ReplaceDirectoryOfFile(std::string_view templatePath, std::string_view name);

}  // namespace zantor::formats
