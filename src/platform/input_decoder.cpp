#include "platform/input_decoder.h"

#include <cwchar>

#include "platform/cp437.h"
#include "platform/glyphs.h"

namespace zantor::platform {

namespace {

constexpr uint8_t EscChar = 0x1B;
constexpr size_t MaxSequence = 32;  // longer is garbage, not a key

bool IsParam(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Semicolon-separated decimal numbers; an empty field counts as 1 (the
// default of a control sequence parameter). Nothing for any other byte.
std::optional<std::vector<int>> Numbers(std::string_view s) {
  std::vector<int> out;
  if (s.empty()) return out;
  int n = 0;
  bool digits = false;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ';') {
      out.push_back(digits ? n : 1);
      n = 0;
      digits = false;
    } else if (s[i] >= '0' && s[i] <= '9') {
      if (n < 100000) n = n * 10 + (s[i] - '0');
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The DOS codes of extended keys: plain, with Shift, with Ctrl, with Alt.
struct ModRow {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ModRow ModRows[] = {
    {scan::F1, 84, 94, 104},          {scan::F2, 85, 95, 105},          {scan::F3, 86, 96, 106},
    {scan::F4, 87, 97, 107},          {scan::F5, 88, 98, 108},          {scan::F6, 89, 99, 109},
    {scan::F7, 90, 100, 110},         {scan::F8, 91, 101, 111},         {scan::F9, 92, 102, 112},
    {scan::F10, 93, 103, 113},        {scan::F11, 135, 137, 139},       {scan::F12, 136, 138, 140},
    {scan::Home, scan::Home, 119, 151}, {scan::Up, scan::Up, 141, 152},     {scan::PgUp, scan::PgUp, 132, 153},
    {scan::Left, scan::Left, 115, 155}, {scan::Right, scan::Right, 116, 157}, {scan::End, scan::End, 117, 159},
    {scan::Down, scan::Down, 145, 160}, {scan::PgDn, scan::PgDn, 118, 161}, {scan::Ins, scan::Ins, 146, 162},
    {scan::Del, scan::Del, 147, 163},   {scan::Tab, scan::Tab, 148, 165},
};

constexpr Key BackTab = key::ShiftTab;

// The scan code of the key of a punctuation character, which Alt with that
// key gives.
uint8_t PunctuationScan(uint8_t ch) {
  switch (ch) {
    case '[': case '{': return 26;
    case ']': case '}': return 27;
    case ';': case ':': return 39;
    case '\'': case '"': return 40;
    case '`': case '~': return 41;
    case '\\': case '|': return 43;
    case ',': case '<': return 51;
    case '.': case '>': return 52;
    default: return 53;  // '/' and '?'
  }
}

}  // namespace

std::optional<Key> ModifiedKey(Key base, int mods) {
  if (mods & keymod::Meta) mods |= keymod::Alt;
  if ((mods & (keymod::Shift | keymod::Alt | keymod::Ctrl)) == 0) return base;
  if (base == key::Tab) base = BackTab;  // Tab with modifiers is looked up as an extended key
  if (!base.extended()) return base;     // Shift-Enter and the like: the key itself
  for (const ModRow& r : ModRows) {
    if (r.plain != base.scan()) continue;
    uint8_t s = (mods & keymod::Alt) ? r.alt : (mods & keymod::Ctrl) ? r.ctrl : r.shift;
    return Key::Extended(s);
  }
  return std::nullopt;
}

std::vector<KeySequence> BuiltinKeySequences() {
  std::vector<KeySequence> v = {
      // Cursor keys, normal (CSI) and application (SS3) forms.
      {"\x1b[A", key::Up}, {"\x1b[B", key::Down}, {"\x1b[C", key::Right}, {"\x1b[D", key::Left},
      {"\x1bOA", key::Up}, {"\x1bOB", key::Down}, {"\x1bOC", key::Right}, {"\x1bOD", key::Left},
      // Home and End in all three forms.
      {"\x1b[H", key::Home}, {"\x1b[F", key::End}, {"\x1bOH", key::Home}, {"\x1bOF", key::End},
      {"\x1b[1~", key::Home}, {"\x1b[4~", key::End}, {"\x1b[7~", key::Home}, {"\x1b[8~", key::End},
      // The editing block.
      {"\x1b[2~", key::Ins}, {"\x1b[3~", key::Del}, {"\x1b[5~", key::PgUp}, {"\x1b[6~", key::PgDn},
      // Function keys: VT100 F1-F4, VT220 and rxvt numbers, Linux console F1-F5.
      {"\x1bOP", key::F(1)}, {"\x1bOQ", key::F(2)}, {"\x1bOR", key::F(3)}, {"\x1bOS", key::F(4)},
      {"\x1b[11~", key::F(1)}, {"\x1b[12~", key::F(2)}, {"\x1b[13~", key::F(3)}, {"\x1b[14~", key::F(4)},
      {"\x1b[15~", key::F(5)}, {"\x1b[17~", key::F(6)}, {"\x1b[18~", key::F(7)}, {"\x1b[19~", key::F(8)},
      {"\x1b[20~", key::F(9)}, {"\x1b[21~", key::F(10)}, {"\x1b[23~", key::F(11)}, {"\x1b[24~", key::F(12)},
      {"\x1b[[A", key::F(1)}, {"\x1b[[B", key::F(2)}, {"\x1b[[C", key::F(3)}, {"\x1b[[D", key::F(4)},
      {"\x1b[[E", key::F(5)},
      // Shift-Tab, keypad Enter.
      {"\x1b[Z", BackTab}, {"\x1bOM", key::Enter},
      // The keypad's operators in its application mode (a terminal that an
      // earlier program left in it): the characters of the keys. Its digit
      // keys are the cursor keys there, as terminfo has them (ka1 ...).
      {"\x1bOk", key::Char('+')}, {"\x1bOm", key::Char('-')}, {"\x1bOj", key::Char('*')}, {"\x1bOo", key::Char('/')},
      // rxvt's Ctrl forms.
      {"\x1bOa", key::Extended(141)}, {"\x1bOb", key::Extended(145)}, {"\x1bOc", key::Extended(scan::CtrlRight)},
      {"\x1bOd", key::Extended(scan::CtrlLeft)}, {"\x1b[5^", key::CtrlPgUp}, {"\x1b[6^", key::CtrlPgDn},
      {"\x1b[7^", key::Extended(scan::CtrlHome)}, {"\x1b[8^", key::Extended(scan::CtrlEnd)},
  };
  return v;
}

TextEncoding TextEncoding::Latin1() {
  TextEncoding e;
  e.utf8Only = false;
  for (int b = 0x80; b <= 0xFF; ++b) e.single[b - 0x80] = static_cast<char32_t>(b);
  return e;
}

TextEncoding TextEncoding::OfLocale() {
  if (LocaleIsUtf8()) return Utf8();
  TextEncoding e = Latin1();
  for (int b = 0x80; b <= 0xFF; ++b)
    if (const std::wint_t w = std::btowc(b); w != WEOF) e.single[b - 0x80] = static_cast<char32_t>(w);
  return e;
}

InputDecoder::InputDecoder(std::span<const KeySequence> terminalKeys, const TextEncoding& encoding)
    : encoding_(encoding) {
  for (const KeySequence& k : BuiltinKeySequences()) AddSequence(k.bytes, k.key);
  for (const KeySequence& k : terminalKeys) AddSequence(k.bytes, k.key);
}

void InputDecoder::AddSequence(std::string_view bytes, Key k) {
  if (bytes.size() < 2 || bytes.size() > MaxSequence || static_cast<uint8_t>(bytes[0]) != EscChar) return;
  table_.insert_or_assign(std::string(bytes), k);
}

std::optional<InputEvent> InputDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

void InputDecoder::DropAll() {
  events_.clear();
  pending_.clear();
  text_.clear();
  skipping_ = false;
}

std::optional<uint64_t> InputDecoder::Deadline() const {
  if (pending_.empty() && text_.empty() && !skipping_) return std::nullopt;
  return lastByteMs_ + EscTimeoutMs;
}

void InputDecoder::Feed(std::string_view bytes, uint64_t nowMs) {
  Timeout(nowMs);
  lastByteMs_ = nowMs;
  for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

void InputDecoder::Timeout(uint64_t nowMs) {
  // Settling can leave a byte waiting again (of Esc Esc, the second Esc is
  // read afresh); it has waited as long as the first.
  for (auto due = Deadline(); due && nowMs >= *due; due = Deadline()) Settle();
}

void InputDecoder::Settle() {
  BreakText();  // half a UTF-8 character
  skipping_ = false;
  if (pending_.empty()) return;
  std::string p = std::move(pending_);
  pending_.clear();
  if (p.size() == 1) {
    PushKey(key::Esc);
  } else if (auto it = table_.find(p); it != table_.end()) {
    PushKey(it->second);
  } else if (p.size() == 2) {
    EscPair(static_cast<uint8_t>(p[1]));  // Esc [ or Esc O alone: Alt-[ or Alt-O
  }
  // Otherwise a sequence broken off half-way: dropped whole.
}

void InputDecoder::Byte(uint8_t b) {
  if (skipping_) {  // the rest of an overlong sequence, up to its final byte
    if (IsParam(b) || IsIntermediate(b)) return;
    skipping_ = false;
    if (IsFinal(b)) return;
  }
  if (!pending_.empty())
    EscByte(b);
  else if (!text_.empty() || b >= 0x80)
    TextByte(b);
  else
    PlainByte(b);
}

void InputDecoder::PlainByte(uint8_t b) {
  switch (b) {
    case EscChar: pending_.assign(1, static_cast<char>(b)); return;
    case 0x7F: case 0x08: PushKey(key::Backspace); return;
    case 0x00: PushKey(key::Extended(3)); return;  // Ctrl-@, an extended key in DOS
    default: PushKey(key::Char(b)); return;
  }
}

void InputDecoder::TextByte(uint8_t b) {
  if (text_.empty()) {
    if (b >= 0xC2 && b <= 0xF4)
      text_.assign(1, static_cast<char>(b));
    else
      SingleByte(b);
    return;
  }
  if ((b & 0xC0) != 0x80) {  // the character broke off: its bytes alone, then b afresh
    BreakText();
    Byte(b);
    return;
  }
  text_ += static_cast<char>(b);
  uint8_t lead = static_cast<uint8_t>(text_[0]);
  size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (text_.size() < want) return;
  std::u32string cs = Utf8Decode(text_);
  text_.clear();
  if (cs.size() == 1) Char32(cs[0]);
}

void InputDecoder::BreakText() {
  for (char c : text_) SingleByte(static_cast<uint8_t>(c));
  text_.clear();
}

void InputDecoder::SingleByte(uint8_t b) {
  // In UTF-8 a stray continuation byte or an invalid lead: dropped.
  if (encoding_.utf8Only) return;
  if (const char32_t c = encoding_.single[b - 0x80]) Char32(c);
}

void InputDecoder::Char32(char32_t c) {
  // A C1 control is not typed text, nor is a character below 0x80 here (an
  // overlong UTF-8 form).
  if (c < 0xA0) return;
  // A typed character is its byte of the upper half. The graphic forms of
  // the control bytes are shown on the screen but are not typed as Ctrl
  // keys: like the characters the code page lacks, they have no byte here.
  const auto b = UnicodeToCp437(c);
  PushKey(b && *b >= 0x80 ? key::Char(*b) : key::NotInCodePage);
}

bool InputDecoder::IsTablePrefix(std::string_view s) const {
  auto it = table_.lower_bound(s);
  if (it != table_.end() && it->first == s) ++it;
  return it != table_.end() && it->first.size() > s.size() && std::string_view(it->first).starts_with(s);
}

InputDecoder::Shape InputDecoder::Classify() const {
  const std::string& p = pending_;
  size_t n = p.size();
  if (n == 1) return Shape::Incomplete;
  auto at = [&](size_t i) { return static_cast<uint8_t>(p[i]); };
  if (at(1) != '[' && at(1) != 'O') return n == 2 ? Shape::EscPair : Shape::Invalid;
  if (n == 2) return Shape::Incomplete;
  if (at(1) == '[' && at(2) == 'M') return n < 6 ? Shape::Incomplete : Shape::Complete;  // X10 mouse
  if (at(1) == '[' && at(2) == '[') {  // Linux console F1-F5
    if (n == 3) return Shape::Incomplete;
    return IsFinal(at(3)) ? Shape::Complete : Shape::Invalid;
  }
  size_t i = 2;
  while (i < n && IsParam(at(i))) ++i;
  if (at(1) == '[')
    while (i < n && IsIntermediate(at(i))) ++i;
  if (i == n) return n >= MaxSequence ? Shape::Overlong : Shape::Incomplete;
  return (i == n - 1 && IsFinal(at(i))) ? Shape::Complete : Shape::Invalid;
}

void InputDecoder::EscByte(uint8_t b) {
  pending_ += static_cast<char>(b);
  auto exact = table_.find(pending_);
  bool longer = IsTablePrefix(pending_);
  if (exact != table_.end() && !longer) {
    pending_.clear();
    PushKey(exact->second);
    return;
  }
  switch (Classify()) {
    case Shape::Incomplete: return;
    case Shape::Complete: Complete(); return;
    case Shape::EscPair:
      if (longer) return;
      pending_.clear();
      EscPair(b);
      return;
    case Shape::Overlong:
      pending_.clear();
      skipping_ = true;
      return;
    case Shape::Invalid:
      if (longer) return;
      // Not a sequence after all: what came before b is dropped, b is read
      // afresh (it may be an Esc starting the next sequence).
      pending_.clear();
      Byte(b);
      return;
  }
}

void InputDecoder::EscPair(uint8_t b) {
  static constexpr std::string_view altPunct = "[]{};:'\"`~\\|,<.>/?";
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
    PushKey(key::Alt(static_cast<char>(b)));
  } else if (b >= '0' && b <= '9') {
    PushKey(key::Extended(static_cast<uint8_t>(b == '0' ? 129 : 119 + (b - '0'))));
  } else if (b == '-' || b == '_') {
    PushKey(key::Extended(130));
  } else if (b == '=' || b == '+') {
    PushKey(key::Extended(131));
  } else if (b == 0x7F || b == 0x08) {
    PushKey(key::Extended(scan::Backspace));
  } else if (altPunct.find(static_cast<char>(b)) != std::string_view::npos) {
    PushKey(key::Extended(PunctuationScan(b)));
  } else {  // no Alt form: Esc, then the byte as itself
    PushKey(key::Esc);
    Byte(b);
  }
}

void InputDecoder::Complete() {
  std::string p = std::move(pending_);
  pending_.clear();
  if (auto it = table_.find(p); it != table_.end()) {
    PushKey(it->second);
    return;
  }
  if (p[1] == '[' && p[2] == 'M') {
    DecodeX10Mouse(static_cast<uint8_t>(p[3]), static_cast<uint8_t>(p[4]), static_cast<uint8_t>(p[5]));
    return;
  }
  if (p[1] == '[' && p[2] == '<') {
    DecodeSgrMouse(std::string_view(p).substr(3, p.size() - 4), p.back());
    return;
  }
  DecodeModified(p);  // anything else is not a key: dropped
}

bool InputDecoder::DecodeModified(std::string_view seq) {
  char final = seq.back();
  bool csi = seq[1] == '[';
  auto nums = Numbers(seq.substr(2, seq.size() - 3));
  if (!nums) return false;
  std::optional<Key> base;
  int mods = 0;
  auto lookup = [&](const std::string& s) -> std::optional<Key> {
    auto it = table_.find(s);
    if (it == table_.end()) return std::nullopt;
    return it->second;
  };
  if (final == '~') {
    // CSI n ; m ~
    if (!csi || nums->size() != 2) return false;
    base = lookup("\x1b[" + std::to_string((*nums)[0]) + "~");
    mods = (*nums)[1] - 1;
  } else {
    // CSI 1 ; m X, and the older CSI m X / SS3 m X
    if (nums->size() == 2 && (*nums)[0] == 1)
      mods = (*nums)[1] - 1;
    else if (nums->size() == 1)
      mods = (*nums)[0] - 1;
    else
      return false;
    base = lookup(std::string("\x1b[") + final);
    if (!base) base = lookup(std::string("\x1bO") + final);
  }
  if (!base || mods < 0) return false;
  auto k = ModifiedKey(*base, mods);
  if (!k) return false;
  PushKey(*k);
  return true;
}

namespace {
std::optional<MouseAction> ButtonAction(int button, bool down) {
  switch (button) {
    case 0: return down ? MouseAction::LeftDown : MouseAction::LeftUp;
    case 1: return down ? MouseAction::MiddleDown : MouseAction::MiddleUp;
    case 2: return down ? MouseAction::RightDown : MouseAction::RightUp;
    default: return std::nullopt;
  }
}
}  // namespace

bool InputDecoder::DecodeSgrMouse(std::string_view params, char final) {
  auto nums = Numbers(params);
  if (!nums || nums->size() != 3 || (final != 'M' && final != 'm')) return false;
  int b = (*nums)[0], x = (*nums)[1], y = (*nums)[2];
  if (x < 1 || y < 1) return true;  // no cell: cells count from 1
  MouseEvent e{MouseAction::Move, x, y};
  if (b & 64) {
    if (final == 'm' || (b & 3) > 1) return true;  // sideways wheel, or a wheel "release"
    e.action = (b & 1) ? MouseAction::WheelDown : MouseAction::WheelUp;
  } else if (b & 32) {
    e.action = MouseAction::Move;
  } else if (auto a = ButtonAction(b & 3, final == 'M')) {
    e.action = *a;
    if (final == 'M') lastUp_ = *ButtonAction(b & 3, false);
  } else {
    e.action = lastUp_;
  }
  events_.push_back(InputEvent::Mouse(e));
  return true;
}

void InputDecoder::DecodeX10Mouse(uint8_t cb, uint8_t cx, uint8_t cy) {
  int b = cb - 32, x = cx - 32, y = cy - 32;
  if (b < 0 || x < 1 || y < 1) return;
  MouseEvent e{MouseAction::Move, x, y};
  if (b & 64) {
    if ((b & 3) > 1) return;
    e.action = (b & 1) ? MouseAction::WheelDown : MouseAction::WheelUp;
  } else if (b & 32) {
    e.action = MouseAction::Move;
  } else if (auto a = ButtonAction(b & 3, true)) {  // X10 reports presses by button...
    e.action = *a;
    lastUp_ = *ButtonAction(b & 3, false);
  } else {
    e.action = lastUp_;  // ...and a release without saying which
  }
  events_.push_back(InputEvent::Mouse(e));
}

}  // namespace zantor::platform
