// The reader of a network's area lists, and the drive lists, on arbitrary
// bytes: every area has a tag, a line of the text and no control character;
// no tag is taken twice; nothing a finding shows can move a terminal's
// cursor; and what the na and fidoconfig writers print of the areas reads
// back as the same areas.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "formats/area_list.h"
#include "formats/area_writers.h"
#include "formats/drive_map.h"
#include "formats/ftn_syntax.h"
#include "formats/list_text.h"
#include "fuzz/check.h"

using namespace zantor::formats;

namespace {

bool Clean(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void CheckFindings(const std::vector<Finding>& findings) {
  for (const Finding& f : findings) {
    FUZZ_CHECK(Clean(f.subject));
    FUZZ_CHECK(Clean(f.message));
  }
}

uint32_t Lines(std::string_view text) {
  uint32_t n = 1;
  for (char c : text) n += c == '\n' || c == '\r';
  return n;
}

// The message areas of a read the writers take.
std::vector<NetworkArea> MessageAreas(const ListRead& r) {
  std::vector<NetworkArea> out;
  for (const NetworkArea& a : r.areas)
    if (!a.fileArea) out.push_back(a);
  return out;
}

// A tag of a board number (or P) and a name of at most one word.
bool BoardLike(const NetworkArea& a) {
  const bool number = AllDigits(a.tag) && a.tag.size() <= 3 && std::stoi(a.tag) >= 1 && std::stoi(a.tag) <= 200;
  return (number || a.tag == "P" || a.tag == "p") && a.description.find(' ') == std::string::npos;
}

bool IsRefused(const ListWritten& w, size_t index) {
  for (const Finding& f : w.findings)
    if (f.area == index) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ListRead r = ReadAreaList(bytes, {TextEncoding::Auto, 50});
  CheckFindings(r.findings);
  FUZZ_CHECK(r.findings.size() <= 51);
  if (r.format == ListFormat::NotText || r.format == ListFormat::Nothing || r.format == ListFormat::CannotTell)
    FUZZ_CHECK(r.areas.empty());
  std::set<std::pair<bool, std::string>> tags;
  for (const NetworkArea& a : r.areas) {
    FUZZ_CHECK(IsTag(a.tag));
    FUZZ_CHECK(a.line >= 1 && a.line <= Lines(bytes));
    FUZZ_CHECK(Clean(a.description) && Clean(a.path));
    FUZZ_CHECK(a.base != BaseKind::Passthrough);
    FUZZ_CHECK(a.base != BaseKind::Hudson || (a.board >= 1 && a.board <= 200));
    FUZZ_CHECK(a.address.empty() || IsAddress(a.address));
    FUZZ_CHECK(tags.insert({a.fileArea, UpperAscii(a.tag)}).second);
  }

  // What the writers print reads back as the same areas.
  const std::vector<NetworkArea> areas = MessageAreas(r);
  const ListWritten na = WriteNa(areas);
  // An area is refused only where its line would read as another list's.
  std::vector<NetworkArea> written;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!IsRefused(na, i)) {
      written.push_back(areas[i]);
      continue;
    }
    const LineShape shape = ShapeOf(areas[i].tag + " " + areas[i].description);
    FUZZ_CHECK(!shape.EchoOnly() || shape.configKeyword);
  }
  const ListRead naBack = ReadAreaList(na.text, {TextEncoding::Cp437, 50});
  if (naBack.format == ListFormat::CannotTell) {
    // The one na the reader cannot tell from an AREAS.BBS of Hudson boards.
    for (size_t i = 1; i < written.size(); ++i) FUZZ_CHECK(BoardLike(written[i]));
  } else {
    FUZZ_CHECK(naBack.findings.empty());
    FUZZ_CHECK(naBack.areas.size() == written.size());
    for (size_t i = 0; i < written.size(); ++i) {
      FUZZ_CHECK(naBack.areas[i].tag == written[i].tag);
      FUZZ_CHECK(naBack.areas[i].description == written[i].description);
    }
  }
  const ListWritten config = WriteFidoconfig(areas);
  CheckFindings(config.findings);
  const ListRead configBack = ReadAreaList(config.text, {TextEncoding::Cp437, 50});
  size_t next = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (IsRefused(config, i)) continue;
    FUZZ_CHECK(next < configBack.areas.size());
    const NetworkArea& a = areas[i];
    const NetworkArea& b = configBack.areas[next++];
    FUZZ_CHECK(a.tag == b.tag && a.description == b.description && a.base == b.base && a.path == b.path);
    FUZZ_CHECK(a.address == b.address && a.links == b.links);
  }
  FUZZ_CHECK(next == configBack.areas.size());

  // The same bytes as a drive list and as an emulator's configuration.
  for (const DriveMapRead& m : {ParseDriveList(bytes), ReadDosboxMounts(bytes, "/home")}) {
    CheckFindings(m.findings);
    for (const std::string& root : m.map.roots)
      FUZZ_CHECK(root.empty() || (root[0] == '/' && root.find_first_of("\n\r\x1B") == std::string::npos));
  }
  return 0;
}
