// What the terminfo database says about a terminal: the key strings for the
// input decoder's table, and whether the terminal can show the program at
// all. Kept apart because <term.h> defines a great many short macro names.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/input_decoder.h"
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace zantor::platform {

namespace {

void Take(std::vector<KeySequence>& out, const char* name, std::optional<Key> k) {
  if (!k) return;
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1) || s[0] == '\0') return;
  out.push_back(KeySequence{s, *k});
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences() {
  std::vector<KeySequence> out;
  if (cur_term == nullptr) return out;
  using namespace keymod;
  // kf1-kf12 plain, then by twelves: Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
  static constexpr int groupMods[] = {0, Shift, Ctrl, Ctrl | Shift, Alt, Alt | Shift};
  for (int n = 1; n <= 63; ++n) {
    int group = (n - 1) / 12, f = (n - 1) % 12 + 1;
    std::string name = "kf" + std::to_string(n);
    Take(out, name.c_str(), ModifiedKey(key::F(f), groupMods[group]));
  }
  static const struct {
    const char* name;
    Key k;
  } plain[] = {
      {"khome", key::Home}, {"kend", key::End},   {"kcuu1", key::Up},   {"kcud1", key::Down},
      {"kcub1", key::Left}, {"kcuf1", key::Right}, {"kich1", key::Ins}, {"kdch1", key::Del},
      {"kpp", key::PgUp},   {"knp", key::PgDn},   {"ka1", key::Home},   {"ka3", key::PgUp},
      {"kc1", key::End},    {"kc3", key::PgDn},   {"kri", key::Up},     {"kind", key::Down},
      {"kent", key::Enter}, {"kcbt", key::ShiftTab},
      // The keypad's operators, where the entry names them.
      {"kpADD", key::Char('+')}, {"kpSUB", key::Char('-')}, {"kpMUL", key::Char('*')}, {"kpDIV", key::Char('/')},
  };
  for (const auto& p : plain) Take(out, p.name, p.k);
  // The extended names: kUP (Shift), kUP3 (Alt), kUP4 (Alt+Shift), kUP5 (Ctrl),
  // kUP6 (Ctrl+Shift), kUP7 (Ctrl+Alt).
  static const struct {
    const char* name;
    Key k;
  } ext[] = {
      {"kUP", key::Up},   {"kDN", key::Down},   {"kLFT", key::Left}, {"kRIT", key::Right}, {"kHOM", key::Home},
      {"kEND", key::End}, {"kPRV", key::PgUp}, {"kNXT", key::PgDn}, {"kIC", key::Ins},    {"kDC", key::Del},
  };
  static const struct {
    const char* suffix;
    int mods;
  } variants[] = {{"", Shift}, {"3", Alt}, {"4", Alt | Shift}, {"5", Ctrl}, {"6", Ctrl | Shift}, {"7", Ctrl | Alt}};
  for (const auto& e : ext)
    for (const auto& v : variants) {
      std::string name = std::string(e.name) + v.suffix;
      Take(out, name.c_str(), ModifiedKey(e.k, v.mods));
    }
  return out;
}

std::vector<KeySequence> TerminfoKeySequencesFor(const char* term) {
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return {};
  TERMINAL* before = cur_term;
  int err = 0;
  std::vector<KeySequence> out;
  if (setupterm(term, fd, &err) == OK) {
    TERMINAL* loaded = cur_term;
    out = TerminfoKeySequences();
    set_curterm(before);
    if (loaded != before) del_curterm(loaded);
  }
  close(fd);
  return out;
}

std::optional<std::string> TerminalTypeProblem(const char* type) {
  if (type == nullptr || *type == '\0') return "TERM is not set, so the type of this terminal is not known.";
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // let the start find out
  TERMINAL* before = cur_term;
  int err = 0;
  std::optional<std::string> problem;
  // The type as the environment gave it, its controls shown as '?' so that
  // the message cannot drive the terminal.
  std::string shown;
  for (const char* p = type; *p; ++p) shown += *p >= 0x20 && *p < 0x7F ? *p : '?';
  const std::string name = "the terminal type \"" + shown + "\"";
  if (setupterm(type, fd, &err) != OK) {
    problem = name + " is not in this system's terminal descriptions (terminfo).";
  } else {
    TERMINAL* loaded = cur_term;
    const char* cup = tigetstr("cup");
    bool canPlace = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0';
    if (!canPlace || tigetflag("hc") > 0)
      problem = name + " cannot place the cursor; ZANTOR needs a full-screen terminal.";
    set_curterm(before);
    if (loaded != before) del_curterm(loaded);
  }
  close(fd);
  return problem;
}

}  // namespace zantor::platform
