// Writes of the area files that the system refuses part way: a file-size
// limit, and a full file system (a small tmpfs mounted for the test, where
// the test may mount one) that has no room for the new file or no room for
// the backup. Each time the sysop gets the box naming the file and the
// reason, the area file and its backup stay as they were, nothing is left
// beside them, the program goes on in the alternate screen with the list
// kept, the same key writes once the cause is gone, and the terminal is in
// its ordinary modes after the program has ended.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e/group_change.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "unit/support/msg_records.h"

namespace zantor::e2e {
namespace {

namespace fs = std::filesystem;
using records::FileAreaRecordSize;

constexpr int Areas = 100;
constexpr uint64_t Page = 4096;
constexpr uint8_t Tagged = 251;  // the tag mark in a line's second column

uint64_t Pages(uint64_t bytes) { return (bytes + Page - 1) / Page * Page; }

std::string FileAreas() {
  std::string s;
  for (int i = 1; i <= Areas; ++i) {
    records::FileAreaRecord r;
    r.setName("FILE AREA " + std::to_string(i));
    r.setFileLocation("C:\\FILES\\");
    r.setListFile("C:\\FILES\\LIST.TXT");
    s.append(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
  }
  return s;
}

std::string MsgAreas(const records::MsgAreaLayout& layout) {
  std::vector<std::string> v;
  for (int i = 1; i <= Areas; ++i)
    v.push_back(testing::Area(layout, "Msg area " + std::to_string(i), 1, 2, 3, 4, static_cast<uint16_t>(i)));
  return testing::Bytes(v);
}

enum class Cause {
  SizeLimit,        // ulimit -f, below the size of any of the files
  NoRoomForNew,     // the file system cannot take the new file
  NoRoomForBackup,  // it takes the new file, but not the backup as well
};

// One area file: its name, its backup's, its contents for the test, its
// layout (a message-area file's; none for FILECFG.PRO), the keys from the
// main menu to its desktop, and the group F7 changes (at that byte of a
// record).
struct AreaList {
  std::string file, backup;
  std::string (*contents)();
  const records::MsgAreaLayout* layout;
  std::vector<std::string> open;
  const GroupChange& change;
  size_t changedByte;
};

std::string Messages() { return MsgAreas(records::MessagesLayout); }
std::string OldMsgAreas() { return MsgAreas(records::MsgAreasLayout); }

// Group 4 of a message area: the last byte of its groups.
size_t Group4Byte(const records::MsgAreaLayout& layout) { return static_cast<size_t>(layout.groups.offset) + 3; }

const AreaList FileCfg{"FILECFG.PRO", "FILECFG.QZB", FileAreas, nullptr, {"Enter"}, FileGroup3, 255};
const AreaList MessagesPb{"MESSAGES.PB", "MESSAGES.QZB", Messages, &records::MessagesLayout,
                          {"Right", "Enter"}, MsgGroup4, Group4Byte(records::MessagesLayout)};
const AreaList MsgAreasPb{"MSGAREAS.PB", "MSGAREAS.QZB", OldMsgAreas, &records::MsgAreasLayout,
                          {"Right", "Enter"}, MsgGroup4, Group4Byte(records::MsgAreasLayout)};

struct Case {
  const char* name;
  const AreaList& list;
  std::string key;  // F2 or F7
  Cause cause;
  // The file the box names (the backup where only it had no room), and why.
  const std::string& Failing() const { return cause == Cause::NoRoomForBackup ? list.backup : list.file; }
  std::string Reason() const { return cause == Cause::SizeLimit ? "File too large" : "No space left on device"; }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The size limit of FILECFG.PRO's save has its test with the other saves.
const Case Cases[] = {
    {"FileAreasF2NoRoomForNew", FileCfg, "F2", Cause::NoRoomForNew},
    {"FileAreasF2NoRoomForBackup", FileCfg, "F2", Cause::NoRoomForBackup},
    {"FileAreasF7SizeLimit", FileCfg, "F7", Cause::SizeLimit},
    {"FileAreasF7NoRoom", FileCfg, "F7", Cause::NoRoomForNew},
    {"MessagesF2SizeLimit", MessagesPb, "F2", Cause::SizeLimit},
    {"MessagesF2NoRoomForNew", MessagesPb, "F2", Cause::NoRoomForNew},
    {"MessagesF2NoRoomForBackup", MessagesPb, "F2", Cause::NoRoomForBackup},
    {"MessagesF7SizeLimit", MessagesPb, "F7", Cause::SizeLimit},
    {"MessagesF7NoRoom", MessagesPb, "F7", Cause::NoRoomForNew},
    {"MsgAreasF2SizeLimit", MsgAreasPb, "F2", Cause::SizeLimit},
    {"MsgAreasF2NoRoomForNew", MsgAreasPb, "F2", Cause::NoRoomForNew},
    {"MsgAreasF2NoRoomForBackup", MsgAreasPb, "F2", Cause::NoRoomForBackup},
    {"MsgAreasF7SizeLimit", MsgAreasPb, "F7", Cause::SizeLimit},
    {"MsgAreasF7NoRoom", MsgAreasPb, "F7", Cause::NoRoomForNew},
};

// The program runs in the session's subdirectory host, under the file-size
// limit in 512-byte blocks when one is given; its process id goes to
// zantor.pid, and the terminal's modes after it has ended to tty.txt.
const std::string InHost =
    "cd host || exit 9; [ -z \"$1\" ] || ulimit -S -f \"$1\"; "
    "sh -c 'echo $$ > ../zantor.pid; exec \"$0\"' \"$0\"; code=$?; stty -a > ../tty.txt; exit $code";

class WriteFailureE2E : public ::testing::TestWithParam<Case> {
 protected:
  TmuxSession s;
  const Case& c = GetParam();
  bool mounted_ = false;
  std::string socket_;  // the tmux server's, as the program's environment names it

  ~WriteFailureE2E() override {
    // Detached at once; the system frees it when the program has gone.
    if (mounted_) umount2(s.PathOf("host").c_str(), MNT_DETACH);
  }

  std::string Host(const std::string& name) const { return "host/" + name; }
  std::optional<std::string> Read(const std::string& name) const {
    if (!s.HasFile(Host(name))) return std::nullopt;
    return s.ReadFile(Host(name));
  }
  int Pid() const { return std::atoi(s.ReadFile("zantor.pid").c_str()); }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(s.PathOf("host")))
      if (e.path().filename().string().starts_with(".")) v.push_back(e.path().filename().string());
    return v;
  }
  // What tmux says of the program's pane, asked of the server named in the
  // program's own environment (looked up while it runs).
  std::string PaneFormat(const std::string& format) {
    if (socket_.empty()) {
      std::ifstream in("/proc/" + std::to_string(Pid()) + "/environ", std::ios::binary);
      const std::string env{std::istreambuf_iterator<char>(in), {}};
      const size_t at = env.find("TMUX=");
      if (at == std::string::npos) return "?";
      socket_ = env.substr(at + 5, env.find(',', at) - at - 5);
    }
    FILE* p = popen(("tmux -S '" + socket_ + "' display-message -p -t main '" + format + "'").c_str(), "r");
    if (!p) return "?";
    std::string out;
    for (int ch; (ch = fgetc(p)) != EOF;) out += static_cast<char>(ch);
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Free room on the mounted file system down to Bytes, with a filler file
  // in a directory of its own.
  void LeaveRoom(uint64_t bytes) {
    struct statvfs st {};
    ASSERT_EQ(statvfs(s.PathOf("host").c_str(), &st), 0);
    const uint64_t avail = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    ASSERT_GT(avail, bytes);
    fs::create_directory(s.PathOf("host/fill"));
    s.WriteFile("host/fill/FILLER", std::string(avail - bytes, 'f'));
    ASSERT_EQ(statvfs(s.PathOf("host").c_str(), &st), 0);
    ASSERT_EQ(static_cast<uint64_t>(st.f_bavail) * st.f_frsize, bytes);
  }
  // The list's edit before the write: F2 saves the list without its second
  // line; F7 gives the first area's group (3 of a file area, 4 of a
  // message area) the number 12.
  void Edit() {
    if (c.key == "F2") {
      s.SendKeys({"Down", "Space", "DC"});
      ASSERT_TRUE(s.WaitForTextAt(65, 4, "     3"));
      return;
    }
    s.SendKeys({"Space"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Char(2, 3) == Tagged; }, "the first area tagged"));
  }
  void StartWrite() {
    if (c.key == "F2") {
      s.SendKeys({"F2"});
      return;
    }
    ASSERT_NO_FATAL_FAILURE(AskGroup(s, c.list.change, 12));
    s.SendKeys({"y"});
  }
  // The list as the edit left it.
  ::testing::AssertionResult WaitForList() {
    if (c.key == "F2") return s.WaitForTextAt(65, 4, "     3");
    return s.WaitUntil(
        [](const ScreenImage& sc) {
          return sc.RowContains(24, "F10 - SWAP") && sc.Char(2, 3) == Tagged && !Shows(sc, " No      Yes ");
        },
        "the desktop with the first area tagged");
  }
};

TEST_P(WriteFailureE2E, TheBoxTellsTheFilesStayAndTheKeyWritesOnceTheCauseIsGone) {
  const std::string original = c.list.contents(), previous = "the backup from before";
  const size_t recordSize = original.size() / Areas;
  const uint64_t newSize = c.key == "F2" ? original.size() - recordSize : original.size();
  fs::create_directory(s.PathOf("host"));
  if (c.cause != Cause::SizeLimit) {
    if (geteuid() != 0 || mount("tmpfs", s.PathOf("host").c_str(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "a full file system needs a tmpfs of its own, which only root may mount here";
    mounted_ = true;
  }
  s.WriteFile(Host(c.list.file), original);
  s.WriteFile(Host(c.list.backup), previous);
  switch (c.cause) {
    case Cause::SizeLimit:
      break;
    case Cause::NoRoomForNew:
      ASSERT_NO_FATAL_FAILURE(LeaveRoom(Pages(newSize) - Page));
      break;
    case Cause::NoRoomForBackup:
      ASSERT_NO_FATAL_FAILURE(LeaveRoom(Pages(newSize) + Pages(original.size()) - Page));
      break;
  }
  // 4 blocks (of 512 bytes, or 1,024 as some shells count): below the size
  // of every file of the test.
  s.Start({"sh", "-c", InHost, ZANTOR_BINARY, c.cause == Cause::SizeLimit ? "4" : ""});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys(c.list.open);
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_NO_FATAL_FAILURE(Edit());
  ASSERT_NO_FATAL_FAILURE(StartWrite());

  // The box is drawn line by line: its last line tells that it is whole.
  ASSERT_TRUE(s.WaitUntil(
      [&](const ScreenImage& sc) {
        return Shows(sc, c.Failing() + ": " + c.Reason()) && Shows(sc, "Nothing was changed");
      },
      "the box naming " + c.Failing()));
  EXPECT_TRUE(Shows(s.Last(), c.list.file + " could not be written.")) << s.Last().Dump();
  EXPECT_TRUE(Read(c.list.file) == original) << c.list.file << " changed";
  EXPECT_TRUE(Read(c.list.backup) == previous) << c.list.backup << " changed";
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(s.ExitCode(), std::nullopt);  // not ended by the failure, nor by SIGXFSZ
  EXPECT_EQ(PaneFormat("#{alternate_on}"), "1");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForList());

  // The cause gone, the same key writes the list.
  if (c.cause == Cause::SizeLimit)
    ASSERT_EQ(std::system(("prlimit --pid " + std::to_string(Pid()) + " --fsize=unlimited:").c_str()), 0);
  else
    fs::remove_all(s.PathOf("host/fill"));
  ASSERT_NO_FATAL_FAILURE(StartWrite());
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return Read(c.list.file) != original; }, "the file written"));
  // F2 loads the saved list; F7 leaves the list as it was.
  ASSERT_TRUE(c.key == "F2" ? s.WaitForTextAt(65, 4, "     2") : WaitForList());
  // F2: the list without its second line (a message-area save numbers
  // the areas anew), the backup the file as it was; F7: the group of the
  // first area, and no backup made.
  std::string expected = original;
  if (c.key == "F2") {
    expected.erase(recordSize, recordSize);
    for (size_t i = 0; c.list.layout && i < Areas - 1; ++i)
      records::SetU16(reinterpret_cast<uint8_t*>(expected.data() + i * recordSize), c.list.layout->areaNumber,
                      static_cast<uint16_t>(i + 1));
  } else {
    expected[c.list.changedByte] = 12;
  }
  EXPECT_TRUE(Read(c.list.file) == expected) << c.list.file << " is not what the write puts there";
  EXPECT_TRUE(Read(c.list.backup) == (c.key == "F2" ? original : previous)) << c.list.backup;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
  // The terminal as the shell had it: in its ordinary modes, and not in
  // the alternate screen.
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.HasFile("tty.txt"); }, "the terminal's modes"));
  std::string modes = " " + s.ReadFile("tty.txt");
  std::replace(modes.begin(), modes.end(), '\n', ' ');
  for (const char* mode : {" icanon", " echo ", " isig", " icrnl", " opost"})
    EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in\n" << modes;
  EXPECT_EQ(PaneFormat("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteFailureE2E, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace zantor::e2e
