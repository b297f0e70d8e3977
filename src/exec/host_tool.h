// The host's tools: where one is found, and the command line that runs it
// through the system's command interpreter.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zantor::exec {

// The environment variable that names a command running a DOS program (an
// emulator's run-one-program form); the tool's path and arguments follow it.
constexpr const char* DosLauncherVariable = "ZANTOR_DOS_LAUNCHER";

// Looks for the tool Name under its bare name in the current directory,
// then in each directory of SearchPath (separated by ':') in order. Names
// are matched without regard to letter case (the spelling as given wins),
// and only regular files count: directories and other entries are passed
// over. Returns the absolute path, spelled as the directory entries are.
std::optional<std::string> FindHostTool(std::string_view name, std::string_view searchPath);

// Text as one word of the command interpreter, whatever it holds: in single
// quotes, each single quote written as '\''.
std::string ShellQuote(std::string_view text);

// The command that runs the tool at Path followed by Args (command
// interpreter text), or the reason it cannot be started. A program this
// system cannot load runs through Launcher when one is given.
struct ToolCommand {
  bool ok = false;
  std::string command;
  std::string reason;
};
ToolCommand CommandFor(const std::string& path, std::string_view args, std::string_view launcher);

}  // namespace zantor::exec
