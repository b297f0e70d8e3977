// The list of an area desktop without its screen: a line for every record
// of one area file, each line's tag and the record it names, the records'
// whole names, the undo history of the list's changes, and the file it is
// loaded from and saved to. The desktop (area_desktop.h) shows it and asks
// the sysop; everything here can be run and tested without a screen.
//
// A line names a record of the file by its number (from 1), or none: a new
// line (a placeholder, "---------") or the "File not found" line. A line
// that carries a whole record of its own (a copy, an imported area, a
// placeholder edited into an area) would name it here, in RecordOf: what a
// line names is asked of the list alone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/name_store.h"
#include "desktop/undo.h"
#include "records/layout.h"
#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/replace.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class AreaDesktop;
class DesktopWatch;

// The widest record number the line's 6 columns can show.
constexpr int32_t MaxRecordNumber = 999999;

// What makes one desktop out of the common engine.
struct AreaFileProfile {
  // The area file, e.g. "FILECFG.PRO": looked up without regard to case,
  // and how the messages name it. Its backup is derived from it.
  std::string fileName;

  size_t recordSize = 0;
  // The most areas the file may hold (MaxMessageAreas for a message list):
  // Ins makes no list longer, and F2 writes none.
  int32_t maxAreas = MaxRecordNumber;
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
  // F5: the area editor on the highlighted line's record.
  std::function<void(AreaDesktop&)> editArea;
  // Who follows the desktop, or nobody.
  DesktopWatch* watch = nullptr;
};

// The profile of a file as its description gives it: its name, record
// size and limit of areas, the name and groups its lines show, and, where
// the file keeps one, the area number every save gives each record.
AreaFileProfile ProfileOf(const areas::AreaFileType& type);

inline constexpr std::string_view FileNotFoundLine = "File not found";
// The common AreaLine's width.
constexpr size_t AreaLineWidth = 67;

// The AreaLine of a record: the name (or "---------" when empty) in 33
// columns, " G1-" ... the four group numbers in 3 columns each, and the
// record number in 6 columns, in upper case; then the suffix, as it is.
std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix = {});
// The common line written into P's AreaLineWidth characters.
void FormatAreaLine(char* p, std::string_view name, const uint8_t groups[4], int32_t recordNumber);

class AreaList {
 public:
  // working is the record buffer the save (and the global change) share
  // (kept/working_record.h); it lives as long as the program.
  AreaList(const AreaFileProfile& profile, std::span<uint8_t> working);

  const AreaFileProfile& profile() const { return profile_; }

  // ---- Loading

  enum class LoadResult {
    Loaded,
    NotFound,    // no such file, or it cannot be opened: the "File not found" line
    NotRegular,  // a directory, FIFO ... of that name: treated as missing
    Ambiguous,   // two or more entries match the name: no desktop opens
    NotFollowed, // the name is a link that is not followed: no desktop opens
    TooLarge,    // more areas than the record column can number
  };
  // Looks the area file up (again, while none was found) and builds the
  // lines from it. A record cut short at the end is a run-time error.
  LoadResult Load();
  // After a save: the list from the contents just written, as a load of
  // the file would give it.
  void ReloadFrom(std::span<const uint8_t> contents);
  // How many records the file held when a load found it TooLarge.
  uint32_t tooMany() const { return tooMany_; }
  // How many times the lines were loaded from the file: a record number
  // taken from a line before another load may name another area now (the
  // sysop chose Reload in the box of a file changed by another program).
  uint32_t loads() const { return loads_; }
  // The list goes (the desktop closes with Esc): no line, no history.
  void Clear();

  // ---- The lines and what they name

  // The lines as the desktop's browser shows them; the browser's own tag
  // keys flip their tags and tell TagsChanged.
  ui::StringList& lines() { return lines_; }
  const ui::StringList& lines() const { return lines_; }
  int Count() const { return lines_.Count(); }

  // What the line at a position (from 1) names.
  struct LineRecord {
    enum class Kind : uint8_t {
      None,    // no such line, or "File not found"
      New,     // a line not in the file yet: saved as a copy of the record before it
      InFile,  // record `number` of the file as loaded
    } kind = Kind::None;
    int32_t number = 0;
  };
  LineRecord RecordOf(int position) const;
  // The records the tagged lines name, in the order of the list (new lines
  // name none).
  std::vector<int32_t> TaggedRecords() const;
  int TaggedCount() const;
  // How many records the file held at the last load (the names there are).
  int32_t RecordCount() const { return names_.Count(); }
  // After a write that keeps the record numbers (F5, F7): every line of a
  // record that Written gives the bytes of (as the file now holds it;
  // nullptr for one the write left alone) shows its name and groups, and
  // the names have its name. The lines keep their places and tags, and the
  // undo history moves them as they are. One pass over the lines.
  void UpdateLines(const std::function<const uint8_t*(int32_t number)>& written);

  // The whole name of line n; nothing for a placeholder (or no line n).
  std::optional<std::string_view> NameOf(int n) const;
  std::optional<std::string_view> NameOf(const ui::StringList::Line& line) const;
  // Every record's whole name, by record number.
  NameStore& names() { return names_; }
  // The position of the next line after line After whose whole name holds
  // Text, letter case ignored, from the top again after the last line;
  // nothing when no name holds it.
  std::optional<int> FindName(std::string_view text, int after) const;
  // Whether the list is other than the file as loaded or last saved: other
  // lines, or the same in another order (tags do not count). A list that
  // found no file has nothing to differ from.
  bool Differs() const;

  // ---- Changing the list

  // Every change of the list is one step of the undo history, which a save
  // and every load end. A key that rearranges the list hands its
  // arrangement (reorder.h) to Rearrange, which applies it as one step:
  // false when there was none. A key that changes tags tells TagsChanged
  // the positions (from 1, each once) whose tag it flipped, after it
  // flipped them. RetagLines sets each line's tag to what Tagged says of
  // the line, as one step, and gives the number of lines whose tag changed.
  bool Rearrange(std::optional<Arrangement> arrangement);
  void TagsChanged(std::span<const int32_t> flipped);
  int RetagLines(const std::function<bool(const ui::StringList::Line&)>& tagged);
  // Ins: a placeholder after each tagged line (PlanInsert). Nothing when
  // there are lines and none of them is tagged; a list that would grow
  // beyond the areas its file can hold stays as it is.
  struct Insertion {
    enum class Outcome : uint8_t { Inserted, NothingTagged, TooMany } outcome = Outcome::NothingTagged;
    int lines = 0;      // TooMany: the lines the list would have had
    int highlight = 0;  // Inserted: the position to highlight
  };
  Insertion Insert();
  // Alt-U and Alt-R: the position of the first line the step changed, or
  // nothing when there is no step.
  std::optional<int> Undo() { return history_.Undo(lines_); }
  std::optional<int> Redo() { return history_.Redo(lines_); }
  UndoHistory& history() { return history_; }

  // ---- The file

  // The area file as looked up when the list was first loaded, with the
  // stamp of the load (refreshed by each replacement through it).
  storage::AreaFile& areaFile() { return file_; }
  std::span<uint8_t> workingRecord() { return working_; }
  // Whether there is a file to write the list to.
  enum class Presence : uint8_t {
    Present,
    Unread,    // the load found no file, or could not read it
    Gone,      // loaded, but no longer in the directory
  };
  Presence CheckPresent() const;
  // Takes the area file's lock for a read that a write will build on,
  // waiting as storage::Replace does while another holds it (Wait is told how long
  // it has waited, and false from it stops the wait: lock.stopped()).
  std::optional<storage::FileError> LockForReading(storage::AreaFileLock& lock, const std::function<bool(int waitedMs)>& wait);
  // Reads the area file as it is now into Bytes under the lock: Read when it
  // is as it was loaded, Changed when another program changed it since,
  // Stopped when the wait for the lock was stopped, Failed (with Error)
  // when it cannot be read.
  enum class Reading : uint8_t { Read, Changed, Stopped, Failed };
  Reading ReadUnchanged(std::vector<uint8_t>& bytes, const std::function<bool(int waitedMs)>& wait,
                        std::optional<storage::FileError>& error);

  // The new file of a save, built in place: its bytes, not set to zero
  // first, kept from one save to the next.
  struct NewFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0, capacity = 0;
  };
  // One record of the new file as it is built (Position from 1 of Lines),
  // after the profile's beforeWrite: its bytes and the record number its
  // line named (0 for a new line).
  struct Built {
    int position, lines;
    const uint8_t* record;
    int32_t number;
  };
  // The new contents of the area file from the lines and the file's Bytes:
  // a line's record as the file holds it, a new line as a copy of the
  // record before it (the working record for the first) with its name
  // empty; the working record then holds the last record built. Each
  // record is told to Step as it is built.
  std::optional<storage::FileError> BuildContents(const std::vector<uint8_t>& bytes, NewFile& out,
                                         const std::function<void(const Built&)>& step);
  // Puts Contents (or a change of the file as it is) in place of the area
  // file through storage::Replace: under the lock every ZANTOR takes,
  // and only when the file is still the one loaded.
  storage::ReplaceResult Write(std::span<const uint8_t> contents, const storage::ReplaceOptions& options);
  storage::ReplaceResult Write(const storage::Patch& patch, const storage::ReplaceOptions& options);
  // What F2 reads and builds, kept while the list lives.
  struct SaveBuffers {
    std::vector<uint8_t> old;
    NewFile built;
  };
  SaveBuffers& saveBuffers() { return saveBuffers_; }

 private:
  // The lines of whole Records, from line Count on (counted from 0).
  void TakeRecords(std::span<const uint8_t> records, size_t& count);

  const AreaFileProfile& profile_;
  std::span<uint8_t> working_;
  ui::StringList lines_;
  NameStore names_;
  UndoHistory history_;
  storage::AreaFile file_;
  bool loadFailed_ = false;
  SaveBuffers saveBuffers_;
  uint32_t tooMany_ = 0;
  uint32_t loads_ = 0;
};

}  // namespace zantor::desktop
