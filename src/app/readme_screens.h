// The screens the README shows, drawn by the program itself on the headless
// backend, so that the pictures in the README are the program's own.
#pragma once
#include <string>
#include <vector>

namespace zantor::app {

struct ReadmeScreen {
  std::string name;  // as the README's marker names it
  std::string text;  // the screen as text, a line per row
};

// Every screen, in the README's order. The desktops run on a small invented
// host directory made for the purpose in a temporary directory.
std::vector<ReadmeScreen> DrawReadmeScreens();

}  // namespace zantor::app
