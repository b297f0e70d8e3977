#include "soak.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zantor::soak {
namespace {

// Fixed seeds, 20,000 keys in all; ZANTOR_SOAK_SEED and ZANTOR_SOAK_KEYS
// run one other seed, or more keys per seed (zantor-soak does the same from
// the command line).
TEST(RandomKeySoak, NothingIsLostOrDoubledAndTheFilesFollowTheModel) {
  std::vector<uint64_t> seeds = {1, 2, 3, 4};
  long keys = 5000;
  if (const char* s = std::getenv("ZANTOR_SOAK_SEED")) seeds = {std::strtoull(s, nullptr, 10)};
  if (const char* k = std::getenv("ZANTOR_SOAK_KEYS")) keys = std::strtol(k, nullptr, 10);
  for (uint64_t seed : seeds) {
    const SoakOptions options{seed, keys};
    const SoakResult r = RunSoak(options);
    std::cout << Summary(options, r) << "\n";
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    EXPECT_EQ(r.keysSent, keys);
    // The keys reached the places they are meant for.
    EXPECT_GT(r.desktops, 0);
    EXPECT_GT(r.saves, 0);
    EXPECT_GT(r.changes, 0);
    EXPECT_GT(r.edits, 0);
    EXPECT_GT(r.undos, 0);
  }
}

}  // namespace
}  // namespace zantor::soak
