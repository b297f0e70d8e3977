// The README's screens: prints them, puts them into the README between
// their markers, or checks that the README shows what the program draws.
//
//   zantor-screens                 every screen, each under its name
//   zantor-screens --update FILE   rewrites the screens in FILE
//   zantor-screens --check FILE    exit 1 when a screen in FILE differs
//
// In FILE a screen stands between "<!-- screen: NAME -->" and
// "<!-- end screen -->", as a fenced block of text.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/readme_screens.h"

namespace {

constexpr std::string_view Begin = "<!-- screen: ", BeginEnd = " -->", End = "<!-- end screen -->";

std::string Block(const std::string& text) { return "```text\n" + text + "```\n"; }

int Usage() {
  std::cerr << "usage: zantor-screens [--update FILE | --check FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 1) {
    for (const auto& s : zantor::app::DrawReadmeScreens()) std::cout << s.name << ":\n" << Block(s.text);
    return 0;
  }
  if (argc != 3 || (mode != "--update" && mode != "--check")) return Usage();
  const std::string file = argv[2];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot be read\n";
    return 2;
  }
  const std::string old{std::istreambuf_iterator<char>(in), {}};

  std::map<std::string, std::string> drawn;
  for (const auto& s : zantor::app::DrawReadmeScreens()) drawn[s.name] = Block(s.text);

  // Walk the file line by line, replacing what stands between the markers.
  std::istringstream lines(old);
  std::string line, out, name, shown;
  std::set<std::string> seen;
  int differ = 0, lineNo = 0, startLine = 0;
  bool inside = false;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!inside && line.starts_with(Begin) && line.ends_with(BeginEnd)) {
      name = line.substr(Begin.size(), line.size() - Begin.size() - BeginEnd.size());
      inside = true;
      startLine = lineNo;
      shown.clear();
      out += line + "\n";
      continue;
    }
    if (inside && line == End) {
      inside = false;
      auto it = drawn.find(name);
      if (it == drawn.end()) {
        std::cerr << file << ":" << startLine << ": no screen is called \"" << name << "\"\n";
        ++differ;
        out += shown;
      } else {
        seen.insert(name);
        if (shown != it->second) {
          std::cerr << file << ":" << startLine << ": the screen \"" << name << "\" is not what the program draws\n";
          if (mode == "--check") {
            // The first line that differs, both ways.
            std::istringstream a(shown), b(it->second);
            std::string la, lb;
            for (int n = 1;; ++n) {
              bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
              if (!ha && !hb) break;
              if (!ha || !hb || la != lb) {
                std::cerr << "  line " << n << " of the block in the file: " << (ha ? la : "(none)") << "\n"
                          << "  line " << n << " as the program draws it: " << (hb ? lb : "(none)") << "\n";
                break;
              }
            }
            std::cerr << "run 'make screens' to bring the file up to date\n";
          }
          ++differ;
        }
        out += it->second;
      }
      out += line + "\n";
      continue;
    }
    if (inside)
      shown += line + "\n";
    else
      out += line + "\n";
  }
  if (inside) {
    std::cerr << file << ":" << startLine << ": the screen \"" << name << "\" has no end marker\n";
    return 1;
  }
  int missing = 0;
  for (const auto& [n, text] : drawn)
    if (!seen.count(n)) {
      std::cerr << file << ": the screen \"" << n << "\" is not in the file; add its markers\n";
      ++missing;
    }
  if (mode == "--update") {
    if (out != old) {
      std::ofstream(file, std::ios::binary) << out;
      std::cerr << file << ": screens brought up to date\n";
    }
    return missing ? 1 : 0;
  }
  return differ || missing ? 1 : 0;
}
