/*
 * Holds a desktop's area list in memory: it reads an area file's fixed-size records into display
 * lines, lets lines be moved, added, tagged and searched, and builds the bytes of a new file from
 * the result. Each line's data number ties it to its record: positive for a record of the file,
 * negative for one held in own_, zero for neither. Changes of order go through history_, and
 * BuildContents follows the data numbers to fetch the records. Since those numbers refer to the
 * file as last read, a reordered list must be reloaded after it is written before its numbers fit
 * the new file.
 */
#include "desktop/area_list.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "desktop/reorder.h"
#include "kept/working_record.h"
#include "kept/run_time_errors.h"
#include "storage/read.h"
#include "kept/text.h"
#include "ui/text.h"

namespace zantor::desktop {

namespace {

// Right-aligned digits of a number in a field, keeping the last digits when
// it is wider; the same as PadLeft(LongToStr(v), width).
void PutNumber(char* at, int width, int32_t v) {
  // Sixteen bytes are enough for the ten digits and sign of the longest int32_t.
  char digits[16];
  int n = 0;
  bool neg = v < 0;
  // Negating in unsigned arithmetic keeps the smallest int32_t defined, where -v would overflow.
  uint32_t u = neg ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (neg) digits[n++] = '-';
  // The digits were collected last one first, so they are placed from the right edge leftwards.
  // Whatever does not fit is lost from the front, the sign included: -12345 in a width of 3 shows
  // 345.
  for (int i = 0; i < width; ++i) at[width - 1 - i] = i < n ? digits[i] : ' ';
}

}  // namespace

// Fills exactly AreaLineWidth characters at p and adds no terminating zero. Names longer than 33
// characters are cut, and an empty name shows the placeholder text in its place.
void FormatAreaLine(char* p, std::string_view name, const uint8_t groups[4], int32_t recordNumber) {
  // 33 + 1 + 3 + 3 + (4 + 3) * 3 + 6 = 67 columns, laid out on a template.
  static constexpr char Template[] = "                                  G1-    G2-    G3-    G4-         ";
  static_assert(sizeof Template - 1 == AreaLineWidth);
  // The three columns of each group number, worked out once.
  static const auto GroupText = [] {
    // There are 256 entries because a group number is one byte. The static is built on the first
    // call and only read afterwards.
    std::array<std::array<char, 3>, 256> t{};
    for (int v = 0; v < 256; ++v) PutNumber(t[v].data(), 3, v);
    return t;
  }();
  // The template goes down first: it blanks the rest of the name field when the name is short, and
  // the later steps overwrite only their own columns.
  std::memcpy(p, Template, 67);
  std::string_view shown = name.empty() ? PlaceholderLine : name;
  std::memcpy(p, shown.data(), std::min<size_t>(shown.size(), 33));
  // Only the name can hold lower-case letters: a to z become A to Z, eight
  // bytes at a time (columns 34 to 40 hold no letters a to z).
  for (int i = 0; i < 40; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
    // Without their top bits, no byte's sum below can pass 0xFF (0x7F + 0x1F is 0x9E), so nothing
    // carries into the neighbouring byte.
    const uint64_t low7 = x & ~High;
    const uint64_t atLeastA = low7 + (0x80 - 'a') * Ones;  // top bit set from 'a' up
    const uint64_t aboveZ = low7 + (0x7F - 'z') * Ones;    // top bit set above 'z'
    // A byte counts as lower case when it is at least 'a', not above 'z', and below 0x80. For 'a',
    // 0x61 + 0x1F = 0x80 sets the first mark and 0x61 + 5 = 0x66 leaves the second clear; '{'
    // gives 0x7B + 5 = 0x80 and is ruled out. Testing ~x leaves characters of 0x80 and up
    // unchanged.
    const uint64_t lower = atLeastA & ~aboveZ & ~x & High;
    x ^= lower >> 2;  // 0x80 >> 2 is the case bit 0x20
    std::memcpy(p + i, &x, 8);
  }
  // The four numbers start at columns 37, 44, 51 and 58, counted from 0, each right behind its
  // "G1-" style label. The first overlaps the last word of the loop above, so it is written after
  // it.
  for (int g = 0; g < 4; ++g) std::memcpy(p + 37 + 7 * g, GroupText[groups[g]].data(), 3);
  PutNumber(p + 61, 6, recordNumber);
}

std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix) {
  char p[AreaLineWidth];
  FormatAreaLine(p, name, groups, recordNumber);
  std::string line;
  line.reserve(AreaLineWidth + suffix.size());  // one allocation for the whole line
  line.append(p, AreaLineWidth).append(suffix);
  return line;
}

// The profile keeps a pointer to the type, so the type must outlive it. A maxAreas of zero in the
// type leaves the profile's default limit standing.
AreaFileProfile ProfileOf(const areas::AreaFileType& type) {
  AreaFileProfile p;
  p.fileName = type.fileName;
  p.recordSize = type.recordSize;
  if (type.maxAreas) p.maxAreas = type.maxAreas;
  p.nameField = type.name;
  p.groupsOffset = type.groups.offset;
  p.type = &type;
  for (std::string_view field : {"echoTag", "qwkName"})
    if (const areas::Setting* s = type.Find(field)) p.emptyInCopy.push_back(s->field);
  // The field is captured by value, so the function stays usable after this one returns.
  if (const std::optional<records::Field> areaNumber = type.areaNumber)
    // Every save numbers the areas 1, 2, 3, ... in list order.
    p.beforeWrite = [number = *areaNumber](uint8_t* rec, int32_t position) {
      records::SetU16(rec, number, static_cast<uint16_t>(position));
    };
  return p;
}

// The working record is the caller's memory: it must outlive the list and hold at least one whole
// record, because loads and saves copy that many bytes into it.
AreaList::AreaList(const AreaFileProfile& profile, std::span<uint8_t> working)
    : profile_(profile), working_(working) {}

// Reads the file afresh and drops the own records and the history, whose numbers and positions
// belong to the old lines. The old lines are deliberately not cleared here: TakeRecords reuses
// their storage, and each early way out clears them itself.
AreaList::LoadResult AreaList::Load() {
  ++loads_;
  // Set before anything can go wrong, so each early return leaves the list marked as unread; only
  // a complete read turns it off.
  loadFailed_ = true;
  names_.Clear();
  own_.clear();
  history_.Clear();
  // A file once found keeps its path for later loads; the directory is searched again only while
  // the last search did not end in Found.
  if (file_.state != storage::AreaFileState::Found) file_ = storage::ResolveAreaFile(profile_.fileName);
  auto empty = [this](LoadResult r) {
    lines_.Clear();
    return r;
  };
  auto notFound = [this](LoadResult r) {
    lines_.Clear();
    lines_.Append(std::string(FileNotFoundLine));
    return r;
  };
  if (file_.state == storage::AreaFileState::Ambiguous) return empty(LoadResult::Ambiguous);
  if (file_.state == storage::AreaFileState::NotFollowed) return empty(LoadResult::NotFollowed);
  if (file_.state == storage::AreaFileState::Missing) return notFound(LoadResult::NotFound);
  if (file_.state == storage::AreaFileState::NotRegular) return notFound(LoadResult::NotRegular);

  const size_t size = profile_.recordSize;
  // Checked by size before reading, so an oversized file is turned away without building its
  // lines. When no stamp can be had, the read below reports the failure.
  if (auto now = storage::CurrentStamp(file_); now && now->size / size > static_cast<uint64_t>(MaxRecordNumber)) {
    tooMany_ = static_cast<uint32_t>(std::min<uint64_t>(now->size / size, UINT32_MAX));
    return empty(LoadResult::TooLarge);
  }
  // Whole records, block by block; the bytes after the last whole record
  // end the program when the file is read to its end.
  storage::FileStamp stamp;
  size_t count = 0, rest = 0;
  auto take = [&](std::span<const uint8_t> block) {
    // The size comes from the stamp the read fills in, so it must be set before the first block is
    // handed over. It only serves to reserve room.
    if (count == 0) {
      lines_.lines().reserve(static_cast<size_t>(stamp.size / size));
      names_.Reserve(static_cast<size_t>(stamp.size / size));
    }
    // Only the last block may end in a cut record, so after the read this holds the number of
    // bytes left over at the end of the file.
    rest = block.size() % size;
    TakeRecords(block.first(block.size() - rest), count);
  };
  if (auto e = storage::ReadFileInBlocks(file_.path, size, stamp, take)) {
    // A file that cannot be opened is not found; one that fails while it is
    // read ends the program.
    if (e->step == storage::FileStep::Read) kept::RunFileError(kept::errc::DiskReadError, e->Text());
    return notFound(LoadResult::NotFound);
  }
  if (rest)
    kept::RunFileError(kept::errc::DiskReadError,
                           file_.path + ": " + kept::LongToStr(static_cast<int32_t>(rest)) +
                           " bytes after the last whole record of " + kept::LongToStr(static_cast<int32_t>(size)) +
                           " bytes");
  // Lines left from a longer list before this load are cut off here.
  lines_.lines().resize(count);
  file_.stamp = stamp;
  loadFailed_ = false;
  return LoadResult::Loaded;
}

// Count runs on from block to block, so it is both the index of the next line and one less than
// its record number. It never exceeds the number of lines, as a line is appended whenever the two
// are equal.
void AreaList::TakeRecords(std::span<const uint8_t> records, size_t& count) {
  // The lines of a reload take the place of those there were, in their
  // storage: a list of many areas is rebuilt without a new allocation per
  // line.
  const size_t size = profile_.recordSize;
  const records::Field& nameField = profile_.nameField;
  std::vector<ui::StringList::Line>& lines = lines_.lines();
  char text[AreaLineWidth];
  for (size_t at = 0; at + size <= records.size(); at += size, ++count) {
    const uint8_t* rec = records.data() + at;
    const auto number = static_cast<int32_t>(count + 1);
    const std::string_view name = records::TextView(rec, nameField);
    FormatAreaLine(text, name, rec + profile_.groupsOffset, number);
    names_.Add(name);
    const std::string suffix = profile_.lineSuffix ? profile_.lineSuffix(number) : std::string();
    if (count == lines.size()) {
      lines.emplace_back();
      lines.back().text.reserve(AreaLineWidth + suffix.size());  // one allocation for the whole line
    }
    ui::StringList::Line& line = lines[count];
    line.text.assign(text, AreaLineWidth).append(suffix);
    // A reused line may still carry the tag of the area it showed before.
    line.tagged = false;
    line.data = number;
  }
  // Each block overwrites the last one's copy, so the working record ends up as the file's last
  // whole record. The size test keeps the subtraction from going below zero on a block without
  // one.
  if (profile_.loadIntoWorkingRecord && records.size() >= size)
    std::memcpy(working_.data(), records.data() + (records.size() / size - 1) * size, size);
}

// Takes the bytes from memory rather than from the disk, and leaves file_ with its stamp
// untouched. Bytes after the last whole record are ignored.
void AreaList::ReloadFrom(std::span<const uint8_t> contents) {
  // The same lines as a load of the file just written would give; a file
  // the list could not number is loaded as such.
  if (contents.size() / profile_.recordSize > static_cast<size_t>(MaxRecordNumber)) {
    Load();
    return;
  }
  history_.Clear();  // the lines now name the records of the new file
  size_t count = 0;
  names_.Clear();
  own_.clear();
  TakeRecords(contents, count);
  lines_.lines().resize(count);
  loadFailed_ = false;
}

// Assigning an empty value to the save buffers gives their memory back. The names and what is
// known of the file stay as they are.
void AreaList::Clear() {
  lines_.Clear();
  own_.clear();
  history_.Clear();
  saveBuffers_ = {};
}

// ---- The lines and what they name

AreaList::LineRecord AreaList::RecordOf(const ui::StringList::Line& line) {
  // The sign tells the two stores apart: 5 is record 5 of the file, -2 is the second record in
  // own_. Zero leaves the not-found message, which names no record, and the placeholders.
  if (line.data > 0) return {LineRecord::Kind::InFile, line.data};
  if (line.data < 0) return {LineRecord::Kind::Own, -line.data};
  if (line.text == FileNotFoundLine) return {};
  return {LineRecord::Kind::New, 0};
}

AreaList::LineRecord AreaList::RecordOf(int position) const {
  const ui::StringList::Line* line = lines_.LineAt(position);
  return line ? RecordOf(*line) : LineRecord{};
}

// The numbers come in list order, not sorted. Tagged placeholders and own lines have no file
// record and are left out, so there may be fewer than TaggedCount gives.
std::vector<int32_t> AreaList::TaggedRecords() const {
  std::vector<int32_t> numbers;
  for (const ui::StringList::Line& line : lines_.lines())
    if (line.tagged && line.data > 0) numbers.push_back(line.data);
  return numbers;
}

int AreaList::TaggedCount() const {
  int tagged = 0;
  for (const auto& l : lines_.lines()) tagged += l.tagged;
  return tagged;
}

// Redraws the lines whose file records changed without moving or retagging them, and adds no step
// to the history. The callback returns null for a record that is to stay as shown.
void AreaList::UpdateLines(const std::function<const uint8_t*(int32_t number)>& written) {
  char text[AreaLineWidth];
  for (ui::StringList::Line& line : lines_.lines()) {
    const uint8_t* record = line.data > 0 ? written(line.data) : nullptr;
    if (!record) continue;
    const std::string_view name = records::TextView(record, profile_.nameField);
    FormatAreaLine(text, name, record + profile_.groupsOffset, line.data);
    line.text.assign(text, AreaLineWidth);
    if (profile_.lineSuffix) line.text += profile_.lineSuffix(line.data);
    // An unchanged name is not stored again: the store only grows.
    if (names_.Name(line.data) != name) names_.Replace(line.data, name);
  }
}

// The name is read from the records or the name store rather than from the line's text, which is
// cut to 33 columns and in capitals. The view of an own name points into own_, so use it before a
// record is added there. Placeholders have no name.
std::optional<std::string_view> AreaList::NameOf(const ui::StringList::Line& line) const {
  if (line.data < 0) {
    const std::span<const uint8_t> own = OwnRecord(-line.data);
    if (own.empty()) return std::nullopt;
    return records::TextView(own.data(), profile_.nameField);
  }
  if (line.data < 1 || line.data > names_.Count()) return std::nullopt;
  return names_.Name(line.data);
}

std::optional<std::string_view> AreaList::NameOf(int n) const {
  const ui::StringList::Line* line = lines_.LineAt(n);
  if (!line) return std::nullopt;
  return NameOf(*line);
}

std::optional<int> AreaList::FindName(std::string_view text, int after) const {
  const int n = lines_.Count();
  if (n == 0) return std::nullopt;
  after = std::clamp(after, 0, n);
  // The lines after After, then from the first line up to After itself.
  for (int i = 1; i <= n; ++i) {
    const int at = (after + i - 1) % n + 1;
    if (const auto name = NameOf(at); name && ui::ContainsIgnoringCase(*name, text)) return at;
  }
  return std::nullopt;
}

// Compares the list with a fresh load, in which line i names record i. Two swapped lines, a
// placeholder or an own line make it differ; tags and edits to a file record do not. A list that
// was not read never differs.
bool AreaList::Differs() const {
  if (loadFailed_) return false;
  const auto& lines = lines_.lines();
  if (static_cast<int32_t>(lines.size()) != names_.Count()) return true;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].data != static_cast<int32_t>(i + 1)) return true;
  return false;
}

// ---- Changing the list

bool AreaList::Rearrange(std::optional<Arrangement> arrangement) {
  // No arrangement means there was nothing to change, so no step enters the history.
  if (!arrangement) return false;
  history_.Rearrange(lines_, std::move(*arrangement));
  return true;
}

// The positions count from 1, unlike the indexes in an Arrangement's tagged list, which count from
// 0.
void AreaList::TagsChanged(std::span<const int32_t> flipped) { history_.TagsFlipped(lines_, flipped); }

// Sets the flags first and reports only the lines that really changed, so the history is given
// exactly the flips made. Returns how many there were.
int AreaList::RetagLines(const std::function<bool(const ui::StringList::Line&)>& tagged) {
  std::vector<int32_t> flipped;
  std::vector<ui::StringList::Line>& lines = lines_.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    ui::StringList::Line& line = lines[i];
    const bool on = tagged(line);
    if (line.tagged == on) continue;
    line.tagged = on;
    flipped.push_back(static_cast<int32_t>(i) + 1);
  }
  TagsChanged(flipped);
  return static_cast<int>(flipped.size());
}

AreaList::Insertion AreaList::Insert() {
  std::optional<Arrangement> plan = PlanInsert(lines_);
  if (!plan) return {};
  // The plan lists every line of the new list, so its length is the number of areas there would
  // be. Nothing has been changed when it is refused.
  if (plan->from.size() > static_cast<size_t>(profile_.maxAreas))
    return {Insertion::Outcome::TooMany, static_cast<int>(plan->from.size()), 0};
  // Taken out before the plan is moved from.
  const int highlight = plan->highlight;
  Rearrange(std::move(plan));
  return {Insertion::Outcome::Inserted, 0, highlight};
}

// ---- Lines with a record of their own

std::span<uint8_t> AreaList::OwnRecord(int32_t number) {
  const size_t size = profile_.recordSize;
  if (number < 1 || static_cast<size_t>(number) > own_.size() / size) return {};
  return std::span<uint8_t>(own_).subspan(static_cast<size_t>(number - 1) * size, size);
}

std::span<const uint8_t> AreaList::OwnRecord(int32_t number) const {
  // Shares the range check of the other version; nothing is written through the cast.
  return const_cast<AreaList*>(this)->OwnRecord(number);
}

bool AreaList::RecordAt(int position, const std::function<const uint8_t*(int32_t)>& fileRecord,
                        std::span<uint8_t> out) const {
  const size_t size = profile_.recordSize;
  // Out must have room for a whole record; nothing is written to it when the result is false.
  if (out.size() < size) return false;
  // A placeholder stands for the record of the nearest line above it that
  // is none, as the save copies them down one after another.
  int from = position;
  LineRecord line = RecordOf(from);
  while (line.kind == LineRecord::Kind::New && from > 1) line = RecordOf(--from);
  const uint8_t* source = nullptr;
  switch (line.kind) {
    case LineRecord::Kind::None: return false;
    case LineRecord::Kind::InFile: source = fileRecord ? fileRecord(line.number) : nullptr; break;
    case LineRecord::Kind::Own: source = OwnRecord(line.number).data(); break;
    case LineRecord::Kind::New: source = working_.data(); break;  // the first line is a placeholder too
  }
  if (!source) return false;
  // A line with a record of its own is copied exactly as it is held, without beforeWrite. Only a
  // placeholder's record is made up here and given its position.
  if (from == position && line.kind != LineRecord::Kind::New) {
    std::memcpy(out.data(), source, size);
    return true;
  }
  kept::NewLineRecord(out.data(), source, size, profile_.nameField.offset);
  if (profile_.beforeWrite) profile_.beforeWrite(out.data(), position);
  return true;
}

std::string AreaList::OwnLineText(const uint8_t* record) const {
  char text[AreaLineWidth];
  FormatAreaLine(text, records::TextView(record, profile_.nameField), record + profile_.groupsOffset, 0);
  // Where a line of the file shows its record number.
  std::memcpy(text + AreaLineWidth - 3, "NEW", 3);
  std::string line(text, AreaLineWidth);
  // Blanks as wide as a suffix keep own lines the same length as the lines of the file.
  if (profile_.lineSuffix) line.append(profile_.lineSuffix(0).size(), ' ');
  return line;
}

// Puts copies of whole records below line After, where 0 means at the top. The records must not be
// a view into own_, which grows here. Both limits are checked before anything is changed.
AreaList::Insertion AreaList::AddOwnLines(int after, std::span<const uint8_t> records) {
  const size_t size = profile_.recordSize;
  const size_t added = records.size() / size;
  const std::vector<ui::StringList::Line>& lines = lines_.lines();
  after = std::clamp(after, 0, lines_.Count());
  if (added == 0) return {};
  if (lines.size() + added > static_cast<size_t>(profile_.maxAreas))
    return {Insertion::Outcome::TooMany, static_cast<int>(std::min<size_t>(lines.size() + added, INT_MAX)), 0};
  const auto first = static_cast<int32_t>(own_.size() / size + 1);
  // An own number is stored negated in a line's int32_t data, so it must fit that type.
  if (own_.size() / size + added > static_cast<size_t>(INT32_MAX)) return {Insertion::Outcome::TooMany, INT_MAX, 0};
  own_.insert(own_.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(added * size));
  Arrangement a;
  a.from.reserve(lines.size() + added);
  a.added.reserve(added);
  for (int32_t i = 0; i < after; ++i) a.from.push_back(i);
  for (size_t k = 0; k < added; ++k) {
    a.from.push_back(Arrangement::Added);
    // With two own records already held, three new ones get the data -3, -4 and -5.
    a.added.push_back({OwnLineText(records.data() + k * size), false, -(first + static_cast<int32_t>(k))});
  }
  for (auto i = static_cast<int32_t>(after); i < static_cast<int32_t>(lines.size()); ++i) a.from.push_back(i);
  // Tagged lines below the insertion shift down by the number added: with After at 2 and three new
  // lines, index 4 becomes 7 while index 1 stays.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].tagged)
      a.tagged.push_back(static_cast<int32_t>(i < static_cast<size_t>(after) ? i : i + added));
  a.highlight = after + 1;
  Rearrange(std::move(a));
  return {Insertion::Outcome::Inserted, 0, after + 1};
}

// Stores an edited record for a line that is not in the file. An own line is overwritten where it
// is, with no history step; a placeholder becomes an own line through one. Any other line is left
// alone.
void AreaList::KeepRecord(int position, std::span<const uint8_t> record) {
  ui::StringList::Line* line = lines_.LineAt(position);
  const size_t size = profile_.recordSize;
  if (!line || record.size() < size) return;
  const LineRecord was = RecordOf(*line);
  if (was.kind == LineRecord::Kind::Own) {
    std::copy_n(record.begin(), size, OwnRecord(was.number).begin());
    line->text = OwnLineText(record.data());
    return;
  }
  if (was.kind != LineRecord::Kind::New) return;
  own_.insert(own_.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
  const std::vector<ui::StringList::Line>& lines = lines_.lines();
  Arrangement a;
  a.from.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    a.from[i] = static_cast<int32_t>(i);
    if (lines[i].tagged) a.tagged.push_back(static_cast<int32_t>(i));
  }
  // The placeholder's slot takes the added line, so the list keeps its length and order. A tag on
  // the placeholder carries over, since its index is in the tagged list.
  a.from[static_cast<size_t>(position - 1)] = Arrangement::Added;
  a.added.push_back({OwnLineText(record.data()), false, -static_cast<int32_t>(own_.size() / size)});
  Rearrange(std::move(a));
}

// ---- The file

AreaList::Presence AreaList::CheckPresent() const {
  if (loadFailed_) return Presence::Unread;
  // Only asks whether the file can still be looked at; whether its contents changed is found out
  // by ReadLocked.
  if (!storage::CurrentStamp(file_)) return Presence::Gone;
  return Presence::Present;
}

std::optional<storage::FileError> AreaList::LockForReading(storage::AreaFileLock& lock, const std::function<bool(int)>& wait) {
  return lock.Take(file_.path, storage::ReplaceOptions{}.lockWaitMs, wait);
}

AreaList::Reading AreaList::ReadUnchanged(std::vector<uint8_t>& bytes, const std::function<bool(int)>& wait,
                                          std::optional<storage::FileError>& error) {
  return ReadLocked(wait, error, [&](storage::AreaFileLock& lock, storage::FileStamp& now) {
    return storage::ReadWholeFile(lock, bytes, now);
  });
}

// Number counts from 1 and must be at least that, and Out must hold a whole record.
AreaList::Reading AreaList::ReadRecord(int32_t number, std::span<uint8_t> out, const std::function<bool(int)>& wait,
                                       std::optional<storage::FileError>& error) {
  const size_t size = profile_.recordSize;
  return ReadLocked(wait, error, [&](storage::AreaFileLock& lock, storage::FileStamp& now) {
    return storage::ReadRecordAt(lock, static_cast<uint64_t>(number - 1) * size, out.first(size), now);
  });
}

AreaList::Reading AreaList::ReadLocked(
    const std::function<bool(int)>& wait, std::optional<storage::FileError>& error,
    const std::function<std::optional<storage::FileError>(storage::AreaFileLock&, storage::FileStamp&)>& read) {
  storage::FileStamp now;
  bool stopped = false;
  {
    storage::AreaFileLock lock;  // let go before any box waits for the sysop
    error = LockForReading(lock, wait);
    // Must be asked while the lock object still exists, as the block's end destroys it.
    stopped = lock.stopped();
    if (!error) error = read(lock, now);
  }
  // Comes before the error test, so a wait that was broken off is reported as stopped whatever the
  // error says.
  if (stopped) return Reading::Stopped;
  if (error) return Reading::Failed;
  // The stamp is taken with the read itself, so it describes the bytes just read. On Changed the
  // caller's buffer has been filled all the same, but the list's record numbers may not fit it.
  if (file_.stamp && now == *file_.stamp) return Reading::Read;
  return Reading::Changed;
}

// Bytes must be the contents the list was loaded from, as line numbers are used as indexes into
// them. On an error Out is only partly built and the working record is unchanged.
std::optional<storage::FileError> AreaList::BuildContents(const std::vector<uint8_t>& bytes, NewFile& out,
                                                 const std::function<void(const Built&)>& step) {
  const size_t size = profile_.recordSize;
  const size_t count = bytes.size() / size;
  const records::Field& nameField = profile_.nameField;
  const std::vector<ui::StringList::Line>& lines = lines_.lines();
  const int n = lines_.Count();
  // Each record is built where the new file holds it, without first being
  // set to zero: the records come from all over the old file once the list
  // is sorted, and the next ones are fetched while one is built.
  out.size = static_cast<size_t>(n) * size;
  // The buffer is kept from one save to the next and replaced only when too small. At least one
  // byte is allocated, so the pointer is not null even for an empty list.
  if (out.size > out.capacity || !out.bytes) {
    out.capacity = std::max<size_t>(out.size, 1);
    out.bytes.reset(new uint8_t[out.capacity]);
  }
  constexpr int Ahead = 8;
  const size_t owned = own_.size() / size;
  auto source = [&](int i) -> const uint8_t* {
    const int32_t data = lines[static_cast<size_t>(i - 1)].data;
    if (data < 0)
      return static_cast<size_t>(-static_cast<int64_t>(data)) <= owned
                 ? own_.data() + static_cast<size_t>(-static_cast<int64_t>(data) - 1) * size
                 : nullptr;
    // A placeholder's data of 0 gives index -1 and so no source.
    const int32_t index = data - 1;
    return index >= 0 && static_cast<size_t>(index) < count ? bytes.data() + static_cast<size_t>(index) * size
                                                            : nullptr;
  };
  // A placeholder repeats the record before it (the kept working record for
  // the first line), its name empty.
  const uint8_t* previous = working_.data();
  for (int i = 1; i <= n; ++i) {
    if (i + Ahead <= n)
      if (const uint8_t* next = source(i + Ahead)) __builtin_prefetch(next);
    const ui::StringList::Line& line = lines[static_cast<size_t>(i - 1)];
    uint8_t* rec = out.bytes.get() + static_cast<size_t>(i - 1) * size;
    if (line.text != PlaceholderLine) {
      const uint8_t* from = source(i);
      if (!from)
        return storage::FileError{file_.path, storage::FileStep::Read, 0, false,
                                  "record " + kept::LongToStr(line.data) + " of the list is not in the file"};
      std::memcpy(rec, from, size);
    } else {
      kept::NewLineRecord(rec, previous, size, nameField.offset);
    }
    if (profile_.beforeWrite) profile_.beforeWrite(rec, i);
    // Points at the finished record in the new file, after beforeWrite. For lines naming record 3,
    // record 1 and then a placeholder, the third record is made from the second one built.
    previous = rec;
    // Own lines and placeholders are reported as record 0, having none in the old file.
    if (step) step(Built{i, n, rec, std::max<int32_t>(line.data, 0)});
  }
  // The working record as the last record left it.
  if (n > 0) std::memcpy(working_.data(), previous, size);
  return std::nullopt;
}

// The lines keep their old record numbers after this; ReloadFrom, given the same contents,
// renumbers them.
storage::ReplaceResult AreaList::Write(std::span<const uint8_t> contents, const storage::ReplaceOptions& options) {
  return storage::Replace(file_, contents, options);
}

storage::ReplaceResult AreaList::Write(const storage::Patch& patch, const storage::ReplaceOptions& options) {
  return storage::Replace(file_, patch, options);
}

}  // namespace zantor::desktop
