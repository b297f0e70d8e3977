// Finding a host file in its directory: names are matched against the
// directory's entries without regard to the letter case of A to Z, as the
// host's file system matched them. Two rules are made of that: an area
// file is the one entry that matches (ResolveAreaFile, storage/area_file.h,
// refuses several), and any other file is the entry spelt as asked, else
// the first that matches (FindName). Both list the directory here.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::storage {

// The entries of a directory that match any of the names looked for,
// listed once.
class HostDirectory {
 public:
  // The entries of Dir (the current directory when empty) that match one
  // of Names, or every entry when Names is empty.
  explicit HostDirectory(std::string_view dir = {}, std::initializer_list<std::string_view> names = {});
  // The same for Dir taken from the directory open at At.
  HostDirectory(int at, std::string_view dir, std::initializer_list<std::string_view> names);

  // The system's errno when the directory could not be listed (one that may
  // be entered but not read), else 0; then there are no entries.
  int error() const { return error_; }
  // The entries that Name matches, sorted: none, one, or several where the
  // file system tells case apart.
  std::vector<std::string> Named(std::string_view name) const;
  // The entry taken for Name: the one spelt as Name is when there is one,
  // else the first that matches; nothing when none does.
  std::optional<std::string> Pick(std::string_view name) const;

 private:
  std::vector<std::string> entries_;
  int error_ = 0;
};

// Every entry that the last part of Path denotes without regard to case, as
// paths in Path's directory, sorted; none when the directory cannot be
// listed.
std::vector<std::string> MatchingNames(std::string_view path);

// The existing entry that Path denotes: the entry spelt as Path is (which
// needs no listing, so that a directory that may be entered but not read
// still finds it), else the first that matches; nothing when there is none.
std::optional<std::string> FindName(std::string_view path);
// The same for Name in the directory open at Dir: the entry's name.
std::optional<std::string> FindEntry(int dir, std::string_view name);

}  // namespace zantor::storage
