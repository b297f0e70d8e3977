// The one way every writer of an area file puts new contents in its place.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "storage/area_file.h"
#include "storage/file_error.h"
#include "storage/holders.h"

namespace zantor::storage {

// How the new contents reach the area file.
enum class ReplaceRoute : uint8_t {
  Renamed,  // a new file beside the target, renamed over it
  InPlace,  // the target overwritten where it is
};

// When Replace copies the area file as it is to its backup first.
enum class BackupPolicy : uint8_t {
  Always,         // the save (F2): every write is backed up
  BeforeInPlace,  // the global change (F7): a rename puts every change in place or none, a
                  // write in place cut short holds part of each, so only that is backed up
  Never,
};

// How far a replacement has got, for whoever shows it.
enum class ReplaceStage : uint8_t {
  WaitingForLock,  // another program holds the lock, or a node the file open denying writes
                   // while it is to be written in place; done and total are milliseconds
  WritingNewFile,  // the new contents, beside the file or in place; bytes
  WritingBackup,   // the file as it was, to its backup; bytes
  BackupMade,      // the backup is in place, told once; bytes
};
struct ReplaceProgress {
  ReplaceStage stage;
  uint64_t done = 0, total = 0;
  // Set by whoever is told of a WaitingForLock to stop waiting: nothing is
  // written, and the outcome is Stopped.
  bool stopWaiting = false;
};

struct ReplaceOptions {
  BackupPolicy backup = BackupPolicy::Always;
  // When the file already holds exactly the new contents, nothing is
  // written and the backup is kept (the outcome is Same).
  bool skipWhenSame = false;
  // The file's contents as the caller read them with the stamp of the load
  // (file.stamp). Once the stamp is found unchanged under the lock they are
  // still the file's, and the backup and the comparison use them instead of
  // reading the file again; without them the file is read under the lock
  // where it is needed.
  std::optional<std::span<const uint8_t>> current;
  // Told as each write begins and after each block of it (about 1 MB), and
  // of each try for a lock another holds; a writer without a screen leaves
  // it empty.
  std::function<void(ReplaceProgress&)> progress;
  // Asked when other programs hold the file open or locked (FindHolders;
  // another ZANTOR is none, IsThisProgram):
  // whether to write it all the same (a program that writes its own copy
  // back when it closes would undo the write). The holders are looked for
  // under the lock; one not asked about yet stops the write before the file
  // or its backup changes, the lock and the new files beside are let go,
  // and then this is asked, so that no other program waits on the lock
  // while the sysop answers. Told to write, Replace starts again (a program
  // that opened the file meanwhile is asked about in turn). Not asked when
  // the file already holds the new contents (skipWhenSame with current).
  // Empty: the holders are not looked for.
  std::function<bool(const std::vector<FileHolder>& holders)> holdersFound;
  // How long another program may hold the lock (or a node the file open
  // denying writes, for a write in place) before Replace gives up.
  int lockWaitMs = 30000;
  // Told once the lock is held, before the file is checked (a test changes
  // the directory there, as another program may).
  std::function<void()> locked;
};

enum class ReplaceOutcome : uint8_t {
  Written,  // the new contents are in place; file.stamp is theirs
  Same,     // skipWhenSame, and the file already held them: nothing was written
  Changed,  // the file is not the one loaded (another program wrote or replaced it), or
            // there is no stamp of a load: nothing was written
  Stopped,  // the wait for another program's lock was stopped: nothing was written
  Declined,  // holdersFound said not to write past the programs that hold the file: nothing
             // was written
  Failed,   // see error
};

struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Failed;
  std::optional<FileError> error;  // Failed: what failed, and whether the file may be changed
  ReplaceRoute route = ReplaceRoute::Renamed;
  bool backupMade = false;  // the backup holds what the file held before this write
  bool written() const { return outcome == ReplaceOutcome::Written; }
};

// Puts Contents in place of the area file's, the one way every writer of an
// area file takes (the save, the global change, and any later one):
//  1. takes the area file's lock (AreaFileLock), and holds it to the end;
//  2. checks the file against the stamp of the load (Changed when it
//     differs), then, with skipWhenSame, against the new contents (Same);
//  3. with holdersFound, looks for other programs that hold the file,
//     while steps 4 and 5 run: when one was not asked about, nothing more
//     is done, the lock and the new files are let go, the caller is asked
//     (Declined when told not to write) and Replace starts again at 1;
//  4. writes the new contents to a temporary file beside the target, with
//     the target's mode, owner and group, and flushes it; where a new file
//     cannot be given that owner and group, or the target has more than one
//     hard link, the target is to be written in place instead; a file
//     CheckWritable refuses is not written;
//  5. writes the backup as the policy says (the file as it was, into a
//     temporary file beside the backup, flushed, with the area file's owner
//     and group where allowed (the group alone where only that is), and its
//     mode, without the group's rights when the group could not be kept);
//  6. renames the temporary file over the target and flushes the directory,
//     or writes the target in place (a size limit and room for a longer
//     file are checked first, so that either shows before a byte changes)
//     and flushes it, holding the deny-mode mark (InPlaceWriteGuard) from
//     before the first byte changes until the file is flushed: a node that
//     opens the file denying writes, and reads it without its lock, is
//     waited for (as the lock is) and cannot open it meanwhile, so it never
//     reads the file half written. Only the file checked in step 2 is
//     written: a name that leads elsewhere by then (another file or a link
//     put there) gets nothing, and the outcome is Changed. The backup of
//     step 5 is renamed over the previous one just before the area file
//     first changes, so a write refused before that leaves the previous
//     backup as it was.
// A reader that takes neither the lock nor the mark can still read a write
// in place half done. A renamed file has no such moment: it is whole
// before it gets the name, and a reader of the old file goes on reading
// the old one, whole.
// Through a link, the link's target is replaced and the link stays. The
// area file's stamp becomes that of the new contents, so that the list it
// was loaded with is not taken for stale.
//
// Every result is checked. On failure the temporary files are gone and,
// unless the error says fileChanged, the target is as it was; backupMade
// says whether the backup was replaced. A temporary file is held locked
// while it exists; before making one, Replace removes the unlocked ones
// beside it, which writes killed part way have left. Their names never
// match an area file.
ReplaceResult Replace(AreaFile& file, std::span<const uint8_t> contents, const ReplaceOptions& options = {});

// New contents given as a change of the file as it is: Bytes put at Offset,
// every other byte as the file holds it under the lock (the area editor's
// one record). The same steps as above; the file is copied beside itself by
// the system, without passing through this program's memory, so that
// writing one record costs what writing the file once does, and a file
// written in place gets only the patch. A patch beyond the file's end is
// refused (Failed).
struct Patch {
  uint64_t offset = 0;
  std::span<const uint8_t> bytes;
};
ReplaceResult Replace(AreaFile& file, const Patch& patch, const ReplaceOptions& options = {});

}  // namespace zantor::storage

