// A file the program makes for its own use in the host directory.
#pragma once
#include <string>
#include <string_view>

namespace zantor::storage {

// A file the program makes for its own use in a directory that others may
// write too. It is made only as a new regular file, readable and writable
// by the owner alone: never through a link, never over an entry of the
// same name in any letter case, so nothing that was there is emptied or
// removed. It is removed again only while its name still denotes the file
// made (the same device and inode as the open descriptor).
class OwnFile {
 public:
  OwnFile() = default;
  ~OwnFile() { Remove(); }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  struct Made {
    int error = 0;          // errno when the file was not made, else 0
    std::string inTheWay;   // with EEXIST: the entry of that name found
  };
  // Makes the file Name (a path; its last part is the name looked for in
  // any letter case). EBUSY when this one is open already.
  Made Create(std::string_view name);
  // Closes the file, and deletes its name when that still denotes it.
  void Remove() noexcept;
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  int dirFd_ = -1;   // the directory it was made in, held for the removal
  std::string path_;  // as given
  std::string base_;  // the name in that directory
};

}  // namespace zantor::storage
