/*
 * Chooses the words for a failed file step, preferring the program's own reason to the system's,
 * and tells which failures mean no file.
 */
#include "storage/file_error.h"

#include <cerrno>
#include <cstring>

namespace zantor::storage {

std::string FileError::Reason() const {
  if (!notRegular.empty()) return notRegular + ", not a regular file";
  if (!why.empty()) return why;
  return std::strerror(error);
}

bool FileError::NotThere() const {
  return !notRegular.empty() || error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

}  // namespace zantor::storage
