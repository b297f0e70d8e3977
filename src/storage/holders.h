// Other programs that hold an area file while the program is about to
// write it: the nodes of a DOS emulator sharing the host directory, which
// may have the file open, or locked the way DOS programs lock it, and may
// write their own copy back when they close it. And the lock that keeps a
// node from reading a file while it is being written in place.
//
// Two kinds of lock are in use by the emulators, both byte-range (fcntl)
// locks: a DOS region lock becomes a lock on the same bytes of the file,
// and a file opened in a deny mode is marked by a lock on the one byte at
// 4 GiB (DenyModeMark), a read lock while the file is open denying others
// the right to write.
//
// The search looks into /proc and asks for the locks through the system
// calls themselves, not through storage's System: it changes no file.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/unique_fd.h"

namespace zantor::storage {

// The byte that marks a file opened in a deny mode. It lies beyond the end
// of any area file, which a byte-range lock may: the lock covers no data
// and stops no read or write of the file's own bytes, only another lock on
// that byte. Reaching it needs a 64-bit file offset.
inline constexpr int64_t DenyModeMark = int64_t{1} << 32;

// How a program holds the file; a holder may hold it in several ways.
enum class Hold : uint8_t {
  Open,            // has a descriptor on it
  OpenForWriting,  // one of its descriptors may write it (set with Open)
  RegionRead,      // a read (shared) lock on bytes of the file
  RegionWrite,     // a write (exclusive) lock on bytes of the file
  DenyModeRead,    // a read lock on the mark: open denying others writes
  DenyModeWrite,   // a write lock on the mark: no deny-mode open can be made meanwhile
};

struct FileHolder {
  // The process; 0 for a lock whose holder the system does not name (an
  // open-file-description lock of a process the program may not look into).
  pid_t pid = 0;
  // The program's name as the system keeps it (at most 15 bytes, which may
  // be any bytes); empty when unknown.
  std::string program;
  uint32_t holds = 0;  // a bit (1 << Hold) for each way it holds the file

  bool Has(Hold h) const { return (holds >> static_cast<unsigned>(h)) & 1u; }
  // Whether Other is the same holder, found again: the same process running
  // the same program (a holder the system does not name matches another
  // unnamed one), however it holds the file now.
  bool SameAs(const FileHolder& other) const { return pid == other.pid && program == other.program; }
  // Whether it is one of Holders.
  bool In(const std::vector<FileHolder>& holders) const {
    for (const FileHolder& h : holders)
      if (SameAs(h)) return true;
    return false;
  }
};

struct HolderSearch {
  int error = 0;  // errno when the file could not be looked at (then no holders)
  // One entry per process, by process number; the unnamed one last.
  std::vector<FileHolder> holders;
};

// The other programs that hold the file open at Fd: every process with a
// descriptor on the same file (the same device and inode, whatever name it
// was opened by), found through /proc where the system lets this user look
// into the process, and every byte-range lock on the file that another
// holds, region or mark. A process of another user that only has the file
// open is not seen, and that is no error; its locks are seen, since the
// system names a lock's holder to anyone who may look at the file. A whole-
// file flock is not a way of holding it of its own: its holder has the file
// open and is seen as such. Self (this process) and the locks of its own
// descriptors are not holders.
HolderSearch FindHolders(int fd, pid_t self = ::getpid());
// The same for the file at Path, opened for reading without waiting (a FIFO
// in its place does not hold the program) and refused when it is not a
// regular file (EINVAL).
HolderSearch FindHolders(const std::string& path, pid_t self = ::getpid());

// The holders a writer asks about: those of FindHolders(Fd) other than
// this same program (IsThisProgram) that are still there when the file is
// looked at again Settle later. A program that opened the file for a
// moment (a listing, a backup, a tosser reading its areas) has let it go
// by then, and no copy of its own can undo a save; a node that holds the
// file holds it for as long as it runs. The second look is made only when
// the first finds someone.
inline constexpr int HolderSettleMs = 200;
std::vector<FileHolder> FindLastingHolders(int fd, int settleMs = HolderSettleMs);

// Whether the holder runs this same program, by the name the system keeps
// (another ZANTOR): the area file's lock keeps it in step with this one. It
// has the file open only while it takes the lock or waits for it, reads
// the file whole under it, and writes nothing once it finds the file
// changed, so no write of its own can undo this one.
bool IsThisProgram(const FileHolder& holder);

// ---- The holders in words, for the question before a write and the notes
// of a check

// A program's name as it may reach a screen or a terminal: the system keeps
// it as any bytes the program chose, so every byte outside printable ASCII
// (a control character, an escape sequence, part of a UTF-8 character)
// becomes '?'.
std::string ShownProgram(std::string_view program);
// A holder as a sentence names it: "dosbox-x (pid 812)"; "a program (pid
// 812)" when its name could not be read; "a program of another user" for a
// lock whose holder the system does not name.
std::string HolderName(const FileHolder& holder);
// "FILECFG.PRO is open in dosbox-x (pid 812)." for File and its Holders
// (at least one): the first Shown of them by name, the others counted
// ("... and 2 more.").
std::string OpenInText(std::string_view file, const std::vector<FileHolder>& holders, size_t shown = 3);
// What writing past a holder risks, said after OpenInText.
inline constexpr std::string_view WritePastHolderRisk =
    "A program that writes its own copy back when it closes would undo this save.";
// How a holder holds the file, for a note: "open for writing, a region
// locked"; "open" for a descriptor and nothing more.
std::string HowHeld(const FileHolder& holder);

// What a write waits for: the mark held by another.
struct MarkWait {
  int waitedMs = 0;
  pid_t holder = 0;          // the holder the system names, else 0
  bool holderReads = false;  // it holds a read lock: a node with the file open denying writes
};

// The write lock on the mark, held for the whole of a write in place: no
// node can open the file in a deny mode while it is held, and it is not
// taken while a node has the file so open, so such a node never reads the
// file half written. It is released when the guard goes.
class InPlaceWriteGuard {
 public:
  enum class Outcome : uint8_t {
    Held,        // the mark is held until Release
    NoLocks,     // the file system keeps no locks there: no node can hold the mark either
    Cancelled,   // KeepWaiting said to stop
    TimedOut,    // still held by another after the time allowed
    Failed,      // error (EBADF: the descriptor may not write)
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    int error = 0;   // with Failed
    MarkWait last;   // with Cancelled and TimedOut: who held it
  };

  InPlaceWriteGuard() = default;
  ~InPlaceWriteGuard() { Release(); }
  InPlaceWriteGuard(const InPlaceWriteGuard&) = delete;
  InPlaceWriteGuard& operator=(const InPlaceWriteGuard&) = delete;

  // Takes the mark of the file open for writing at Fd, trying again every
  // few milliseconds while another holds it, for at most TimeoutMs (no limit
  // when negative). KeepWaiting is asked after each try that failed and
  // returns whether to go on waiting. Fd stays the caller's: the guard holds
  // its own duplicate of it.
  Result Take(int fd, int timeoutMs, const std::function<bool(const MarkWait&)>& keepWaiting = {});
  void Release() noexcept;
  bool held() const { return fd_.get() >= 0; }
  // Whether the lock belongs to the guard's descriptor (an open-file-
  // description lock) rather than to the whole process.
  bool perDescriptor() const { return perDescriptor_; }

 private:
  UniqueFd fd_;
  bool perDescriptor_ = false;
};

}  // namespace zantor::storage
