// Running a child program with the swap file reserved around it.
//
// The host's DOS build wrote most of its memory to the swap file while a
// child ran. This system has virtual memory and real processes: the child
// simply runs while the program waits, and the file holds nothing. What the
// callers rely on stays: SwapPrepare reserves the file in the current
// directory and can fail, and then nothing is run; the file exists only
// from SwapPrepare to SwapRelease; and whatever is still reserved when the
// state goes is released then, which is the end-of-program step (the state
// belongs to the application, so this holds on every way out, a run-time
// error too).
//
// The host directory is shared: the swap file is made only as a new file of
// the program's own, so a file, link or anything else already standing
// under its name (in any letter case) is left as it is and nothing runs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/process.h"
#include "storage/own_file.h"

namespace zantor::exec {

struct SwapExec {
  SwapExec() = default;
  ~SwapExec();
  SwapExec(const SwapExec&) = delete;
  SwapExec& operator=(const SwapExec&) = delete;

  bool SwapInFile = false;   // the swap file is created and open
  std::string SwapFileName;  // as created in the current directory
  storage::OwnFile file;
};

// The longest swap file name a caller may give.
constexpr size_t MaxSwapFileName = 79;

// What SwapPrepare did: reserved, or why not.
struct SwapPrepared {
  bool reserved = false;
  std::string inTheWay;  // an entry of the swap file's name that was there already
  int error = 0;         // else the system's reason (errno), 0 for a refused call
  explicit operator bool() const { return reserved; }
};

// Creates the swap file FileName as a new file and keeps it open. Not
// reserved when something is reserved already, the name is empty or too
// long, an entry of that name (any letter case) exists, or the file cannot
// be created.
SwapPrepared SwapPrepare(SwapExec& swap, std::string_view fileName);
// Runs the child (see platform::RunChild) while the swap file is reserved;
// with nothing reserved nothing runs (start error EINVAL).
platform::ChildOutcome SwapRun(SwapExec& swap, platform::Machine& machine, const std::vector<std::string>& argv);
// Closes the swap file and deletes it while its name still denotes the file
// created; nothing when none is reserved.
void SwapRelease(SwapExec& swap) noexcept;

}  // namespace zantor::exec
