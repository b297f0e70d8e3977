// A byte-range lock set or cleared in one call, for the tests that hold
// files as the nodes of a DOS emulator do.
#pragma once
#include <fcntl.h>

namespace zantor::testing {

// fcntl's Cmd (F_SETLK, F_OFD_SETLK, ...) for a lock of Type on Length
// bytes from Start (0: to the end of the file).
inline int RangeLock(int fd, int cmd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return ::fcntl(fd, cmd, &fl);
}

}  // namespace zantor::testing
