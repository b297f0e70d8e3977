#include "exec/host_tool.h"

#include <filesystem>
#include <vector>

#include "platform/process.h"
#include "storage/directory.h"

namespace zantor::exec {

namespace fs = std::filesystem;

namespace {

bool IsRegular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The regular file in Dir whose name is Name in any letter case.
std::optional<fs::path> MatchIn(const fs::path& dir, std::string_view name) {
  if (IsRegular(dir / name)) return dir / name;
  for (const std::string& entry : storage::HostDirectory(dir.string(), {name}).Named(name))
    if (IsRegular(dir / entry)) return dir / entry;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindHostTool(std::string_view name, std::string_view searchPath) {
  std::optional<fs::path> found = MatchIn(fs::path(), name);
  while (!found && !searchPath.empty()) {
    const size_t colon = searchPath.find(':');
    const std::string_view dir = searchPath.substr(0, colon);
    searchPath = colon == std::string_view::npos ? std::string_view() : searchPath.substr(colon + 1);
    if (!dir.empty()) found = MatchIn(fs::path(dir), name);
  }
  if (!found) return std::nullopt;
  std::error_code ec;
  fs::path absolute = fs::absolute(*found, ec);
  return (ec ? *found : absolute).lexically_normal().string();
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ToolCommand CommandFor(const std::string& path, std::string_view args, std::string_view launcher) {
  const platform::ProgramCheck check = platform::CheckProgram(path);
  switch (check.kind) {
    // "exec": the interpreter becomes the tool, so that the program waits
    // for the tool itself and a signal from the terminal reaches only it
    // (an interpreter left waiting would die of Ctrl-\ and hand the
    // terminal back while the tool still runs).
    case platform::ProgramKind::Native:
      return {true, "exec " + ShellQuote(path) + std::string(args), {}};
    case platform::ProgramKind::Foreign:
      if (!launcher.empty()) return {true, "exec " + std::string(launcher) + " " + ShellQuote(path) + std::string(args), {}};
      return {false, {}, std::string("Exec format error (a DOS program? set ") + DosLauncherVariable + ")"};
    case platform::ProgramKind::Unusable:
      break;
  }
  return {false, {}, check.reason};
}

}  // namespace zantor::exec
