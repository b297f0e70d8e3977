// The same list imported both ways a sysop has: --import, copies of the
// last area, and the desktop's Alt-I on the last line with every new area
// tagged, then F2. Both must leave the same bytes in the area file: the
// same names, tags, kinds, QWK names, addresses and paths, numbered alike.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/area_import.h"
#include "fileareas/file_desktop.h"
#include "msgareas/msg_desktop.h"
#include "platform/headless.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/file_records.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"

namespace zantor::app {
namespace {

using testing::TempDir;
namespace key = platform::key;
const records::MsgAreaLayout& M = records::MessagesLayout;

std::string EchoArea(const std::string& name, const std::string& tag, const std::string& qwk, const std::string& path,
                     uint8_t kind, uint16_t number) {
  std::string rec = testing::Area(M, name, 1, 2, 3, 4, number);
  auto* r = reinterpret_cast<uint8_t*>(rec.data());
  records::SetText(r, M.path, path);
  records::SetText(r, M.table.Find("echoTag"), tag);
  records::SetText(r, M.table.Find("qwkName"), qwk);
  records::SetU8(r, M.msgKind, kind);
  return rec;
}

struct Case {
  std::string what;
  AreaKind kind;
  std::string fileName, file, list;
};

// The area file after Alt-I on its last line, Alt-T, Enter and F2.
std::string ThroughTheDesktop(const Case& c) {
  platform::HeadlessBackend backend;
  platform::Machine machine{backend};
  test::TestPopups pop{machine};
  msgareas::MsgAreaState msgState;
  fileareas::FileAreaState fileState;
  const desktop::AreaFileProfile profile = c.kind == AreaKind::Files
                                               ? fileareas::FileAreaProfile(pop.popups, fileState)
                                               : msgareas::MsgAreaProfile(msgareas::MessagesFile, pop.popups, msgState);
  desktop::AreaDesktop desk{pop.popups, profile,
                            c.kind == AreaKind::Files ? fileState.working : msgState.messages.working, ""};
  EXPECT_EQ(desk.list().Load(), desktop::AreaList::LoadResult::Loaded);
  desk.browser().AssignList(desk.list().lines());
  desk.browser().HighlightItem(desk.list().Count());
  backend.PushText("FSXNET.NA");
  backend.PushKeys({key::Enter, key::AltT, key::Enter, key::Esc});
  desk.Hook(key::Alt('I'));
  EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
  desk.Hook(key::F(2));
  return TempDir::Read(c.fileName);
}

TEST(ImportBothWays, AltIOnTheLastAreaWritesWhatImportAppends) {
  // A path and a QWK name the list's tags would take, a tag of more than
  // eight letters, a tag the file has in other letter case, comments; a
  // tosser configuration with its base and an address of AKA.PRO.
  const std::string messages = EchoArea("Local", "", "", "D:\\MSG\\LOCAL", 0, 1) +
                               EchoArea("Other", "OTHER", "FSX_HAM", "D:\\MSG\\FSXGEN\\", 2, 2) +
                               EchoArea("Bots", "fsx_bot", "FSX_BOT", "D:\\MSG\\FSXBOT\\", 2, 3);
  const Case cases[] = {
      {"echo list", AreaKind::Messages, "MESSAGES.PB", messages,
       "; fsxNet\r\nFSX_GEN   General Chat\r\nFSX_BOT   Bots\r\n\r\nFSX_HAM   Amateur Radio\r\n"
       "FSX_WEATHERMAP  Weather maps\r\n% end\r\n"},
      {"tosser configuration", AreaKind::Messages, "MESSAGES.PB", messages,
       "EchoArea FSX_GEN D:\\JAM\\FSXGEN -b Jam -d \"General Chat\" -a 21:1/100\n"
       "EchoArea FSX_MYS D:\\SQ\\FSXMYS -b Squish -d \"Mystic\" -a 9:9/9\n"},
      {"file echo list", AreaKind::Files, "FILECFG.PRO",
       testing::AreaAt("Nodelists", "D:\\FILES\\NODELIST\\") + testing::AreaAt("Art", "D:\\FILES\\FSXART\\"),
       "Area FSX_ART 10 !-- Art\r\nArea FSX_NODE 10 !-- Nodelists\r\nArea FSX_INFORMATION 0 !-- Info files\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t count = c.file.size() / (c.kind == AreaKind::Files ? records::FileAreaRecordSize : M.size);
    std::string imported, desktop;
    {
      TempDir dir;
      TempDir::Write(c.fileName, c.file);
      TempDir::Write("AKA.PRO", testing::Aka(21, 1, 100, 0));
      std::ostringstream out, err;
      ASSERT_EQ(ImportAreas({c.kind, {c.list.begin(), c.list.end()}, "FSXNET.NA", static_cast<int64_t>(count), false},
                            out, err),
                0)
          << err.str();
      imported = TempDir::Read(c.fileName);
    }
    {
      TempDir dir;
      TempDir::Write(c.fileName, c.file);
      TempDir::Write("AKA.PRO", testing::Aka(21, 1, 100, 0));
      TempDir::Write("FSXNET.NA", c.list);
      desktop = ThroughTheDesktop(c);
    }
    ASSERT_GT(imported.size(), c.file.size());
    EXPECT_EQ(desktop.size(), imported.size());
    EXPECT_TRUE(desktop == imported) << "the two files differ";
  }
}

}  // namespace
}  // namespace zantor::app
