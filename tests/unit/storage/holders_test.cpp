// The programs that hold an area file, and the lock of a write in place,
// against zantor-holder standing in for the nodes of a DOS emulator.
#include "storage/holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/forked_holder.h"
#include "support/generation_records.h"
#include "support/holder_process.h"
#include "support/range_lock.h"
#include "support/temp_dir.h"

namespace zantor::storage {
namespace {

using testing::ForkedHolder;
using testing::GenerationRecords;
using testing::HolderProcess;
using testing::RangeLock;
using testing::TempDir;

uint32_t Holds(std::initializer_list<Hold> holds) {
  uint32_t bits = 0;
  for (Hold h : holds) bits |= 1u << static_cast<unsigned>(h);
  return bits;
}

std::string Describe(const std::vector<FileHolder>& holders) {
  std::ostringstream s;
  for (const FileHolder& h : holders) s << "[pid " << h.pid << " " << h.program << " holds " << h.holds << "] ";
  return s.str();
}

int Open(const char* name, int flags = O_RDONLY) { return ::open(name, flags | O_CLOEXEC); }

// Each way a node holds the file is found, with the node's process and
// program, whatever name it opened the file by; and it goes with the node.
TEST(FileHolders, EachWayOfHoldingIsFoundAndGoesWithTheHolder) {
  struct Case {
    std::vector<std::string> how;  // zantor-holder's arguments before and after the file's name
    std::vector<std::string> range;
    uint32_t holds;
  };
  const Case cases[] = {
      {{"open"}, {}, Holds({Hold::Open})},
      {{"open-rw"}, {}, Holds({Hold::Open, Hold::OpenForWriting})},
      // A whole-file flock is the file held open, no more.
      {{"flock"}, {}, Holds({Hold::Open})},
      {{"region-read"}, {"0", "100"}, Holds({Hold::Open, Hold::RegionRead})},
      {{"region-write"}, {"100", "50"}, Holds({Hold::Open, Hold::OpenForWriting, Hold::RegionWrite})},
      // Up to the end of the file and over the mark: still a region lock.
      {{"region-read"}, {"0", "0"}, Holds({Hold::Open, Hold::RegionRead})},
      {{"mark-read"}, {}, Holds({Hold::Open, Hold::DenyModeRead})},
      {{"mark-write"}, {}, Holds({Hold::Open, Hold::OpenForWriting, Hold::DenyModeWrite})},
      {{"--ofd", "region-write"}, {"0", "10"}, Holds({Hold::Open, Hold::OpenForWriting, Hold::RegionWrite})},
      {{"--ofd", "mark-read"}, {}, Holds({Hold::Open, Hold::DenyModeRead})},
  };
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  std::filesystem::create_hard_link("FILECFG.PRO", "LINKED.PRO");
  UniqueFd own(Open("FILECFG.PRO"));
  ASSERT_GE(own.get(), 0);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.how;
    args.push_back("LINKED.PRO");
    args.insert(args.end(), c.range.begin(), c.range.end());
    std::string what;
    for (const std::string& a : args) what += a + " ";
    SCOPED_TRACE(what);
    HolderProcess holder(args);
    ASSERT_TRUE(holder.Holds());

    for (const HolderSearch& found : {FindHolders(own.get()), FindHolders(std::string("FILECFG.PRO"))}) {
      EXPECT_EQ(found.error, 0);
      ASSERT_EQ(found.holders.size(), 1u) << Describe(found.holders);
      EXPECT_EQ(found.holders[0].pid, holder.pid());
      EXPECT_EQ(found.holders[0].program, "zantor-holder");
      EXPECT_EQ(found.holders[0].holds, c.holds);
    }
    int status = 0;
    holder.Stop(&status);
    EXPECT_EQ(status, 0);
    HolderSearch after = FindHolders(own.get());
    EXPECT_TRUE(after.holders.empty()) << Describe(after.holders);
  }
}

// Several nodes holding the file at once are each named, in the order of
// their processes, also where the system would name only one of them as
// the holder of a lock that others share.
TEST(FileHolders, SeveralNodesAreEachNamed) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  HolderProcess first({"mark-read", "FILECFG.PRO"});
  HolderProcess second({"--ofd", "mark-read", "FILECFG.PRO"});
  HolderProcess third({"region-read", "FILECFG.PRO", "0", "10"});
  HolderProcess fourth({"region-read", "FILECFG.PRO", "5", "10"});
  for (HolderProcess* h : {&first, &second, &third, &fourth}) ASSERT_TRUE(h->Holds());

  HolderSearch found = FindHolders(std::string("FILECFG.PRO"));
  ASSERT_EQ(found.holders.size(), 4u) << Describe(found.holders);
  std::vector<std::pair<pid_t, uint32_t>> expected = {
      {first.pid(), Holds({Hold::Open, Hold::DenyModeRead})},
      {second.pid(), Holds({Hold::Open, Hold::DenyModeRead})},
      {third.pid(), Holds({Hold::Open, Hold::RegionRead})},
      {fourth.pid(), Holds({Hold::Open, Hold::RegionRead})},
  };
  std::sort(expected.begin(), expected.end());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(found.holders[i].pid, expected[i].first);
    EXPECT_EQ(found.holders[i].holds, expected[i].second);
  }
}

// A writer asks only about the programs that still hold the file a moment
// later: one that had it open for a moment (a listing, a backup, a tosser
// reading its areas) has let it go, a node holds it on, and another ZANTOR
// is never asked about.
TEST(FileHolders, OnlyThoseThatStayAreAskedAbout) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  UniqueFd fd(Open("FILECFG.PRO"));
  // This same program, forked first, before the pipes to the others that
  // it would keep open.
  ForkedHolder zantor(::geteuid(), [](int) { return true; });
  HolderProcess node({"open", "FILECFG.PRO"});
  HolderProcess reader({"open", "FILECFG.PRO"});
  ASSERT_TRUE(node.Holds());
  ASSERT_TRUE(reader.Holds());
  ASSERT_TRUE(zantor.Holds());
  ASSERT_EQ(FindHolders(fd.get()).holders.size(), 3u) << "all are seen at first";
  // The reader closes the file while the writer looks again.
  std::thread closes([&] {
    ::usleep(50 * 1000);
    reader.Stop();
  });
  const std::vector<FileHolder> lasting = FindLastingHolders(fd.get());
  closes.join();
  ASSERT_EQ(lasting.size(), 1u) << Describe(lasting);
  EXPECT_EQ(lasting[0].pid, node.pid());
}

// The program's own descriptors and locks of every kind are not holders,
// nor is the file it asked about by name; a file that is not there, or not
// a regular file, is an error.
TEST(FileHolders, TheProgramItselfHoldsNothing) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  UniqueFd asked(Open("FILECFG.PRO", O_RDWR));
  UniqueFd region(Open("FILECFG.PRO", O_RDWR));
  UniqueFd mark(Open("FILECFG.PRO", O_RDWR));
  UniqueFd flocked(Open("FILECFG.PRO"));
  ASSERT_EQ(RangeLock(region.get(), F_SETLK, F_WRLCK, 0, 100), 0);
  ASSERT_EQ(RangeLock(mark.get(), F_OFD_SETLK, F_RDLCK, DenyModeMark, 1), 0);
  ASSERT_EQ(RangeLock(asked.get(), F_OFD_SETLK, F_WRLCK, 200, 10), 0);
  ASSERT_EQ(::flock(flocked.get(), LOCK_EX), 0);
  for (const HolderSearch& found : {FindHolders(asked.get()), FindHolders(std::string("FILECFG.PRO"))}) {
    EXPECT_EQ(found.error, 0);
    EXPECT_TRUE(found.holders.empty()) << Describe(found.holders);
  }

  std::filesystem::create_directory("DIR.PRO");
  ASSERT_EQ(::mkfifo("FIFO.PRO", 0644), 0);
  alarm(20);  // an open that waited for the FIFO's writer ends the test here
  EXPECT_EQ(FindHolders(std::string("MISSING.PRO")).error, ENOENT);
  EXPECT_EQ(FindHolders(std::string("DIR.PRO")).error, EINVAL);
  EXPECT_EQ(FindHolders(std::string("FIFO.PRO")).error, EINVAL);
  alarm(0);
}

// The holders as a program run by nobody finds them, with the system's
// list of locks hidden from it or not (a container may hide it): one line
// "pid holds program" each.
std::string FoundByNobody(bool listHidden) {
  return testing::OutputOfChild([listHidden] {
    UniqueFd fd(Open("FILECFG.PRO"));
    bool ok = fd.get() >= 0;
    if (ok && listHidden)
      ok = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("/dev/null", "/proc/locks", nullptr, MS_BIND, nullptr) == 0;
    if (!ok || !testing::BecomeUser(65534)) return std::string("could not become nobody");
    std::string text;
    HolderSearch found = FindHolders(fd.get());
    if (found.error) text = "error " + std::to_string(found.error) + "\n";
    for (const FileHolder& h : found.holders)
      text += std::to_string(h.pid) + " " + std::to_string(h.holds) + " " + h.program + "\n";
    return text;
  });
}

// A process of another user that has the file open is not seen, and that
// is no error; a process of one's own is. The system names the holder of
// another user's POSIX lock to anyone, and tells of an open-file-
// description lock without its holder; so they are seen, also where the
// list of locks is hidden. That list names every node that has the file
// open denying writes, where a probe of the lock names one.
TEST(FileHolders, AnotherUsersOpenIsNotSeenButItsLocksAre) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can hold the file as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  ::chmod("FILECFG.PRO", 0666);
  const uid_t other = 12345, nobody = 65534;
  auto readLock = [](int cmd, off_t start, off_t length) {
    return [=](int fd) { return RangeLock(fd, cmd, F_RDLCK, start, length) == 0; };
  };
  ForkedHolder openOnly(other, [](int) { return true; });
  ForkedHolder regionLock(other, readLock(F_SETLK, 0, 10));
  ForkedHolder markLock(other, readLock(F_OFD_SETLK, DenyModeMark, 1));
  ForkedHolder nobodysOwn(nobody, [](int) { return true; });
  for (ForkedHolder* h : {&openOnly, &regionLock, &markLock, &nobodysOwn}) ASSERT_TRUE(h->Holds());

  std::string comm = TempDir::Read("/proc/self/comm");
  comm.pop_back();
  std::vector<std::pair<pid_t, uint32_t>> named = {
      {regionLock.pid(), Holds({Hold::RegionRead})},
      {nobodysOwn.pid(), Holds({Hold::Open, Hold::OpenForWriting})},
  };
  auto expected = [&] {
    std::sort(named.begin(), named.end());
    std::string lines;
    for (const auto& [pid, holds] : named) lines += std::to_string(pid) + " " + std::to_string(holds) + " " + comm + "\n";
    return lines + "0 " + std::to_string(Holds({Hold::DenyModeRead})) + " \n";
  };
  EXPECT_EQ(FoundByNobody(false), expected());
  EXPECT_EQ(FoundByNobody(true), expected()) << "with the list of locks hidden";

  ForkedHolder markedByOne(other, readLock(F_SETLK, DenyModeMark, 1));
  ForkedHolder markedByAnother(other + 1, readLock(F_SETLK, DenyModeMark, 1));
  ASSERT_TRUE(markedByOne.Holds());
  ASSERT_TRUE(markedByAnother.Holds());
  named.push_back({markedByOne.pid(), Holds({Hold::DenyModeRead})});
  named.push_back({markedByAnother.pid(), Holds({Hold::DenyModeRead})});
  EXPECT_EQ(FoundByNobody(false), expected());
}

// ---- The lock of a write in place

// A write waits while a node holds the mark, saying who holds it and how,
// for the time allowed or until told to stop, and gets the mark once the
// node has let go.
TEST(InPlaceWriteGuard, WaitsWhileANodeHoldsTheMark) {
  struct Case {
    std::vector<std::string> how;
    bool named;
    bool reads;
  };
  const Case cases[] = {
      {{"mark-read"}, true, true},
      {{"mark-write"}, true, false},
      {{"--ofd", "mark-read"}, false, true},
  };
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  UniqueFd fd(Open("FILECFG.PRO", O_RDWR));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how.back());
    std::vector<std::string> args = c.how;
    args.push_back("FILECFG.PRO");
    HolderProcess node(args);
    ASSERT_TRUE(node.Holds());
    const pid_t holder = c.named ? node.pid() : 0;

    InPlaceWriteGuard guard;
    std::vector<MarkWait> waits;
    auto r = guard.Take(fd.get(), 60, [&](const MarkWait& w) {
      waits.push_back(w);
      return true;
    });
    EXPECT_EQ(r.outcome, InPlaceWriteGuard::Outcome::TimedOut);
    EXPECT_FALSE(guard.held());
    EXPECT_GE(r.last.waitedMs, 60);
    EXPECT_EQ(r.last.holder, holder);
    EXPECT_EQ(r.last.holderReads, c.reads);
    ASSERT_GE(waits.size(), 2u);
    EXPECT_LT(waits.front().waitedMs, waits.back().waitedMs);
    EXPECT_EQ(waits.back().holder, holder);

    int asked = 0;
    r = guard.Take(fd.get(), -1, [&](const MarkWait&) { return ++asked < 3; });
    EXPECT_EQ(r.outcome, InPlaceWriteGuard::Outcome::Cancelled);
    EXPECT_EQ(asked, 3);

    node.Stop();
    EXPECT_EQ(guard.Take(fd.get(), 0).outcome, InPlaceWriteGuard::Outcome::Held);
    EXPECT_TRUE(guard.held());
  }
  // The write lock needs a descriptor that may write.
  UniqueFd readOnly(Open("FILECFG.PRO"));
  InPlaceWriteGuard guard;
  auto r = guard.Take(readOnly.get(), 0);
  EXPECT_EQ(r.outcome, InPlaceWriteGuard::Outcome::Failed);
  EXPECT_EQ(r.error, EBADF);
}

// While the mark is held no node can open the file denying writes, and a
// node's region lock is not in its way; the guard's lock is its own
// descriptor's, not lost when the program closes another descriptor of
// the file, and is not a holder of the file; it goes with the guard.
TEST(InPlaceWriteGuard, ShutsNodesOutUntilItGoes) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", std::string(1000, 'x'));
  UniqueFd fd(Open("FILECFG.PRO", O_RDWR));
  {
    InPlaceWriteGuard guard;
    ASSERT_EQ(guard.Take(fd.get(), 0).outcome, InPlaceWriteGuard::Outcome::Held);
    EXPECT_TRUE(guard.perDescriptor()) << "this system has open-file-description locks";
    ::close(Open("FILECFG.PRO"));
    for (std::vector<std::string> how : {std::vector<std::string>{"mark-read"}, {"--ofd", "mark-read"}, {"mark-write"}}) {
      how.push_back("FILECFG.PRO");
      HolderProcess node(how);
      EXPECT_EQ(node.Line(), "refused") << how.front();
    }
    HolderProcess region({"region-write", "FILECFG.PRO", "0", "1000"});
    EXPECT_TRUE(region.Holds());
    region.Stop();
    HolderSearch found = FindHolders(fd.get());
    EXPECT_TRUE(found.holders.empty()) << Describe(found.holders);
  }
  HolderProcess node({"mark-read", "FILECFG.PRO"});
  EXPECT_TRUE(node.Holds());
}

// A node reads the list over and over, each time opened denying writes,
// while the list is written in place again and again under the guard, each
// time every record given the next generation: it never reads a list half
// written, one with records of two generations.
TEST(InPlaceWriteGuard, ANodeReadingOverAndOverNeverSeesAHalfWrittenList) {
  constexpr size_t Records = 50000;
  constexpr uint32_t Rewrites = 40;
  TempDir dir;
  TempDir::Write("FILECFG.PRO", GenerationRecords::Text(Records, 0));
  UniqueFd fd(Open("FILECFG.PRO", O_RDWR));
  HolderProcess node({"reader", "FILECFG.PRO"});
  ASSERT_TRUE(node.Holds());
  for (uint32_t generation = 1; generation <= Rewrites; ++generation) {
    const std::vector<uint8_t> list = GenerationRecords::Make(Records, generation);
    InPlaceWriteGuard guard;
    ASSERT_EQ(guard.Take(fd.get(), 20000).outcome, InPlaceWriteGuard::Outcome::Held);
    // A block of records at a time, as a save writes in place.
    constexpr size_t Block = 64 * GenerationRecords::RecordSize;
    for (size_t at = 0; at < list.size(); at += Block) {
      const size_t n = std::min(Block, list.size() - at);
      ASSERT_EQ(::pwrite(fd.get(), list.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
    }
    guard.Release();
    ::usleep(2000);  // the node's turn
  }
  const testing::ReaderTold told = testing::StopReader(node);
  ASSERT_TRUE(told.whole) << told.line;
  EXPECT_EQ(told.torn, 0) << told.line;
  // The node read between the writes, not only before or after them all.
  EXPECT_GE(told.generations, 2) << told.line;
}

}  // namespace
}  // namespace zantor::storage
