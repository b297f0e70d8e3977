// Message-area records for tests, in either layout: every byte that no field
// sets holds a pattern, so that a test sees whether it was carried through;
// and AKA.PRO records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/aka.h"
#include "records/msg_area.h"

namespace zantor::testing {

inline std::string Area(const records::MsgAreaLayout& L, const std::string& name, uint8_t g1 = 1, uint8_t g2 = 2,
                        uint8_t g3 = 3, uint8_t g4 = 4, uint16_t areaNumber = 0) {
  std::string s(L.size, '\0');
  auto* r = reinterpret_cast<uint8_t*>(s.data());
  for (size_t i = 0; i < L.size; ++i) r[i] = static_cast<uint8_t>(0xA1 + i % 53);
  records::SetU16(r, L.areaNumber, areaNumber);
  records::SetText(r, L.name, name);
  records::SetText(r, L.path, "C:\\MSG\\NET");
  const uint8_t g[4] = {g1, g2, g3, g4};
  for (int i = 0; i < 4; ++i) records::SetByteAt(r, L.groups, i, g[i]);
  return s;
}

inline std::string Bytes(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r;
  return s;
}

inline std::string RecordAt(const std::string& file, size_t index, size_t size) {
  return file.substr(index * size, size);
}

// One AKA.PRO record.
inline std::string Aka(int16_t zone, int16_t net, int16_t node, int16_t point) {
  std::string r(records::AkaRecordSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  records::SetI16(p, records::aka::zone, zone);
  records::SetI16(p, records::aka::net, net);
  records::SetI16(p, records::aka::node, node);
  records::SetI16(p, records::aka::point, point);
  return r;
}

}  // namespace zantor::testing
