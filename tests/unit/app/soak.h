// The random-key soak: the whole program on the headless machine, from the
// main menu through the desktops, their global changes and pick lists, fed
// random keys, random terminal bytes and mouse events. A model of each
// desktop's line list and of every file on the disk is checked after each
// key: no line is lost or doubled except by Ins, Del, F4 and F8 as those keys
// do it, Alt-U and Alt-R give back the list before and after the change they
// undo and redo, F2 writes the list in order over a backup of the old file,
// F7 changes tagged records only, and F5 changes only the settings its
// editor shows of the one record it opened, whose line then shows it. A planned end (Quit, Esc at the menu, a
// number that does not convert) ends one run of the program; the next starts
// from the menu, on the same files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zantor::soak {

struct SoakOptions {
  uint64_t seed = 1;
  long keys = 5000;  // events sent in all
};

struct SoakResult {
  long keysSent = 0;
  int runs = 0;      // runs of the program, menu to planned end
  int desktops = 0;  // desktops opened
  long desktopKeys = 0;  // keys the desktops were given
  int saves = 0;     // F2 saves checked against the model
  int changes = 0;   // F7 changes that wrote records
  int edits = 0;     // F5 editors that wrote their record (a new line's: kept it)
  int copies = 0;    // Alt-C copies made
  int undos = 0;     // Alt-U and Alt-R that undid or redid a change
  // What went wrong, with the seed and the keys before it; empty when
  // nothing was lost.
  std::vector<std::string> faults;
};

SoakResult RunSoak(const SoakOptions& options);
// One line: the seed, the keys sent and the counts.
std::string Summary(const SoakOptions& options, const SoakResult& result);

}  // namespace zantor::soak
