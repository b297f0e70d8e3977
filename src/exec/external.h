// The External picks of the main menu: the host's configuration program
// PROCFG.EXE, the file-index build PBUTIL.EXE FI, and a command shell. Each
// runs while the program waits, with the swap file reserved around it; then
// the main loop paints the whole screen again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "exec/swap_exec.h"
#include "platform/machine.h"

namespace zantor::exec {

constexpr uint16_t ShellWipeDelay = 10;
// How long the box about a tool that was not run stays, unless a key ends
// it sooner.
constexpr int MessagePauseMs = 3000;
// The command interpreter that runs one command line.
constexpr const char* CommandInterpreter = "/bin/sh";

struct ExternalState {
  SwapExec swap;
  std::string fileIndexPath;   // PBUTIL.EXE as the last RunFileIndex found it
  // The application's closing wipe, which clears the screen for the shell.
  std::function<void(platform::Machine&, uint16_t)> wipe;
};

void RunProcfg(platform::Machine& machine, ExternalState& state);
void RunFileIndex(platform::Machine& machine, ExternalState& state);
void DosShell(platform::Machine& machine, ExternalState& state);

}  // namespace zantor::exec
