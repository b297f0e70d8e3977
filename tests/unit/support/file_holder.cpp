// A stand-in for a node of a DOS emulator that holds an area file, for the
// tests of the holder search and of the write in place:
//
//   zantor-holder [--ofd] HOW FILE [START LENGTH]
//
//   open, open-rw   the file open for reading, for reading and writing
//   flock           open, with a whole-file flock
//   region-read, region-write
//                   a byte-range lock on START and LENGTH bytes (0: to the end)
//   mark-read, mark-write
//                   a lock on the byte at 4 GiB, as a file opened in a deny
//                   mode is marked (read: opened denying writes)
//   reader          opens the file denying writes (the read lock on the
//                   mark, taken without waiting, as such an open fails
//                   while the mark is held for writing), reads it whole and
//                   closes it, over and over; each version read must be
//                   whole: every record of FILE tells the same generation
//
// --ofd takes the locks on the open file description instead of for the
// process. The program writes "ready" once it holds the file ("refused"
// and ends with 1 when the lock is held by another), then holds it until
// its input ends. The reader then writes
//   "reads R torn T generations G refused F"
// the versions it read, those that were not whole, the generations among
// them and the opens it was refused.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/generation_records.h"
#include "support/range_lock.h"

namespace {

constexpr off_t Mark = off_t{1} << 32;

int Lock(int fd, bool ofd, short type, off_t start, off_t length) {
  return zantor::testing::RangeLock(fd, ofd ? F_OFD_SETLK : F_SETLK, type, start, length);
}

void Say(const std::string& line) {
  std::string l = line + "\n";
  if (::write(1, l.data(), l.size()) != static_cast<ssize_t>(l.size())) std::exit(3);
}

// Whether the input has ended (or brought anything).
bool InputEnded(int timeoutMs) {
  struct pollfd p {0, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0;
}

void SleepMs(int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); }

int Reader(const char* path, bool ofd) {
  using zantor::testing::GenerationRecords;
  Say("ready");
  long reads = 0, torn = 0, refused = 0;
  std::set<uint32_t> generations;
  std::vector<uint8_t> contents;
  while (!InputEnded(0)) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    if (Lock(fd, ofd, F_RDLCK, Mark, 1) != 0) {
      ::close(fd);
      ++refused;
      SleepMs(1);
      continue;
    }
    // In small reads, as a DOS program reads; a write under way would be
    // met part way.
    struct stat st;
    if (::fstat(fd, &st) != 0) return 2;
    contents.resize(static_cast<size_t>(st.st_size));
    size_t at = 0;
    while (at < contents.size()) {
      ssize_t n = ::pread(fd, contents.data() + at, std::min<size_t>(16384, contents.size() - at), static_cast<off_t>(at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::close(fd);  // the lock goes with it
    contents.resize(at);
    ++reads;
    uint32_t generation = 0;
    if (GenerationRecords::Whole(contents, generation))
      generations.insert(generation);
    else
      ++torn;
    SleepMs(5);
  }
  Say("reads " + std::to_string(reads) + " torn " + std::to_string(torn) + " generations " +
      std::to_string(generations.size()) + " refused " + std::to_string(refused));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  const bool ofd = a < argc && std::strcmp(argv[a], "--ofd") == 0;
  if (ofd) ++a;
  if (argc - a < 2) {
    std::fprintf(stderr, "usage: zantor-holder [--ofd] HOW FILE [START LENGTH]\n");
    return 2;
  }
  const std::string how = argv[a];
  const char* path = argv[a + 1];
  if (how == "reader") return Reader(path, ofd);

  const bool writes = how == "open-rw" || how == "region-write" || how == "mark-write";
  int fd = ::open(path, (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    return 2;
  }
  int r = 0;
  if (how == "flock") {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } else if (how == "region-read" || how == "region-write") {
    if (argc - a < 4) return 2;
    r = Lock(fd, ofd, writes ? F_WRLCK : F_RDLCK, std::atoll(argv[a + 2]), std::atoll(argv[a + 3]));
  } else if (how == "mark-read" || how == "mark-write") {
    r = Lock(fd, ofd, writes ? F_WRLCK : F_RDLCK, Mark, 1);
  } else if (how != "open" && how != "open-rw") {
    std::fprintf(stderr, "zantor-holder: no way of holding a file called %s\n", how.c_str());
    return 2;
  }
  if (r != 0) {
    Say(errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK ? "refused" : std::string("failed: ") + std::strerror(errno));
    return 1;
  }
  Say("ready");
  while (!InputEnded(-1)) {
  }
  return 0;
}
