// Two programs on the same FILECFG.PRO of 100,000 areas, each in a tmux
// session of its own, write it at the same moment: F2 against F2, F7
// against F7, and F2 against F7, each deleting or changing a line of its
// own. In every round one of them writes and the other shows the box of a
// file changed since it was loaded; the file then holds exactly the list of
// the one that wrote (and, after a save, the backup the file as it was).
// The one that did not write reloads, and the next round begins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/group_change.h"
#include "e2e/tmux_session.h"
#include "fileareas/file_global_change.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

namespace fs = std::filesystem;
using records::FileAreaRecordSize;

constexpr int Areas = 100000;
constexpr Ms WriteTimeout{30000};
constexpr std::string_view ChangedBox = "was changed by another program since it was loaded.";

// How an instance writes: F2 after deleting its line, or F7 giving group 3
// of its line a new number.
enum class Write { Save, Change };

struct Pair {
  const char* name;
  Write writes[2];
  int rounds;
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.name; }

const Pair Pairs[] = {
    {"F2AgainstF2", {Write::Save, Write::Save}, 10},
    {"F7AgainstF7", {Write::Change, Write::Change}, 5},
    {"F2AgainstF7", {Write::Save, Write::Change}, 5},
};

// The F7 of group 3 gives the record a number it does not hold yet.
uint8_t Group3Value(const std::string& bytes, int record) {
  return static_cast<uint8_t>(bytes[static_cast<size_t>(record) * FileAreaRecordSize + 255]) == 12 ? 13 : 12;
}

class TwoWritersE2E : public testing::TestWithParam<Pair> {
 protected:
  TmuxSession s[2];
  const Pair& pair = GetParam();

  // Instance i works on line i + 1.
  std::string Written(int i, const std::string& before) const {
    const size_t at = static_cast<size_t>(i) * FileAreaRecordSize;
    if (pair.writes[i] == Write::Save) return before.substr(0, at) + before.substr(at + FileAreaRecordSize);
    std::string out = before;
    uint8_t* rec = reinterpret_cast<uint8_t*>(out.data() + at);
    rec[255] = Group3Value(before, i);
    fileareas::NormalisePaths(rec);
    return out;
  }
  // The list as the file holds it, lines 1 and 2 at the top.
  static bool Loaded(const ScreenImage& sc) {
    return sc.RowContains(24, "F10 - SWAP") && sc.Text(65, 3, 6) == "     1" && sc.Text(65, 4, 6) == "     2" &&
           !Shows(sc, ChangedBox);
  }
  // The desktop back after the write of instance i.
  bool Settled(int i, const ScreenImage& sc) const {
    if (pair.writes[i] == Write::Save) return Loaded(sc);
    return sc.RowContains(1, "F1 - UNTAG") && sc.RowContains(24, "F10 - SWAP") && !Shows(sc, " No      Yes ") &&
           !Shows(sc, "Reading in") && !Shows(sc, ChangedBox);
  }
  // Instance i's edit, up to the key that writes, which it returns.
  std::string Prepare(int i, const std::string& file) {
    TmuxSession& t = s[i];
    t.SendKeys({"F1", "Home"});
    if (i == 1) t.SendKeys({"Down"});
    t.SendKeys({"Space"});
    if (pair.writes[i] == Write::Save) {
      t.SendKeys({"DC"});
      // Line 1 gone, the list starts at record 2; line 2 gone, record 3 follows record 1.
      EXPECT_TRUE(i == 0 ? t.WaitForTextAt(65, 3, "     2") : t.WaitForTextAt(65, 4, "     3"));
      return "F2";
    }
    AskGroup(t, FileGroup3, Group3Value(file, i));
    return "y";
  }
};

TEST_P(TwoWritersE2E, OneWritesAndTheOtherShowsTheChangedFileBox) {
  s[0].WriteDemo({"--file-areas", std::to_string(Areas)});
  s[0].StartZantor();
  s[1].Start({"sh", "-c", "cd \"$1\" && exec \"$0\"", ZANTOR_BINARY, s[0].Dir()});
  for (TmuxSession& t : s) {
    ASSERT_TRUE(t.WaitForText(3, "File Areas"));
    t.SendKeys({"Enter"});
  }
  for (TmuxSession& t : s) ASSERT_TRUE(t.WaitUntil(Loaded, "the desktop loaded", WriteTimeout));

  int wins[2] = {0, 0};
  for (int round = 0; round < pair.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const std::string before = s[0].ReadFile("FILECFG.PRO");
    const std::optional<std::string> backupBefore =
        s[0].HasFile("FILECFG.QZB") ? std::optional(s[0].ReadFile("FILECFG.QZB")) : std::nullopt;
    std::string keys[2];
    for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(keys[i] = Prepare(i, before));

    // Both keys at the same moment.
    std::latch go(2);
    std::thread second([&] {
      go.arrive_and_wait();
      s[1].SendKeys({keys[1]});
    });
    go.arrive_and_wait();
    s[0].SendKeys({keys[0]});
    second.join();

    // One shows the box, the other its desktop again.
    std::optional<int> winner;
    const auto end = std::chrono::steady_clock::now() + WriteTimeout;
    while (!winner && std::chrono::steady_clock::now() < end) {
      const bool boxed[2] = {Shows(s[0].Capture(), ChangedBox), Shows(s[1].Capture(), ChangedBox)};
      for (int i = 0; i < 2; ++i)
        if (boxed[1 - i] && Settled(i, s[i].Last()) && s[0].ReadFile("FILECFG.PRO") != before) winner = i;
      if (!winner) std::this_thread::sleep_for(Ms(20));
    }
    ASSERT_TRUE(winner) << "no instance showed the changed-file box beside the other's desktop\nfirst:\n"
                        << s[0].Last().Dump() << "\nsecond:\n"
                        << s[1].Last().Dump();
    const int w = *winner, loser = 1 - w;
    ++wins[w];
    const std::string now = s[0].ReadFile("FILECFG.PRO");
    EXPECT_TRUE(now == Written(w, before)) << "the file does not hold the list of the one that wrote";
    EXPECT_FALSE(now == Written(loser, before)) << "the file holds the list of the one that showed the box";
    if (pair.writes[w] == Write::Save) {
      EXPECT_TRUE(s[0].ReadFile("FILECFG.QZB") == before) << "the backup is not the file as it was";
    } else {
      EXPECT_EQ(s[0].HasFile("FILECFG.QZB"), backupBefore.has_value());
      if (backupBefore) {
        EXPECT_TRUE(s[0].ReadFile("FILECFG.QZB") == *backupBefore) << "F7 changed the backup";
      }
    }
    EXPECT_TRUE(Shows(s[loser].Capture(), "Nothing was written.")) << s[loser].Last().Dump();

    // The one that did not write takes the file as it is now.
    s[loser].SendKeys({"r"});
    ASSERT_TRUE(s[loser].WaitUntil(Loaded, "the list reloaded from the file", WriteTimeout));
    if (HasFailure()) return;
  }
  for (const auto& e : fs::directory_iterator(s[0].Dir()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path().filename() << " was left behind";
  std::printf("%s: %d rounds, the first instance wrote in %d and the second in %d\n", pair.name, pair.rounds,
              wins[0], wins[1]);

  for (TmuxSession& t : s) {
    t.SendKeys({"Escape"});
    ASSERT_TRUE(t.WaitForText(3, "File Areas"));
    t.SendKeys({"Escape"});
    EXPECT_EQ(t.WaitForExit(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, TwoWritersE2E, testing::ValuesIn(Pairs),
                         [](const testing::TestParamInfo<Pair>& info) { return info.param.name; });

}  // namespace
}  // namespace zantor::e2e
