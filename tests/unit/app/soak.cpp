#include "soak.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "app/main_menu.h"
#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "desktop/area_editor.h"
#include "platform/errors.h"
#include "platform/input_decoder.h"
#include "records/aka.h"
#include "records/file_area.h"
#include "records/msg_area.h"

namespace zantor::soak {

namespace {

namespace fs = std::filesystem;
using desktop::AreaDesktop;
using desktop::AreaList;
using platform::InputEvent;
using platform::Key;
using platform::MouseAction;
using platform::MouseEvent;
using Line = ui::StringList::Line;
namespace key = platform::key;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::optional<std::string> ReadIfThere(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return ReadFile(p);
}

const uint8_t* Bytes(const std::string& s, size_t at = 0) { return reinterpret_cast<const uint8_t*>(s.data()) + at; }

std::string Describe(const InputEvent& e) {
  std::ostringstream o;
  if (e.type == InputEvent::Type::Key)
    o << "key " << e.key.code();
  else
    o << "mouse " << int(e.mouse.action) << " at " << e.mouse.x << "," << e.mouse.y;
  return o.str();
}

std::string Describe(const Line& l) { return "\"" + l.text + "\" #" + std::to_string(l.data); }

// A line list as the sysop cannot see it: each line's text and record.
std::vector<std::pair<std::string, int32_t>> Multiset(const std::vector<Line>& lines) {
  std::vector<std::pair<std::string, int32_t>> m;
  m.reserve(lines.size());
  for (const Line& l : lines) m.emplace_back(l.text, l.data);
  std::sort(m.begin(), m.end());
  return m;
}

bool SameLines(const std::vector<Line>& a, const std::vector<Line>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Line& x, const Line& y) {
    return x.text == y.text && x.data == y.data && x.tagged == y.tagged;
  });
}

bool Tagged(const Line& l) { return l.tagged; }
bool BlankForPacking(const Line& l) { return l.text.compare(0, 9, "---------") == 0; }

// What a desktop's file is made of, found from the file's name.
struct FileKind {
  const areas::AreaFileType* settings;
  size_t recordSize;
  records::Field name;
  uint16_t groupsOffset;
  std::optional<records::Field> areaNumber;  // set to the position on every save
  bool numberTwice;                          // the line shows the record number again
};

std::optional<FileKind> KindOf(const std::string& path) {
  std::string upper = fs::path(path).filename().string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const areas::AreaFileType* t : {&areas::FileAreas(), &areas::Messages(), &areas::MsgAreas()})
    if (upper == t->fileName)
      return FileKind{t, t->recordSize, t->name, t->groups.offset, t->areaNumber, t == &areas::MsgAreas()};
  return std::nullopt;
}

std::string ExpectedLine(const FileKind& k, const std::string& file, size_t index) {
  const uint8_t* rec = Bytes(file, index * k.recordSize);
  const int32_t number = static_cast<int32_t>(index + 1);
  std::string suffix;
  if (k.numberTwice) {
    suffix = std::to_string(number);
    suffix.insert(0, 6 - std::min<size_t>(6, suffix.size()), ' ');
  }
  return desktop::BuildAreaLine(records::TextView(rec, k.name), rec + k.groupsOffset, number, suffix);
}

// The line of a line's own record: its name and groups, "NEW" where a
// record of the file shows its number, and blanks for the number shown
// again.
std::string ExpectedOwnLine(const FileKind& k, const std::string& record) {
  const uint8_t* rec = Bytes(record);
  std::string line = desktop::BuildAreaLine(records::TextView(rec, k.name), rec + k.groupsOffset, 0);
  line.replace(line.size() - 3, 3, "NEW");
  if (k.numberTwice) line += std::string(6, ' ');
  return line;
}

struct SoakDone {};

// The keys of the screens, by where they matter.
const Key DesktopKeys[] = {key::Space, key::Space, key::Space, key::Space, key::AltT,      key::F(1),
                                key::F(2),  key::F(4),  key::F(7),  key::F(7),  key::F(8),      key::F(10),
                                key::F(5),  key::F(5),  key::Alt('C'), key::Alt('C'),
                                key::F(11), key::F(12), key::Ins,   key::Del,   key::Up,        key::Down,
                                key::Down,  key::PgUp,  key::PgDn,  key::Home,  key::End,       key::CtrlPgUp,
                                key::CtrlPgDn, key::Enter, key::F(3), key::ShiftF3, key::Char('+'),
                                key::Char('-'), key::Char('*'), key::Char('?'), key::AltH, key::AltU,
                                key::AltU, key::AltR, key::AltBackspace};
const Key MoveKeys[] = {key::Up, key::Down, key::Left, key::Right, key::Enter, key::Enter,
                             key::Home, key::End, key::Tab, key::PgUp, key::PgDn};
constexpr std::string_view DialogueChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789yYnNyn123 .:\\/-_*?";
const Key EditKeys[] = {key::Backspace, key::Enter, key::Left, key::Right, key::Home,
                             key::End,       key::Del,   key::Ins,  key::Char(25), key::F(10)};
const Key RareKeys[] = {key::F(3), key::F(6), key::F(9), key::Extended(platform::scan::ShiftF1),
                             key::Extended(platform::scan::CtrlF1), key::Extended(platform::scan::AltF1)};
constexpr std::string_view AltLetters = "FMEQXDPBH";
// Pieces of what terminals send, put together at random for the decoder.
const std::string_view BytePieces[] = {"\x1b", "\x1b[", "\x1bO", "[", "~", ";", "1", "2", "5", "3", "<",
                                       "M",    "m",     "A",    "\x7f", "\r", "\xc3", "\xa9", "\xe2\x95", "\x80",
                                       "\x9b", "0",     "\x1b[<0;", "\x1b[M", "\x1b[21;3~"};

class Soak final : public platform::Backend, public desktop::DesktopWatch {
 public:
  Soak(const SoakOptions& o, const fs::path& host, SoakResult& result)
      : options_(o), host_(host), result_(result), rng_(o.seed) {}

  void Run();

  // The machine's side.
  void Present(const platform::Screen&) override {}
  std::optional<InputEvent> Poll(int timeoutMs) override;
  uint64_t NowMs() override { return ++now_; }
  void Sleep(int ms) override { now_ += static_cast<uint64_t>(std::max(ms, 0)); }
  void Beep() override {}

  // The desktop's side.
  void Opened(AreaDesktop& desk) override;
  void KeyGiven(AreaDesktop& desk, platform::Key key) override;
  void Closed(AreaDesktop& desk) override;

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  std::string RandomName(const std::vector<std::string>& taken);
  std::string RandomRecords(const FileKind& k, std::vector<std::string>& names);
  void WriteHost();
  void ChooseMessageFile();
  void Replenish();
  InputEvent NextEvent();

  // The model's checks; Fault records what went wrong and ends the soak.
  [[noreturn]] void Fault(const std::string& what);
  void CheckAfterKey();
  void CheckRule(platform::Key k, const std::vector<Line>& before, const std::vector<Line>& after);
  void CheckSave(const std::vector<Line>& before, const std::vector<Line>* after);
  void EndSave();
  void EndLeave(const std::vector<Line>* after);
  void EndChange(const std::vector<Line>* after);
  void CheckDisk(const std::string& when);

  const SoakOptions& options_;
  fs::path host_;
  SoakResult& result_;
  std::mt19937_64 rng_;
  uint64_t now_ = 0;
  platform::InputDecoder decoder_;
  std::deque<InputEvent> queued_;
  std::deque<std::string> recent_;  // the last keys, for the report of a fault

  // Every file of the host directory as it must be (relative paths).
  std::map<std::string, std::string> model_;
  // The records of the open desktop's lines of their own, by number, as
  // they must be: made by Alt-C, kept by F5, changed by F7.
  std::map<int32_t, std::string> own_;
  // The record a line stands for in the model: of the file, or its own.
  std::string RecordOfLine(const Line& l);
  // The list at the last key has line Position (from 1) of Lines whose
  // record of its own is new: not a line's before, and none the store had.
  bool NewOwnLine(const std::vector<Line>& lines, int position, const std::vector<Line>& before);

  AreaDesktop* desk_ = nullptr;
  std::string path_;  // the open desktop's file
  std::optional<FileKind> kind_;
  std::vector<Line> before_;  // the list when the last key was read
  std::optional<platform::Key> given_;
  int highlighted_ = 0;  // the highlighted line when the last key was given
  // F7 asks in a dialogue whose keys the desktop is not given, then writes
  // and shows the records it wrote: checked once it is over, at the next
  // key or when the desktop closes, against the list it was given.
  std::optional<std::vector<Line>> changing_;
  std::set<int32_t> changeTagged_;  // record indices F7 may change
  std::set<int32_t> changeOwn_;     // the lines' own records F7 may change
  // An F2 asks a question first for an empty list and may end with a box,
  // so it is checked once it is over: at the next key or when the desktop
  // closes, against the list it was given.
  std::optional<std::vector<Line>> saving_;
  // Esc and Alt-F10 on a list that differs from the file ask whether to
  // save it first: checked once the question is over, at the next key or
  // when the desktop closes, against the list it was given.
  std::optional<std::vector<Line>> leaving_;
  // + and - ask for a pattern first and change tags after it: checked once
  // that is over, at the next key, against the list they were given.
  std::optional<std::vector<Line>> retagging_;
  void EndRetag(const std::vector<Line>& after);
  // F5 opens the area editor on the highlighted line's record, whose keys
  // the desktop is not given: checked once it is over, at the next key or
  // when the desktop closes, against the list it was given.
  std::optional<std::vector<Line>> editing_;
  int32_t edited_ = 0;  // the record F5 opened: the line's data
  int editedAt_ = 0;    // its position
  void EndEdit(const std::vector<Line>* after);
  void EndNewLineEdit(const std::vector<Line>& before, const std::vector<Line>* after,
                      const std::vector<bool>& editable);
  // The undo history as the model has it: the list before and after each
  // key that changed it, and the steps undone.
  using Step = std::pair<std::vector<Line>, std::vector<Line>>;
  std::vector<Step> done_, undone_;
  bool CheckUndo(platform::Key k, const std::vector<Line>& before, const std::vector<Line>& after);
};

void Soak::Fault(const std::string& what) {
  std::ostringstream o;
  o << "seed " << options_.seed << ", key " << result_.keysSent << ": " << what << "\nlast keys:";
  for (const std::string& k : recent_) o << " [" << k << "]";
  result_.faults.push_back(o.str());
  throw SoakDone{};
}

// ---------------------------------------------------------------- the files

std::string Soak::RandomName(const std::vector<std::string>& taken) {
  const uint32_t r = Below(20);
  if (r == 0) return "";
  if (r == 1 && !taken.empty()) return taken[Below(static_cast<uint32_t>(taken.size()))];  // the same name twice
  if (r == 2) return "---------" + std::string(1, static_cast<char>('A' + Below(26)));
  std::string name;
  const uint32_t n = 1 + Below(r == 3 ? 70 : 30);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t c = Below(40);
    name += c < 26 ? static_cast<char>((Chance(30) ? 'a' : 'A') + c) : c < 34 ? ' ' : c < 38 ? static_cast<char>('0' + c % 10)
                                                                                        : static_cast<char>(0x80 + Below(127));
  }
  return name;
}

std::string Soak::RandomRecords(const FileKind& k, std::vector<std::string>& names) {
  const uint32_t count = Chance(5) ? 0 : 1 + Below(40);
  std::string file;
  for (uint32_t i = 0; i < count; ++i) {
    std::string rec(k.recordSize, '\0');
    for (char& c : rec) c = static_cast<char>(Below(256));
    const std::string name = RandomName(names);
    names.push_back(name);
    records::SetText(reinterpret_cast<uint8_t*>(rec.data()), k.name, name);
    file += rec;
  }
  return file;
}

void Soak::WriteHost() {
  std::vector<std::string> names;
  for (const char* file : {"FILECFG.PRO", "MESSAGES.PB", "MSGAREAS.PB"})
    model_[file] = RandomRecords(*KindOf(file), names);
  std::string aka;
  const uint32_t akas = Below(7);
  for (uint32_t i = 0; i < akas * records::AkaRecordSize; ++i) aka += static_cast<char>(Below(256));
  model_["AKA.PRO"] = aka;
  for (const auto& [name, bytes] : model_) WriteFile(host_ / name, bytes);
  fs::create_directory(host_ / "aside");
}

// The host reads one message-area file: most runs have one of the two, some
// both (the desktops refuse to choose) or neither.
// Deletes and packs shrink the lists from run to run: a list that has
// become short gets new areas at its end before the next run.
void Soak::Replenish() {
  std::vector<std::string> names;
  for (auto& [name, bytes] : model_) {
    const std::optional<FileKind> k = KindOf(name);
    if (!k || name.starts_with("aside/") || bytes.size() / k->recordSize >= 8) continue;
    bytes += RandomRecords(*k, names);
    WriteFile(host_ / name, bytes);
  }
}

void Soak::ChooseMessageFile() {
  const uint32_t r = Below(10);
  const bool messages = r < 4 || r == 8, msgAreas = (r >= 4 && r < 8) || r == 8;
  for (auto [name, wanted] : {std::pair{"MESSAGES.PB", messages}, std::pair{"MSGAREAS.PB", msgAreas}}) {
    const std::string here = name, aside = std::string("aside/") + name;
    const std::string& from = wanted ? aside : here;
    const std::string& to = wanted ? here : aside;
    if (auto it = model_.find(from); it != model_.end()) {
      fs::rename(host_ / from, host_ / to);
      model_[to] = std::move(it->second);
      model_.erase(from);
    }
  }
}

void Soak::CheckDisk(const std::string& when) {
  std::set<std::string> there;
  for (const auto& e : fs::recursive_directory_iterator(host_))
    if (e.is_regular_file()) there.insert(fs::relative(e.path(), host_).string());
  for (const auto& [name, bytes] : model_) {
    if (!there.count(name)) Fault(when + ": " + name + " is missing");
    if (ReadFile(host_ / name) != bytes) Fault(when + ": " + name + " is not as the model has it");
    there.erase(name);
  }
  if (!there.empty()) Fault(when + ": a file nobody asked for: " + *there.begin());
}

// ---------------------------------------------------------------- the keys

InputEvent Soak::NextEvent() {
  if (!queued_.empty()) {
    InputEvent e = queued_.front();
    queued_.pop_front();
    return e;
  }
  const uint32_t r = Below(1000);
  auto pick = [this](const auto& table) { return table[Below(static_cast<uint32_t>(std::size(table)))]; };
  if (r < 300) {
    const Key k = pick(DesktopKeys);
    // An F7 in a desktop mostly comes after a tag, so that it has records
    // to change.
    if (k == key::F(7) && desk_ && !changing_ && Chance(80) &&
        std::none_of(desk_->list().lines().lines().begin(), desk_->list().lines().lines().end(), Tagged)) {
      queued_.push_back(InputEvent::Key(k));
      return InputEvent::Key(Chance(20) ? key::AltT : key::Space);
    }
    return InputEvent::Key(k);
  }
  if (r < 480) return InputEvent::Key(pick(MoveKeys));
  if (r < 640) return InputEvent::Key(key::Char(static_cast<uint8_t>(pick(DialogueChars))));
  if (r < 690) return InputEvent::Key(pick(EditKeys));
  if (r < 705) return InputEvent::Key(key::Alt(pick(AltLetters)));
  if (r < 730) return InputEvent::Key(key::Esc);
  if (r < 735) return InputEvent::Key(key::AltF10);
  if (r < 750) return InputEvent::Key(pick(RareKeys));
  if (r < 860) {
    static constexpr MouseAction Actions[] = {MouseAction::Move,      MouseAction::LeftDown,  MouseAction::LeftUp,
                                              MouseAction::RightDown, MouseAction::RightUp,   MouseAction::MiddleDown,
                                              MouseAction::MiddleUp,  MouseAction::WheelUp,   MouseAction::WheelDown,
                                              MouseAction::LeftDown,  MouseAction::LeftDown,  MouseAction::Move};
    return InputEvent::Mouse(
        MouseEvent{pick(Actions), 1 + static_cast<int>(Below(80)), 1 + static_cast<int>(Below(25))});
  }
  if (r < 950) {
    // What a terminal might send, through the decoder the terminal uses.
    std::string bytes;
    for (uint32_t n = 1 + Below(4); n > 0; --n) {
      if (Chance(30)) bytes += static_cast<char>(Below(256));
      else bytes += pick(BytePieces);
    }
    decoder_.Feed(bytes, now_);
    now_ += platform::InputDecoder::EscTimeoutMs + 1;
    decoder_.Timeout(now_);
    while (auto e = decoder_.Next()) queued_.push_back(*e);
    if (!queued_.empty()) return NextEvent();
    return InputEvent::Key(key::Char(static_cast<uint8_t>(Below(256))));
  }
  // Any key code at all.
  const auto any = static_cast<uint8_t>(Below(256));
  return InputEvent::Key(Chance(50) ? key::Extended(any) : key::Char(any));
}

std::optional<InputEvent> Soak::Poll(int timeoutMs) {
  if (timeoutMs == 0) return std::nullopt;  // nothing is typed ahead
  CheckAfterKey();
  if (result_.keysSent >= options_.keys) {
    if (desk_ && saving_) EndSave();
    if (desk_ && leaving_) EndLeave(&desk_->list().lines().lines());
    if (desk_ && retagging_) EndRetag(desk_->list().lines().lines());
    if (desk_ && editing_) EndEdit(&desk_->list().lines().lines());
    if (desk_ && changing_) EndChange(&desk_->list().lines().lines());
    throw SoakDone{};
  }
  const InputEvent e = NextEvent();
  ++result_.keysSent;
  recent_.push_back(Describe(e));
  if (recent_.size() > 24) recent_.pop_front();
  if (desk_) before_ = desk_->list().lines().lines();
  return e;
}

// ---------------------------------------------------------------- the model

void Soak::Opened(AreaDesktop& desk) {
  ++result_.desktops;
  desk_ = &desk;
  path_ = desk.list().areaFile().path;
  kind_ = KindOf(path_);
  given_.reset();
  changing_.reset();
  saving_.reset();
  leaving_.reset();
  retagging_.reset();
  editing_.reset();
  done_.clear();
  undone_.clear();
  own_.clear();
  if (!kind_ || !model_.count(path_)) Fault("a desktop on " + path_);
  CheckDisk("a desktop opened");
  const std::vector<Line>& lines = desk.list().lines().lines();
  const std::string& file = model_.at(path_);
  const size_t n = file.size() / kind_->recordSize;
  if (lines.size() != n)
    Fault("the desktop on " + path_ + " shows " + std::to_string(lines.size()) + " lines for " + std::to_string(n) +
          " records");
  for (size_t i = 0; i < n; ++i)
    if (lines[i].data != static_cast<int32_t>(i + 1) || lines[i].text != ExpectedLine(*kind_, file, i))
      Fault("line " + std::to_string(i + 1) + " as loaded is " + Describe(lines[i]));
  before_ = lines;
}

void Soak::KeyGiven(AreaDesktop& desk, platform::Key k) {
  if (&desk != desk_) Fault("a key reached a desktop that is not the open one");
  if (changing_) EndChange(&desk.list().lines().lines());
  if (saving_) EndSave();
  if (leaving_) EndLeave(&desk.list().lines().lines());
  if (retagging_) EndRetag(desk.list().lines().lines());
  if (editing_) EndEdit(&desk.list().lines().lines());
  if (!SameLines(desk.list().lines().lines(), before_)) Fault("the list changed before the desktop had the key");
  given_ = k;
  highlighted_ = desk.browser().HighlightedItem();
  ++result_.desktopKeys;
  if (k == key::F(2)) saving_ = before_;
  if (k == key::Esc || k == key::AltF10) leaving_ = before_;
  if (k == key::Char('+') || k == key::Char('-')) retagging_ = before_;
  if (k == key::F(5)) {
    editing_ = before_;
    editedAt_ = desk.browser().HighlightedItem();
    const Line* line = desk.list().lines().LineAt(editedAt_);
    edited_ = line ? line->data : 0;
    // Most editors change a field and leave with it written or dropped.
    if (Chance(60)) {
      queued_.push_back(InputEvent::Key(key::Char(static_cast<uint8_t>(DialogueChars[Below(26)]))));
      if (Chance(20)) queued_.push_back(InputEvent::Key(key::Down));  // a pick list
      for (uint32_t n = Below(4); n > 0; --n)
        queued_.push_back(InputEvent::Key(key::Char(static_cast<uint8_t>(DialogueChars[Below(62)]))));
      queued_.push_back(InputEvent::Key(Chance(20) ? key::F(10) : key::Enter));
      if (Chance(50)) queued_.push_back(InputEvent::Key(key::F(2)));
      queued_.push_back(InputEvent::Key(key::Esc));
      queued_.push_back(InputEvent::Key(key::Char(Chance(50) ? 'y' : 'n')));
    }
  }
  if (k == key::F(7)) {
    // Most global changes go the whole way: a field, a value, and Yes.
    if (Chance(60)) {
      queued_.push_back(InputEvent::Key(key::Char(static_cast<uint8_t>(DialogueChars[Below(26)]))));
      if (Chance(20)) queued_.push_back(InputEvent::Key(key::Down));  // a pick list
      const bool digits = Chance(70);
      for (uint32_t n = Below(4); n > 0; --n)
        queued_.push_back(InputEvent::Key(key::Char(static_cast<uint8_t>(digits ? '0' + Below(10) : DialogueChars[Below(62)]))));
      queued_.push_back(InputEvent::Key(Chance(20) ? key::F(10) : key::Enter));
      queued_.push_back(InputEvent::Key(key::Char('y')));
    }
    changing_ = before_;
    changeTagged_.clear();
    changeOwn_.clear();
    for (const Line& l : before_)
      if (Tagged(l) && l.data > 0) changeTagged_.insert(l.data - 1);
      else if (Tagged(l) && l.data < 0) changeOwn_.insert(-l.data);
  }
}

void Soak::Closed(AreaDesktop& desk) {
  if (&desk != desk_) Fault("a desktop closed that was not the open one");
  if (changing_) EndChange(nullptr);  // the list is gone with the desktop
  if (saving_) EndSave();
  if (leaving_) EndLeave(nullptr);  // the list is gone with the desktop
  if (editing_) EndEdit(nullptr);
  CheckDisk("a desktop closed");
  desk_ = nullptr;
  given_.reset();
}

void Soak::CheckAfterKey() {
  if (!desk_) return;
  if (leaving_ || retagging_ || editing_ || changing_) {  // checked when the question, editor or dialogue is over
    given_.reset();
    return;
  }
  const std::vector<Line>& after = desk_->list().lines().lines();
  if (given_ && *given_ != key::F(2))  // F2 is checked when it is over
    CheckRule(*given_, before_, after);
  else if (!given_ && !SameLines(before_, after))
    Fault("the list changed on a key the desktop was not given");
  given_.reset();
}

// What each desktop key may do to the lines; every other key keeps them
// all, each once.
void Soak::CheckRule(platform::Key k, const std::vector<Line>& before, const std::vector<Line>& after) {
  static const std::map<platform::Key, const char*> Names = {
      {key::F(10), "F10"}, {key::F(11), "F11"}, {key::F(12), "F12"}, {key::Space, "Space"}, {key::AltT, "Alt-T"},
      {key::F(1), "F1"},   {key::Enter, "Enter"}, {key::F(3), "F3"}, {key::ShiftF3, "Shift-F3"},
      {key::Char('+'), "+"}, {key::Char('-'), "-"}, {key::Char('*'), "*"}, {key::Char('?'), "?"},
      {key::AltH, "Alt-H"}, {key::F(7), "F7"}, {key::F(5), "F5"}};
  const std::string name = Names.count(k) ? Names.at(k) : "key " + std::to_string(k.code());
  if (CheckUndo(k, before, after)) return;
  auto kept = [&](bool packing) {
    std::vector<Line> out;
    for (const Line& l : before)
      if (!Tagged(l) && !(packing && BlankForPacking(l))) out.push_back(l);
    return out;
  };
  if (k == key::Del) {
    if (!SameLines(after, kept(false))) Fault("Del did not remove exactly the tagged lines");
  } else if (k == key::F(8)) {
    if (!SameLines(after, kept(true))) Fault("F8 did not remove exactly the tagged and blank lines");
  } else if (k == key::F(4)) {
    if (Multiset(after) != Multiset(kept(true))) Fault("F4 lost or doubled a line");
    for (size_t i = 1; i < after.size(); ++i)
      if (std::lexicographical_compare(after[i].text.begin(), after[i].text.end(), after[i - 1].text.begin(),
                                       after[i - 1].text.end(),
                                       [](char a, char b) { return uint8_t(a) < uint8_t(b); }))
        Fault("F4 left line " + std::to_string(i + 1) + " out of order");
  } else if (k == key::Ins) {
    auto want = before;
    for (const Line& l : before)
      if (Tagged(l)) want.push_back(Line{std::string(desktop::PlaceholderLine), 0, 0});
    if (before.empty()) want.push_back(Line{std::string(desktop::PlaceholderLine), 0, 0});  // the first line
    if (Multiset(after) != Multiset(want)) Fault("Ins did not add exactly one placeholder per tagged line");
  } else if (k == key::Alt('C')) {
    // A copy of the highlighted area below it, or (a placeholder, no area)
    // nothing.
    const Line* source = highlighted_ >= 1 && highlighted_ <= static_cast<int>(before.size())
                             ? &before[static_cast<size_t>(highlighted_ - 1)]
                             : nullptr;
    if (!source || source->data == 0) {
      if (!SameLines(before, after)) Fault("Alt-C changed a list with no area to copy");
      return;
    }
    if (after.size() != before.size() + 1 || !NewOwnLine(after, highlighted_ + 1, before))
      Fault("Alt-C did not add one line of its own below the highlighted one");
    const Line& copy = after[static_cast<size_t>(highlighted_)];
    std::vector<Line> rest = after;
    rest.erase(rest.begin() + highlighted_);
    if (!SameLines(rest, before) || Tagged(copy)) Fault("Alt-C changed more than the line it added");
    std::string record = RecordOfLine(*source);
    uint8_t* rec = reinterpret_cast<uint8_t*>(record.data());
    records::SetText(rec, kind_->name, "Copy of " + std::string(records::TextView(rec, kind_->name)));
    for (std::string_view field : {"echoTag", "qwkName"})
      if (const areas::Setting* f = kind_->settings->Find(field)) records::SetText(rec, f->field, "");
    if (copy.text != ExpectedOwnLine(*kind_, record)) Fault("the line of a copy is " + Describe(copy));
    const std::span<const uint8_t> held = desk_->list().OwnRecord(-copy.data);
    if (std::string(held.begin(), held.end()) != record) Fault("Alt-C did not copy every byte of the record");
    own_[-copy.data] = record;
    ++result_.copies;
  } else if (k == key::F(5) || k == key::F(3) || k == key::ShiftF3 || k == key::Char('?') || k == key::AltH) {
    if (!SameLines(before, after)) Fault(name + " changed the list");
  } else if (k == key::Char('*')) {
    const bool sameButTags = std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                        [](const Line& x, const Line& y) { return x.text == y.text && x.data == y.data; });
    if (!sameButTags) Fault(name + " changed more than tags");
  } else if (Multiset(after) != Multiset(before)) {
    Fault(name + " lost or doubled a line");
  }
}

// Alt-U (Alt-Backspace) gives back the list before the last change, Alt-R
// the list after the last change undone; with none, the list stays. Every
// other key that changed the list is a step, and drops the steps undone.
// True for the undo keys.
bool Soak::CheckUndo(platform::Key k, const std::vector<Line>& before, const std::vector<Line>& after) {
  const bool undo = k == key::AltU || k == key::AltBackspace;
  if (!undo && k != key::AltR) {
    if (!SameLines(before, after)) {
      done_.push_back({before, after});
      undone_.clear();
    }
    return false;
  }
  std::vector<Step>& from = undo ? done_ : undone_;
  std::vector<Step>& to = undo ? undone_ : done_;
  const char* name = undo ? "Alt-U" : "Alt-R";
  if (from.empty()) {
    if (!SameLines(before, after)) Fault(std::string(name) + " with nothing to undo or redo changed the list");
    return true;
  }
  if (!SameLines(after, undo ? from.back().first : from.back().second))
    Fault(std::string(name) + " did not give back the list " + (undo ? "before the last change" : "after it"));
  to.push_back(std::move(from.back()));
  from.pop_back();
  ++result_.undos;
  return true;
}

std::string Soak::RecordOfLine(const Line& l) {
  const size_t size = kind_->recordSize;
  if (l.data > 0) return model_.at(path_).substr(static_cast<size_t>(l.data - 1) * size, size);
  if (l.data < 0 && own_.count(-l.data)) return own_.at(-l.data);
  Fault("a line stands for no record the model has: " + Describe(l));
}

bool Soak::NewOwnLine(const std::vector<Line>& lines, int position, const std::vector<Line>& before) {
  if (position < 1 || position > static_cast<int>(lines.size())) return false;
  const int32_t data = lines[static_cast<size_t>(position - 1)].data;
  if (data >= 0 || own_.count(-data)) return false;
  return std::none_of(before.begin(), before.end(), [&](const Line& l) { return l.data == data; });
}

// F2: the file holds the list's records in its order (the message areas
// numbered by position), and the list is the new file loaded again. The
// backup is the file as it was, unless the file held those records already:
// then nothing is written and the backup stays as it was. An empty list is
// saved only after a Yes, which the keys that follow may not give.
void Soak::EndSave() {
  const std::vector<Line> before = std::move(*saving_);
  saving_.reset();
  CheckSave(before, &desk_->list().lines().lines());
}

// + and -: the same lines in the same order, only tags changed; a change
// is one step of the undo history.
void Soak::EndRetag(const std::vector<Line>& after) {
  const std::vector<Line> before = std::move(*retagging_);
  retagging_.reset();
  const bool sameButTags = std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                      [](const Line& x, const Line& y) { return x.text == y.text && x.data == y.data; });
  if (!sameButTags) Fault("+ or - changed more than tags");
  if (!SameLines(before, after)) {
    done_.push_back({before, after});
    undone_.clear();
  }
}

// Esc or Alt-F10: the file is as it was (No, Esc, a list the file already
// holds, or a save that did not happen), or it was saved as F2 saves.
void Soak::EndLeave(const std::vector<Line>* after) {
  const std::vector<Line> before = std::move(*leaving_);
  leaving_.reset();
  const std::optional<std::string> now = ReadIfThere(host_ / path_);
  if (now && *now == model_.at(path_)) {
    if (after && !SameLines(*after, before)) Fault("the list changed on Esc, and nothing was saved");
    CheckDisk("after Esc without a save");
    return;
  }
  CheckSave(before, after);
}

void Soak::CheckSave(const std::vector<Line>& before, const std::vector<Line>* after) {
  ++result_.saves;
  const FileKind& k = *kind_;
  const std::string old = model_.at(path_);
  const std::optional<std::string> now = ReadIfThere(host_ / path_);
  const std::string backupPath = desk_->list().areaFile().backupPath;
  const std::optional<std::string> backup = ReadIfThere(host_ / backupPath);
  if (!now) Fault("F2 left no " + path_);
  if (before.empty() && *now == old && !old.empty()) {
    if (after && !after->empty()) Fault("an empty list not saved came back with lines");
    CheckDisk("after F2 of an empty list, not saved");
    return;
  }
  if (now->size() != before.size() * k.recordSize)
    Fault("F2 wrote " + std::to_string(now->size()) + " bytes for " + std::to_string(before.size()) + " lines");
  const bool written = *now != old;
  if (written && backup != old) Fault("the backup " + backupPath + " is not the file as it was before F2");
  for (size_t i = 0; i < before.size(); ++i) {
    const uint8_t* got = Bytes(*now, i * k.recordSize);
    const std::string position = "record " + std::to_string(i + 1) + " after F2";
    if (k.areaNumber && records::GetU16(got, *k.areaNumber) != i + 1) Fault(position + " is not numbered so");
    if (before[i].text == desktop::PlaceholderLine) {
      if (got[k.name.offset] != 0) Fault(position + " was a new area but has a name");
      continue;
    }
    const size_t from = static_cast<size_t>(std::max(before[i].data, 1) - 1);
    std::string want = RecordOfLine(before[i]);
    if (k.areaNumber)
      records::SetU16(reinterpret_cast<uint8_t*>(want.data()), *k.areaNumber, static_cast<uint16_t>(i + 1));
    if (std::string_view(reinterpret_cast<const char*>(got), k.recordSize) != want)
      Fault(position + (before[i].data < 0 ? " is not the line's own record"
                                           : " is not record " + std::to_string(from + 1) + " as it was"));
  }
  if (after && after->size() != before.size()) Fault("the list after F2 does not have a line per record");
  for (size_t i = 0; after && i < after->size(); ++i)
    if ((*after)[i].data != static_cast<int32_t>(i + 1) || Tagged((*after)[i]) ||
        (*after)[i].text != ExpectedLine(k, *now, i))
      Fault("line " + std::to_string(i + 1) + " after F2 is " + Describe((*after)[i]));
  model_[path_] = *now;
  if (written) model_[backupPath] = old;
  // The list was loaded again: its history and its own records end.
  done_.clear();
  undone_.clear();
  own_.clear();
  CheckDisk("after F2");
}

// The end of an F5: the file is as it was but for the settings the editor
// shows of the record it opened, the list as it was but for the text of
// that record's line, which shows the record as the file now holds it
// when the editor wrote it (in the steps of the undo history too, whose
// lines keep their text); a line F7 left as it was stays so otherwise.
void Soak::EndEdit(const std::vector<Line>* after) {
  const std::vector<Line> before = std::move(*editing_);
  editing_.reset();
  const std::string& old = model_.at(path_);
  const std::optional<std::string> now = ReadIfThere(host_ / path_);
  if (!now || now->size() != old.size()) Fault("F5 changed the size of " + path_);
  const FileKind& k = *kind_;
  std::vector<bool> editable(k.recordSize, false);
  for (const areas::Setting& setting : k.settings->settings)
    if (setting.shown[0].row > 0)  // on the editor's screen
      for (int b = 0; b < setting.field.size; ++b) editable[setting.field.offset + static_cast<size_t>(b)] = true;
  if (edited_ <= 0 && editedAt_ >= 1 && editedAt_ <= static_cast<int>(before.size())) {
    EndNewLineEdit(before, after, editable);
    return;
  }
  bool changed = false;
  for (size_t r = 0; r < old.size() / k.recordSize; ++r)
    for (size_t b = 0; b < k.recordSize; ++b) {
      const size_t at = r * k.recordSize + b;
      if (old[at] == (*now)[at]) continue;
      if (static_cast<int32_t>(r + 1) != edited_) Fault("F5 changed record " + std::to_string(r + 1) + ", not the one it opened");
      if (!editable[b]) Fault("F5 changed byte " + std::to_string(b) + " of the record, which no setting it shows holds");
      changed = true;
    }
  if (changed) ++result_.edits;
  model_[path_] = *now;
  if (after) {
    std::vector<Line> want = before;
    const std::string text =
        edited_ > 0 ? ExpectedLine(k, *now, static_cast<size_t>(edited_ - 1)) : std::string();
    auto retext = [&](std::vector<Line>& lines) {
      for (Line& l : lines)
        if (l.data == edited_ && edited_ > 0 && changed) l.text = text;
    };
    retext(want);
    if (!SameLines(*after, want)) {
      std::string d;
      for (size_t i = 0; i < std::max(after->size(), want.size()); ++i)
        if (i >= after->size() || i >= want.size() || !SameLines({(*after)[i]}, {want[i]}))
          d += " line " + std::to_string(i + 1) + ": " + (i < after->size() ? Describe((*after)[i]) : "-") + " for " +
               (i < want.size() ? Describe(want[i]) : "-") + ";";
      Fault("F5 changed the list beyond the line of the record it opened:" + d);
    }
    for (Step& step : done_) retext(step.first), retext(step.second);
    for (Step& step : undone_) retext(step.first), retext(step.second);
  }
  CheckDisk("after F5");
}

// The end of an F5 on a new line: the file is as it was; the line, when
// the editor kept its changes, holds its record as edited (the record it
// stood for, changed only in the settings the editor shows), and a
// placeholder became a line of its own record in its place, one step of
// the undo history. A placeholder stands for the record above it, its name
// empty and its number its position (a first one for the working record,
// which the model does not follow).
void Soak::EndNewLineEdit(const std::vector<Line>& before, const std::vector<Line>* after,
                          const std::vector<bool>& editable) {
  const FileKind& k = *kind_;
  if (ReadIfThere(host_ / path_) != model_.at(path_)) Fault("F5 on a new line wrote " + path_);
  if (!after) return;
  const size_t at = static_cast<size_t>(editedAt_ - 1);
  const Line& line = (*after)[at];
  std::vector<Line> rest = *after, was = before;
  if (after->size() != before.size()) Fault("F5 on a new line changed the number of lines");
  rest.erase(rest.begin() + editedAt_ - 1);
  was.erase(was.begin() + editedAt_ - 1);
  if (!SameLines(rest, was)) Fault("F5 on a new line changed another line");
  if (line.tagged != before[at].tagged) Fault("F5 on a new line changed its tag");
  const bool placeholder = edited_ == 0;
  if (placeholder && line.data == 0) {
    if (line.text != before[at].text) Fault("F5 changed a placeholder it kept nothing in");
    return;
  }
  if (placeholder ? !NewOwnLine(*after, editedAt_, before) : line.data != edited_)
    Fault("F5 on a new line gave it another record: " + Describe(line));
  const std::span<const uint8_t> held = desk_->list().OwnRecord(-line.data);
  const std::string now(held.begin(), held.end());
  if (now.size() != k.recordSize) Fault("the kept record of " + Describe(line) + " is not there");
  std::optional<std::string> start;
  if (!placeholder) {
    start = own_.at(-edited_);
  } else {
    for (size_t i = at + 1; i-- > 0 && !start;)
      if (before[i].text != desktop::PlaceholderLine) {
        start = RecordOfLine(before[i]);
        uint8_t* rec = reinterpret_cast<uint8_t*>(start->data());
        rec[k.name.offset] = 0;
        if (k.areaNumber) records::SetU16(rec, *k.areaNumber, static_cast<uint16_t>(editedAt_));
      }
  }
  for (size_t b = 0; start && b < k.recordSize; ++b)
    if ((*start)[b] != now[b] && !editable[b])
      Fault("F5 on a new line changed byte " + std::to_string(b) + ", which no setting it shows holds");
  if (line.text != ExpectedOwnLine(k, now)) Fault("the line of a kept record is " + Describe(line));
  own_[-line.data] = now;
  ++result_.edits;
  if (placeholder) {
    done_.push_back({before, *after});
    undone_.clear();
    return;
  }
  auto retext = [&](std::vector<Line>& lines) {
    for (Line& l : lines)
      if (l.data == edited_) l.text = line.text;
  };
  for (Step& step : done_) retext(step.first), retext(step.second);
  for (Step& step : undone_) retext(step.first), retext(step.second);
}

// The end of an F7: records that were not tagged are as they were, and the
// list is as it was but for the text of each line whose record the change
// wrote, which shows the record as the file now holds it (in the steps of
// the undo history too, whose lines keep their text).
void Soak::EndChange(const std::vector<Line>* after) {
  const std::vector<Line> before = std::move(*changing_);
  changing_.reset();
  const std::string& old = model_.at(path_);
  const std::optional<std::string> now = ReadIfThere(host_ / path_);
  if (!now || now->size() != old.size()) Fault("F7 changed the size of " + path_);
  const size_t size = kind_->recordSize;
  std::set<int32_t> written;  // record numbers
  for (size_t r = 0; r < old.size() / size; ++r) {
    if (old.compare(r * size, size, *now, r * size, size) == 0) continue;
    if (!changeTagged_.count(static_cast<int32_t>(r))) Fault("F7 changed record " + std::to_string(r + 1) + ", which was not tagged");
    written.insert(static_cast<int32_t>(r + 1));
  }
  // The lines' own records: only the tagged ones may change, in the list.
  std::map<int32_t, std::string> kept;  // by the line's data
  if (desk_)
    for (const auto& [number, record] : own_) {
      const std::span<const uint8_t> held = desk_->list().OwnRecord(number);
      if (!after) break;  // the list is gone with the desktop
      if (std::string(held.begin(), held.end()) == record) continue;
      if (!changeOwn_.count(number)) Fault("F7 changed a line's own record that was not tagged");
      kept[-number] = std::string(held.begin(), held.end());
    }
  if (!written.empty() || !kept.empty()) ++result_.changes;
  model_[path_] = *now;
  for (const auto& [data, record] : kept) own_[-data] = record;
  auto retext = [&](std::vector<Line>& lines) {
    for (Line& l : lines)
      if (written.count(l.data)) l.text = ExpectedLine(*kind_, *now, static_cast<size_t>(l.data - 1));
      else if (kept.count(l.data)) l.text = ExpectedOwnLine(*kind_, kept.at(l.data));
  };
  if (after) {
    std::vector<Line> want = before;
    retext(want);
    if (!SameLines(*after, want)) Fault("F7 changed the list beyond the lines of the records it wrote");
    for (Step& step : done_) retext(step.first), retext(step.second);
    for (Step& step : undone_) retext(step.first), retext(step.second);
  }
  CheckDisk("after F7");
}

// ---------------------------------------------------------------- the runs

void Soak::Run() {
  WriteHost();
  try {
    while (result_.keysSent < options_.keys) {
      CheckDisk("a run ended");
      Replenish();
      ChooseMessageFile();
      ++result_.runs;
      platform::Machine machine(*this);
      app::App app(machine);
      app.fileAreas.watch = this;
      app.msgAreas.watch = this;
      try {
        app::RunMainMenu(app);
      } catch (const platform::PlannedEnd&) {
        if (desk_ && changing_) EndChange(nullptr);
        if (desk_ && saving_) EndSave();
        if (desk_ && leaving_) EndLeave(nullptr);
        if (desk_ && editing_) EndEdit(nullptr);
        desk_ = nullptr;
        CheckDisk("the program ended");
      } catch (const platform::RunTimeError& e) {
        Fault("run-time error " + std::to_string(e.code) + " " + e.detail);
      } catch (const std::exception& e) {
        Fault(std::string("an exception: ") + e.what());
      }
    }
  } catch (const SoakDone&) {
  }
  if (result_.faults.empty()) {
    try {
      if (desk_ && changing_) EndChange(nullptr);
      CheckDisk("the soak ended");
    } catch (const SoakDone&) {
    }
  }
}

// Harmless stand-ins for what the External picks run: no host tool on the
// search path, and a shell that ends at once.
class Environment {
 public:
  Environment(const fs::path& emptyDir) {
    Keep("PATH");
    Keep("SHELL");
    setenv("PATH", emptyDir.c_str(), 1);
    setenv("SHELL", "/bin/true", 1);
  }
  ~Environment() {
    for (const auto& [name, value] : kept_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
  }

 private:
  void Keep(const char* name) {
    const char* v = std::getenv(name);
    kept_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace

SoakResult RunSoak(const SoakOptions& options) {
  SoakResult result;
  // A memory file system where there is one: the saves sync their files.
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                     : fs::temp_directory_path();
  std::string tmpl = (base / "zantor-soak-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    result.faults.push_back("no temporary directory");
    return result;
  }
  const fs::path top = tmpl, host = top / "host", bin = top / "bin";
  fs::create_directory(host);
  fs::create_directory(bin);
  const fs::path old = fs::current_path();
  {
    Environment env(bin);
    fs::current_path(host);
    Soak soak(options, host, result);
    soak.Run();
    fs::current_path(old);
  }
  fs::remove_all(top, ec);
  return result;
}

std::string Summary(const SoakOptions& options, const SoakResult& r) {
  std::ostringstream o;
  o << "seed " << options.seed << ": " << r.keysSent << " keys, " << r.runs << " runs, " << r.desktops
    << " desktops, " << r.desktopKeys << " keys in desktops, " << r.saves << " saves, " << r.changes << " global changes written, " << r.edits << " areas edited, " << r.copies << " copies, "
    << r.undos << " changes undone or redone, "
    << (r.faults.empty() ? "nothing lost" : std::to_string(r.faults.size()) + " fault");
  return o.str();
}

}  // namespace zantor::soak
