// A file step that failed, named so that the sysop can act on it.
#pragma once
#include <cstdint>
#include <string>

namespace zantor::storage {

// What was being done when a file step failed.
enum class FileStep : uint8_t {
  List,    // listing a directory
  Open,    // opening the file (or its directory), or following a link to it
  Look,    // looking at what the file is (stat)
  Lock,    // waiting for the lock another program holds
  Read,
  Create,  // making a new file beside the file or its backup
  Write,   // writing the new contents, making room for them, or finding the file may not be written
  Chown,   // giving a new file the file's owner and group
  Chmod,   // giving a new file the file's mode
  Flush,   // flushing a file or its directory to the disk
  Close,
  Rename,  // putting a new file in the place of the file or its backup
};

// Why a file step failed, in words the sysop can act on.
struct FileError {
  std::string file;  // the file that failed, as found in the directory
  FileStep step = FileStep::Open;
  int error = 0;  // the system's errno; 0 where the program refused the file itself (see why)
  // True when the area file itself may no longer hold what it held before
  // (a write in place failed part way, or the new file is in place but the
  // directory could not be flushed).
  bool fileChanged = false;
  // The program's own reason where it is not the system's ("the file ends
  // before the record").
  std::string why = {};
  // Refused for being no regular file: what it is instead ("a FIFO").
  std::string notRegular = {};
  // The whole message where it says more than the file and the reason
  // ("cannot create a file in /srv/bbs: Permission denied").
  std::string text = {};

  // The system's reason ("No space left on device"), or the program's.
  std::string Reason() const;
  std::string Text() const { return text.empty() ? file + ": " + Reason() : text; }
  // Whether the failure says there is no file to read: no entry of the name
  // (or no directory on its way), or one that is no regular file.
  bool NotThere() const;
};

}  // namespace zantor::storage
