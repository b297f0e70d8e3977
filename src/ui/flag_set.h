// Access flags: 32 flags A to Z and 1 to 6 in one 32-bit value, flag k
// (A = 1 ... 6 = 32) at bit 32 - k, stored least significant byte first. The
// flag-set editor composes a set in a small box, one toggle per key.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/key_table.h"
#include "records/flags.h"
#include "ui/popup.h"

namespace zantor::ui {

using FlagSet = uint32_t;

// The flag names and the set as text, shared with the command-line lister.
using records::FlagLetters;
using records::FlagsToText;
using records::TextToFlags;

// Where the editor's box stands, and its two attributes.
constexpr int FlagBoxX = 5, FlagBoxY = 15;
constexpr uint8_t FlagFrameAttr = 11, FlagTextAttr = 14;

// Draws the box with the display text, at column 5, row 15 of the output
// window; it saves nothing under it. The attribute is left at 11.
void DrawFlagBox(platform::Console& console, std::string_view text);
// The editor's keys, in the order of the manual.
struct FlagEditor;
std::span<const platform::KeyRow<FlagEditor>> FlagEditorKeys();
// Lets the sysop toggle flags from Initial with A to Z and 1 to 6 (either
// case) until F10, which saves (the new set), or Esc, which declines
// (nothing). The box stays on the screen.
[[nodiscard]] std::optional<FlagSet> EditFlags(Popups& popups, FlagSet initial);

}  // namespace zantor::ui
