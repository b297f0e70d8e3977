/*
 * Turns a list of areas read from a host file into new lines of the desktop. ImportEchoList asks
 * for the name and builds an EchoImport; Read parses the file, notes which areas the desktop
 * already holds and fills the pick list, and Run shows that list and hands its keys to the
 * handlers in Keys. Run is called only after Read returned true, since the pick lines index what
 * Read stored. The key handlers and Run share added_, which Enter sets and Run reports.
 */
#include "desktop/echo_import.h"

#include <algorithm>

#include "kept/text.h"
#include "platform/screen_scope.h"
#include "storage/directory.h"
#include "storage/read.h"
#include "ui/text.h"

namespace zantor::desktop {

namespace {

namespace key = platform::key;
using platform::Reaction;

constexpr std::string_view NothingAdded = "Nothing was added.";

// The pick list over the desktop's window, in the pick lists' colours: as
// many rows as it has lines, up to the desktop's.
constexpr int PickX1 = 4, PickY1 = 3, PickX2 = 77, PickLastY2 = 22;
constexpr uint8_t PickNormal = 0x20, PickHighlight = 0x6E;
// What the pick list's keys do, on the row below it while it is shown.
constexpr std::string_view PickKeyLine = " Space: tag | Alt-T: all new | Enter: add the tagged | Esc: none | ?: keys ";

// A text of the list (code page 437) fit to show in a line or a box.
std::string Shown(std::string_view text, size_t most) { return formats::Sanitise(text, most); }

// The first letter in upper case: a refusal starts a sentence in its box.
std::string Sentence(std::string text) {
  // Only a to z are raised; an empty text, a digit or a byte above ASCII stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// A box of these paragraphs, each broken into lines that fit it: a list's
// name, a reason or a finding may be longer than a line of the screen.
void ShowBox(platform::Machine& m, const std::vector<std::string>& paragraphs) {
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs)
    for (std::string& l : ui::WrapWords(p, WriteErrorWidth)) lines.push_back(std::move(l));
  ui::ShowMessage(m, lines);
}

}  // namespace

// The members are set in the order of their declaration, so type_ is there when inUse_ is made
// from it. The profile's type must not be null here. The highlighted line is kept once, in after_,
// and later serves as the place of the new lines and as their template.
EchoImport::EchoImport(AreaDesktop& desk)
    : desk_(desk), type_(*desk.profile().type), inUse_(type_), after_(desk.Highlighted()) {}

bool EchoImport::Read(std::string_view name) {
  platform::Machine& m = desk_.machine();
  const std::string asked = Shown(name, 60);
  // Until the file is found, the box can only name what was typed; from then on shownName_ holds
  // the name as found.
  const std::optional<std::string> path = storage::FindName(name);
  if (!path) {
    ShowBox(m, {asked + " is not in this directory.", std::string(NothingAdded)});
    return false;
  }
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  const std::string_view base = std::string_view(*path).substr(path->rfind('/') + 1);
  shownName_ = Shown(base, 60);
  std::vector<uint8_t> bytes;
  if (auto e = storage::ReadTextFile(*path, newareas::MaxListBytes, bytes)) {
    ShowBox(m, {shownName_ + " could not be read:", Shown(e->Reason(), 200), std::string(NothingAdded)});
    return false;
  }
  list_ = formats::ReadAreaList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The swap with an empty vector frees the buffer, which clear() need not do. Since list_ is used
  // long after this, it must not refer to these bytes.
  std::vector<uint8_t>().swap(bytes);
  switch (list_.format) {
    case formats::ListFormat::Nothing:
      ShowBox(m, {shownName_ + " holds no area: only comments and blank lines.", std::string(NothingAdded)});
      return false;
    case formats::ListFormat::CannotTell:
    case formats::ListFormat::NotText:
      ShowFindings(list_.findings, NothingAdded);
      return false;
    default: break;
  }
  // Must come before the first Request(): it fills inUse_, the template and the AKA view that the
  // making of areas depends on.
  if (!ReadAreasInUse()) return false;

  // Every new area made once, to learn which the file's fields refuse
  // (a path too long): those are findings, not lines to pick.
  newareas::NewAreas all = newareas::MakeNewAreas(Request(), inUse_);
  // A refusal concerns the list as a whole and ends the import; findings concern single areas and
  // leave the others to be picked.
  if (!all.refusal.empty()) {
    ShowBox(m, {Sentence(shownName_ + ": " + Shown(all.refusal, 200) + "."), std::string(NothingAdded)});
    return false;
  }
  if (!all.findings.empty())
    ShowFindings(all.findings, all.areas.empty() ? NothingAdded : "No area is made of these; the others can be picked.");
  listed_ = std::move(all.areas);
  if (listed_.empty()) {
    ShowBox(m, {shownName_ + " holds no area to add.", std::string(NothingAdded)});
    return false;
  }
  // The tag column is as wide as the longest tag, but at least 8 and at most PickTagWidth: a
  // longest tag of 5 gives 8, one of 30 gives 24.
  size_t width = 8;
  for (const newareas::ListedArea& a : listed_) width = std::max(width, a.tag.size());
  width = std::min(width, PickTagWidth);
  for (size_t i = 0; i < listed_.size(); ++i) {
    const newareas::ListedArea& a = listed_[i];
    // Both marks take four characters, so the tags after them line up.
    std::string line = a.mark == newareas::Mark::New ? "new " : "have";
    std::string tag = Shown(a.tag, width).substr(0, width);
    tag.resize(width, ' ');
    line += "  " + tag + "  " + Shown(list_.areas[a.index].description, 200);
    // The line carries its index in listed_, so listed_ must not be reordered or shortened while
    // pick_ is in use.
    pick_.Append(std::move(line), false, static_cast<int32_t>(i));
  }
  return true;
}

newareas::Request EchoImport::Request() const {
  newareas::Request rq;
  rq.list = &list_;
  rq.templ = template_;
  rq.templateNumber = templateNumber_;
  rq.firstNumber = static_cast<uint32_t>(after_ + 1);
  rq.akas = desk_.profile().readAkas ? &akaView_ : nullptr;
  return rq;
}

bool EchoImport::ReadAreasInUse() {
  std::vector<uint8_t> file;
  if (!desk_.ReadUnchanged(file)) return false;  // its box said why
  AreaList& list = desk_.list();
  const size_t size = type_.recordSize;
  // Whole records only: bytes of a cut-off last record count for nothing. Records are numbered
  // from 1, so number 3 starts at 2 * size, and a number outside 1 to count gives nullptr and is
  // passed over below.
  const size_t count = file.size() / size;
  const auto fileRecord = [&](int32_t number) -> const uint8_t* {
    return number >= 1 && static_cast<size_t>(number) <= count ? file.data() + static_cast<size_t>(number - 1) * size
                                                               : nullptr;
  };
  using Kind = AreaList::LineRecord::Kind;
  // The desktop's lines are compared, not the file alone: an area that was added but not yet saved
  // is in use too, and one whose line was deleted is not.
  for (const ui::StringList::Line& line : list.lines().lines()) {
    const AreaList::LineRecord r = AreaList::RecordOf(line);
    const uint8_t* rec = r.kind == Kind::InFile ? fileRecord(r.number)
                         : r.kind == Kind::Own  ? list.OwnRecord(r.number).data()
                                                : nullptr;
    if (rec) inUse_.Add(rec);
  }
  // The highlighted area is the template; an empty list has none.
  template_.assign(size, 0);
  if (list.RecordAt(after_, fileRecord, template_)) {
    const AreaList::LineRecord t = list.RecordOf(after_);
    // Number 0 stands for a template that is not in the file, either a line's own record or the
    // blank one.
    templateNumber_ = t.kind == Kind::InFile ? static_cast<uint32_t>(t.number) : 0;
  } else {
    template_ = newareas::BlankTemplate(type_);
  }
  if (desk_.profile().readAkas) akas_ = desk_.profile().readAkas();
  akaView_.bytes = akas_;
  return true;
}

void EchoImport::ShowFindings(const std::vector<formats::Finding>& findings, std::string_view last) {
  std::vector<std::string> lines = {shownName_ + ":"};
  for (size_t i = 0; i < findings.size(); ++i) {
    std::vector<std::string> more = ui::WrapWords(findings[i].message, WriteErrorWidth);
    // The line with the name is not counted, and a finding is shown whole or not at all. With 13
    // lines shown, a finding of two lines would make 15, above 14, so the loop stops. The number
    // of those left out includes this one: at index 13 of 20 it is 7.
    if (lines.size() - 1 + more.size() > FindingLinesShown) {
      lines.push_back("... and " + kept::LongToStr(static_cast<int32_t>(findings.size() - i)) + " more.");
      break;
    }
    for (std::string& l : more) lines.push_back(std::move(l));
  }
  lines.emplace_back(last);
  ShowBox(desk_.machine(), lines);
}

bool EchoImport::IsNew(const ui::StringList::Line& line) const {
  return listed_[static_cast<size_t>(line.data)].mark == newareas::Mark::New;
}

void EchoImport::TagNew() {
  // This sets each tag afresh, so a tag put on a "have" line by hand goes away.
  for (ui::StringList::Line& line : pick_.lines()) line.tagged = IsNew(line);
}

// Lines marked "have" can be tagged here as well; AddTagged leaves them out.
void EchoImport::TagMatching(std::string_view pattern, bool tag) {
  for (ui::StringList::Line& line : pick_.lines()) {
    const newareas::ListedArea& a = listed_[static_cast<size_t>(line.data)];
    if (ui::MatchesWildcards(a.tag, pattern) || ui::MatchesWildcards(a.name, pattern)) line.tagged = tag;
  }
}

void EchoImport::InvertTags() {
  for (ui::StringList::Line& line : pick_.lines()) line.tagged = !line.tagged;
}

size_t EchoImport::AddTagged() {
  // picked runs parallel to list_.areas, not to the pick lines: areas that became findings have no
  // pick line, so the two can differ. Each line is therefore mapped through its ListedArea's
  // index.
  std::vector<bool> picked(list_.areas.size());
  size_t count = 0;
  for (const ui::StringList::Line& line : pick_.lines())
    if (line.tagged && IsNew(line)) {
      picked[listed_[static_cast<size_t>(line.data)].index] = true;
      ++count;
    }
  if (count == 0) return 0;
  newareas::Request rq = Request();
  rq.picked = &picked;
  // The records are made anew for the picked areas alone; Read made its set only for the marks and
  // findings.
  const newareas::NewAreas made = newareas::MakeNewAreas(rq, inUse_);
  const AreaList::Insertion added = desk_.list().AddOwnLines(after_, made.records);
  if (added.outcome == AreaList::Insertion::Outcome::TooMany) {
    ShowBox(desk_.machine(), {desk_.AtMostLine(), "Adding the tagged areas would make " +
                                                      kept::LongToStr(added.lines) + " lines. " +
                                                      std::string(NothingAdded)});
    return 0;
  }
  // Any other outcome adds nothing and shows no box here.
  if (added.outcome != AreaList::Insertion::Outcome::Inserted) return 0;
  desk_.browser().HighlightItem(added.highlight);
  return made.made();
}

// ---- The pick list's keys

Reaction EchoImport::Enter(EchoImport& e, platform::Key) {
  // AddTagged gives 0 for two reasons. The check below tells them apart, so that "No new area is
  // tagged" does not follow the box about too many lines.
  e.added_ = e.AddTagged();
  if (e.added_ > 0) return Reaction::Close;
  if (std::none_of(e.pick_.lines().begin(), e.pick_.lines().end(),
                   [&](const ui::StringList::Line& l) { return l.tagged && e.IsNew(l); }))
    ui::ShowMessage(e.desk_.machine(), {"No new area is tagged: tag areas with Space or Alt-T first."});
  return Reaction::Redraw;
}

Reaction EchoImport::TagNewKey(EchoImport& e, platform::Key) {
  e.TagNew();
  return Reaction::Redraw;
}

// Serves both + and -, which share pattern_; an empty pattern changes no tag.
Reaction EchoImport::Pattern(EchoImport& e, platform::Key k) {
  const bool tag = k == key::Char('+');
  if (e.desk_.AskText(tag ? "  Tag the areas whose tag or name is like (* and ?):"
                          : "  Untag the areas whose tag or name is like (* and ?):",
                      e.pattern_) &&
      !e.pattern_.empty())
    e.TagMatching(e.pattern_, tag);
  return Reaction::Redraw;
}

Reaction EchoImport::Invert(EchoImport& e, platform::Key) {
  e.InvertTags();
  return Reaction::Redraw;
}

Reaction EchoImport::Help(EchoImport& e, platform::Key) {
  ui::ShowKeyHelp(e.desk_.machine(), " Keys of the echo list ", ui::KeyHelpRows(Keys()),
                  {"Any key goes back to the list."});
  return Reaction::Redraw;
}

Reaction EchoImport::Leave(EchoImport&, platform::Key) { return Reaction::Close; }

std::span<const EchoImport::Key> EchoImport::Keys() {
  // Static, because the span returned refers to the rows after the call. A row without an action
  // is left to the list browser. Alt-T and Enter have actions here, since the browser's own would
  // tag "have" lines too and only tag a line.
  static const Key Rows[] = {
      {{key::Up, key::Down}, "Up, Down", "a line up or down"},
      {{key::PgUp, key::PgDn}, "PgUp, PgDn", "a page up or down"},
      {{key::Home, key::End, key::CtrlPgUp, key::CtrlPgDn}, "Home, End", "the first or last line"},
      {{key::Space}, "Space", "tag or untag, go down"},
      {{key::MouseLeft, key::WheelUp, key::WheelDown}, "Mouse", "click tags the line"},
      {{key::AltT}, "Alt-T", "tag every new area", TagNewKey},
      {{key::F(1)}, "F1", "untag every line"},
      {{key::Char('+')}, "+", "tag by tag or name, * and ?", Pattern},
      {{key::Char('-')}, "-", "untag by tag or name", Pattern},
      {{key::Char('*')}, "*", "invert every tag", Invert},
      {{key::Enter}, "Enter", "add the tagged new areas", Enter},
      {{key::Char('?'), key::AltH}, "?, Alt-H", "this list of keys", Help},
      {{key::Esc, key::AltF10}, "Esc, Alt-F10", "add nothing, leave", Leave},
  };
  return Rows;
}

size_t EchoImport::Run() {
  platform::Machine& m = desk_.machine();
  ui::ListBrowser b(m, pick_);
  // Points to a local of this method, so it is cleared again before Run returns.
  browser_ = &b;
  b.SetTagging(true);
  ui::BrowserLook& look = b.look();
  look.normal = PickNormal;
  look.highlight = PickHighlight;
  ui::Window& w = b.window();
  // The height is the lines plus two frame rows: 5 lines end at row 3 + 5 + 1 = 9. Fewer than two
  // lines still get two rows, and a long list stops at PickLastY2 and scrolls.
  w.SetArea(PickX1, PickY1, PickX2, std::min(PickLastY2, PickY1 + std::max(pick_.Count(), 2) + 1));
  w.SetFrameStyle(2);
  w.SetColours(0x20, 0x20, 0x2F, 0x2E);
  w.SetTitle(" " + shownName_ + " ");
  b.SetHook([this](platform::Key k) { return platform::React(Keys(), *this, k); });
  // Leave does not touch added_, so after Esc this 0 is what Run returns.
  added_ = 0;
  {
    // The pick list's keys take row 24 while it is shown; the desktop's
    // row, which is shorter, comes back whole.
    platform::ScreenScope keyRow(m.screen, 1, 24, platform::ScreenCols, 24);
    ui::WriteCentred(m.screen, 24, 7, PickKeyLine);
    b.Run();
    b.window().Remove();
  }
  browser_ = nullptr;
  desk_.DrawChrome();
  if (added_ > 0) {
    desk_.browser().DrawAll();  // the new lines behind the box
    ui::ShowNotice(m,
                   {kept::LongToStr(static_cast<int32_t>(added_)) + (added_ == 1 ? " area" : " areas") +
                    " added from " + shownName_ + "; F2 saves them"},
                   TaggedNoticeMs);
  }
  return added_;
}

void ImportEchoList(AreaDesktop& desk) {
  platform::Machine& m = desk.machine();
  const areas::AreaFileType* type = desk.profile().type;
  // The EchoImport constructor dereferences the type, so a profile without one must end here.
  if (!type) return;
  if (const auto why = newareas::WhyNoImport(*type)) {
    ShowBox(m, {*why + ".", "Nothing was read."});
    return;
  }
  // A reference to the desktop's own string, so the name typed is still there at the next Alt-I.
  std::string& name = desk.lastEchoList();
  if (!desk.AskText("  Echo list:", name) || name.empty()) return;
  // Lives only for this call; what was added is by then in the desktop's list.
  EchoImport import(desk);
  if (import.Read(name)) import.Run();
}

}  // namespace zantor::desktop
