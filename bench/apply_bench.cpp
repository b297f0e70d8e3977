// --apply through the real program on 100,000 file areas and 64,535
// message areas (room for the 1,000 added below the host's 65,535): one
// field changed on every record, 1,000 areas added, and the listing applied
// back (which writes nothing). Each is timed against writing the file once
// and flushing it to the disk, in the same run, and its peak memory is
// compared with the file's size. Prints one line per measure:
// "<file> <name>: <ms> ms, floor <ms> ms, ratio <r>, goal 1000 ms; peak
// memory <MB> MB, <x> times the file (limit 3)". Each time is the best of a
// few runs; the memory is the largest of them. Last, one object of many
// keys against as many objects of one key each, and an object of many keys
// inside an object against a text of as many bytes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace zantor::bench {
void Fail(const std::string& why) {
  std::fprintf(stderr, "apply bench: %s\n", why.c_str());
  std::exit(1);
}
}  // namespace zantor::bench

namespace {

using namespace zantor::bench;

constexpr int Areas = 100000;
constexpr int Added = 1000;
// The most message areas that leave room for the ones added: the host
// numbers at most 65,535.
constexpr int MsgAreas = 65535 - Added;
constexpr int Runs = 3;
constexpr double GoalMs = 1000.0;
constexpr double MemoryLimit = 3.0;

// A JSON array of Count objects, Object(i) for i from 1, written to Path.
void WriteArray(const fs::path& path, int count, const std::function<std::string(int)>& object) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << "[\n";
  for (int i = 1; i <= count; ++i) f << object(i) << (i < count ? ",\n" : "\n]\n");
  if (!f.flush()) Fail("cannot write " + path.string());
}

struct Measure {
  const char* name;
  fs::path json;         // the file applied
  std::string expected;  // how the program's output ends
};

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "zantor-apply-bench-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  const std::string demo = std::string(ZANTOR_DEMO_TOOL) + " --file-areas " + std::to_string(Areas) +
                           " --msg-areas " + std::to_string(MsgAreas) + " " + dir.string() + " >/dev/null";
  if (std::system(demo.c_str()) != 0) Fail("the demo generator failed");

  struct Layout {
    const char* file;
    const char* kind;
    const char* field;  // set on every record: a number of its editor's range
    int areas;          // the records of the file
  };
  for (const Layout& l :
       {Layout{"FILECFG.PRO", "files", "maxKb", Areas}, Layout{"MESSAGES.PB", "messages", "maxMsgs", MsgAreas}}) {
    const std::string name = l.file;
    const fs::path path = dir / name, original = dir / "ORIGINAL", backup = dir / (name.substr(0, name.find('.')) + ".QZB");
    fs::copy_file(path, original, fs::copy_options::overwrite_existing);
    const double mb = static_cast<double>(fs::file_size(path)) / (1 << 20);

    // The floor: the file written once and flushed to the disk.
    double floor = 1e300;
    {
      const std::string bytes = ReadAll(original);
      for (int i = 0; i < Runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        WriteAndSync(dir / "FLOOR.BIN", bytes);
        floor = std::min(floor, MsSince(t0));
      }
    }
    fs::remove(dir / "FLOOR.BIN");

    WriteArray(dir / "every.json", l.areas, [&](int i) {
      return "{\"record\": " + std::to_string(i) + ", \"" + l.field + "\": " + std::to_string(7 + i % 997) + "}";
    });
    WriteArray(dir / "added.json", Added, [](int i) {
      return "{\"like\": " + std::to_string(i) + ", \"name\": \"Added area " + std::to_string(i) + "\"}";
    });
    if (RunProgram(dir, {std::string("--list=") + l.kind, "--format=json"}, dir / "listing.json").code != 0)
      Fail(std::string("--list=") + l.kind + " failed");
    const Measure measures[] = {
        // (a record that already holds its new number is not changed)
        {"one field of every record", dir / "every.json", " records changed, 0 added\n"},
        {"1,000 areas added", dir / "added.json", ": 0 records changed, " + std::to_string(Added) + " added\n"},
        {"the listing applied back", dir / "listing.json", ": 0 records changed, 0 added; nothing was written\n"},
    };
    for (const Measure& m : measures) {
      double best = 1e300;
      long peak = 0;
      for (int i = 0; i < Runs; ++i) {
        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        fs::remove(backup);
        const Run r = RunProgram(dir, {std::string("--apply=") + l.kind, m.json.string()}, dir / "apply.out");
        const std::string out = ReadAll(dir / "apply.out");
        if (r.code != 0 || !out.starts_with(name + ": ") || !out.ends_with(m.expected))
          Fail(name + " " + m.name + ": exit " + std::to_string(r.code) + ", output \"" + out + "\"");
        best = std::min(best, r.ms);
        peak = std::max(peak, r.peakKb);
      }
      const double peakMb = static_cast<double>(peak) / 1024;
      std::printf("%s %s: %.1f ms, floor %.1f ms, ratio %.2f, goal %.0f ms; peak memory %.1f MB, %.2f times the file "
                  "(limit %.0f)\n",
                  l.file, m.name, best, floor, best / floor, GoalMs, peakMb, peakMb / mb, MemoryLimit);
    }
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
  }

  // The keys of one object are told apart in constant time each: one
  // object of 100,000 unknown keys takes about what 100,000 objects of one
  // unknown key take (each a finding, exit 1), not the square of it.
  WriteArray(dir / "objects.json", Areas, [](int i) { return "{\"k" + std::to_string(i) + "\": 1}"; });
  {
    std::ofstream f(dir / "keys.json", std::ios::binary | std::ios::trunc);
    f << "[{";
    for (int i = 1; i <= Areas; ++i) f << (i > 1 ? ",\n" : "\n") << "\"k" << i << "\": 1";
    f << "}]\n";
    if (!f.flush()) Fail("cannot write keys.json");
  }
  double best[2] = {1e300, 1e300};
  for (int i = 0; i < Runs; ++i)
    for (int k = 0; k < 2; ++k) {
      const Run r = RunProgram(dir, {"--apply=files", (dir / (k ? "keys.json" : "objects.json")).string()}, dir / "apply.out");
      if (r.code != 1) Fail("the unknown keys: exit " + std::to_string(r.code));
      best[k] = std::min(best[k], r.ms);
    }
  std::printf("FILECFG.PRO one object of 100,000 keys: %.1f ms, against 100,000 objects of one key %.1f ms, ratio %.2f, "
              "goal 2\n",
              best[1], best[0], best[1] / best[0]);

  // An object inside an object is passed over in time linear in its
  // length, however many keys it has: 200,000 nested keys against a text
  // of as many bytes in the same place (both one finding, exit 1).
  constexpr int NestedKeys = 200000;
  uintmax_t nestedBytes = 0;
  {
    std::ofstream f(dir / "nested.json", std::ios::binary | std::ios::trunc);
    f << "[{\"record\": 1, \"x\": {";
    for (int i = 0; i < NestedKeys; ++i) f << (i ? "," : "") << "\"k" << i << "\":1";
    f << "}}]\n";
    if (!f.flush()) Fail("cannot write nested.json");
    nestedBytes = fs::file_size(dir / "nested.json");
  }
  {
    std::ofstream f(dir / "text.json", std::ios::binary | std::ios::trunc);
    const std::string head = "[{\"record\": 1, \"x\": \"", tail = "\"}]\n";
    f << head << std::string(nestedBytes - head.size() - tail.size(), 'k') << tail;
    if (!f.flush()) Fail("cannot write text.json");
  }
  double nested[2] = {1e300, 1e300};
  for (int i = 0; i < Runs; ++i)
    for (int k = 0; k < 2; ++k) {
      const Run r = RunProgram(dir, {"--apply=files", (dir / (k ? "nested.json" : "text.json")).string()}, dir / "apply.out");
      if (r.code != 1) Fail("the nested keys: exit " + std::to_string(r.code));
      nested[k] = std::min(nested[k], r.ms);
    }
  std::printf("FILECFG.PRO one nested object of 200,000 keys (%.1f MB): %.1f ms, floor %.1f ms (a text of as many bytes), "
              "ratio %.2f, goal %.0f ms\n",
              static_cast<double>(nestedBytes) / (1 << 20), nested[1], nested[0], nested[1] / nested[0], GoalMs);
  fs::remove_all(dir);
  return 0;
}
