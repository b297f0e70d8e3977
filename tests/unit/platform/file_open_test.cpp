// Opening host files: a FIFO, a directory or a device under a host file's
// name is refused at once, in every mode, and only a regular file is used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace zantor::platform {
namespace {

using testing::TempDir;

TEST(FileOpen, OnlyARegularFileIsOpenedAndNothingWaits) {
  TempDir dir;
  ASSERT_EQ(mkfifo("AKA.PRO", 0644), 0);
  std::filesystem::create_directory("MESSAGES.PB");
  std::filesystem::create_symlink("/dev/zero", "FILECFG.PRO");
  TempDir::Write("MSGAREAS.PB", "12345678");
  // An open that waited would end the test here rather than hang it.
  alarm(20);
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case refused[] = {
      {"aka.pro", "AKA.PRO: not a regular file"},
      {"MESSAGES.PB", "MESSAGES.PB: Is a directory"},
      {"FILECFG.PRO", "FILECFG.PRO: not a regular file"},
  };
  for (const Case& c : refused) {
    for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Create}) {
      File f;
      EXPECT_EQ(f.TryOpen(c.name, mode), errc::AccessDenied) << c.name << " " << static_cast<int>(mode);
      EXPECT_EQ(f.failure(), c.reason);
      EXPECT_FALSE(f.IsOpen());
    }
    RecordFile r(8);
    try {
      r.Open(c.name, OpenMode::Read);
      ADD_FAILURE() << c.name << " was opened";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, errc::AccessDenied);
      EXPECT_EQ(e.detail, c.reason);
    }
  }
  struct stat st {};
  ASSERT_EQ(stat("AKA.PRO", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was

  // A regular file reads and writes as ever, through its own name in any case.
  File f;
  ASSERT_EQ(f.TryOpen("msgareas.pb", OpenMode::ReadWrite), 0) << f.failure();
  char buf[8];
  EXPECT_EQ(f.Read(buf, sizeof buf), 8u);
  f.WriteAt(8, "abc", 3);
  f.Close();
  EXPECT_EQ(TempDir::Read("MSGAREAS.PB"), "12345678abc");
  File missing;
  EXPECT_EQ(missing.TryOpen("NONE.PRO", OpenMode::Read), errc::FileNotFound);
  EXPECT_EQ(missing.failure(), "NONE.PRO: No such file or directory");
  alarm(0);
}

}  // namespace
}  // namespace zantor::platform
