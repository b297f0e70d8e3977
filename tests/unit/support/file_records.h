// File-area records for tests, as FILECFG.PRO holds them one after the
// other; the end-to-end tests write them into their directories too.
#pragma once
#include <string>
#include <vector>

#include "records/file_area.h"

namespace zantor::testing {

// The bytes of the records, in their order.
inline std::string Bytes(const std::vector<records::FileAreaRecord>& records) {
  std::string s;
  for (const records::FileAreaRecord& r : records)
    s.append(reinterpret_cast<const char*>(r.data()), records::FileAreaRecordSize);
  return s;
}

// Areas of these names in group 1, every other byte zero: a list whose lines
// differ only by their names.
inline std::string NamedAreas(const std::vector<std::string>& names) {
  std::vector<records::FileAreaRecord> areas(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    areas[i].setName(names[i]);
    areas[i].setGroup(1, 1);
  }
  return Bytes(areas);
}

// A file area at Location (its listing file FILES.BBS there), level 10,
// every other byte zero; with no location, an area without one.
inline std::string AreaAt(const std::string& name, const std::string& location) {
  records::FileAreaRecord r;
  r.setName(name);
  r.setFileLocation(location);
  r.setListFile(location + "FILES.BBS");
  r.setLevel(10);
  return Bytes({r});
}

// Record Index (from 0) of a file's bytes.
inline records::FileAreaRecord RecordOf(const std::string& file, int index) {
  records::FileAreaRecord r;
  file.copy(reinterpret_cast<char*>(r.data()), records::FileAreaRecordSize,
            static_cast<size_t>(index) * records::FileAreaRecordSize);
  return r;
}

}  // namespace zantor::testing
