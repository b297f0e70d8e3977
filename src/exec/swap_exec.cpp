/*
 * Reserves a named file, runs a child while it stands and deletes it afterwards, with SwapInFile
 * as the gate: SwapPrepare sets it, SwapRun refuses without it and SwapRelease clears it.
 */
#include "exec/swap_exec.h"

#include <cerrno>

namespace zantor::exec {

SwapExec::~SwapExec() { SwapRelease(*this); }

SwapPrepared SwapPrepare(SwapExec& swap, std::string_view fileName) {
  if (swap.SwapInFile || fileName.empty() || fileName.size() > MaxSwapFileName) return {};
  storage::OwnFile::Made made = swap.file.Create(fileName);
  if (made.error != 0) return {false, std::move(made.inTheWay), made.error};
  swap.SwapFileName = swap.file.path();
  swap.SwapInFile = true;
  return {true, {}, 0};
}

platform::ChildOutcome SwapRun(SwapExec& swap, platform::Machine& machine, const std::vector<std::string>& argv) {
  if (!swap.SwapInFile) return platform::ChildOutcome{EINVAL, 0};
  return platform::RunChild(machine, argv);
}

void SwapRelease(SwapExec& swap) noexcept {
  // A second release, such as the destructor's after an explicit one, ends here.
  if (!swap.SwapInFile) return;
  swap.file.Remove();  // there is nothing in it to lose
  swap.SwapInFile = false;
}

}  // namespace zantor::exec
