// The list of a desktop without any screen: what its lines name, the lines
// of a record after a write, and a save made of the list's own steps, on
// real FILECFG.PRO files in a temporary directory.
#include "desktop/area_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/reorder.h"
#include "records/file_area.h"
#include "support/file_records.h"
#include "support/temp_dir.h"

namespace zantor::desktop {
namespace {

using Kind = AreaList::LineRecord::Kind;
using testing::NamedAreas;
using testing::TempDir;

AreaFileProfile FileAreas() {
  AreaFileProfile p;
  p.fileName = "FILECFG.PRO";
  p.recordSize = records::FileAreaRecordSize;
  p.nameField = records::file::name;
  p.groupsOffset = records::file::groups.offset;
  return p;
}

class ListAlone : public ::testing::Test {
 protected:
  TempDir dir;
  const AreaFileProfile profile = FileAreas();
  std::vector<uint8_t> working = std::vector<uint8_t>(records::FileAreaRecordSize);
  AreaList list{profile, working};

  void Load(const std::vector<std::string>& names) {
    TempDir::Write("FILECFG.PRO", NamedAreas(names));
    ASSERT_EQ(list.Load(), AreaList::LoadResult::Loaded);
  }
  std::string Name(int n) { return std::string(list.NameOf(n).value_or("(none)")); }
};

// A line names its record, a new line none yet, and "File not found" or a
// position past the list nothing; the tagged records skip the new lines.
TEST_F(ListAlone, WhatEachLineNames) {
  Load({"One", "Two", "Three"});
  list.lines().SetTag(1, true);
  list.lines().SetTag(3, true);
  // A new line above a tagged first line, below any other: new, One, Two,
  // Three, new.
  ASSERT_EQ(list.Insert().outcome, AreaList::Insertion::Outcome::Inserted);
  ASSERT_EQ(list.Count(), 5);
  list.lines().SetTag(1, true);  // the first new line
  list.lines().SetTag(3, true);  // Two
  struct Case {
    int position;
    Kind kind;
    int32_t number;
  };
  const Case cases[] = {{1, Kind::New, 0},    {2, Kind::InFile, 1}, {3, Kind::InFile, 2},
                        {5, Kind::New, 0},    {6, Kind::None, 0},   {0, Kind::None, 0}};
  for (const Case& c : cases) {
    const AreaList::LineRecord r = list.RecordOf(c.position);
    EXPECT_EQ(r.kind, c.kind) << c.position;
    EXPECT_EQ(r.number, c.number) << c.position;
  }
  EXPECT_EQ(list.TaggedRecords(), std::vector<int32_t>{2});
  EXPECT_TRUE(list.Differs());

  std::remove("FILECFG.PRO");
  AreaList missing{profile, working};
  EXPECT_EQ(missing.Load(), AreaList::LoadResult::NotFound);
  EXPECT_EQ(missing.RecordOf(1).kind, Kind::None);  // "File not found"
  EXPECT_FALSE(missing.Differs());
  EXPECT_EQ(missing.CheckPresent(), AreaList::Presence::Unread);
}

// After a write that keeps the record numbers, the lines of the record show
// it as written in their places, with their tags, and find it by its new
// name; an undo moves them as they are now.
TEST_F(ListAlone, TheLinesOfARecordShowItAsWritten) {
  Load({"Alpha", "Beta", "Gamma"});
  list.lines().SetTag(3, true);
  ASSERT_TRUE(list.Rearrange(PlanSwap(list.lines(), 1)));  // Gamma, Beta, Alpha
  list.lines().SetTag(3, true);
  records::FileAreaRecord written = testing::RecordOf(NamedAreas({"Alpha", "Beta", "Gamma"}), 0);
  written.setName("Omega");
  written.setGroup(2, 7);
  list.UpdateLines([&](int32_t n) { return n == 1 ? written.data() : nullptr; });
  EXPECT_EQ(list.lines().Text(3).substr(0, 5), "OMEGA");
  EXPECT_NE(list.lines().Text(3).find("G2-  7"), std::string::npos);
  EXPECT_TRUE(list.lines().Tagged(3));
  EXPECT_EQ(Name(3), "Omega");
  EXPECT_EQ(list.FindName("meg", 0), 3);
  ASSERT_EQ(list.Undo(), 1);  // the swap: Alpha, as now written, back in first place
  EXPECT_EQ(list.lines().Text(1).substr(0, 5), "OMEGA");
}

// A save from the list's own steps: the file read as loaded, the new file
// built in list order with a new line repeating the record before it (its
// name empty), put in place, and the list made again from it.
TEST_F(ListAlone, SavesThroughItsOwnSteps) {
  Load({"One", "Two", "Three"});
  list.lines().SetTag(2, true);
  ASSERT_EQ(list.Insert().outcome, AreaList::Insertion::Outcome::Inserted);  // One, Two, new, Three
  ASSERT_FALSE(list.Rearrange(PlanSwap(list.lines(), 1)));                   // nothing tagged: no swap
  list.lines().SetTag(4, true);
  ASSERT_TRUE(list.Rearrange(PlanSwap(list.lines(), 1)));  // Three, Two, new, One

  std::vector<uint8_t> bytes;
  std::optional<storage::FileError> error;
  ASSERT_EQ(list.ReadUnchanged(bytes, {}, error), AreaList::Reading::Read) << (error ? error->Text() : "");
  AreaList::NewFile built;
  std::vector<int32_t> steps;
  ASSERT_FALSE(list.BuildContents(bytes, built, [&](const AreaList::Built& b) { steps.push_back(b.number); }));
  EXPECT_EQ(steps, (std::vector<int32_t>{3, 2, 0, 1}));
  const storage::ReplaceResult r = list.Write(std::span<const uint8_t>(built.bytes.get(), built.size), {});
  ASSERT_TRUE(r.written());
  list.ReloadFrom(std::span<const uint8_t>(built.bytes.get(), built.size));

  records::FileAreaRecord blank = testing::RecordOf(NamedAreas({"Two"}), 0);
  blank.setName("");
  const std::string saved = TempDir::Read("FILECFG.PRO");
  EXPECT_EQ(saved, NamedAreas({"Three", "Two"}) + testing::Bytes({blank}) + NamedAreas({"One"}));
  EXPECT_EQ(std::vector<uint8_t>(working.begin(), working.end()),
            std::vector<uint8_t>(saved.end() - records::FileAreaRecordSize, saved.end()));  // the last record built
  EXPECT_FALSE(list.Differs());
  EXPECT_EQ(Name(4), "One");
  EXPECT_EQ(list.history().done(), 0u);
}

// Another program's write between the load and a save: the read says so,
// and so does the write, which leaves the file as the other program left it.
TEST_F(ListAlone, AFileChangedSinceTheLoadIsNotWritten) {
  Load({"One", "Two"});
  TempDir::Write("FILECFG.PRO", NamedAreas({"Other"}));
  std::vector<uint8_t> bytes;
  std::optional<storage::FileError> error;
  EXPECT_EQ(list.ReadUnchanged(bytes, {}, error), AreaList::Reading::Changed);
  const std::string mine = NamedAreas({"Two", "One"});
  const storage::ReplaceResult r = list.Write(std::span(reinterpret_cast<const uint8_t*>(mine.data()), mine.size()), {});
  EXPECT_EQ(r.outcome, storage::ReplaceOutcome::Changed);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), NamedAreas({"Other"}));
}

}  // namespace
}  // namespace zantor::desktop
