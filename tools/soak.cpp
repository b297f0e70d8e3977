// Runs the random-key soak with other seeds and more keys:
//   zantor-soak [--seed N] [--keys K] [--seeds M]
// M seeds from N on; prints a line per seed and every fault found; the exit
// code is 1 when something was lost.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "soak.h"

int main(int argc, char** argv) {
  zantor::soak::SoakOptions options{1, 20000};
  unsigned long seeds = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--seed" && v) options.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--keys" && v) options.keys = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--seeds" && v) seeds = std::strtoul(argv[++i], nullptr, 10);
    else {
      std::cerr << "usage: zantor-soak [--seed N] [--keys K] [--seeds M]\n";
      return 2;
    }
  }
  bool lost = false;
  for (unsigned long n = 0; n < seeds; ++n, ++options.seed) {
    const zantor::soak::SoakResult r = zantor::soak::RunSoak(options);
    std::cout << zantor::soak::Summary(options, r) << std::endl;
    for (const std::string& f : r.faults) std::cout << f << "\n";
    lost = lost || !r.faults.empty();
  }
  return lost ? 1 : 0;
}
