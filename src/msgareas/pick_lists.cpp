#include "msgareas/pick_lists.h"

#include <algorithm>

#include "areas/area_types.h"
#include "desktop/global_change.h"
#include "platform/errors.h"
#include "storage/area_file.h"
#include "storage/directory.h"
#include "storage/read.h"
#include "records/aka.h"
#include "records/choices.h"
#include "kept/text.h"
#include "ui/toolkit.h"

namespace zantor::msgareas {

// A pick list on the screen: the browser without tagging, and how many of
// its lines, from the first, have an entry to pick.
struct PickList {
  platform::Machine& machine;
  ui::ListBrowser& browser;
  int entries;
};

namespace {

namespace key = platform::key;
using platform::Reaction;

// The window and list colours both pick lists share: black and white on
// green, the highlight yellow on brown.
void SetUpPickList(ui::ListBrowser& b, int x1, int y1, int x2, int y2, std::string_view title, int columnWidth) {
  b.SetTagging(false);
  b.SetColumnWidth(columnWidth);
  ui::BrowserLook& look = b.look();
  look.normal = 0x20;
  look.highlight = 0x6E;
  ui::Window& w = b.window();
  w.SetArea(x1, y1, x2, y2);
  w.SetFrameStyle(2);
  w.SetColours(0x20, 0x20, 0x2F, 0x2E);
  w.SetTitle(std::string(title));
}

// Enter on a line without an entry (the blank lines of the address list)
// beeps, and the list stays.
Reaction Pick(PickList& list, platform::Key) {
  if (list.browser.HighlightedItem() <= list.entries) return Reaction::PassOn;
  list.machine.Beep();
  return Reaction::Handled;
}

const platform::KeyRow<PickList> Keys[] = {
    {{key::Up, key::Down, key::WheelUp, key::WheelDown}, "Up, Down", "the entry above or below"},
    {{key::PgUp, key::PgDn}, "PgUp, PgDn", "a page up or down"},
    {{key::Home, key::End, key::CtrlPgUp, key::CtrlPgDn}, "Home, End", "the first or last entry"},
    {{key::MouseLeft}, "Mouse", "a click highlights the entry"},
    {{key::Enter}, "Enter", "pick the highlighted entry", Pick},
    {{key::Esc, key::AltF10}, "Esc, Alt-F10", "close the list"},
};

// Runs the list from line Start (from 1) until Enter, Esc or Alt-F10; the
// highlighted line from 1, and whether Enter closed the list.
struct Picked {
  int line;
  bool entered;
};
Picked RunPickList(platform::Machine& machine, ui::ListBrowser& b, int start, int entries) {
  PickList list{machine, b, entries};
  b.SetHook([&list](platform::Key k) { return platform::React(PickListKeys(), list, k); });
  b.HighlightItem(start);
  const platform::Key ended = b.Run();
  const int picked = b.HighlightedItem();
  b.window().Remove();
  return {picked, ended == key::Enter};
}

// An akaIndex names at most this many records of AKA.PRO.
constexpr size_t MaxAkas = 65536;

const std::vector<std::string> AkaMissing = {"AKA.PRO is not in this directory,",
                                             "so there is no address to pick. Nothing was changed."};

// Reads the addresses of AKA.PRO into the lines: their count, or nothing
// when there are none to read (the sysop was told why). A file cut short
// is read up to its last whole record, and the sysop is told of the rest.
std::optional<size_t> ReadAkas(platform::Machine& machine, AkaLines& aka) {
  const std::optional<std::string> path = storage::FindName(records::AkaFileName);
  if (!path) {
    ui::ShowMessage(machine, AkaMissing);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  storage::FileStamp stamp;
  const std::optional<storage::FileError> error = ReadAkaFile(*path, bytes, stamp);
  if (error) {
    // Gone meanwhile, or a directory, FIFO ... of that name: as missing.
    if (error->NotThere()) {
      ui::ShowMessage(machine, AkaMissing);
    } else {
      ui::ShowMessage(machine, {"AKA.PRO could not be read:", error->Reason(), "Nothing was changed."});
    }
    return std::nullopt;
  }
  const size_t count = bytes.size() / records::AkaRecordSize;
  aka.lines.resize(std::max<size_t>(count, 20));
  for (size_t i = 0; i < count; ++i) aka.lines[i] = records::FormatAka(bytes.data() + i * records::AkaRecordSize);
  if (const uint64_t rest = stamp.size % records::AkaRecordSize; rest != 0)
    ui::ShowMessage(machine, {"AKA.PRO ends in " + kept::LongToStr(static_cast<int32_t>(rest)) +
                                  " bytes after its last whole address;",
                              "the list shows the " + kept::LongToStr(static_cast<int32_t>(count)) +
                                  " whole addresses before them."});
  return count;
}

}  // namespace

std::span<const platform::KeyRow<PickList>> PickListKeys() { return Keys; }

std::vector<std::string_view> ChoiceEntries(int list) {
  const std::span<const std::string_view> texts = records::ChoiceFields[static_cast<size_t>(list - 1)].texts;
  const size_t count =
      list == NameOptionList && !storage::ResolveAreaFile(areas::Messages().fileName).present() ? 3 : texts.size();
  return {texts.begin(), texts.begin() + static_cast<long>(count)};
}

std::optional<uint16_t> ChoiceList(platform::Machine& machine, int list, const PickFrom& from) {
  ui::StringList entries;
  for (std::string_view e : ChoiceEntries(list)) entries.Append(std::string(e));
  ui::ListBrowser b(machine, entries);
  SetUpPickList(b, 20, 12, 55, 18, records::ChoiceFields[static_cast<size_t>(list - 1)].title, 30);
  const int start = from.line >= 0 && from.line < entries.Count() ? from.line + 1 : 1;
  const Picked picked = RunPickList(machine, b, start, entries.Count());
  if (!picked.entered && from.escPicksNothing) return std::nullopt;
  return static_cast<uint16_t>(picked.line > 0 ? picked.line - 1 : 0);
}

uint16_t ChoiceList(platform::Machine& machine, int list) { return *ChoiceList(machine, list, PickFrom{}); }

std::optional<uint16_t> AkaPicker(platform::Machine& machine, AkaLines& aka, const PickFrom& from) {
  const std::optional<size_t> count = ReadAkas(machine, aka);
  if (!count) return std::nullopt;
  const int addresses = static_cast<int>(*count);

  ui::StringList lines;
  for (const std::string& l : aka.lines) lines.Append(l);
  ui::ListBrowser b(machine, lines);
  SetUpPickList(b, 34, 7, 55, 18, " Pick AKA ", 20);
  // An index with no record of AKA.PRO starts on the first address, not on
  // a blank line of the twenty, which would show a page without one.
  const int start = from.line >= 0 && from.line < addresses ? from.line + 1 : 1;
  // Only a line with a record of AKA.PRO names an address.
  const Picked picked = RunPickList(machine, b, start, addresses);
  if (!picked.entered && from.escPicksNothing) return std::nullopt;
  if (picked.line < 1 || picked.line > addresses) return std::nullopt;  // left with Esc on a line without one
  return static_cast<uint16_t>(picked.line - 1);
}

desktop::PickHook PickFromLists(AkaLines& aka) {
  return [&aka](ui::Popups& p, const areas::Setting& setting,
                std::optional<int64_t> current) -> std::optional<int64_t> {
    const PickFrom from = current ? PickFrom{static_cast<int>(*current), true} : PickFrom{};
    const std::optional<uint16_t> picked = setting.editor == areas::Editor::AkaPicker
                                               ? AkaPicker(p.machine, aka, from)
                                               : ChoiceList(p.machine, setting.list, from);
    if (!picked) return std::nullopt;
    return *picked;
  };
}

std::optional<storage::FileError> ReadAkaFile(const std::string& path, std::vector<uint8_t>& bytes,
                                                 storage::FileStamp& stamp) {
  bytes.clear();
  auto error = storage::ReadFileInBlocks(path, records::AkaRecordSize, stamp, [&](std::span<const uint8_t> block) {
    const size_t room = MaxAkas * records::AkaRecordSize - bytes.size();
    const size_t whole = block.size() / records::AkaRecordSize * records::AkaRecordSize;
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(std::min(room, whole)));
  });
  if (error) bytes.clear();
  return error;
}

std::vector<uint8_t> ReadAkaRecords() {
  std::vector<uint8_t> bytes;
  storage::FileStamp stamp;
  if (const std::optional<std::string> path = storage::FindName(records::AkaFileName)) (void)ReadAkaFile(*path, bytes, stamp);
  return bytes;
}

}  // namespace zantor::msgareas
