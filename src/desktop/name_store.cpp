/*
 * Stores names end to end in one string, found by record number through spans; a view from Name
 * points into that string and lasts only until the store changes.
 */
#include "desktop/name_store.h"

namespace zantor::desktop {

void NameStore::Clear() {
  text_.clear();
  spans_.clear();
}

void NameStore::Reserve(size_t count) { spans_.reserve(count); }

void NameStore::Add(std::string_view name) {
  spans_.push_back(Span{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(name.size())});
  text_.append(name);
}

std::string_view NameStore::Name(int32_t record) const {
  if (record < 1 || record > Count()) return {};
  const Span& s = spans_[static_cast<size_t>(record - 1)];
  return std::string_view(text_).substr(s.at, s.size);
}

void NameStore::Replace(int32_t record, std::string_view name) {
  if (record < 1 || record > Count()) return;
  Span& s = spans_[static_cast<size_t>(record - 1)];
  if (name.size() > s.size) {
    s.at = static_cast<uint32_t>(text_.size());
    text_.append(name);
  } else {
    // Only name.size() characters are overwritten, so the block keeps its length and the other
    // spans stay right.
    text_.replace(s.at, name.size(), name);
  }
  s.size = static_cast<uint32_t>(name.size());
}

}  // namespace zantor::desktop
