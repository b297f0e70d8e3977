/*
 * Copies a file's text line by line and swaps what stands between each pair of markers for the
 * drawn block. The same pass serves checking and updating: differences go to `stale`, bad markers
 * to `faults`, and the new text is built either way. `shown` gathers names across calls, so
 * Unshown gives a true answer only after PutScreens has run on every file.
 */
#include "screen_markers.h"

#include <sstream>

namespace zantor::screens {
namespace {

constexpr std::string_view Begin = "<!-- screen: ", BeginEnd = " -->", End = "<!-- end screen -->";

// The first line where the file's block and the drawing part, both ways.
std::string FirstDifference(const std::string& shown, const std::string& drawn) {
  std::istringstream a(shown), b(drawn);
  std::string la, lb;
  for (int n = 1;; ++n) {
    // Both sides are read before either is tested, so they stay in step when one ends first.
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "";
    if (!ha || !hb || la != lb)
      return "\n  line " + std::to_string(n) + " of the block in the file: " + (ha ? la : "(none)") + "\n  line " +
             std::to_string(n) + " as the program draws it: " + (hb ? lb : "(none)");
  }
}

}  // namespace

// The text must end with a newline, or the closing fence joins its last line.
std::string Block(const std::string& text) { return "```text\n" + text + "```\n"; }

MarkedFile PutScreens(std::string_view file, const std::string& text, const Drawn& drawn,
                      std::set<std::string>& shown) {
  MarkedFile result;
  std::istringstream lines(text);
  std::string line, name, block;
  int lineNo = 0, startLine = 0;
  bool inside = false;
  // Captures by reference, so messages give the line of the latest begin marker.
  const auto where = [&] { return std::string(file) + ":" + std::to_string(startLine) + ": "; };
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!inside && line.starts_with(Begin) && line.ends_with(BeginEnd)) {
      // "<!-- screen: menu -->" has 21 characters; less 13 and 4, that leaves the 4 of "menu".
      name = line.substr(Begin.size(), line.size() - Begin.size() - BeginEnd.size());
      inside = true;
      startLine = lineNo;
      block.clear();
      result.text += line + "\n";
    } else if (inside && line == End) {
      inside = false;
      const auto it = drawn.find(name);
      if (it == drawn.end()) {
        result.faults.push_back(where() + "no screen is called \"" + name + "\"");
        // An unknown name keeps its old block, so an update loses nothing here.
        result.text += block;
      } else {
        shown.insert(name);
        if (block != it->second)
          result.stale.push_back(where() + "the screen \"" + name + "\" is not what the program draws" +
                                 FirstDifference(block, it->second));
        result.text += it->second;
      }
      result.text += line + "\n";
    } else if (inside) {
      // Begin markers inside an open block count as its content.
      block += line + "\n";
    } else {
      result.text += line + "\n";
    }
  }
  // The unclosed block's lines are not in `text`; clearing `whole` keeps the caller from writing
  // the shortened file.
  if (inside) {
    result.faults.push_back(where() + "the screen \"" + name + "\" has no end marker");
    result.whole = false;
  }
  return result;
}

std::vector<std::string> Unshown(const Drawn& drawn, const std::set<std::string>& shown) {
  std::vector<std::string> missing;
  for (const auto& [name, block] : drawn)
    if (!shown.count(name)) missing.push_back("the screen \"" + name + "\" is in none of the files; add its markers to one");
  return missing;
}

}  // namespace zantor::screens
