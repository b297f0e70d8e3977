#include "app/area_apply.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/area_target.h"
#include "app/field_json.h"
#include "desktop/area_desktop.h"
#include "storage/area_file.h"
#include "storage/replace.h"
#include "platform/cp437.h"
#include "areas/area_types.h"
#include "records/aka.h"
#include "kept/text.h"

namespace zantor::app {

namespace {

using areas::AreaFileType;
using areas::FieldValue;
using areas::Setting;

std::string Plural(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A text for a message on standard error: what is not UTF-8 becomes U+FFFD.
std::string SafeUtf8(std::string_view text) {
  std::string s;
  for (char32_t c : platform::Utf8Decode(text)) s += platform::Utf8Encode(c);
  return s;
}

std::string Dump(const Json& j) { return SafeUtf8(j.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// A key of the input as a finding names it: as it is, or, when it holds a
// control character (a line end would split the finding's line, an escape
// would reach the terminal), as a JSON string with its escapes.
std::string KeyText(const std::string& key) {
  if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; }))
    return SafeUtf8(key);
  return Dump(Json(key));
}

// ---------------------------------------------------------------- the input

// The JSON as it arrives, a block at a time: the parser holds no more of
// it than a block, and a finding names its line (the line ends are counted
// as far as the parser has read when a line is asked for).
class JsonBytes {
 public:
  explicit JsonBytes(int fd)
      : fd_(fd), buf_(size_t{1} << 16), next_(buf_.data()), counted_(next_), end_(next_) {}
  JsonBytes(const JsonBytes&) = delete;
  JsonBytes& operator=(const JsonBytes&) = delete;

  // What the parser reads through: each byte in turn, to the end.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    Iterator() = default;
    explicit Iterator(JsonBytes* in) : in_(in) {}
    reference operator*() const { return *in_->next_; }
    Iterator& operator++() {
      ++in_->next_;
      return *this;
    }
    void operator++(int) { ++in_->next_; }
    bool operator==(const Iterator& other) const { return Ended() == other.Ended(); }

   private:
    bool Ended() const { return !in_ || (in_->next_ == in_->end_ && !in_->Fill()); }
    JsonBytes* in_ = nullptr;
  };
  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }

  struct Place {
    uint64_t line, column;  // from 1
  };
  // Where byte Position (from 1) of the input is: one of the bytes read last
  // (or the end, one past them).
  Place PlaceOf(uint64_t position) {
    Count();
    const int64_t at = static_cast<int64_t>(position > 0 ? position - 1 : 0);
    if (at > last_) return {lines_ + 1, static_cast<uint64_t>(at - last_)};
    if (at > before_) return {lines_, static_cast<uint64_t>(at - before_)};
    return {lines_ > 1 ? lines_ - 1 : 1, 1};
  }
  // The line of the byte read last.
  uint64_t line() { return PlaceOf(blockStart_ + static_cast<uint64_t>(next_ - buf_.data())).line; }
  // Why the input could not be read to its end; empty when it was.
  const std::string& error() const { return error_; }
  // Where the parser stopped, when it stopped at a NUL byte: the parser
  // takes one outside a string for the end of its input, and whatever
  // follows would be left unread without a word.
  std::optional<Place> StoppedAtNul() {
    if (next_ == buf_.data() || next_[-1] != '\0') return std::nullopt;
    return PlaceOf(blockStart_ + static_cast<uint64_t>(next_ - buf_.data()));
  }

 private:
  // The line ends of the bytes read since the last count.
  void Count() {
    for (const char* q = counted_;
         q < next_ && (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(next_ - q)))); ++q) {
      before_ = last_;
      last_ = static_cast<int64_t>(blockStart_) + (q - buf_.data());
      ++lines_;
    }
    counted_ = next_;
  }
  // The next block; false at the end or after a read error. Kept out of
  // the parser's loop over the bytes.
  [[gnu::noinline]] bool Fill() {
    if (ended_ || !error_.empty()) return false;
    Count();
    blockStart_ += static_cast<uint64_t>(end_ - buf_.data());
    next_ = end_ = counted_ = buf_.data();
    for (;;) {
      const ssize_t r = ::read(fd_, buf_.data(), buf_.size());
      if (r > 0) {
        end_ = buf_.data() + r;
        return true;
      }
      if (r == 0) {
        ended_ = true;
        return false;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Standard input left non-blocking by whoever started us.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      error_ = std::strerror(errno);
      return false;
    }
  }

  int fd_;
  std::vector<char> buf_;
  // The block: read up to next_, counted up to counted_, ending at end_.
  const char* next_ = nullptr;
  const char* counted_ = nullptr;
  const char* end_ = nullptr;
  bool ended_ = false;
  uint64_t blockStart_ = 0;          // where the block is in the input
  uint64_t lines_ = 0;               // line ends counted
  int64_t last_ = -1, before_ = -1;  // where the last two of them are
  std::string error_;
};

// One element of the array as it was read, with the line of each of its
// own keys.
struct Element {
  Json value;
  size_t index = 0;                // its position in the array, from 1
  uint64_t line = 0;               // where it begins
  std::vector<uint64_t> keyLines;  // of value's keys, in their order
  std::vector<std::pair<std::string, uint64_t>> repeated;  // keys given again, and where
};

// Tells a finding at a line of the input (and a column, when not 0).
using Say = std::function<void(uint64_t line, uint64_t column, const std::string& text)>;

// "an object", "a text", ...: what a JSON value is, for a finding.
std::string KindOf(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
  if (j.is_number() || j.is_binary()) return "a number";  // (binary: a number kept as its text)
  if (j.is_string()) return "a text";
  if (j.is_array()) return "an array";
  return "an object";
}

// The events of the parser made into the array's elements, one at a time:
// each is handed on once it is complete and then dropped, so that an array
// of any length is read in the memory of its largest element. What no
// setting can take is kept as what it is and no more: an object inside an
// element, or an array inside an array, is kept empty and the values in it
// are passed over as they come (in time linear in their length, however
// many keys or levels they have).
class ArrayReader : public nlohmann::json_sax<Json> {
 public:
  // Take is given each element as it is complete, and returns false to
  // stop the reading there.
  ArrayReader(JsonBytes& in, std::function<bool(const Element&)> take, Say say)
      : in_(in), take_(std::move(take)), say_(std::move(say)) {}

  bool null() override { return Skipped() || Value(nullptr); }
  bool boolean(bool b) override { return Skipped() || Value(b); }
  bool number_integer(number_integer_t n) override { return Skipped() || Value(n); }
  bool number_unsigned(number_unsigned_t n) override { return Skipped() || Value(n); }
  // A number with a point or an exponent is taken as its text says, not as
  // the double it rounds to.
  bool number_float(number_float_t, const string_t& text) override { return Skipped() || Value(NumberFromText(text)); }
  bool string(string_t& s) override { return Skipped() || Value(std::move(s)); }
  bool binary(binary_t& b) override { return Skipped() || Value(Json::binary(std::move(b))); }
  bool start_object(std::size_t) override {
    Event();
    if (skipping_) return Deeper();
    return Open(Json::object());
  }
  bool key(string_t& k) override {
    Event();
    afterKey_ = true;
    if (skipping_) return true;
    Json::object_t& object = *open_.back()->get_ptr<Json::object_t*>();
    // The element's own keys: each once. Where each is, by its hash, is
    // kept, so that an object of many keys is not searched key by key for
    // each (which took half a minute for 400,000 keys).
    const uint64_t hash = std::hash<std::string>{}(k);
    for (auto [at, end] = keyAt_.equal_range(hash); at != end; ++at)
      if ((object.begin() + static_cast<std::ptrdiff_t>(at->second))->first == k) {
        element_.repeated.emplace_back(std::move(k), in_.line());
        slot_ = &discard_;
        return true;
      }
    keyAt_.emplace(hash, element_.keyLines.size());
    element_.keyLines.push_back(in_.line());
    object.emplace_back(std::move(k), nullptr);
    slot_ = &object.back().second;
    return true;
  }
  bool end_object() override {
    Event();
    return skipping_ ? EndSkipped() : Close();
  }
  bool start_array(std::size_t) override {
    Event();
    if (skipping_) return Deeper();
    if (!inArray_) {
      inArray_ = true;
      return true;
    }
    return Open(Json::array());
  }
  bool end_array() override {
    Event();
    if (skipping_) return EndSkipped();
    return open_.empty() ? true : Close();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    // Input that could not be read ends where the read failed; the failure
    // is told, not the end of input the parser saw there.
    if (!in_.error().empty()) return false;
    // A NUL byte read last is what the parser stopped at, whatever it
    // took it for (the end of the input, outside a string).
    if (auto nul = in_.StoppedAtNul()) {
      say_(nul->line, nul->column, "a NUL byte, which JSON does not allow");
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 1, column 2:
    // syntax error ...": what follows the place, which is told as ours;
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'":
    // what follows the library's tag.
    std::string what = e.what();
    if (const size_t tag = what.find("] "); what.starts_with("[json.exception.") && tag != std::string::npos)
      what.erase(0, tag + 2);
    if (what.starts_with("parse error"))
      if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    const JsonBytes::Place p = in_.PlaceOf(position);
    say_(p.line, p.column, SafeUtf8(PlainWords(what, token)));
    return false;
  }

 private:
  // The parser's words for what it could not read ("syntax error while
  // parsing object key - unexpected '}'; expected string literal") in the
  // words of a finding, for the mistakes people make; the parser's own
  // words for the rest.
  std::string PlainWords(const std::string& what, const std::string& token) const {
    if (what.starts_with("number overflow parsing '") && what.ends_with("'"))
      return what.substr(25, what.size() - 26) + " is far too large";
    constexpr std::string_view Syntax = "syntax error while parsing ";
    const size_t dash = what.find(" - ");
    if (!what.starts_with(Syntax) || dash == std::string::npos) return what;
    const std::string context = what.substr(Syntax.size(), dash - Syntax.size());
    const std::string detail = what.substr(dash + 3);
    if (detail.find("unexpected end of input") != std::string::npos)
      return started_ ? "the input ends before the array of areas is closed" : "no JSON: the input is empty";
    if (detail.ends_with("; expected end of input")) return "more follows the array's closing ']'";
    if (!detail.starts_with("unexpected ")) {
      // What the parser's reading of one value stopped at.
      const std::string lexer = detail.substr(0, detail.find("; last read: "));
      if (lexer == "invalid string: forbidden character after backslash")
        return "a backslash in a text begins an escape such as \\n; a backslash itself is written \\\\";
      if (lexer == "invalid string: missing closing quote") return "a text without its closing quote";
      if (lexer == "invalid string: ill-formed UTF-8 byte") return "a text holds bytes that are not UTF-8";
      if (lexer == "invalid literal")
        return "no JSON value begins here (a text goes in double quotes; true, false and null in lower case)";
      constexpr std::string_view Control = "invalid string: control character ";
      if (lexer.starts_with(Control)) {
        const std::string code = lexer.substr(Control.size(), 6);  // U+000A
        if (code == "U+000A" || code == "U+000D") return "a line end inside a text (is its closing quote missing?)";
        const size_t as = lexer.find("must be escaped to ");
        return "a text holds the control character " + code +
               (as == std::string::npos ? std::string() : ", which JSON writes as " + lexer.substr(as + 19));
      }
      constexpr std::string_view Number = "invalid number; expected digit after ";
      if (lexer.starts_with(Number))
        return "a digit must follow " + (lexer.ends_with("exponent sign") ? std::string("the exponent's sign")
                                                                          : lexer.substr(Number.size()));
      return what;
    }
    // "unexpected '}'", "unexpected string literal; expected ...": a sign as
    // the parser names it, a text or number as it was read (its start, when
    // long: the parser's token is the text or number alone), a literal as
    // itself.
    const std::string name = detail.substr(11, detail.find(';') - 11);
    const std::string unexpected = name == "string literal" || name == "number literal"
                                       ? (token.size() > 40 ? token.substr(0, 40) + "..." : token)
                                   : name.ends_with(" literal") ? name.substr(0, name.size() - 8)
                                                                : name;
    if (context == "object key")
      return name == "'}'" ? "a comma before '}'" : "a key must be a text in double quotes, not " + unexpected;
    if (context == "object separator") return "a ':' must follow the key, not " + unexpected;
    if (context == "object") return "a comma or '}' is missing before " + unexpected;
    if (context == "array") return "a comma or ']' is missing before " + unexpected;
    if (context == "value") {
      if (afterKey_) return "a value is missing after the key's ':'";
      if (name == "']'" && started_) return "a comma before ']'";
      return unexpected + " where a value belongs";
    }
    return what;
  }
  // Every event of the parser: what the last one was tells what a syntax
  // error means.
  void Event() {
    started_ = true;
    afterKey_ = false;
  }
  // A value inside what is passed over: true when it is.
  bool Skipped() {
    Event();
    return skipping_ > 0;
  }
  // An array or object inside what is passed over.
  bool Deeper() {
    ++skipping_;
    return true;
  }
  // The end of an array or object inside what is passed over; at the end of
  // the outermost, an element passed over whole is complete.
  bool EndSkipped() {
    if (--skipping_ > 0 || !open_.empty()) return true;
    return take_(element_);
  }
  bool NotAnArray(const Json& v) {
    say_(in_.line(), 0, "not an array of areas but " + KindOf(v));
    return false;
  }
  void Begin() {
    // A table grown by an object of many keys is let go rather than
    // cleared bucket by bucket for each object after it.
    if (keyAt_.bucket_count() > 1024)
      decltype(keyAt_)().swap(keyAt_);
    else
      keyAt_.clear();
    element_.keyLines.clear();
    element_.repeated.clear();
    element_.index = ++count_;
    element_.line = in_.line();
  }
  // Where a value inside the element goes: after the last in an array, or
  // to the key just read.
  Json* Place(Json v) {
    Json& in = *open_.back();
    if (in.is_array()) {
      in.push_back(std::move(v));
      return &in.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool Value(Json v) {
    if (!inArray_) return NotAnArray(v);
    if (!open_.empty()) {
      Place(std::move(v));
      return true;
    }
    Begin();
    element_.value = std::move(v);
    return take_(element_);
  }
  bool Open(Json v) {
    if (!inArray_) return NotAnArray(v);
    // Only an element's object and the arrays its keys are given are read
    // into: no setting takes anything deeper.
    const bool into = open_.empty() ? v.is_object() : open_.size() == 1 && v.is_array();
    if (!open_.empty()) {
      Json* placed = Place(std::move(v));
      if (into)
        open_.push_back(placed);
      else
        skipping_ = 1;
      return true;
    }
    Begin();
    // An object takes the room of the one before it.
    if (v.is_object() && element_.value.is_object())
      element_.value.get_ref<Json::object_t&>().clear();
    else
      element_.value = std::move(v);
    discard_ = nullptr;
    if (into)
      open_.push_back(&element_.value);
    else
      skipping_ = 1;
    return true;
  }
  bool Close() {
    open_.pop_back();
    return !open_.empty() || take_(element_);
  }

  JsonBytes& in_;
  std::function<bool(const Element&)> take_;
  Say say_;
  bool inArray_ = false;
  bool started_ = false;     // the parser has told an event
  bool afterKey_ = false;    // the last event was a key
  size_t skipping_ = 0;      // how deep inside what is passed over
  size_t count_ = 0;
  Element element_;
  std::vector<Json*> open_;  // the element's arrays and objects being read, the element first
  Json* slot_ = nullptr;     // where the value of the key just read goes
  Json discard_;             // the value of a key given again
  std::unordered_multimap<uint64_t, size_t> keyAt_;  // the hash of each of the element's keys, and its place
};

// ---------------------------------------------------------------- the objects

// Each object of the array applied in turn: to its record of the file as
// read (changed in place), or to a new area after the last.
class Import {
 public:
  Import(const AreaFileType& table, std::string fileName, std::string inputName, std::vector<uint8_t>& records,
         size_t count, const records::AkaAddresses* akas, Say say)
      : table_(table),
        size_(table.recordSize),
        // The host numbers a message area in 16 bits; the desktop shows
        // six digits of a record number.
        maxAreas_(table.maxAreas ? table.maxAreas : desktop::MaxRecordNumber),
        areaNumber_(table.areaNumber ? &*table.areaNumber : nullptr),
        replyBoard_(table.Find("replyBoard")),
        akaIndex_(table.Find("akaIndex")),
        aka_(table.Find("aka")),
        fileName_(std::move(fileName)),
        inputName_(std::move(inputName)),
        records_(records),
        count_(count),
        akas_(akas),
        say_(std::move(say)),
        setBy_(count, 0) {}

  // False when no more is to be read: the object would be one area more
  // than the list may hold.
  bool Take(const Element& e);

  size_t changed() const { return changed_; }  // records of the file that changed
  size_t addedCount() const { return added_.size() / size_; }
  std::vector<uint8_t>& added() { return added_; }  // the new areas, in order

 private:
  // A record number given as Key: the number, or why it is none (then a
  // number beyond the file is still given, for the object's label).
  struct Number {
    std::optional<int64_t> n;
    std::string problem;
  };
  // Within: how many records there are to name.
  Number RecordNumber(const Json& j, std::string_view key, size_t within) const;
  void CheckAddress(const uint8_t* rec, const Json& given, uint64_t line, const std::string& label);
  std::string Unknown(const std::string& key) const;
  void Finding(uint64_t line, const std::string& text) {
    ++findings_;
    say_(line, 0, text);
  }

  const AreaFileType& table_;
  const size_t size_;
  const size_t maxAreas_;
  const records::Field* areaNumber_;
  const Setting* replyBoard_;
  const Setting* akaIndex_;
  const Setting* aka_;
  const std::string fileName_, inputName_;
  std::vector<uint8_t>& records_;
  const size_t count_;
  const records::AkaAddresses* akas_;
  Say say_;
  std::vector<uint32_t> setBy_;  // the object that names each record, from 1; 0 for none
  std::vector<uint8_t> added_, was_, scratch_;
  size_t changed_ = 0, findings_ = 0;
};

Import::Number Import::RecordNumber(const Json& j, std::string_view key, size_t within) const {
  Number r;
  const ValueFromJson v = FromJson(j);
  if (!v.refusal.empty()) {
    r.problem = std::string(key) + ": " + v.refusal;
  } else if (v.value.kind != FieldValue::Kind::Number) {
    r.problem = std::string(key) + ": must be a record number";
  } else {
    r.n = v.value.number;
    if (*r.n < 1)
      r.problem = std::string(key) + ": " + std::to_string(*r.n) + " is no record number (they begin at 1)";
    else if (static_cast<uint64_t>(*r.n) > within)
      r.problem = (key == "record" ? "" : std::string(key) + ": ") + "record " + std::to_string(*r.n) + " is beyond the " +
                  Plural(count_, "record", "records") + " of " + fileName_ +
                  (within > count_ ? " and the " + Plural(within - count_, "area", "areas") + " added before it" : "");
  }
  return r;
}

std::string Import::Unknown(const std::string& key) const {
  std::string s = "unknown field " + Dump(Json(key));
  for (const Setting& f : table_.settings)
    if (kept::UpperCase(f.name) == kept::UpperCase(key)) return s + " (the field is \"" + std::string(f.name) + "\")";
  // A field of another area file (echoTag for MSGAREAS.PB, which does not
  // say where it keeps one; a message field for FILECFG.PRO).
  for (const AreaFileType* other : {&areas::FileAreas(), &areas::Messages(), &areas::MsgAreas()})
    if (other != &table_ && other->Find(key)) return fileName_ + " has no " + key;
  return s;
}

// With both aka and akaIndex given, akaIndex is set, and aka must be the
// address it names (or null where it names none).
void Import::CheckAddress(const uint8_t* rec, const Json& given, uint64_t line, const std::string& label) {
  const ValueFromJson v = FromJson(given);
  if (!v.refusal.empty()) {
    Finding(line, label + ": aka: " + v.refusal);
    return;
  }
  if (v.value.kind == FieldValue::Kind::None) {
    if (areas::Show(rec, *aka_, akas_).kind == FieldValue::Kind::None) return;
  } else {
    scratch_.assign(rec, rec + size_);
    if (auto why = areas::Read(scratch_.data(), *aka_, v.value, akas_)) {
      Finding(line, label + ": aka: " + Cp437AsUtf8(*why));
      return;
    }
    if (records::GetU16(scratch_.data(), aka_->field) == records::GetU16(rec, aka_->field)) return;
  }
  Finding(line, label + ": aka " + Dump(given) + " disagrees with akaIndex " +
                    std::to_string(records::GetU16(rec, akaIndex_->field)) + ", which is " +
                    Cp437AsUtf8(areas::ShowText(rec, *akaIndex_, akas_)));
}

bool Import::Take(const Element& e) {
  const size_t before = findings_;
  std::string label = "object " + std::to_string(e.index);
  if (!e.value.is_object()) {
    Finding(e.line, label + ": not an object but " + KindOf(e.value));
    return true;
  }
  const Json& o = e.value;
  auto lineOf = [&](std::string_view key) {
    size_t i = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++i)
      if (it.key() == key) return e.keyLines[i];
    return e.line;
  };
  const auto recordAt = o.find("record"), likeAt = o.find("like");
  const bool isNew = recordAt == o.end();

  // Which record, and the object's label for every finding.
  Number record;
  std::optional<size_t> target;  // the record changed, from 0
  if (!isNew) {
    record = RecordNumber(*recordAt, "record", count_);
    if (record.n) {
      label += " (record " + std::to_string(*record.n);
      if (record.problem.empty()) {
        target = static_cast<size_t>(*record.n - 1);
        const std::string_view name = records::TextView(&records_[*target * size_], table_.name);
        if (!name.empty()) label += " " + Dump(Json(Cp437AsUtf8(name)));
      }
      label += ")";
    }
  } else {
    const auto name = o.find("name");
    label += name != o.end() && name->is_string() ? " (new area " + Dump(*name) + ")" : " (new area)";
  }
  if (isNew && count_ + addedCount() >= maxAreas_) {
    // Refused before the areas grow any further, whatever follows.
    Finding(e.line, label + ": would be area " + std::to_string(count_ + addedCount() + 1) + " of " + fileName_ +
                        (areaNumber_ ? ", and the host numbers message areas only up to "
                                     : ", and the desktop shows at most ") +
                        std::to_string(maxAreas_) + "; the rest of " + inputName_ + " is not read");
    return false;
  }
  if (!record.problem.empty()) Finding(lineOf("record"), label + ": " + record.problem);
  std::optional<size_t> like;  // the record copied, from 0: of the file, or an area added before
  if (likeAt != o.end()) {
    if (!isNew) {
      Finding(lineOf("like"), label + ": like goes only with a new area, an object without record");
    } else {
      const Number n = RecordNumber(*likeAt, "like", count_ + addedCount());
      if (n.problem.empty())
        like = static_cast<size_t>(*n.n - 1);
      else
        Finding(lineOf("like"), label + ": " + n.problem);
    }
  }
  for (const auto& [key, line] : e.repeated) Finding(line, label + ": " + KeyText(key) + " is given twice");
  if (target) {
    uint32_t& by = setBy_[*target];
    if (by)
      Finding(lineOf("record"), label + ": record " + std::to_string(*target + 1) + " is named by object " +
                                    std::to_string(by) + " as well");
    else
      by = static_cast<uint32_t>(e.index);
  }

  // The bytes the fields go into.
  uint8_t* rec;
  if (target) {
    rec = &records_[*target * size_];
    was_.assign(rec, rec + size_);
  } else if (isNew) {
    const size_t at = added_.size(), number = count_ + addedCount() + 1;
    added_.resize(at + size_, 0);
    rec = &added_[at];
    if (like) {
      const uint8_t* from = *like < count_ ? &records_[*like * size_] : &added_[(*like - count_) * size_];
      std::copy(from, from + size_, rec);
    }
    // A save numbers every message area by its place: so is the new one
    // (a copy would carry the other area's number). A copy of an area whose
    // replies stay in it keeps its replies in itself.
    if (areaNumber_) records::SetU16(rec, *areaNumber_, static_cast<uint16_t>(number));
    if (replyBoard_ && like && records::GetI16(rec, replyBoard_->field) == static_cast<int64_t>(*like + 1) &&
        number <= INT16_MAX)
      records::SetI16(rec, replyBoard_->field, static_cast<int16_t>(number));
  } else {
    // A record that cannot be told: its fields are still checked.
    scratch_.assign(size_, 0);
    rec = scratch_.data();
  }

  const bool bothAka = akaIndex_ && aka_ && o.contains("akaIndex") && o.contains("aka");
  bool akaIndexTaken = true;
  size_t i = 0;
  for (auto it = o.begin(); it != o.end(); ++it, ++i) {
    const std::string& key = it.key();
    if (key == "record" || key == "like") continue;
    const uint64_t line = e.keyLines[i];
    const Setting* f = table_.Find(key);
    if (!f) {
      Finding(line, label + ": " + Unknown(key));
      continue;
    }
    if (bothAka && f == aka_) continue;
    const ValueFromJson v = FromJson(it.value());
    std::optional<std::string> why;
    if (!v.refusal.empty())
      why = v.refusal;
    else if (auto refused = areas::Read(rec, *f, v.value, akas_))
      why = Cp437AsUtf8(*refused);
    if (why) {
      Finding(line, label + ": " + key + ": " + *why);
      if (f == akaIndex_) akaIndexTaken = false;
    }
  }
  if (bothAka && akaIndexTaken) CheckAddress(rec, *o.find("aka"), lineOf("aka"), label);
  if (target && findings_ == before && !std::equal(was_.begin(), was_.end(), rec)) ++changed_;
  return true;
}

// ---------------------------------------------------------------- output

std::string Summary(const std::string& file, size_t changed, size_t added) {
  return file + ": " + Plural(changed, "record", "records") + " changed, " + std::to_string(added) + " added";
}

// Each change as record, field, old and new value, as --list shows them;
// an added area with every field and no old value.
bool PrintChanges(const AreaFileType& table, std::span<const uint8_t> old, std::span<const uint8_t> now,
                  std::span<const uint8_t> added, const records::AkaAddresses* akas, std::ostream& out) {
  const size_t size = table.recordSize;
  std::string text;
  auto flush = [&](bool always) {
    if (!always && text.size() < (size_t{1} << 16)) return true;
    out << text;
    text.clear();
    return static_cast<bool>(out);
  };
  for (size_t r = 0; r * size < now.size(); ++r) {
    const uint8_t* a = old.data() + r * size;
    const uint8_t* b = now.data() + r * size;
    if (std::equal(a, a + size, b)) continue;
    for (const Setting& f : table.settings) {
      const FieldValue x = areas::Show(a, f, akas), y = areas::Show(b, f, akas);
      if (x == y) continue;
      text += std::to_string(r + 1) + "\t" + std::string(f.name) + "\t" + ListedValue(x) + "\t" + ListedValue(y) + "\n";
    }
    if (!flush(false)) return false;
  }
  const size_t count = now.size() / size;
  for (size_t r = 0; r * size < added.size(); ++r) {
    const uint8_t* b = added.data() + r * size;
    for (const Setting& f : table.settings)
      text += std::to_string(count + r + 1) + "\t" + std::string(f.name) + "\t\t" +
              ListedValue(areas::Show(b, f, akas)) + "\n";
    if (!flush(false)) return false;
  }
  return flush(true);
}

}  // namespace

int ApplyAreas(const ApplyRequest& request, std::ostream& out, std::ostream& err) {
  AreaTarget target;
  if (!OpenAreaTarget(request.kind, target, err)) return 2;
  const AreaFileType& table = *target.type;
  const storage::AreaFile& file = target.file;
  std::vector<uint8_t>& records = target.records;
  const records::AkaAddresses* aka = target.aka();
  size_t findings = 0;
  const size_t count = target.count();
  if (target.leftOver) {
    err << "zantor: " << LeftOver(file.path, target.leftOver, table.recordSize) << "\n";
    ++findings;
  }
  // What a dry run compares the changes with.
  std::vector<uint8_t> old;
  if (request.dryRun) old = records;

  // Every object, checked and applied to the records in memory.
  Say say = [&](uint64_t line, uint64_t column, const std::string& text) {
    ++findings;
    err << "zantor: " << request.inputName << ":" << line;
    if (column) err << ":" << column;
    err << ": " << text << "\n";
  };
  Import import(table, file.path, request.inputName, records, count, aka, say);
  JsonBytes input(request.input);
  ArrayReader reader(input, [&](const Element& e) { return import.Take(e); }, say);
  if (Json::sax_parse(input.begin(), input.end(), &reader, nlohmann::json::input_format_t::json, true))
    if (auto nul = input.StoppedAtNul()) say(nul->line, nul->column, "a NUL byte, which JSON does not allow");
  if (!input.error().empty()) {
    err << "zantor: " << request.inputName << ": " << input.error() << "\n";
    return 2;
  }
  if (findings) {
    err << "zantor: " << Plural(findings, "finding", "findings") << "; " << file.path << " was not written\n";
    return 1;
  }

  const size_t changed = import.changed(), added = import.addedCount();
  if (request.dryRun) {
    if (!PrintChanges(table, old, records, import.added(), aka, out)) return 2;  // the caller says why
    out << Summary(file.path, changed, added) << "; a dry run, nothing was written\n";
    return 0;
  }
  if (changed == 0 && added == 0) {
    out << Summary(file.path, 0, 0) << "; nothing was written\n";
    return 0;
  }

  // The new contents in one piece: the records, then the new areas. The
  // file as it was is read again by Replace, under the lock, for the backup.
  if (added) {
    records.reserve(records.size() + import.added().size());
    records.insert(records.end(), import.added().begin(), import.added().end());
    std::vector<uint8_t>().swap(import.added());
  }
  const auto written = WriteAreaTarget(target, records, err);
  if (!written) return 2;
  if (*written == storage::ReplaceOutcome::Same)
    out << Summary(file.path, 0, 0) << "; nothing was written\n";
  else
    out << Summary(file.path, changed, added) << "\n";
  return 0;
}

}  // namespace zantor::app
