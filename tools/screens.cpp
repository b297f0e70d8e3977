// The documents' screens: prints them, puts them into the files between
// their markers, or checks that the files show what the program draws.
//
//   zantor-screens                    every screen, each under its name
//   zantor-screens --update FILE...   rewrites the screens in each FILE
//   zantor-screens --check FILE...    exit 1 when a screen in a FILE differs
//
// In a FILE a screen stands between "<!-- screen: NAME -->" and
// "<!-- end screen -->", as a fenced block of text. Every screen the
// program draws must stand in one of the files at least; exit 1 when one
// stands in none, or a marker names no screen or has no end.
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/readme_screens.h"
#include "screen_markers.h"

namespace {

int Usage() {
  std::cerr << "usage: zantor-screens [--update FILE... | --check FILE...]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zantor::screens;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 1) {
    for (const auto& s : zantor::app::DrawReadmeScreens()) std::cout << s.name << ":\n" << Block(s.text);
    return 0;
  }
  if (argc < 3 || (mode != "--update" && mode != "--check")) return Usage();
  const std::vector<std::string> files(argv + 2, argv + argc);
  std::vector<std::string> olds;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << file << ": cannot be read\n";
      return 2;
    }
    olds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  Drawn drawn;
  for (const auto& s : zantor::app::DrawReadmeScreens()) drawn[s.name] = Block(s.text);

  std::set<std::string> shown;
  bool stale = false, faulty = false;
  for (size_t i = 0; i < files.size(); ++i) {
    const MarkedFile marked = PutScreens(files[i], olds[i], drawn, shown);
    for (const std::string& s : marked.stale) std::cerr << s << "\n";
    for (const std::string& f : marked.faults) std::cerr << f << "\n";
    stale = stale || !marked.stale.empty();
    faulty = faulty || !marked.faults.empty();
    if (mode == "--update" && marked.whole && marked.text != olds[i]) {
      std::ofstream out(files[i], std::ios::binary);
      if (!(out << marked.text) || !out.flush()) {
        std::cerr << files[i] << ": cannot be written\n";
        return 2;
      }
      std::cerr << files[i] << ": screens brought up to date\n";
    }
  }
  for (const std::string& m : Unshown(drawn, shown)) {
    std::cerr << m << "\n";
    faulty = true;
  }
  if (mode == "--check" && stale) std::cerr << "run 'make screens' to bring the files up to date\n";
  return faulty || (mode == "--check" && stale) ? 1 : 0;
}
