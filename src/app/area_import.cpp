#include "app/area_import.h"

#include <algorithm>
#include <unordered_set>

#include "app/area_target.h"
#include "desktop/area_list.h"
#include "formats/area_list.h"
#include "newareas/new_areas.h"
#include "platform/cp437.h"
#include "records/layout.h"

namespace zantor::app {

namespace {

using areas::AreaFileType;

// A text of the host's (code page 437) or of the list as the terminal is
// given it: control characters '?', then UTF-8.
std::string Shown(std::string_view cp437) { return platform::Cp437ToUtf8(formats::Sanitise(cp437, 1000)); }

// " \"Bots\" as record 12": a record of the file by its name and number.
std::string RecordNamed(const AreaFileType& type, const uint8_t* rec, size_t number) {
  return " \"" + Shown(records::TextView(rec, type.name)) + "\" as record " + std::to_string(number);
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  for (char32_t c : platform::Utf8Decode(text))
    out += c < 0x20 || (c >= 0x7F && c < 0xA0) ? std::string("?") : platform::Utf8Encode(c);
  return out;
}

int ImportAreas(const ImportRequest& request, std::ostream& out, std::ostream& err) {
  const std::string listName = PrintableText(request.listName);
  AreaTarget target;
  if (!OpenAreaTarget(request.kind, target, err)) return 2;
  const AreaFileType& type = *target.type;
  const std::string& fileName = target.file.path;
  const size_t size = type.recordSize;
  if (const auto why = newareas::WhyNoImport(type)) {
    err << "zantor: " << *why << "; nothing was written\n";
    return 2;
  }
  const size_t count = target.count();
  if (request.like && static_cast<uint64_t>(*request.like) > count) {
    err << "zantor: --like " << *request.like << ": " << fileName << " has " << count
        << (count == 1 ? " record" : " records") << "\n";
    return 2;
  }
  if (target.leftOver) {
    err << "zantor: " << LeftOver(fileName, target.leftOver, size) << "; " << fileName << " was not written\n";
    return 1;
  }

  // The areas the file holds, and the one the new areas copy.
  newareas::AreasInUse inUse(type);
  inUse.AddRecords(target.records);
  std::optional<size_t> templ;  // from 0
  if (request.like)
    templ = static_cast<size_t>(*request.like - 1);
  else
    templ = inUse.lastEchoArea();
  const std::vector<uint8_t> blank = templ ? std::vector<uint8_t>() : newareas::BlankTemplate(type);
  const std::span<const uint8_t> templateRecord =
      templ ? std::span<const uint8_t>(target.records).subspan(*templ * size, size) : std::span<const uint8_t>(blank);

  const formats::ListRead list = formats::ReadAreaList(
      std::string_view(reinterpret_cast<const char*>(request.list.data()), request.list.size()));
  newareas::Request rq;
  rq.list = &list;
  rq.templ = templateRecord;
  rq.templateNumber = templ ? static_cast<uint32_t>(*templ + 1) : 0;
  rq.firstNumber = static_cast<uint32_t>(count + 1);
  rq.akas = target.aka();
  newareas::NewAreas made = newareas::MakeNewAreas(rq, inUse);

  // What the list has to tell, a line each; lines that fit no list, or a
  // list that is none, stop the import.
  for (const formats::Finding& f : made.findings) err << "zantor: " << listName << ": " << Shown(f.message) << "\n";
  const bool unread =
      list.format == formats::ListFormat::CannotTell || list.format == formats::ListFormat::NotText;
  std::string stop;
  if (unread)
    stop = "nothing read";
  else if (list.unfitLines > 0)
    stop = std::to_string(list.unfitLines) + (list.unfitLines == 1 ? " line fits" : " lines fit") + " no list";
  else
    stop = Shown(made.refusal);
  if (!stop.empty()) {
    err << "zantor: " << listName << ": " << stop << "; " << fileName << " was not written\n";
    return 1;
  }
  const size_t added = made.made();
  const size_t most = type.maxAreas ? static_cast<size_t>(type.maxAreas) : desktop::MaxRecordNumber;
  if (count + added > most) {
    err << "zantor: " << listName << ": " << added << " new areas would make " << count + added << " areas of "
        << fileName
        << (type.maxAreas ? ", and the host numbers message areas only up to " : ", and the desktop shows at most ")
        << most << "; " << fileName << " was not written\n";
    return 1;
  }

  // A line per area of the list, then per echo area of the file it lacks;
  // printed once the file is written.
  std::string lines;
  const auto line = [&](const std::string& text) {
    lines += text;
    lines += '\n';
  };
  size_t held = 0;
  std::unordered_set<std::string> tags;
  tags.reserve(made.areas.size());
  for (const newareas::ListedArea& a : made.areas) {
    tags.insert(formats::UpperAscii(a.tag));
    if (a.mark == newareas::Mark::Have) {
      ++held;
      line("have " + Shown(a.tag) + RecordNamed(type, &target.records[a.holder * size], a.holder + 1));
    } else if (a.made != newareas::NoRecord) {
      line("added " + Shown(a.tag) + " \"" + Shown(a.name) + "\" as record " + std::to_string(count + a.made + 1) +
                ", path " + Shown(a.path));
    }
  }
  size_t missing = 0;
  for (size_t r = 0; r < count; ++r) {
    const uint8_t* rec = &target.records[r * size];
    const std::string_view tag = newareas::EchoTagOf(type, rec);
    if (tag.empty() || tags.count(formats::UpperAscii(tag))) continue;
    ++missing;
    line("not in " + listName + ": " + Shown(tag) + RecordNamed(type, rec, r + 1));
  }
  std::string summary = fileName + ": " + std::to_string(added) + " added, " + std::to_string(held) + " there already";
  // A file area keeps no echo tag: none is missing from the list.
  if (type.messages) summary += ", " + std::to_string(missing) + " not in " + listName;
  summary += templ ? " (copies of record " + std::to_string(*templ + 1) + ")" : " (copies of a blank area)";
  if (request.dryRun || added == 0) {
    out << lines << summary << (request.dryRun ? "; a dry run, nothing was written" : "; nothing was written") << "\n";
    return 0;
  }

  // The file as it was, then the new areas after its last.
  std::vector<uint8_t>& contents = target.records;
  contents.insert(contents.end(), made.records.begin(), made.records.end());
  std::vector<uint8_t>().swap(made.records);
  const auto written =
      WriteAreaTarget(target, contents, err, std::span<const uint8_t>(contents).first(count * size));
  if (!written) return 2;
  out << lines << summary << "\n";
  return 0;
}

}  // namespace zantor::app
