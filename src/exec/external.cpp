#include "exec/external.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "exec/host_tool.h"
#include "platform/process.h"
#include "kept/text.h"
#include "ui/toolkit.h"

namespace zantor::exec {

namespace {

constexpr const char* ToolSwapFile = "SWAP.$$$";
constexpr const char* ShellSwapFile = "Dos.$$$";
constexpr size_t BoxTextWidth = 70;

std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Why a tool was not run, in a box that stays MessagePauseMs or until a key.
void Tell(platform::Machine& m, const std::vector<std::string>& lines) { ui::ShowNotice(m, lines, MessagePauseMs); }

// A long path keeps its end, which names the file.
std::string Fit(const std::string& text) {
  return text.size() <= BoxTextWidth ? text : "..." + text.substr(text.size() - (BoxTextWidth - 3));
}

void ShowCannotStart(platform::Machine& m, const std::string& what, const std::string& path,
                     const std::string& reason) {
  ui::ShowMessage(m, {what + " cannot be started:", Fit(path), Fit(reason)});
}

// The command line that runs the host tool Name, found in the current
// directory or on PATH, with Args (command interpreter text); Path is set to
// where it was found. Nothing, after the sysop was told why, when the tool
// is missing or cannot be started.
std::optional<std::string> ToolCommandOrTell(platform::Machine& m, const char* name, std::string_view args,
                                             std::string& path) {
  std::optional<std::string> found = FindHostTool(name, Environment("PATH"));
  if (!found) {
    Tell(m, {std::string(name) + " must be in your system Path"});
    return std::nullopt;
  }
  path = *found;
  const ToolCommand cmd = CommandFor(path, args, Environment(DosLauncherVariable));
  if (!cmd.ok) {
    ShowCannotStart(m, name, path, cmd.reason);
    return std::nullopt;
  }
  return cmd.command;
}

// Reserves the swap file Name, or tells why it cannot be: an entry of that
// name is in the way (it belongs to someone else and is left alone), or the
// directory refuses a new file.
bool PrepareOrTell(platform::Machine& m, SwapExec& swap, const char* name) {
  const SwapPrepared prepared = SwapPrepare(swap, name);
  if (prepared) return true;
  std::vector<std::string> lines = {"Unable to allocate swap space"};
  if (!prepared.inTheWay.empty())
    lines.push_back("Remove " + prepared.inTheWay + " from this directory and try again");
  else if (prepared.error != 0)
    lines.push_back(Fit(std::string(name) + ": " + std::strerror(prepared.error)));
  Tell(m, lines);
  return false;
}

// Runs one command line through the command interpreter with the swap file
// reserved around it.
void RunCommand(platform::Machine& m, ExternalState& st, const std::string& command) {
  if (!PrepareOrTell(m, st.swap, ToolSwapFile)) return;
  const platform::ChildOutcome run = SwapRun(st.swap, m, {CommandInterpreter, "-c", command});
  SwapRelease(st.swap);
  if (!run.Started()) ShowCannotStart(m, "The command interpreter", CommandInterpreter, std::strerror(run.startError));
}

}  // namespace

void RunProcfg(platform::Machine& m, ExternalState& st) {
  std::string path;
  if (std::optional<std::string> cmd = ToolCommandOrTell(m, "PROCFG.EXE", "", path)) RunCommand(m, st, *cmd);
}

void RunFileIndex(platform::Machine& m, ExternalState& st) {
  // The interpreter throws the tool's standard output away.
  std::optional<std::string> cmd = ToolCommandOrTell(m, "PBUTIL.EXE", " FI >/dev/null", st.fileIndexPath);
  if (!cmd) return;
  m.console.WriteLn(kept::PadRight(" Running " + st.fileIndexPath, 32));
  RunCommand(m, st, *cmd);
}

void DosShell(platform::Machine& m, ExternalState& st) {
  // Held open, the directory is found again even when the shell renamed it.
  const platform::HeldDirectory home;
  if (!PrepareOrTell(m, st.swap, ShellSwapFile)) return;
  if (st.wipe) st.wipe(m, ShellWipeDelay);
  m.console.Write("Type exit to return.");
  std::string shell = Environment("SHELL");
  if (shell.empty()) shell = CommandInterpreter;
  const platform::ChildOutcome run = SwapRun(st.swap, m, {shell});
  SwapRelease(st.swap);
  if (const int err = home.Enter()) {
    ui::ShowMessage(m, {"The host directory cannot be entered again:",
                        Fit(home.name().empty() ? std::string(".") : home.name()), Fit(std::strerror(err))});
    return;
  }
  if (!run.Started()) ShowCannotStart(m, "The command shell", shell, std::strerror(run.startError));
}

}  // namespace zantor::exec
