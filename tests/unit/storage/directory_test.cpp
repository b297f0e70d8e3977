// Finding a host file in its directory: every spelling of a name, and the
// one entry taken for it, in a directory that can be listed and in one that
// may be entered but not read.
#include "storage/directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/system.h"
#include "support/faulty_system.h"
#include "support/temp_dir.h"

namespace zantor::storage {
namespace {

using testing::FaultySystem;
using testing::TempDir;

TEST(HostDirectory, TheEntrySpeltAsAskedElseTheFirstThatMatches) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  for (const char* name : {"sub/aka.pro", "sub/AKA.PRO", "sub/Aka.Pro", "sub/OTHER"}) TempDir::Write(name, "x");
  struct Case {
    std::string asked;
    std::vector<std::string> matching;
    std::optional<std::string> found;
  };
  const std::vector<std::string> all = {"sub/AKA.PRO", "sub/Aka.Pro", "sub/aka.pro"};
  const Case cases[] = {
      {"sub/aka.pro", all, "sub/aka.pro"},
      {"sub/AKA.pro", all, "sub/AKA.PRO"},  // no such spelling: the first in byte order
      {"sub/other", {"sub/OTHER"}, "sub/OTHER"},
      {"sub/NONE.PRO", {}, std::nullopt},
      {"sub/", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(MatchingNames(c.asked), c.matching);
    EXPECT_EQ(FindName(c.asked), c.found);
  }

  // A directory that may be entered but not read: the spelling asked for is
  // still found, without a listing; no other can be.
  FaultySystem refusing;
  refusing.Add({FaultySystem::Call::ListDirectory, "", 1, EACCES});
  refusing.Add({FaultySystem::Call::ListDirectory, "", 2, EACCES});
  const ScopedSystem scoped(refusing);
  EXPECT_EQ(FindName("sub/Aka.Pro"), "sub/Aka.Pro");
  EXPECT_EQ(refusing.calls(FaultySystem::Call::ListDirectory), 0);
  EXPECT_EQ(FindName("sub/aKa.pRo"), std::nullopt);
  EXPECT_EQ(HostDirectory("sub").error(), EACCES);
}

}  // namespace
}  // namespace zantor::storage
