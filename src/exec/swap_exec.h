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
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace zantor::exec {

struct SwapExec {
  SwapExec() = default;
  ~SwapExec();
  SwapExec(const SwapExec&) = delete;
  SwapExec& operator=(const SwapExec&) = delete;

  bool SwapInFile = false;   // the swap file is created and open
  std::string SwapFileName;  // as found or created in the current directory
  std::optional<platform::File> file;
};

// The longest swap file name a caller may give.
constexpr size_t MaxSwapFileName = 79;

// Creates the swap file FileName (an existing one is emptied) and keeps it
// open. False when something is reserved already, the name is empty or too
// long, or the file cannot be created.
bool SwapPrepare(SwapExec& swap, std::string_view fileName);
// Runs the child (see platform::RunChild) while the swap file is reserved;
// with nothing reserved nothing runs (start error EINVAL).
platform::ChildOutcome SwapRun(SwapExec& swap, platform::Machine& machine, const std::vector<std::string>& argv);
// Closes and deletes the swap file; nothing when none is reserved.
void SwapRelease(SwapExec& swap) noexcept;

}  // namespace zantor::exec
