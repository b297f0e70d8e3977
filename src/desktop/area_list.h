// The list of an area desktop without its screen: a line for every record
// of one area file, each line's tag and the record it names, the records'
// whole names, the undo history of the list's changes, and the file it is
// loaded from and saved to. The desktop (area_desktop.h) shows it and asks
// the sysop; everything here can be run and tested without a screen.
//
// A line names a record of the file by its number (from 1), a record of
// its own, or none: a new line (a placeholder, "---------") or the "File
// not found" line. A line's data says which: the record number, 0 for
// none, or minus the number of its own record. A line with a record of its
// own (a copy, an imported area, a placeholder edited into an area) keeps
// the record's bytes in the list's store of own records, which only grows
// until the next load: an undo that brings a line back brings its number,
// and the number still names its bytes. What a line names is asked of the
// list alone (RecordOf).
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
  // The file's description, for what the list's own records are made of
  // (Alt-C, Alt-I); nullptr for a profile made without one.
  const areas::AreaFileType* type = nullptr;
  // The fields a copy of an area leaves empty: those that name one area
  // alone (a message area's echo tag and QWK name: two areas of one tag
  // would take each other's mail).
  std::vector<records::Field> emptyInCopy;
  // AKA.PRO's whole records, for the addresses an imported list names;
  // none where the file's areas have no address.
  std::function<std::vector<uint8_t>()> readAkas;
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
      Own,     // the list's own record `number` (OwnRecord)
    } kind = Kind::None;
    int32_t number = 0;
  };
  LineRecord RecordOf(int position) const;
  static LineRecord RecordOf(const ui::StringList::Line& line);
  // The records the tagged lines name in the file, in the order of the
  // list (new lines and lines of their own records name none).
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

  // ---- Lines with a record of their own

  // The bytes of own record Number (from 1), recordSize of them; empty for
  // a number the store has not given. Valid until the next record is kept.
  std::span<uint8_t> OwnRecord(int32_t number);
  std::span<const uint8_t> OwnRecord(int32_t number) const;
  // The bytes of the record line Position stands for, into Out (recordSize
  // bytes): a record of the file as FileRecord gives it (nullptr when it
  // cannot, the result then false), its own record, or for a placeholder
  // the record a save would give it now: the record of the nearest line
  // above that is no placeholder (the working record where there is none)
  // with its name empty, numbered for its position as the save numbers.
  // False for "File not found" and no line.
  bool RecordAt(int position, const std::function<const uint8_t*(int32_t number)>& fileRecord,
                std::span<uint8_t> out) const;
  // Records (whole ones, recordSize bytes each) as new lines of their own
  // directly below line After (0: at the top), in their order, untagged,
  // the other lines' tags kept: one step of the undo history. The
  // highlight goes to the first of them. A list that would hold more
  // areas than the file can stays as it is (TooMany).
  Insertion AddOwnLines(int after, std::span<const uint8_t> records);
  // Line Position (a placeholder, or a line of its own record) holds
  // Record from now on, its text showing the record's name and groups. A
  // placeholder becomes a line of a record of its own in its place, its
  // tag kept: one step of the undo history, which Alt-U takes back to the
  // placeholder. A line's own record is changed in the store, as a write
  // changes a record of the file: no step.
  void KeepRecord(int position, std::span<const uint8_t> record);
  // The text of a line of its own record: its name and groups, and "NEW"
  // where a record of the file shows its number.
  std::string OwnLineText(const uint8_t* record) const;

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
  // The same for record Number (from 1) alone, into Out (recordSize bytes).
  Reading ReadRecord(int32_t number, std::span<uint8_t> out, const std::function<bool(int waitedMs)>& wait,
                     std::optional<storage::FileError>& error);

  // The new file of a save, built in place: its bytes, not set to zero
  // first, kept from one save to the next.
  struct NewFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0, capacity = 0;
  };
  // One record of the new file as it is built (Position from 1 of Lines),
  // after the profile's beforeWrite: its bytes and the record number its
  // line named in the file (0 for a new line, one of its own record too).
  struct Built {
    int position, lines;
    const uint8_t* record;
    int32_t number;
  };
  // The new contents of the area file from the lines and the file's Bytes:
  // a line's record as the file holds it, a line's own record as the list
  // holds it, a new line as a copy of the record before it (the working
  // record for the first) with its name empty; the working record then
  // holds the last record built. Each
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
  // Read gives what it reads through the lock it is given, and the stamp
  // of the file then: ReadUnchanged's outcome of it.
  Reading ReadLocked(const std::function<bool(int waitedMs)>& wait, std::optional<storage::FileError>& error,
                     const std::function<std::optional<storage::FileError>(storage::AreaFileLock&, storage::FileStamp&)>& read);

  const AreaFileProfile& profile_;
  std::span<uint8_t> working_;
  ui::StringList lines_;
  NameStore names_;
  // The lines' own records, one after another: record n at (n - 1) *
  // recordSize.
  std::vector<uint8_t> own_;
  UndoHistory history_;
  storage::AreaFile file_;
  bool loadFailed_ = false;
  SaveBuffers saveBuffers_;
  uint32_t tooMany_ = 0;
  uint32_t loads_ = 0;
};

}  // namespace zantor::desktop
