/*
 * Walks the message list of the current directory record by record, turns those with both a name
 * and an echo tag into NetworkArea values, and hands the whole vector to the writer of the chosen
 * format. The writer returns text and findings, and the findings are traced back to record numbers
 * through a second vector filled in step. Nothing goes to out until the list has been read to its
 * end without error, so exit code 2 leaves out empty. Lesser troubles only set a flag that turns
 * the exit code into 1.
 */
#include "app/area_export.h"

#include <string_view>

#include "app/area_report.h"
#include "app/field_json.h"
#include "desktop/area_paths.h"
#include "formats/area_writers.h"
#include "formats/list_text.h"
#include "formats/network_area.h"
#include "records/aka.h"
#include "storage/read.h"

namespace zantor::app {

namespace {

using formats::BaseKind;

// The path a tosser opens for an area's base: its place on Linux, or the
// path as stored where the map names no directory for its drive.
std::string TosserPath(const formats::DriveMap& map, std::string_view dos, BaseKind base,
                       formats::DirectoryListings& listings) {
  const formats::PathUse use = base == BaseKind::Squish ? formats::PathUse::SquishBase
                               : base == BaseKind::Jam  ? formats::PathUse::JamBase
                                                        : formats::PathUse::Directory;
  const formats::AreaPath path = formats::MapAreaPath(map, dos, use, &listings);
  // Missing counts as mapped, so a base not yet created still gets its Linux path. In the other
  // states the stored DOS path is used, converted from CP437.
  const bool mapped = path.path.state == formats::PathState::Exists || path.path.state == formats::PathState::Missing;
  return mapped ? path.path.linuxPath : Cp437AsUtf8(dos);
}

// An address of AKA.PRO as the tossers write it: without a point of 0.
std::string TosserAddress(std::string address) {
  // "2:5020/100.0" becomes "2:5020/100", while "2:5020/100.10" ends in "10" and stays. The size
  // test comes first because size() - 2 would wrap around on a shorter string and compare would
  // throw.
  if (address.size() > 2 && address.compare(address.size() - 2, 2, ".0") == 0) address.resize(address.size() - 2);
  return address;
}

}  // namespace

int ExportAreas(ExportFormat format, const std::vector<std::string>& links, const formats::HostDrives& drives,
                std::ostream& out, std::ostream& err) {
  const storage::HostDirectory dir({}, {areas::Messages().fileName, areas::MsgAreas().fileName, records::AkaFileName});
  if (dir.error() != 0) {
    CannotList(dir, err);
    return 2;
  }
  const areas::AreaFileType* list = ChooseMessageList(err);
  if (!list) return 2;
  const std::vector<std::string> names = dir.Named(list->fileName);
  if (names.empty()) {
    err << "zantor: neither MESSAGES.PB nor MSGAREAS.PB in this directory\n";
    return 2;
  }
  if (names.size() > 1) {
    err << "zantor: " << TwoSpellings(names) << "\n";
    return 2;
  }
  const areas::Setting* echoTag = list->Find("echoTag");
  if (!echoTag) {
    err << "zantor: " << names.front() << " keeps no echo tags (MESSAGES.PB does): there is nothing to export\n";
    return 2;
  }
  storage::RecordReader file(list->recordSize);
  if (auto e = file.OpenOneVersion(names.front(), LockWaitMs, TellWaiting(names.front(), err))) {
    err << "zantor: " << e->Text() << "\n";
    return 2;
  }
  // Only the tossers' formats name paths and addresses.
  const bool paths = format != ExportFormat::Na;
  // Problems of the drive map don't stop the export, but they fix the exit code at 1 or above from
  // here on. Na carries no paths, so it ignores them.
  bool lacking = paths && !drives.problems.empty();
  if (paths)
    for (const std::string& problem : drives.problems) err << "zantor: " << problem << "\n";
  const Akas akas = format == ExportFormat::Fidoconfig ? ReadAkas(dir) : Akas{};
  if (akas.present && !akas.error.empty()) err << "zantor: " << akas.error << "; no area has an address\n";
  // With an error there are no addresses at all: each area whose msgKind is not 0 then gets its
  // own line below, and the areas are still exported.
  const std::optional<records::AkaAddresses> addresses = akas.error.empty() ? akas.addresses() : std::nullopt;

  const records::MsgAreaLayout& l = *list->messages;
  const std::string at = names.front() + ": record ";
  std::vector<formats::NetworkArea> areas;
  // Runs parallel to areas, since skipped records make the two numberings differ: with records 1
  // and 3 exported and 2 free it holds {1, 3}, so a finding on area index 1 names record 3.
  std::vector<size_t> records;  // the record of each area, from 1
  std::string systemLine;
  formats::DirectoryListings listings;
  while (const uint8_t* rec = file.Next()) {
    const std::string_view name = records::TextView(rec, l.name);
    const std::string_view tag = records::TextView(rec, echoTag->field);
    // A free slot keeps a number only.
    if (name.empty() || tag.empty()) continue;
    formats::NetworkArea a;
    a.tag = Cp437AsUtf8(tag);
    a.description = Cp437AsUtf8(formats::TrimBlanks(name));
    a.base = desktop::MessageBaseOf(*list, rec);
    // Counts skipped records too, so the board is the record's place in the file and not its place
    // in the export.
    a.board = static_cast<int>(file.count());
    if (a.base != BaseKind::Hudson && paths) a.path = TosserPath(drives.map, records::TextView(rec, l.path), a.base, listings);
    a.links = links;
    if (format == ExportFormat::Fidoconfig) {
      const uint16_t index = records::GetU16(rec, l.akaIndex);
      const std::optional<std::string> address = addresses ? addresses->Address(index) : std::nullopt;
      if (address) {
        a.address = TosserAddress(*address);
      } else if (records::GetU8(rec, l.msgKind) != 0) {
        // A local area's akaIndex names nothing the host uses.
        err << "zantor: " << at << file.count() << ": akaIndex " << index << " names no address of AKA.PRO; "
            << "the line has no -a\n";
        lacking = true;
      }
    }
    // Must come before the push_back: empty() is what marks the first exported area, which need
    // not be record 1.
    if (areas.empty()) systemLine = Cp437AsUtf8(records::TextView(rec, l.originLine));
    areas.push_back(std::move(a));
    records.push_back(file.count());
  }
  // Next() ends the loop with null on a failed read as well as at the end of the file; without
  // this test a partly read list would be exported as if complete.
  if (file.error()) {
    err << "zantor: " << file.error()->Text() << "\n";
    return 2;
  }
  if (areas.empty()) {
    err << "zantor: no area of " << names.front() << " has an echo tag: there is nothing to export\n";
    // Here lacking can only come from the drive map, as a missing address is noted only for an
    // area that is then added.
    return lacking ? 1 : 0;
  }
  // The texts are UTF-8 already; a Linux path is the file system's bytes.
  const formats::ListWritten written = format == ExportFormat::Na         ? formats::WriteNa(areas)
                                       : format == ExportFormat::AreasBbs ? formats::WriteAreasBbs(areas, systemLine)
                                                                          : formats::WriteFidoconfig(areas);
  out << written.text;
  for (const formats::Finding& f : written.findings) {
    // Findings of other kinds are passed over without a line and leave the exit code alone.
    if (f.kind != formats::FindingKind::Refused) continue;
    err << "zantor: " << at << records[f.area] << ": " << f.message << "; left out\n";
    lacking = true;
  }
  return lacking ? 1 : 0;
}

}  // namespace zantor::app
