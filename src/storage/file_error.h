// A file step that failed, named so that the sysop can act on it.
#pragma once
#include <string>

namespace zantor::storage {

// Why a file operation failed, in words the sysop can act on.
struct FileError {
  std::string file;    // the file that failed, as found in the directory
  std::string reason;  // the system's reason ("No space left on device"), or ours
  int code = 0;        // the run-time error code the failure stands for
  // True when the area file itself may no longer hold what it held before
  // (a write in place failed part way, or the new file is in place but the
  // directory could not be flushed).
  bool fileChanged = false;
  // The whole message where it says more than the file and the reason
  // ("cannot create a file in /srv/bbs: Permission denied").
  std::string text = {};
  std::string Text() const { return text.empty() ? file + ": " + reason : text; }
};

}  // namespace zantor::storage
