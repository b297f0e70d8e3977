/*
 * Descriptors are closed through Sys(), so a substituted system gets the close too.
 */
#include "storage/unique_fd.h"

#include <unistd.h>

#include "storage/system.h"

namespace zantor::storage {

UniqueFd::~UniqueFd() { Reset(); }

void UniqueFd::Reset(int fd) noexcept {
  if (fd_ >= 0) Sys().Close(fd_);
  fd_ = fd;
}

}  // namespace zantor::storage
