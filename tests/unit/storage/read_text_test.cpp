// A text from outside read whole, from a name or a descriptor: only a
// regular file, never more than the cap, and a failed read said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "storage/read.h"
#include "storage/system.h"
#include "support/faulty_system.h"
#include "support/temp_dir.h"

namespace zantor::storage {
namespace {

using testing::TempDir;

constexpr size_t Cap = 1 << 20;  // 1 MB

struct Read {
  std::optional<FileError> error;
  std::string bytes;
};

Read FromFile(const std::string& path, size_t cap = Cap) {
  std::vector<uint8_t> bytes = {'x'};
  Read r{ReadTextFile(path, cap, bytes), {}};
  r.bytes.assign(bytes.begin(), bytes.end());
  return r;
}

TEST(ReadText, AFileIsReadWholeUpToTheCap) {
  TempDir dir;
  TempDir::Write("EMPTY.NA", "");
  TempDir::Write("SMALL.NA", "FSX_GEN General\r\n");
  TempDir::Write("FULL.NA", std::string(Cap, 'a'));
  TempDir::Write("OVER.NA", std::string(Cap + 1, 'a'));
  ::mkfifo("FIFO.NA", 0600);
  std::filesystem::create_directory("DIR.NA");
  struct Case {
    const char* name;
    std::string bytes, error;
  };
  for (const Case& c : {
           Case{"EMPTY.NA", "", ""},
           Case{"SMALL.NA", "FSX_GEN General\r\n", ""},
           Case{"FULL.NA", std::string(Cap, 'a'), ""},
           Case{"OVER.NA", "", "OVER.NA: larger than 1 MB"},
           // Refused without waiting for a writer.
           Case{"FIFO.NA", "", "FIFO.NA: a FIFO, not a regular file"},
           Case{"DIR.NA", "", "DIR.NA: a directory, not a regular file"},
           Case{"MISSING.NA", "", "MISSING.NA: No such file or directory"},
       }) {
    SCOPED_TRACE(c.name);
    const Read r = FromFile(c.name);
    EXPECT_EQ(r.error ? r.error->Text() : "", c.error);
    EXPECT_EQ(r.bytes, c.bytes);
  }
  EXPECT_EQ(FromFile("SMALL.NA", 10).error->Text(), "SMALL.NA: larger than 10 bytes");
}

// Input without end through a pipe (here a socket, whose writer is told of
// the reader's end without a signal) stops at the cap; what ends before it
// is read to its end, however it arrives.
TEST(ReadText, AStreamStopsAtTheCap) {
  for (size_t sent : {size_t{0}, size_t{100000}, Cap, Cap + 1, 4 * Cap}) {
    SCOPED_TRACE(sent);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::thread writer([&] {
      const std::string block(4096, 'b');
      for (size_t done = 0; done < sent;) {
        const size_t n = std::min(block.size(), sent - done);
        if (::send(fds[1], block.data(), n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
        done += n;
      }
      ::close(fds[1]);
    });
    std::vector<uint8_t> bytes;
    const auto e = ReadTextStream(fds[0], "standard input", Cap, bytes);
    ::close(fds[0]);  // a writer still sending is refused and ends
    writer.join();
    if (sent > Cap) {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->Text(), "standard input: larger than 1 MB");
      EXPECT_TRUE(bytes.empty());
    } else {
      EXPECT_FALSE(e) << e->Text();
      EXPECT_EQ(bytes.size(), sent);
    }
  }
}

TEST(ReadText, AFailedReadIsSaid) {
  TempDir dir;
  TempDir::Write("FSXNET.NA", "FSX_GEN General\n");
  testing::FaultySystem failing;
  failing.Add({testing::FaultySystem::Call::Read, "FSXNET.NA", 1, EIO});
  const ScopedSystem scoped(failing);
  const Read r = FromFile("FSXNET.NA");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->Text(), "FSXNET.NA: Input/output error");
  EXPECT_EQ(r.bytes, "");
}

}  // namespace
}  // namespace zantor::storage
