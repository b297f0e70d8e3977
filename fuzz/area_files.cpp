// Loading the host's area files from arbitrary bytes: FILECFG.PRO,
// MESSAGES.PB and MSGAREAS.PB through the desktop's load, AKA.PRO through
// its layout. A file of whole records loads one line per record, each line
// as a plain reading of the record gives it; a short last record is read
// error 100; every field of every layout reads back what it holds, and
// every setting reads back what it shows without changing a byte.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/area_desktop.h"
#include "fileareas/file_desktop.h"
#include "msgareas/msg_desktop.h"
#include "kept/run_time_errors.h"
#include "platform/headless.h"
#include "records/aka.h"
#include "areas/area_types.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "fuzz/check.h"
#include "fuzz/temp_dir.h"

using namespace zantor;
namespace fs = std::filesystem;

namespace {

// The line of a record read the plain way: the name up to its zero byte (at
// most 33 characters, a to z in capitals, "---------" when empty), the four
// groups and the record number.
std::string PlainLine(const uint8_t* rec, const desktop::AreaFileProfile& p, int number) {
  std::string name;
  for (int i = 0; i < p.nameField.size && rec[p.nameField.offset + i] != 0; ++i)
    name += static_cast<char>(rec[p.nameField.offset + i]);
  if (name.empty()) name = "---------";
  name = name.substr(0, 33);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  char tail[64];
  const uint8_t* g = rec + p.groupsOffset;
  std::snprintf(tail, sizeof tail, " G1-%3d G2-%3d G3-%3d G4-%3d%6d", g[0], g[1], g[2], g[3], number);
  std::string line = name + std::string(33 - name.size(), ' ') + tail;
  if (p.lineSuffix) line += p.lineSuffix(number);
  return line;
}

// Each field reads back what it holds: a number written back as read leaves
// the record as it was; a text written back as read is read the same (cut
// to leave room for its zero byte), and no byte outside the field moves.
void CheckFields(const uint8_t* rec, const records::RecordLayout& layout) {
  std::vector<uint8_t> copy(rec, rec + layout.size);
  for (const records::Field& f : layout.fields) {
    FUZZ_CHECK(f.offset + f.size <= layout.size);
    std::vector<uint8_t> r = copy;
    switch (f.kind) {
      case records::FieldKind::Text: {
        std::string text = records::GetText(r.data(), f);
        FUZZ_CHECK(text.size() <= f.size);
        records::SetText(r.data(), f, text);
        std::string again = records::GetText(r.data(), f);
        FUZZ_CHECK(again == text.substr(0, std::min<size_t>(text.size(), f.size - 1u)));
        for (size_t i = 0; i < layout.size; ++i)
          if (i < f.offset || i >= static_cast<size_t>(f.offset + f.size)) FUZZ_CHECK(r[i] == copy[i]);
        continue;
      }
      case records::FieldKind::U8: records::SetU8(r.data(), f, records::GetU8(r.data(), f)); break;
      case records::FieldKind::U16: records::SetU16(r.data(), f, records::GetU16(r.data(), f)); break;
      case records::FieldKind::I16: records::SetI16(r.data(), f, records::GetI16(r.data(), f)); break;
      case records::FieldKind::Flags: records::SetU32(r.data(), f, records::GetU32(r.data(), f)); break;
      case records::FieldKind::Bytes:
        for (int i = 0; i < f.size; ++i) records::SetByteAt(r.data(), f, i, records::GetByteAt(r.data(), f, i));
        break;
    }
    FUZZ_CHECK(r == copy);
  }
}

// Each setting, whole and element by element, reads back what it shows and
// leaves the record as it was; its screen text is made without fault.
void CheckSettings(const uint8_t* rec, const areas::AreaFileType& table) {
  std::vector<uint8_t> r(rec, rec + table.recordSize);
  for (const areas::Setting& f : table.settings)
    for (int e = areas::AllElements; e < (f.elements() > 1 ? f.elements() : 0); ++e) {
      FUZZ_CHECK(!areas::Read(r.data(), f, areas::Show(r.data(), f, nullptr, e), nullptr, e));
      FUZZ_CHECK(!areas::ShowText(r.data(), f, nullptr, e).empty() || f.kind == areas::ValueKind::Text);
    }
  FUZZ_CHECK(std::equal(r.begin(), r.end(), rec));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterTemporaryDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static const desktop::AreaFileProfile messages = msgareas::MsgAreaProfile(msgareas::MessagesFile);
  static const desktop::AreaFileProfile msgAreas = msgareas::MsgAreaProfile(msgareas::MsgAreasFile);
  const int kind = in.ConsumeIntegralInRange(0, 3);
  const bool lowerCase = in.ConsumeBool();  // the host's names in any case
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  if (kind == 3) {
    for (size_t at = 0; at + records::AkaRecordSize <= bytes.size(); at += records::AkaRecordSize) {
      const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data() + at);
      CheckFields(rec, records::AkaLayout);
      int zone, net, node, point;
      FUZZ_CHECK(std::sscanf(records::FormatAka(rec).c_str(), "%d:%d/%d.%d", &zone, &net, &node, &point) == 4);
      FUZZ_CHECK(zone == records::GetI16(rec, records::aka::zone) && net == records::GetI16(rec, records::aka::net) &&
            node == records::GetI16(rec, records::aka::node) && point == records::GetI16(rec, records::aka::point));
    }
    return 0;
  }

  const desktop::AreaFileProfile& profile =
      kind == 0 ? fileareas::FileAreaProfile() : kind == 1 ? messages : msgAreas;
  const records::RecordLayout& layout =
      kind == 0 ? records::FileAreaLayout : kind == 1 ? records::MessagesLayout.table : records::MsgAreasLayout.table;
  const areas::AreaFileType& settings = kind == 0   ? areas::FileAreas()
                                        : kind == 1 ? areas::Messages()
                                                    : areas::MsgAreas();
  std::string name = profile.fileName;
  if (lowerCase)
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  platform::HeadlessBackend backend;
  platform::Machine machine(backend);
  std::vector<uint8_t> working(profile.recordSize);
  ui::PopupState popupState;
  struct : platform::KeyReader {
    platform::Key ReadKey(platform::Machine& m) override { return m.ReadKey(); }
  } reader;
  ui::Popups popups(machine, popupState, reader);
  desktop::AreaDesktop desk(popups, profile, working, "notice");
  const size_t rs = profile.recordSize;
  try {
    FUZZ_CHECK(desk.list().Load() == desktop::AreaList::LoadResult::Loaded);
    FUZZ_CHECK(bytes.size() % rs == 0);
    const auto& lines = desk.list().lines().lines();
    FUZZ_CHECK(lines.size() == bytes.size() / rs);
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data() + i * rs);
      FUZZ_CHECK(lines[i].data == static_cast<int32_t>(i + 1));
      FUZZ_CHECK(lines[i].text == PlainLine(rec, profile, static_cast<int>(i + 1)));
      CheckFields(rec, layout);
      CheckSettings(rec, settings);
    }
  } catch (const platform::RunTimeError& e) {
    FUZZ_CHECK(e.code == kept::errc::DiskReadError && bytes.size() % rs != 0);
  }
  fs::remove(name);
  return 0;
}
