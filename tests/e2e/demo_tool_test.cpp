// The demo host directory: the awkward records the other tests and a sysop
// trying the program rely on, written the same way on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

using records::FileAreaRecord;
using records::FileAreaRecordSize;
namespace field = records::file;

// The message records are read here by raw position: the name field covers bytes 4 to 84 of each
// 500-byte record.
constexpr size_t MsgRecordSize = 500, MsgNameOffset = 4, MsgNameSize = 81;

// Copies record i out of the file's bytes. There is no range check, so callers assert the file
// size first.
FileAreaRecord FileArea(const std::string& file, size_t i) {
  FileAreaRecord r;
  std::memcpy(r.data(), file.data() + i * FileAreaRecordSize, FileAreaRecordSize);
  return r;
}

// Tests for ASCII a to z only; bytes above 127, negative where char is signed, do not count.
bool HasLowerCase(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

TEST(DemoTool, WritesAHostDirectoryWithTheAwkwardCases) {
  TmuxSession s;
  s.WriteDemo();
  std::string files = s.ReadFile("FILECFG.PRO"), msgs = s.ReadFile("MESSAGES.PB"), aka = s.ReadFile("AKA.PRO");
  ASSERT_EQ(files.size(), 40 * FileAreaRecordSize);
  ASSERT_EQ(msgs.size(), 60 * MsgRecordSize);
  ASSERT_EQ(aka.size(), 5u * 8);

  int empty = 0, lower = 0, long40 = 0, full = 0, threeDigitGroup = 0, leftovers = 0;
  for (size_t i = 0; i < 40; ++i) {
    FileAreaRecord r = FileArea(files, i);
    std::string name = r.name();
    // Each true test adds 1, and one record may count several times: an 80-character name raises
    // both full and long40.
    empty += name.empty();
    lower += HasLowerCase(name);
    long40 += name.size() >= 40;
    full += name.size() == 80;
    // Counts groups, not records: groups 100 and 255 in one record add 2.
    for (int g = 1; g <= 4; ++g) threeDigitGroup += r.group(g) >= 100;
    // The first byte after the name's terminator: for a 3-character name, offset + 4. A name that
    // fills the field puts it past the end, so the bound below skips that record. Only this one
    // byte is looked at for old text.
    size_t end = records::file::name.offset + name.size() + 1;
    if (end < records::file::name.offset + records::file::name.size && r.bytes[end] != 0) ++leftovers;
  }
  EXPECT_GE(empty, 2);
  EXPECT_GE(lower, 2);
  EXPECT_GE(long40, 3);
  EXPECT_EQ(full, 1);  // a name without a zero byte
  EXPECT_GE(threeDigitGroup, 2);
  EXPECT_GE(leftovers, 5);

  int msgEmpty = 0, msgFull = 0;
  for (size_t i = 0; i < 60; ++i) {
    const char* name = msgs.data() + i * MsgRecordSize + MsgNameOffset;
    // A full name has no terminator, so the length is capped at 81 to keep out of the bytes that
    // follow.
    size_t len = strnlen(name, MsgNameSize);
    msgEmpty += len == 0;
    msgFull += len == MsgNameSize;
  }
  EXPECT_GE(msgEmpty, 2);
  EXPECT_EQ(msgFull, 1);
}

TEST(DemoTool, CountOptionsWriteOnlyThatFileAndTheSameLeadingRecords) {
  TmuxSession full, small, big;
  full.WriteDemo();
  small.WriteDemo({"--file-areas", "3"});
  big.WriteDemo({"--file-areas", "1000", "--msg-areas", "70"});

  EXPECT_EQ(small.ReadFile("FILECFG.PRO"), full.ReadFile("FILECFG.PRO").substr(0, 3 * FileAreaRecordSize));
  EXPECT_FALSE(small.HasFile("MESSAGES.PB"));
  EXPECT_FALSE(small.HasFile("AKA.PRO"));

  std::string files = big.ReadFile("FILECFG.PRO"), msgs = big.ReadFile("MESSAGES.PB");
  ASSERT_EQ(files.size(), 1000 * FileAreaRecordSize);
  EXPECT_EQ(files.substr(0, 40 * FileAreaRecordSize), full.ReadFile("FILECFG.PRO"));
  EXPECT_EQ(msgs.substr(0, 60 * MsgRecordSize), full.ReadFile("MESSAGES.PB"));
  EXPECT_EQ(msgs.size(), 70 * MsgRecordSize);
  EXPECT_FALSE(big.HasFile("AKA.PRO"));

  // Generated areas are not all alike.
  EXPECT_NE(FileArea(files, 500).name(), FileArea(files, 501).name());

  // A second run over existing files must replace them with identical bytes, neither appending nor
  // varying.
  big.WriteDemo({"--file-areas", "1000", "--msg-areas", "70"});
  EXPECT_EQ(big.ReadFile("FILECFG.PRO"), files);

  EXPECT_THROW(small.WriteDemo({"--file-areas", "many"}), std::runtime_error);
  EXPECT_THROW(small.WriteDemo({"--colour"}), std::runtime_error);
}

}  // namespace
}  // namespace zantor::e2e
