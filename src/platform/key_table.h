// One kind of key table for every screen: each row holds its keys, how the
// key help and the manual name them, what they do in the key help's words,
// and the action the screen runs for one of them. An action says what came
// of the key in flags: whether it was handled, whether the screen is drawn
// again, and whether the screen closes. A screen's key loop, its key help
// and the manual page's key list are all its table.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys.h"

namespace zantor::platform {

// What an action did with its key. Redraw and Close are handled too.
enum class Reaction : uint8_t {
  PassOn = 0,       // not handled: the screen's own keys (or nobody) take it
  Handled = 1 << 0, // used up, nothing else acts on it
  Redraw = 1 << 1,  // the screen is drawn again
  Close = 1 << 2,   // the screen closes
};
constexpr Reaction operator|(Reaction a, Reaction b) {
  return static_cast<Reaction>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
// Whether R holds the flag.
constexpr bool operator&(Reaction r, Reaction flag) {
  return (static_cast<uint8_t>(r) & static_cast<uint8_t>(flag)) != 0;
}
constexpr bool Handled(Reaction r) { return r != Reaction::PassOn; }

// A row of the keys of a screen of type Screen.
template <class Screen>
struct KeyRow {
  // The keys of the row; key::None fills the places after them.
  std::array<Key, 8> keys{};
  // The keys as the key help and the manual name them ("Esc, Alt-F10").
  std::string_view name;
  // What they do, as the key help says it.
  std::string_view help;
  // What the screen does with one of the keys; nullptr for keys another
  // part of the screen takes (a list's own moving keys): they pass on.
  Reaction (*action)(Screen& screen, Key key) = nullptr;
  // The row also takes every typed character that no other row has.
  bool typed = false;

  bool Has(Key k) const { return !k.none() && std::find(keys.begin(), keys.end(), k) != keys.end(); }
};

// The row of a key: the row that names it, else the row that takes the
// typed characters (for a typed key); nullptr for a key the screen does not
// use.
template <class Screen>
const KeyRow<Screen>* FindKeyRow(std::span<const KeyRow<Screen>> rows, Key k) {
  const KeyRow<Screen>* typed = nullptr;
  for (const KeyRow<Screen>& row : rows) {
    if (row.Has(k)) return &row;
    if (row.typed && !typed) typed = &row;
  }
  return k.typed() ? typed : nullptr;
}

// Runs the action of the key's row: PassOn for a key without one.
template <class Screen>
Reaction React(std::span<const KeyRow<Screen>> rows, Screen& screen, Key k) {
  const KeyRow<Screen>* row = FindKeyRow(rows, k);
  return row && row->action ? row->action(screen, k) : Reaction::PassOn;
}

}  // namespace zantor::platform
