// The keys of the area desktops as one table: each row's keys, how the key
// help and the manual name them, what they do in the key help's words, what
// they change, and the action the desktop's key hook runs. The hook, the key
// help box and the manual page's key list are all this table.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/machine.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class AreaDesktop;

// What a key may change of the list: nothing, the lines' tags, the lines
// themselves (their order, their number), the whole list, made again from
// the file it writes (F2: the record numbers change, and the undo history
// ends), the list as a step of the undo history left it (Alt-U, Alt-R), or
// the text of the lines of the records it wrote, as they now read (F5 and
// F7: the name and groups; the lines keep their places and tags, and no
// step of the history is made).
// A step of the history records what its key changes: the tags (Tags), or
// the order and the lines removed and added (Lines).
enum class ListChange : uint8_t { Nothing, Tags, Lines, Reloads, History, LineText };

struct DesktopKey {
  // The keys of the row; key::None fills the places after them.
  std::array<platform::Key, 4> keys;
  // The keys as the key help and the manual name them ("Esc, Alt-F10").
  std::string_view name;
  // What they do, as the key help says it (short: two rows share a line).
  std::string_view help;
  ListChange changes = ListChange::Nothing;
  // What the desktop's key hook does with one of the keys; nullptr for the
  // list browser's own keys (moving the highlight, Space, Enter, Alt-T, F1
  // and the mouse), which the hook passes on.
  ui::HookResult (*action)(AreaDesktop& desk, platform::Key key) = nullptr;

  bool Has(platform::Key k) const;
};

// Every key of the desktops, in the order of the key help and the manual.
// A key is in one row only.
std::span<const DesktopKey> DesktopKeys();
// The row of a key, or nullptr for a key the desktops do not use.
const DesktopKey* FindDesktopKey(platform::Key key);

// What a key of the area editor does.
enum class EditorAction : uint8_t { Move, Mouse, Edit, ByLetter, Write, Help, Leave };

// A key of the area editor, as the key help and the manual name it.
struct EditorKey {
  std::array<platform::Key, 4> keys;  // the letters' row has none: any other typed key
  std::string_view name;
  std::string_view help;
  EditorAction action;

  bool Has(platform::Key k) const;
};

// Every key of the area editor, in the order of the key help and the manual.
std::span<const EditorKey> EditorKeys();
// The row of a key: a typed character that no other row has goes to the
// field of that letter; nullptr for a key the editor does not use.
const EditorKey* FindEditorKey(platform::Key key);

// The key help: a box titled Title with the keys' names and what they do in
// two columns, the rows read down the first and then the second, then
// After's lines below a blank one; any key or click closes it.
struct KeyHelpRow {
  std::string_view name, help;
};
void ShowKeyHelpBox(platform::Machine& machine, std::string_view title, std::span<const KeyHelpRow> rows,
                    const std::vector<std::string>& after);

}  // namespace zantor::desktop
