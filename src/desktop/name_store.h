// The whole stored name of every record of a desktop's list, by record
// number: a line shows only the first 33 characters of a name, and finding
// an area or tagging by a pattern looks at all of it. The names are read
// from the file's bytes as the lines are built, into one block of text with
// a place and a length per record (8 bytes), not kept as records.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::desktop {

class NameStore {
 public:
  void Clear();
  // Room for Count names, before a load adds them.
  void Reserve(size_t count);
  // The name of the next record; the first one added is record 1.
  void Add(std::string_view name);
  // The number of records that have a name here.
  int32_t Count() const { return static_cast<int32_t>(spans_.size()); }
  // The name of a record (from 1); empty for a number outside the store.
  std::string_view Name(int32_t record) const;
  // Gives a record a new name (a write that changes names keeps the record
  // numbers): in the old one's place when it fits, else after the others.
  void Replace(int32_t record, std::string_view name);
  // The memory the store holds, in bytes.
  size_t Bytes() const { return text_.capacity() + spans_.capacity() * sizeof(Span); }

 private:
  struct Span {
    uint32_t at;
    uint32_t size;
  };
  std::string text_;  // the names, one after another
  std::vector<Span> spans_;
};

}  // namespace zantor::desktop
