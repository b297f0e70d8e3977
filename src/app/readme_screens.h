// The screens the README and the user guide show, drawn by the program
// itself on the headless backend, so that their pictures are its own.
#pragma once
#include <string>
#include <vector>

namespace zantor::app {

struct ReadmeScreen {
  std::string name;  // as the documents' markers name it
  std::string text;  // the screen as text, a line per row
};

// Every screen, in the user guide's order. The desktops run on a small invented
// host directory made for the purpose in a temporary directory.
std::vector<ReadmeScreen> DrawReadmeScreens();

}  // namespace zantor::app
