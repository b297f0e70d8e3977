// What the dialogue tests share: keys typed as text, the screen as rows of
// text, and pictures of the screen taken at the next key read.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/area_desktop.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/screen.h"

namespace zantor::testing {

// Typed keys: "\n" is Enter, "\x1b" Esc.
inline std::vector<platform::Key> Keys(std::string_view typed) {
  namespace key = platform::key;
  std::vector<platform::Key> v;
  for (unsigned char c : typed) v.push_back(c == '\n' ? key::Enter : c == 0x1b ? key::Esc : key::Char(c));
  return v;
}

inline std::string AllRows(const platform::Screen& s) {
  std::string t;
  for (int y = 1; y <= 25; ++y) t += s.RowText(y) + "\n";
  return t;
}

// F7 in Desk with Typed queued for the dialogue: the desktop asks to be
// redrawn and every key has been read.
inline void PressF7(platform::HeadlessBackend& backend, desktop::AreaDesktop& desk,
                    const std::vector<platform::Key>& typed) {
  for (auto k : typed) backend.PushKey(k);
  platform::Key f7 = platform::key::F(7);
  EXPECT_EQ(desk.Hook(f7), platform::Reaction::Redraw);
  EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " keys left";
}

// The screen as the program shows it when it next waits for a key; the text
// lives as long as the capture.
class ScreenCapture {
 public:
  explicit ScreenCapture(platform::HeadlessBackend& backend) : backend_(backend) {}
  std::string* Next() {
    captured_.push_back(std::make_unique<std::string>());
    std::string* text = captured_.back().get();
    backend_.PushCheck([text](const platform::Screen& s) { *text = AllRows(s); });
    return text;
  }

 private:
  platform::HeadlessBackend& backend_;
  std::vector<std::unique_ptr<std::string>> captured_;
};

}  // namespace zantor::testing
