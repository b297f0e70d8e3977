// --apply from arbitrary bytes, on a small host directory made afresh for
// each input: the exit code is 0 or 1 and never anything else; findings
// (1) and a dry run leave every file as it was; an apply that wrote keeps
// the records it had in their places (with only the named fields changed),
// backs up the file as it was, and its listing applied back changes
// nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/area_apply.h"
#include "app/area_report.h"
#include "records/aka.h"
#include "areas/area_types.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "fuzz/check.h"
#include "fuzz/temp_dir.h"

using namespace zantor;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Three records whose bytes run through many values, the last a free slot.
std::string Records(size_t size) {
  std::string s;
  for (int r = 0; r < 3; ++r)
    for (size_t i = 0; i < size; ++i) s += static_cast<char>(r == 2 && i < 90 ? 0 : 1 + (i * 37 + r * 61) % 255);
  return s;
}

std::string AkaFile() {
  std::string s;
  for (int16_t v : {1, 101, 200, 0, 2, 250, 10, 0, -1, 0, 5, 7})
    s += std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  return s;
}

struct Applied {
  int code;
  std::string out, err;
};

Applied Apply(app::AreaKind kind, const std::string& json, bool dryRun) {
  Write("in.json", json);
  const int fd = ::open("in.json", O_RDONLY);
  FUZZ_CHECK(fd >= 0);
  std::ostringstream out, err;
  const int code = app::ApplyAreas({kind, fd, "in.json", dryRun}, out, err);
  ::close(fd);
  fs::remove("in.json");
  return {code, out.str(), err.str()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterTemporaryDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte: which file, and whether a dry run.
  const int kind = data[0] % 3;
  const bool dryRun = (data[0] / 3) % 2 == 1;
  const std::string json(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* const names[] = {"FILECFG.PRO", "MESSAGES.PB", "MSGAREAS.PB"};
  const size_t sizes[] = {records::FileAreaRecordSize, records::MessagesLayout.size, records::MsgAreasLayout.size};
  const std::string name = names[kind], backup = name.substr(0, name.find('.')) + ".QZB";
  for (const char* n : names) fs::remove(n);
  fs::remove("FILECFG.QZB");
  fs::remove("MESSAGES.QZB");
  fs::remove("MSGAREAS.QZB");
  const std::string original = Records(sizes[kind]);
  Write(name, original);
  Write("AKA.PRO", AkaFile());
  const app::AreaKind area = kind == 0 ? app::AreaKind::Files : app::AreaKind::Messages;

  const Applied r = Apply(area, json, dryRun);
  FUZZ_CHECK(r.code == 0 || r.code == 1);
  const std::string now = Read(name);
  if (r.code == 1 || dryRun || r.out.ends_with("nothing was written\n")) {
    FUZZ_CHECK(now == original);
    FUZZ_CHECK(!fs::exists(backup));
    FUZZ_CHECK(r.code == 1 ? r.out.empty() : r.err.empty());
    return 0;
  }
  FUZZ_CHECK(r.err.empty());
  FUZZ_CHECK(Read(backup) == original);
  FUZZ_CHECK(now.size() >= original.size() && now.size() % sizes[kind] == 0);
  // The bytes of the records that no setting holds are as they were.
  const areas::AreaFileType& table = kind == 0   ? areas::FileAreas()
                                     : kind == 1 ? areas::Messages()
                                                 : areas::MsgAreas();
  std::string held(sizes[kind], '\0');
  for (const areas::Setting& f : table.settings)
    for (int i = 0; i < f.field.size; ++i) held[static_cast<size_t>(f.field.offset + i)] = 1;
  for (size_t at = 0; at < original.size(); ++at)
    if (!held[at % sizes[kind]]) FUZZ_CHECK(now[at] == original[at]);

  // The listing of what was written, applied back, changes nothing.
  std::ostringstream listing, err;
  FUZZ_CHECK(app::ListAreas(area, app::ListFormat::Json, listing, err) == 0);
  const Applied back = Apply(area, listing.str(), false);
  FUZZ_CHECK(back.code == 0);
  FUZZ_CHECK(back.out == name + ": 0 records changed, 0 added; nothing was written\n");
  FUZZ_CHECK(Read(name) == now);
  return 0;
}
