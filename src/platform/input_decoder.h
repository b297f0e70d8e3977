// Turns the bytes a terminal sends into key and mouse events: one table of
// escape sequences (the built-in xterm, VT220 and Linux console forms, with
// the terminfo key strings of the terminal on top), the xterm modifier forms,
// SGR 1006 and X10 mouse reports, Esc-prefixed Alt keys, the keypad in its
// application mode and UTF-8 text.
//
// The decoder owns no clock: every byte comes with the time it was read, and
// a sequence that stops half-way is settled by Timeout() once EscTimeoutMs
// have passed without a further byte (a lone Esc becomes the Esc key).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace zantor::platform {

// A byte sequence a terminal sends for a key.
struct KeySequence {
  std::string bytes;
  Key key;
};

// xterm modifier bits, as in the parameter m - 1 of "CSI n ; m ~".
namespace keymod {
constexpr int Shift = 1, Alt = 2, Ctrl = 4, Meta = 8;
}

// The DOS key of an extended key held with modifiers (keymod bits): Ctrl-PgUp,
// Alt-F10, Shift-F1 and so on. Alt wins over Ctrl, Ctrl over Shift; nothing
// when DOS had no code for the combination.
std::optional<Key> ModifiedKey(Key base, int mods);

// The sequences xterm, VT220-style terminals, rxvt and the Linux console send
// for the keys without modifiers, whatever TERM says.
std::vector<KeySequence> BuiltinKeySequences();

// The key strings of the terminal whose terminfo entry is loaded now (after
// newterm or setupterm): function keys with their Shift/Ctrl/Alt variants,
// cursor and editing keys, and the extended names such as kPRV5 and kNXT5.
std::vector<KeySequence> TerminfoKeySequences();

// The same for a named terminal type, read from the terminfo database without
// touching the terminal in use; empty when the type is unknown.
std::vector<KeySequence> TerminfoKeySequencesFor(const char* term);

// How bytes of 0x80 and above are read. In a UTF-8 locale as UTF-8, and a
// byte that is part of no character is dropped. Otherwise as UTF-8 where the
// bytes form it (many terminals send UTF-8 whatever the locale says), and
// where they do not, one character a byte from a character set of one byte
// per character.
struct TextEncoding {
  bool utf8Only = true;
  // The character of each byte 0x80 to 0xFF read alone (0 for none); used
  // when utf8Only is false.
  std::array<char32_t, 128> single{};

  static TextEncoding Utf8() { return {}; }
  static TextEncoding Latin1();
  // The locale in force (LC_CTYPE): UTF-8, or the bytes of its character set
  // (ISO-8859-15, KOI8-R ...), and Latin-1 for a byte it has no character
  // for (the C locale has none above 0x7F).
  static TextEncoding OfLocale();
};

class InputDecoder {
 public:
  // How long a sequence may pause between two bytes before what has come is
  // taken as complete (a lone Esc as the Esc key).
  static constexpr uint64_t EscTimeoutMs = 50;

  // The built-in forms, with the given key strings (usually the terminal's
  // terminfo strings) taking precedence where they differ.
  explicit InputDecoder(std::span<const KeySequence> terminalKeys = {},
                        const TextEncoding& encoding = TextEncoding::Utf8());

  // Adds or replaces one sequence of the table; only sequences that start
  // with Esc and have at least two bytes are taken.
  void AddSequence(std::string_view bytes, Key key);

  // Decodes bytes read at nowMs. A sequence left pending by earlier bytes that
  // has waited EscTimeoutMs is settled first.
  void Feed(std::string_view bytes, uint64_t nowMs);
  // Settles a pending sequence once it has waited EscTimeoutMs.
  void Timeout(uint64_t nowMs);
  // When Timeout() will settle the pending bytes; nothing when none wait.
  std::optional<uint64_t> Deadline() const;

  bool HasEvent() const { return !events_.empty(); }
  std::optional<InputEvent> Next();
  // Forgets the events decoded so far and the bytes of a sequence under way.
  void DropAll();

 private:
  enum class Shape : uint8_t { Incomplete, Complete, Invalid, Overlong, EscPair };

  void Settle();
  void Byte(uint8_t b);
  void PlainByte(uint8_t b);
  void TextByte(uint8_t b);
  void SingleByte(uint8_t b);  // a byte of 0x80 and above that is no part of a UTF-8 character
  void EscByte(uint8_t b);
  Shape Classify() const;
  bool IsTablePrefix(std::string_view s) const;
  void Complete();
  void EscPair(uint8_t second);
  bool DecodeModified(std::string_view seq);
  bool DecodeSgrMouse(std::string_view params, char final);
  void DecodeX10Mouse(uint8_t b, uint8_t x, uint8_t y);
  void BreakText();
  void Char32(char32_t c);
  void PushKey(Key k) { events_.push_back(InputEvent::Key(k)); }

  std::map<std::string, Key, std::less<>> table_;
  TextEncoding encoding_;
  std::string pending_;  // an escape sequence under way (starts with Esc)
  std::string text_;     // a UTF-8 character under way
  bool skipping_ = false;  // swallowing the rest of an overlong sequence
  uint64_t lastByteMs_ = 0;
  MouseAction lastUp_ = MouseAction::LeftUp;  // what an X10 release ends
  std::deque<InputEvent> events_;
};

}  // namespace zantor::platform
