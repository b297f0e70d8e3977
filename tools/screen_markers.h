// The screens of the documents: each picture stands in a file between
// "<!-- screen: NAME -->" and "<!-- end screen -->", as a fenced block of
// text. A screen may stand in several files (the README repeats a few of
// the user guide's); each must stand in one at least.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::screens {

// The screens as the program draws them, by name, as fenced blocks.
using Drawn = std::map<std::string, std::string>;

// A screen drawn as text, fenced as the files hold it.
std::string Block(const std::string& text);

struct MarkedFile {
  std::string text;                 // the file with every named screen as drawn
  std::vector<std::string> stale;   // screens that differ from the drawing, and where
  std::vector<std::string> faults;  // markers that name no screen or have no end
  bool whole = true;                // every marker has its end: the text may be written
};

// Puts the drawn screens into the text of one file (named in the messages
// by `file`), and adds the names of the screens it shows to `shown`.
MarkedFile PutScreens(std::string_view file, const std::string& text, const Drawn& drawn,
                      std::set<std::string>& shown);

// A message for each drawn screen that no file shows.
std::vector<std::string> Unshown(const Drawn& drawn, const std::set<std::string>& shown);

}  // namespace zantor::screens
