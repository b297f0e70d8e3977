#include "exec/swap_exec.h"

#include <cerrno>

namespace zantor::exec {

SwapExec::~SwapExec() { SwapRelease(*this); }

bool SwapPrepare(SwapExec& swap, std::string_view fileName) {
  if (swap.SwapInFile || fileName.empty() || fileName.size() > MaxSwapFileName) return false;
  platform::File& f = swap.file.emplace();
  if (f.TryOpen(fileName, platform::OpenMode::Create) != 0) {
    swap.file.reset();
    return false;
  }
  swap.SwapFileName = f.path();
  swap.SwapInFile = true;
  return true;
}

platform::ChildOutcome SwapRun(SwapExec& swap, platform::Machine& machine, const std::vector<std::string>& argv) {
  if (!swap.SwapInFile) return platform::ChildOutcome{EINVAL, 0};
  return platform::RunChild(machine, argv);
}

void SwapRelease(SwapExec& swap) noexcept {
  if (!swap.SwapInFile) return;
  swap.file.reset();  // closed; there is nothing in it to lose
  platform::RemoveQuietly(swap.SwapFileName);
  swap.SwapInFile = false;
}

}  // namespace zantor::exec
