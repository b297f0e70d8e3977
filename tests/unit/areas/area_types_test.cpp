// Which message list a directory has, as the desktop and every option of
// the command line take it.
#include "areas/area_types.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace zantor::areas {
namespace {

using testing::TempDir;

// Files are planted under relative names and FindMessageList takes no path, so the TempDir has to
// exist before plant runs and last until the result is compared.
TEST(FindMessageList, TheRegularFileOfTheTwo) {
  struct Case {
    const char* what;
    // Runs inside the loop, after that case's TempDir is made; called while the table is built, it
    // would write into whatever directory the test started in.
    std::function<void()> plant;
    const AreaFileType* type;
    // Two regular lists give both and no type, so the caller has to look at both before it uses
    // type.
    bool regular, both;
  };
  const Case cases[] = {
      {"neither", [] {}, nullptr, false, false},
      {"MESSAGES.PB", [] { TempDir::Write("MESSAGES.PB", ""); }, &Messages(), true, false},
      {"msgareas.pb in lower case", [] { TempDir::Write("msgareas.pb", ""); }, &MsgAreas(), true, false},
      {"both, in any letter case",
       [] {
         TempDir::Write("Messages.PB", "");
         TempDir::Write("MSGAREAS.pb", "");
       },
       nullptr, false, true},
      {"a directory of MESSAGES.PB beside MSGAREAS.PB",
       [] {
         std::filesystem::create_directory("messages.pb");
         TempDir::Write("MSGAREAS.PB", "");
       },
       &MsgAreas(), true, false},
      {"MESSAGES.PB beside a FIFO of MSGAREAS.PB",
       [] {
         TempDir::Write("MESSAGES.PB", "");
         ASSERT_EQ(::mkfifo("msgareas.pb", 0644), 0);
       },
       &Messages(), true, false},
      // No list, but the name is there: the caller says what it is.
      {"a directory alone", [] { std::filesystem::create_directory("MSGAREAS.PB"); }, &MsgAreas(), false, false},
      {"two directories",
       [] {
         // With no regular file in either name, MESSAGES.PB is the one reported; the case above
         // shows MSGAREAS.PB reported when it stands alone.
         std::filesystem::create_directory("MESSAGES.PB");
         std::filesystem::create_directory("MSGAREAS.PB");
       },
       &Messages(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.plant();
    const MessageList found = FindMessageList();
    EXPECT_EQ(found.type, c.type);
    EXPECT_EQ(found.regular, c.regular);
    EXPECT_EQ(found.both, c.both);
  }
}

}  // namespace
}  // namespace zantor::areas
