// A screen as a picture a test can compare whole: each row's characters as
// UTF-8, and each row's attributes as one letter per cell from a key, both
// with the trailing run of the background cut off.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace zantor::testing {

inline std::vector<std::string> ScreenText(const platform::Screen& s) {
  std::vector<std::string> rows;
  for (int y = 1; y <= platform::ScreenRows; ++y) {
    std::string row = s.RowText(y);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(platform::Cp437ToUtf8(row));
  }
  return rows;
}

// Letters of the attributes: key maps an attribute to its letter; any other
// attribute shows as '?'. Trailing cells of the letter `background` are cut.
inline std::vector<std::string> ScreenAttrs(const platform::Screen& s, const std::map<uint8_t, char>& key,
                                            char background) {
  std::vector<std::string> rows;
  for (int y = 1; y <= platform::ScreenRows; ++y) {
    std::string row;
    for (int x = 1; x <= platform::ScreenCols; ++x) {
      auto it = key.find(s.At(x, y).attr);
      row += it == key.end() ? '?' : it->second;
    }
    row.erase(row.find_last_not_of(background) + 1);
    rows.push_back(row);
  }
  return rows;
}

// The text of the box on the screen: its lines inside the frame, in the
// box's colours, joined with a space, so that a line the box broke between
// words reads as one.
inline std::string BoxText(const platform::Screen& s) {
  std::string text;
  for (int y = 1; y <= platform::ScreenRows; ++y) {
    std::string row;
    for (int x = 1; x <= platform::ScreenCols; ++x) {
      const platform::Cell& c = s.At(x, y);
      if (c.attr == 0x1F && c.ch < 0xB3) row += static_cast<char>(c.ch);  // not the frame
    }
    row.erase(0, row.find_first_not_of(' '));
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

}  // namespace zantor::testing
