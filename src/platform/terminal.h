// The terminal backend: the cell buffer shown on a real terminal through
// ncursesw, keys and mouse decoded from what the terminal sends.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"

namespace zantor::platform {

class TerminalBackend : public Backend {
 public:
  // Takes the terminal (alternate screen, raw keys, mouse reports) and
  // installs the handlers that give it back on every way out and on a job
  // stop, and take it again when the job continues.
  static std::unique_ptr<TerminalBackend> Start();
  ~TerminalBackend() override;

  // Gives the terminal back for good (idempotent).
  virtual void Restore() = 0;
};

// Gives the terminal back from anywhere (the end of the program); does
// nothing when no terminal backend is running.
void RestoreTerminal();

// Why the program cannot run on a terminal of this type, or nothing when it
// can: TERM not set, a type the system's terminal descriptions do not know,
// or one that cannot place the cursor (TERM=dumb, a printing terminal).
// Start refuses such a terminal with this text on standard error and exit
// code 1, before anything is drawn.
std::optional<std::string> TerminalTypeProblem(const char* type);

// How the DOS colours can be shown: 16 foregrounds on 8 backgrounds (128
// colour pairs), 8 on 8 with bold for the bright foregrounds (64 pairs), or
// no colour at all.
enum class ColourDepth : uint8_t { Mono, Eight, Sixteen };
ColourDepth ChooseColourDepth(int colours, int colourPairs);

// A DOS attribute as the terminal shows it: a colour pair with its terminal
// colours (ANSI numbering) and the video attributes on top.
struct TermAttr {
  short pair = 0;        // 0 is white on black (the terminal's default pair)
  short fg = 7, bg = 0;  // the colours of the pair
  bool bold = false, dim = false, reverse = false, invisible = false;
  bool operator==(const TermAttr&) const = default;
};
// The blink bit is ignored. The pairs used at one depth stay below 128
// (Sixteen) or 64 (Eight), and each pair always has the same colours.
TermAttr MapAttr(uint8_t attr, ColourDepth depth);

}  // namespace zantor::platform
