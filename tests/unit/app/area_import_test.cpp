// A network's list imported from the command line (--import) into small
// host directories in a temporary directory: the lines it prints, the
// records it appends and the backup, the list imported again, the dry run,
// and every reason it writes nothing.
#include "app/area_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/file_records.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"

namespace zantor::app {
namespace {

using records::MessagesLayout;
using testing::TempDir;
const records::MsgAreaLayout& M = MessagesLayout;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Import(AreaKind kind, const std::string& list, bool dryRun = false, std::optional<int64_t> like = {}) {
  std::ostringstream out, err;
  const int code = ImportAreas({kind, {list.begin(), list.end()}, "FSXNET.NA", like, dryRun}, out, err);
  return {code, out.str(), err.str()};
}

std::string EchoArea(const std::string& name, const std::string& tag, const std::string& path, uint8_t kind) {
  std::string rec = testing::Area(M, name);
  auto* r = reinterpret_cast<uint8_t*>(rec.data());
  records::SetText(r, M.path, path);
  records::SetText(r, M.table.Find("echoTag"), tag);
  records::SetText(r, M.table.Find("qwkName"), tag.substr(0, 12));
  records::SetU8(r, M.msgKind, kind);
  return rec;
}

// A local area, an echo area the list has, and one it lacks whose name
// holds an escape sequence.
const std::string Messages = EchoArea("Local Chat", "", "D:\\MSG\\LOCAL", 0) +
                             EchoArea("Bots", "FSX_BOT", "D:\\MSG\\FSXBOT\\", 2) +
                             EchoArea("Old \x1B[31m chat", "FSX_OLD", "D:\\MSG\\FSXOLD\\", 2);

// UTF-8, with a comment and DOS line ends.
const std::string EchoList =
    "; fsxNet\r\n"
    "FSX_GEN   General Chat + More..\r\n"
    "FSX_BOT   Automated roBOT Posts\r\n"
    "FSX_HAM   Amateur Radio f\xC3\xBCr alle\r\n";

std::string Field(const std::string& file, size_t record, size_t size, const records::Field& f) {
  return records::GetText(reinterpret_cast<const uint8_t*>(file.data()) + (record - 1) * size, f);
}

// The dry run prints what the import does and writes nothing; the import
// appends the new areas after the last, each a copy of the last echo area,
// and makes the backup; the same list again adds nothing and writes
// nothing. Texts reach standard output in UTF-8, control characters as '?'.
TEST(ImportAreas, AddsTheNewEchoAreasOnceAndSaysWhatItDid) {
  TempDir dir;
  TempDir::Write("MESSAGES.PB", Messages);
  const std::string lines =
      "added FSX_GEN \"General Chat + More..\" as record 4, path D:\\MSG\\FSXGEN\\\n"
      "have FSX_BOT \"Bots\" as record 2\n"
      "added FSX_HAM \"Amateur Radio f\xC3\xBCr alle\" as record 5, path D:\\MSG\\FSXHAM\\\n"
      "not in FSXNET.NA: FSX_OLD \"Old ?[31m chat\" as record 3\n"
      "MESSAGES.PB: 2 added, 1 there already, 1 not in FSXNET.NA (copies of record 3)";
  const auto before = TempDir::Snapshot();
  Outcome dry = Import(AreaKind::Messages, EchoList, true);
  EXPECT_EQ(dry.code, 0);
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(dry.out, lines + "; a dry run, nothing was written\n");
  EXPECT_EQ(TempDir::Snapshot(), before);

  Outcome r = Import(AreaKind::Messages, EchoList);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, lines + "\n");
  const std::string now = TempDir::Read("MESSAGES.PB");
  ASSERT_EQ(now.size(), Messages.size() + 2 * M.size);
  EXPECT_EQ(now.substr(0, Messages.size()), Messages);
  EXPECT_EQ(TempDir::Read("MESSAGES.QZB"), Messages);
  EXPECT_EQ(Field(now, 5, M.size, M.name), "Amateur Radio f\x81r alle");
  EXPECT_EQ(Field(now, 5, M.size, M.table.Find("echoTag")), "FSX_HAM");
  EXPECT_EQ(records::GetU16(reinterpret_cast<const uint8_t*>(now.data()) + 4 * M.size, M.areaNumber), 5);

  const auto written = TempDir::Snapshot();
  Outcome again = Import(AreaKind::Messages, EchoList);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out,
            "have FSX_GEN \"General Chat + More..\" as record 4\n"
            "have FSX_BOT \"Bots\" as record 2\n"
            "have FSX_HAM \"Amateur Radio f\xC3\xBCr alle\" as record 5\n"
            "not in FSXNET.NA: FSX_OLD \"Old ?[31m chat\" as record 3\n"
            "MESSAGES.PB: 0 added, 3 there already, 1 not in FSXNET.NA (copies of record 5); nothing was written\n");
  EXPECT_EQ(TempDir::Snapshot(), written);
}

// File echoes into FILECFG.PRO: copies of the last file area with a file
// location, or of the area --like names; no area is named as missing from
// the list, since a file area keeps no echo tag.
TEST(ImportAreas, FileEchoesBecomeFileAreas) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", testing::AreaAt("Nodelists", "C:\\NET\\FSXNODE\\") + testing::AreaAt("Uploads", "D:\\UP\\") +
                                    testing::AreaAt("", ""));
  const std::string list = "Area FSX_NODE 0 ! Weekly Nodelists\nArea FSX_ARTS 0 ! ANSI Art\n";
  Outcome r = Import(AreaKind::Files, list, true);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "have FSX_NODE \"Nodelists\" as record 1\n"
            "added FSX_ARTS \"ANSI Art\" as record 4, path D:\\FSXARTS\\\n"
            "FILECFG.PRO: 1 added, 1 there already (copies of record 2); a dry run, nothing was written\n");
  r = Import(AreaKind::Files, list, false, 1);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "have FSX_NODE \"Nodelists\" as record 1\n"
            "added FSX_ARTS \"ANSI Art\" as record 4, path C:\\NET\\FSXARTS\\\n"
            "FILECFG.PRO: 1 added, 1 there already (copies of record 1)\n");
  const std::string now = TempDir::Read("FILECFG.PRO");
  EXPECT_EQ(Field(now, 4, records::FileAreaRecordSize, records::file::listFile), "C:\\NET\\FSXARTS\\FILES.BBS");
}

// Whatever stops the import, nothing is written: the directory is as it was.
TEST(ImportAreas, WritesNothingWhenTheListOrTheFileIsAmiss) {
  struct Case {
    const char* what;
    AreaKind kind;
    std::string list;
    std::function<void()> host;  // writes the host's files
    int code;
    std::string err;
    std::optional<int64_t> like = {};
  };
  auto messages = [] { TempDir::Write("MESSAGES.PB", Messages); };
  const Case cases[] = {
      {"a line that fits no list", AreaKind::Messages, "FSX_GEN ok\r\nFSX BAD \x01 line\r\n", messages, 1,
       "zantor: FSXNET.NA: line 2 is not a line of an echo list: FSX BAD ? line\n"
       "zantor: FSXNET.NA: 1 line fits no list; MESSAGES.PB was not written\n"},
      {"a file echo list for messages", AreaKind::Messages, "Area FSX_NODE 0 ! Nodelists\n", messages, 1,
       "zantor: FSXNET.NA: a file echo list holds file areas, not the message areas of MESSAGES.PB; MESSAGES.PB "
       "was not written\n"},
      {"an echo list for files", AreaKind::Files, EchoList,
       [] { TempDir::Write("FILECFG.PRO", testing::AreaAt("Uploads", "D:\\UP\\")); }, 1,
       "zantor: FSXNET.NA: an echo list holds message areas, not the file areas of FILECFG.PRO; FILECFG.PRO was not "
       "written\n"},
      {"no text", AreaKind::Messages, std::string("\xFF\xFE" "F\0S\0", 6), messages, 1,
       "zantor: FSXNET.NA: UTF-16 text, not read: save the list as plain text\n"
       "zantor: FSXNET.NA: nothing read; MESSAGES.PB was not written\n"},
      {"the older message list", AreaKind::Messages, EchoList,
       [] { TempDir::Write("MSGAREAS.PB", testing::Area(records::MsgAreasLayout, "Local")); }, 2,
       "zantor: MSGAREAS.PB has no place for an echo tag: a network's areas go into MESSAGES.PB; nothing was "
       "written\n"},
      {"a record cut short", AreaKind::Messages, EchoList, [] { TempDir::Write("MESSAGES.PB", Messages + "abc"); }, 1,
       "zantor: MESSAGES.PB: 3 bytes after the last whole record of 500 bytes; MESSAGES.PB was not written\n"},
      {"--like beyond the file", AreaKind::Messages, EchoList, messages, 2, "zantor: --like 4: MESSAGES.PB has 3 records\n",
       4},
      // The host numbers at most 65,535 message areas: two more than fit.
      {"past the most areas", AreaKind::Messages, EchoList,
       [] {
         std::string many;
         for (int i = 0; i < 65534; ++i) many += Messages.substr(0, M.size);
         TempDir::Write("MESSAGES.PB", many);
       },
       1,
       "zantor: FSXNET.NA: 3 new areas would make 65537 areas of MESSAGES.PB, and the host numbers message areas "
       "only up to 65535; MESSAGES.PB was not written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.host();
    const auto before = TempDir::Snapshot();
    Outcome r = Import(c.kind, c.list, false, c.like);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(TempDir::Snapshot(), before);
  }
}

TEST(PrintableText, ControlsAndBytesThatAreNoUtf8) {
  EXPECT_EQ(PrintableText("lists/f\xC3\xBCr.na"), "lists/f\xC3\xBCr.na");
  EXPECT_EQ(PrintableText("a\x1B[2Jb\tc\x7F"), "a?[2Jb?c?");
  EXPECT_EQ(PrintableText("\xC2\x9B" "1m"), "?1m");  // the C1 introducer of an escape sequence
  EXPECT_EQ(PrintableText("\xFF"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zantor::app
