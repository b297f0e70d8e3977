// The working record of the DOS program's save, kept because the files show
// it: each area file has one record buffer for the whole run, which its
// save builds every record in and (file areas) its global change changes
// every record in, and which a message list's load reads every record
// into. A new line saved as the first line of a list is a copy of what the
// buffer holds then, its name empty: the last record loaded, saved or
// changed. A save or a change that fails puts the buffer back as it found
// it, so that the next attempt writes what this one would have.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace zantor::kept {

class WorkingRecord {
 public:
  explicit WorkingRecord(size_t size) : bytes_(size) {}  // all zero at first
  std::span<uint8_t> bytes() { return bytes_; }
  operator std::span<uint8_t>() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The record a new line is saved as, in Out: Previous (the record before it
// in the new file, or the working record for the first line) with the first
// byte of its name zero. Out may be Previous.
inline void NewLineRecord(uint8_t* out, const uint8_t* previous, size_t size, size_t nameOffset) {
  std::memmove(out, previous, size);
  out[nameOffset] = 0;
}

}  // namespace zantor::kept
