// The list of a desktop without any screen: what its lines name, the lines
// of a record after a write, lines of their own records, and a save made
// of the list's own steps, on real FILECFG.PRO files in a temporary
// directory.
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

// Records of the lines' own (a copy, an imported area) come in below a
// line in their order, untagged, the other tags kept, as one step; each
// line names its record, shows it with "NEW" for a number, is found by its
// name, and is no record of the file to F7's tagged records. An undo takes
// them out and a redo brings the same records back.
TEST_F(ListAlone, LinesOfTheirOwnRecords) {
  Load({"One", "Two", "Three"});
  list.lines().SetTag(1, true);
  list.lines().SetTag(3, true);
  const std::string own = NamedAreas({"Echo Alpha", "Echo Beta"});
  const AreaList::Insertion added =
      list.AddOwnLines(2, std::span(reinterpret_cast<const uint8_t*>(own.data()), own.size()));
  ASSERT_EQ(added.outcome, AreaList::Insertion::Outcome::Inserted);
  EXPECT_EQ(added.highlight, 3);
  std::vector<std::string> names;
  std::vector<bool> tags;
  for (int n = 1; n <= list.Count(); ++n) {
    names.push_back(Name(n));
    tags.push_back(list.lines().Tagged(n));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Echo Alpha", "Echo Beta", "Three"}));
  EXPECT_EQ(tags, (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(list.RecordOf(3).kind, Kind::Own);
  EXPECT_EQ(list.RecordOf(4).kind, Kind::Own);
  EXPECT_NE(list.RecordOf(3).number, list.RecordOf(4).number);
  const std::span<const uint8_t> beta = list.OwnRecord(list.RecordOf(4).number);
  EXPECT_EQ(std::string(beta.begin(), beta.end()), NamedAreas({"Echo Beta"}));
  EXPECT_EQ(list.lines().Text(3), list.OwnLineText(list.OwnRecord(list.RecordOf(3).number).data()));
  EXPECT_EQ(list.lines().Text(4).substr(0, 9), "ECHO BETA");
  EXPECT_EQ(list.lines().Text(4).substr(AreaLineWidth - 6), "   NEW");
  EXPECT_EQ(list.FindName("beta", 1), 4);
  list.lines().SetTag(4, true);
  EXPECT_EQ(list.TaggedRecords(), (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(list.Differs());

  ASSERT_EQ(list.Undo(), 3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Name(3), "Three");
  ASSERT_EQ(list.Redo(), 3);
  EXPECT_EQ(Name(4), "Echo Beta");

  // No list longer than the file may hold.
  AreaFileProfile small = profile;
  small.maxAreas = 6;
  AreaList bounded{small, working};
  ASSERT_EQ(bounded.Load(), AreaList::LoadResult::Loaded);
  const std::string many = NamedAreas({"a", "b", "c", "d"});
  const AreaList::Insertion refused =
      bounded.AddOwnLines(1, std::span(reinterpret_cast<const uint8_t*>(many.data()), many.size()));
  EXPECT_EQ(refused.outcome, AreaList::Insertion::Outcome::TooMany);
  EXPECT_EQ(refused.lines, 7);
  EXPECT_EQ(bounded.Count(), 3);
  EXPECT_EQ(bounded.history().done(), 0u);
}

// The record a line stands for: its record of the file, its own, or for a
// placeholder the record the save would give it now: the nearest record
// above it with the name empty, the working record above them all. A
// placeholder that keeps a record becomes a line of its own in one step,
// which an undo takes back to the placeholder; a line's own record kept
// again is no step.
TEST_F(ListAlone, WhatANewLineStandsForAndKeeps) {
  Load({"One", "Two"});
  const std::string file = TempDir::Read("FILECFG.PRO");
  auto fromFile = [&](int32_t n) { return reinterpret_cast<const uint8_t*>(file.data()) + (n - 1) * records::FileAreaRecordSize; };
  list.lines().SetTag(1, true);
  list.lines().SetTag(2, true);
  ASSERT_EQ(list.Insert().outcome, AreaList::Insertion::Outcome::Inserted);  // new, One, Two, new
  list.lines().SetTag(4, true);
  ASSERT_EQ(list.Insert().outcome, AreaList::Insertion::Outcome::Inserted);  // new, One, Two, new, new
  std::fill(working.begin(), working.end(), uint8_t{0x5A});
  records::FileAreaRecord two = testing::RecordOf(file, 1), workingRecord;
  two.setName("");
  std::fill(workingRecord.bytes.begin(), workingRecord.bytes.end(), uint8_t{0x5A});
  workingRecord.setName("");
  struct Case {
    int position;
    std::string want;
  };
  const Case cases[] = {{1, testing::Bytes({workingRecord})}, {2, file.substr(0, records::FileAreaRecordSize)},
                        {4, testing::Bytes({two})}, {5, testing::Bytes({two})}};
  std::vector<uint8_t> got(records::FileAreaRecordSize);
  for (const Case& c : cases) {
    ASSERT_TRUE(list.RecordAt(c.position, fromFile, got)) << c.position;
    EXPECT_EQ(std::string(got.begin(), got.end()), c.want) << c.position;
  }
  EXPECT_FALSE(list.RecordAt(4, [](int32_t) { return nullptr; }, got));  // the file cannot give Two
  EXPECT_FALSE(list.RecordAt(6, fromFile, got));

  records::FileAreaRecord kept = two;
  kept.setName("Kept");
  const size_t steps = list.history().done();
  list.KeepRecord(5, kept.bytes);
  EXPECT_EQ(list.RecordOf(5).kind, Kind::Own);
  EXPECT_EQ(Name(5), "Kept");
  EXPECT_EQ(list.history().done(), steps + 1);
  kept.setName("Kept again");
  list.KeepRecord(5, kept.bytes);
  EXPECT_EQ(Name(5), "Kept again");
  EXPECT_EQ(list.history().done(), steps + 1);
  ASSERT_EQ(list.Undo(), 5);
  EXPECT_EQ(list.lines().Text(5), PlaceholderLine);
  ASSERT_EQ(list.Redo(), 5);
  EXPECT_EQ(Name(5), "Kept again");
}

// A save writes each line's own record where the list puts it, and a
// placeholder below it repeats it with the name empty; the list made again
// from the file holds records of the file only.
TEST_F(ListAlone, TheSaveWritesTheLinesOwnRecords) {
  Load({"One", "Two"});
  const std::string own = NamedAreas({"Mine"});
  ASSERT_EQ(list.AddOwnLines(1, std::span(reinterpret_cast<const uint8_t*>(own.data()), own.size())).outcome,
            AreaList::Insertion::Outcome::Inserted);  // One, Mine, Two
  list.lines().SetTag(2, true);
  ASSERT_EQ(list.Insert().outcome, AreaList::Insertion::Outcome::Inserted);  // One, Mine, new, Two
  std::vector<uint8_t> bytes;
  std::optional<storage::FileError> error;
  ASSERT_EQ(list.ReadUnchanged(bytes, {}, error), AreaList::Reading::Read);
  AreaList::NewFile built;
  std::vector<int32_t> numbers;
  ASSERT_FALSE(list.BuildContents(bytes, built, [&](const AreaList::Built& b) { numbers.push_back(b.number); }));
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 0, 0, 2}));
  records::FileAreaRecord blank = testing::RecordOf(own, 0);
  blank.setName("");
  const std::string want = NamedAreas({"One", "Mine"}) + testing::Bytes({blank}) + NamedAreas({"Two"});
  EXPECT_EQ(std::string(built.bytes.get(), built.bytes.get() + built.size), want);
  ASSERT_TRUE(list.Write(std::span<const uint8_t>(built.bytes.get(), built.size), {}).written());
  list.ReloadFrom(std::span<const uint8_t>(built.bytes.get(), built.size));
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), want);
  EXPECT_EQ(list.RecordOf(2).kind, Kind::InFile);
  EXPECT_TRUE(list.OwnRecord(1).empty());
  EXPECT_FALSE(list.Differs());
}

}  // namespace
}  // namespace zantor::desktop
