// A list of fixed-size records that each rewrite gives one generation
// number, for telling a whole version of a file from one read while it was
// being written: every record holds the generation at its start and its
// end and its own number between.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zantor::testing {

struct GenerationRecords {
  static constexpr size_t RecordSize = 266;  // as a file area's record

  // Count records of Generation.
  static std::vector<uint8_t> Make(size_t count, uint32_t generation) {
    std::vector<uint8_t> bytes(count * RecordSize, 0);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* r = bytes.data() + i * RecordSize;
      const uint32_t index = static_cast<uint32_t>(i);
      std::memcpy(r, &generation, 4);
      std::memcpy(r + 4, &index, 4);
      std::memcpy(r + RecordSize - 4, &generation, 4);
    }
    return bytes;
  }

  // The same as the bytes of a file.
  static std::string Text(size_t count, uint32_t generation) {
    const std::vector<uint8_t> bytes = Make(count, generation);
    return std::string(bytes.begin(), bytes.end());
  }

  // Whether Bytes is one whole version: whole records, numbered in order,
  // all of one generation (given back).
  static bool Whole(const std::vector<uint8_t>& bytes, uint32_t& generation) {
    if (bytes.empty() || bytes.size() % RecordSize != 0) return false;
    std::memcpy(&generation, bytes.data(), 4);
    for (size_t i = 0; i < bytes.size() / RecordSize; ++i) {
      const uint8_t* r = bytes.data() + i * RecordSize;
      uint32_t first, index, last;
      std::memcpy(&first, r, 4);
      std::memcpy(&index, r + 4, 4);
      std::memcpy(&last, r + RecordSize - 4, 4);
      if (first != generation || last != generation || index != i) return false;
    }
    return true;
  }
};

}  // namespace zantor::testing
