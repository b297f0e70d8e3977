// The area list desktop: one engine for the host's three area files. It
// loads every record of a file as one AreaLine, lets the sysop tag, insert,
// delete and reorder lines, and on F2 rewrites the file in list order after
// copying it to its QZB backup. A profile makes each file's desktop.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "records/layout.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class AreaDesktop;

// What makes one desktop out of the common engine.
struct AreaFileProfile {
  // File names, each spelled as the host's programs spell it; names are
  // matched without regard to case.
  std::string loadName;        // opened by the load
  std::string existsName;      // tested before a save
  std::string copySource;      // copied to the backup by the save
  std::string backupName;      // the backup written by the save
  std::string backupReadName;  // the backup read back by the save
  std::string replaceName;     // the file the save puts the new records in place of
  std::string changeName;      // opened by the global change
  std::string fileLabel;       // how the messages name the file, e.g. "FILECFG.PRO"

  size_t recordSize = 0;
  records::Field nameField;     // the zero-terminated area name
  uint16_t groupsOffset = 0;  // four group bytes, G1 to G4

  std::string title;          // in the list window's top border
  std::string progressTitle;  // the first line of the save's progress screen

  // An extra step of the line builder: what follows the common line.
  std::function<std::string(int32_t recordNumber)> lineSuffix;
  // The load reads into the working record (so that a placeholder saved as
  // the first line repeats the last record loaded).
  bool loadIntoWorkingRecord = false;
  // The save's step for each record before it is written as record number
  // position (from 1).
  std::function<void(uint8_t* record, int32_t position)> beforeWrite;
  // F7: the global change of the tagged records.
  std::function<void(AreaDesktop&)> globalChange;
};

// The line of a new, empty area; it carries no record number.
inline constexpr std::string_view PlaceholderLine = "---------";
inline constexpr std::string_view FileNotFoundLine = "File not found";
// The widest record number the line's 6 columns can show.
constexpr int32_t MaxRecordNumber = 999999;

// The AreaLine of a record: the name (or "---------" when empty) in 33
// columns, " G1-" ... the four group numbers in 3 columns each, and the
// record number in 6 columns, in upper case; then the suffix, as it is.
std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix = {});

class AreaDesktop {
 public:
  // working is the record buffer the save (and the global change) share;
  // it lives as long as the program.
  AreaDesktop(platform::Machine& machine, const AreaFileProfile& profile, std::span<uint8_t> working,
              std::string statusNotice);

  // Opens the desktop: loads, shows and runs it until the sysop leaves with
  // Esc or Alt-F10, then clears the screen.
  void Run();

  enum class LoadResult { Loaded, NotFound, TooLarge };
  LoadResult Load();
  // The key hook of the list browser.
  ui::HookResult Hook(ui::BrowserKey& key);

  // The desktop keys, for the hook and for tests.
  bool Insert();  // false when no line was tagged
  void Delete();
  bool Save();  // false when nothing could be saved (the sysop was told)

  ui::StringList& lines() { return lines_; }
  ui::ListBrowser& browser() { return browser_; }
  platform::Machine& machine() { return machine_; }
  const AreaFileProfile& profile() const { return profile_; }
  std::span<uint8_t> workingRecord() { return working_; }
  // Draws rows 1, 24 and 25 and the window's frame again.
  void DrawChrome();

 private:
  void DrawKeyRows();
  platform::Machine& machine_;
  const AreaFileProfile& profile_;
  std::span<uint8_t> working_;
  std::string statusNotice_;
  ui::StringList lines_;
  ui::ListBrowser browser_;
  bool loadFailed_ = false;
  uint32_t tooMany_ = 0;
};

}  // namespace zantor::desktop
