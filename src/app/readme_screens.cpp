#include "app/readme_screens.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "app/main_menu.h"
#include "areas/area_types.h"
#include "formats/drive_map.h"
#include "kept/run_time_errors.h"
#include "platform/headless.h"
#include "platform/screen_text.h"
#include "records/aka.h"
#include "records/file_area.h"
#include "records/flags.h"
#include "records/msg_area.h"

namespace zantor::app {

namespace {

using platform::HeadlessBackend;
using platform::Screen;
namespace key = platform::key;

// Keeps every picture presented, so that a passing screen (the progress of
// a save) can be taken too.
struct RecordingBackend : HeadlessBackend {
  // Holds a full copy of each screen presented, in order, and grows for as long as the backend
  // runs.
  std::vector<Screen> presented;
  void Present(const Screen& screen) override {
    HeadlessBackend::Present(screen);
    presented.push_back(screen);
  }
};

// A fresh directory to stand in for the host's, current while it lives.
class HostDirectory {
 public:
  // The current directory belongs to the whole process, so anything opened by a relative name
  // lands here while the object lives. The old path is read before the change, as the destructor
  // has to go back to it.
  HostDirectory() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-screens-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer; the
    // finished name is read from tmpl afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Goes back first, so that the directory being removed is no longer the current one. The
  // error_code forms keep a failure from throwing out of a destructor, and removal is tried even
  // when going back failed.
  ~HostDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_, old_;
};

// Writes a list of fixed-size records.
void WriteRecords(const char* name, const std::vector<std::vector<uint8_t>>& records) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) f.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
  if (!f.flush()) kept::RunFileError(kept::errc::DiskWriteError, std::string(name) + ": not written");
}

// A few file areas of an invented host.
void WriteFileAreas() {
  struct Area {
    const char* name;
    uint8_t g1, g2;
  };
  const Area areas[] = {
      {"Uploads Awaiting Sysop Review", 1, 0}, {"Sysop Tools and Utilities", 1, 2}, {"", 0, 0},
      {"Communications Programs", 3, 0},       {"Games - Adventure and Text", 4, 12}, {"Graphics and Fonts", 5, 0},
      {"Hobbies: Ham Radio", 6, 0},            {"Newsletters of the Month", 7, 130},
  };
  std::vector<std::vector<uint8_t>> records;
  int n = 0;
  for (const Area& a : areas) {
    records::FileAreaRecord r;
    r.setName(a.name);
    r.setFileLocation("C:\\FILES\\AREA" + std::to_string(++n) + "\\");
    r.setListFile("C:\\FILES\\AREA" + std::to_string(n) + "\\FILES.BBS");
    r.setLevel(a.g1 == 1 ? 100 : 10);
    r.setFlags(records::TextToFlags(a.g1 == 1 ? "A-C-----------------------------" : "A-------------------------------"));
    r.setMaxFiles(20);
    r.setMaxKb(2048);
    r.setFreeArea(a.g1 == 1);
    r.setGroup(1, a.g1);
    r.setGroup(2, a.g2);
    records.emplace_back(r.bytes.begin(), r.bytes.end());
  }
  WriteRecords(std::string(areas::FileAreas().fileName).c_str(), records);
}

// A few message areas of the same host, in either layout.
void WriteMsgAreas(const areas::AreaFileType& t) {
  const records::MsgAreaLayout& layout = *t.messages;
  struct Area {
    const char* name;
    uint8_t kind, g1, g2;
  };
  const Area areas[] = {
      {"Sysop Only", 0, 1, 0},       {"General Chat", 0, 2, 0},       {"Netmail", 1, 1, 0},
      {"Ham Radio Echo", 2, 6, 0},   {"Programming in C", 2, 3, 11},  {"Buy and Sell", 0, 2, 0},
      {"Local News", 0, 7, 130},
  };
  std::vector<std::vector<uint8_t>> records;
  uint16_t number = 0;
  for (const Area& a : areas) {
    std::vector<uint8_t> r(layout.size, 0);
    records::SetU16(r.data(), layout.areaNumber, ++number);
    records::SetText(r.data(), layout.name, a.name);
    records::SetU8(r.data(), layout.msgKind, a.kind);
    records::SetText(r.data(), layout.path, "C:\\MSGS\\AREA" + std::to_string(number));
    records::SetByteAt(r.data(), layout.groups, 0, a.g1);
    records::SetByteAt(r.data(), layout.groups, 1, a.g2);
    records::SetU16(r.data(), layout.readLevel, 10);
    records::SetU16(r.data(), layout.writeLevel, 20);
    records::SetU16(r.data(), layout.sysopLevel, 250);
    records::SetU16(r.data(), layout.akaIndex, a.kind == 0 ? 0 : 2);
    records::SetI16(r.data(), layout.killRcvdDays, 30);
    records::SetI16(r.data(), layout.killUnreadDays, 60);
    records::SetI16(r.data(), layout.maxMsgs, 500);
    records::SetText(r.data(), layout.sysopName, "Sam Sysop");
    if (a.kind != 0) records::SetText(r.data(), layout.originLine, "The Harbour Light BBS");
    // MESSAGES.PB's reply area, echomail tag and QWK name.
    if (const areas::Setting* reply = t.Find("replyBoard")) {
      records::SetI16(r.data(), reply->field, static_cast<int16_t>(number));
      if (a.kind == 2) {
        std::string tag;
        for (const char* c = a.name; *c; ++c) tag += *c == ' ' ? '_' : static_cast<char>(std::toupper(*c));
        records::SetText(r.data(), t.Find("echoTag")->field, tag);
      }
      records::SetText(r.data(), t.Find("qwkName")->field, std::string(a.name).substr(0, 12));
    }
    records.push_back(std::move(r));
  }
  WriteRecords(std::string(t.fileName).c_str(), records);
}

// The host's network addresses.
void WriteAkas() {
  const int16_t addresses[][4] = {{1, 234, 56, 0}, {1, 234, 56, 1}, {21, 100, 7, 0}, {99, 1, 1, 0}};
  std::vector<std::vector<uint8_t>> records;
  for (const auto& a : addresses) {
    std::vector<uint8_t> r(records::AkaRecordSize, 0);
    records::SetI16(r.data(), records::aka::zone, a[0]);
    records::SetI16(r.data(), records::aka::net, a[1]);
    records::SetI16(r.data(), records::aka::node, a[2]);
    records::SetI16(r.data(), records::aka::point, a[3]);
    records.push_back(std::move(r));
  }
  WriteRecords(std::string(records::AkaFileName).c_str(), records);
}

// Runs the main menu with these keys until the program ends, with this
// drive map.
void RunMenu(HeadlessBackend& backend, const std::function<void(HeadlessBackend&)>& script,
             formats::HostDrives drives = {}) {
  platform::Machine machine(backend);
  App app(machine, std::move(drives));
  script(backend);
  backend.PushKey(key::Esc);
  try {
    RunMainMenu(app);
  } catch (const platform::PlannedEnd&) {
    // Esc on the menu: the end of the script.
  }
}

}  // namespace

std::vector<ReadmeScreen> DrawReadmeScreens() {
  std::vector<ReadmeScreen> screens;
  auto take = [&](std::string name) {
    return [&screens, name](const Screen& s) { screens.push_back({name, platform::ScreenText(s)}); };
  };
  // Each script starts on the main menu, where File Areas is highlighted.
  const std::initializer_list<platform::Key> fileAreas = {key::Enter},
                                                  msgAreas = {key::Right, key::Enter};
  HostDirectory host;
  WriteFileAreas();
  WriteMsgAreas(areas::Messages());
  WriteAkas();

  {
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushCheck(take("title"));
      b.PushKeys({key::Right, key::Right});
      b.PushCheck(take("external-menu"));
    });
  }
  {
    // File Areas, two lines tagged; the key help, a find, then the tagged
    // lines are deleted, Esc asks about the changed list and stays, and the
    // list is saved: the save's last progress screen is taken from the
    // pictures presented meanwhile.
    RecordingBackend backend;
    backend.clockStep = platform::Machine::PresentIntervalMs;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(fileAreas);
      b.PushKeys({key::Down, key::Space, key::Down, key::Space});
      b.PushCheck(take("file-desktop"));
      b.PushKeys({key::Char('?')});
      b.PushCheck(take("key-help"));
      b.PushKeys({key::Esc, key::F(3)});
      b.PushText("radio");
      b.PushCheck(take("find"));
      b.PushKeys({key::Enter, key::Home, key::Del, key::Esc});
      b.PushCheck(take("leave-question"));
      b.PushKeys({key::Esc, key::F(2), key::Esc});
    });
    const Screen* progress = nullptr;
    for (const Screen& s : backend.presented)
      if (s.RowText(5).starts_with("Standby Updating FILE AREAS")) progress = &s;
    if (!progress) throw std::runtime_error("the save showed no progress screen");
    screens.push_back({"save-progress", platform::ScreenText(*progress)});
  }
  {
    // The file areas' global change, each question answered No or Esc, so
    // that nothing is written.
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(fileAreas);
      b.PushKeys({key::Down, key::Space, key::F(7)});
      b.PushCheck(take("file-fields"));
      b.PushKeys({key::Char('b')});
      b.PushText("250");
      b.PushCheck(take("value-entry"));
      b.PushKeys({key::Enter});
      b.PushCheck(take("yes-no"));
      b.PushKeys({key::Esc, key::F(7), key::Char('a')});
      b.PushText("ACX1");
      b.PushCheck(take("flag-editor"));
      b.PushKeys({key::Esc, key::Esc});
    });
  }
  {
    // The area editor on a file area: its keys, a group of 0 being typed
    // over, the level changed, and the question on leaving.
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(fileAreas);
      b.PushKeys({key::F(5)});
      b.PushCheck(take("file-editor"));
      b.PushKeys({key::Char('?')});
      b.PushCheck(take("editor-keys"));
      b.PushKeys({key::Esc, key::Char('h'), key::Char('5')});
      b.PushCheck(take("editor-number"));
      b.PushKeys({key::Esc, key::Char('b')});
      b.PushText("250");
      b.PushKeys({key::Enter, key::Esc});
      b.PushCheck(take("editor-leave"));
      b.PushKeys({key::Char('n'), key::Esc});
    });
  }
  {
    // The area editor with a drive map whose drive C is the directory bbs
    // here, which holds files but not the area's directory. The picture
    // names the directory /srv/bbs, as a host's would be, in place of the
    // temporary one.
    std::filesystem::create_directories("bbs/files");
    const std::string bbs = (std::filesystem::current_path() / "bbs").string();
    formats::HostDrives drives;
    drives.map = formats::ParseDriveList("C=" + bbs).map;
    drives.source = formats::DrivesVariable;
    HeadlessBackend backend;
    RunMenu(
        backend,
        [&](HeadlessBackend& b) {
          b.PushKeys(fileAreas);
          b.PushKeys({key::F(5), key::Down});
          b.PushCheck([&screens, bbs](const Screen& s) {
            std::string text = platform::ScreenText(s);
            for (size_t at; (at = text.find(bbs)) != std::string::npos;) text.replace(at, bbs.size(), "/srv/bbs");
            screens.push_back({"editor-paths", text});
          });
          b.PushKeys({key::Esc, key::Esc});
        },
        drives);
    std::filesystem::remove_all("bbs");
  }
  {
    // The message areas of MESSAGES.PB, their field menu and pick lists.
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(msgAreas);
      b.PushKeys({key::Down, key::Down, key::Space});
      b.PushCheck(take("messages-desktop"));
      b.PushKeys({key::F(7)});
      b.PushCheck(take("msg-fields"));
      b.PushKeys({key::Char('c')});
      b.PushCheck(take("choice-list"));
      b.PushKeys({key::Esc, key::Esc, key::F(7), key::Char('i'), key::Down, key::Down});
      b.PushCheck(take("aka-picker"));
      b.PushKeys({key::Esc, key::Esc, key::F(5)});
      b.PushCheck(take("msg-editor"));
      b.PushKeys({key::Char('u')});
      b.PushCheck(take("editor-limit"));
      b.PushKeys({key::Esc, key::Esc, key::Esc});
    });
  }
  {
    // Alt-I on the echo area of MESSAGES.PB: a network's echo list, its
    // pick list with two new areas tagged, and the desktop with them added;
    // left without saving.
    std::ofstream("HNET.NA", std::ios::binary)
        << "; Harbour Net echo list, monthly\r\n"
           "HAM_RADIO_ECHO   Ham Radio Echo\r\n"
           "HN_GENERAL       Harbour Net general chat\r\n"
           "HN_SYSOPS        Sysops of Harbour Net\r\n"
           "HN_FILES         File announcements\r\n"
           "HN_GAMES         Door games and tournaments\r\n"
           "; HN_OLD retired\r\n"
           "HN_RETRO         Retro computing\r\n"
           "HN_WEATHER       Weather and the sea\r\n";
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(msgAreas);
      b.PushKeys({key::Down, key::Down, key::Down, key::Alt('I')});
      b.PushText("hnet.na");
      b.PushKeys({key::Enter, key::Down, key::Space, key::Down, key::Down, key::Space});
      b.PushCheck(take("echo-import"));
      b.PushKeys({key::Enter});
      b.PushCheck(take("echo-added"));
      b.PushKeys({key::Esc, key::Esc, key::Char('n')});
    });
    std::filesystem::remove("HNET.NA");
  }
  std::filesystem::remove(std::string(areas::Messages().fileName));
  WriteMsgAreas(areas::MsgAreas());
  {
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(msgAreas);
      b.PushCheck(take("msgareas-desktop"));
      b.PushKeys({key::Esc});
    });
  }
  WriteMsgAreas(areas::Messages());
  {
    HeadlessBackend backend;
    RunMenu(backend, [&](HeadlessBackend& b) {
      b.PushKeys(msgAreas);
      b.PushCheck(take("found-both"));
      b.PushKeys({key::Enter});
    });
  }
  return screens;
}

}  // namespace zantor::app
