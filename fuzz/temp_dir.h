// The directory a fuzz target works in: a fresh temporary directory, made
// the current directory when the run starts and removed when it ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zantor::fuzz {

inline std::filesystem::path& TemporaryDirectory() {
  static std::filesystem::path dir;
  return dir;
}

inline void EnterTemporaryDirectory() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "zantor-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  TemporaryDirectory() = tmpl;
  fs::current_path(tmpl);
  std::atexit([] {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(TemporaryDirectory(), ec);
  });
}

}  // namespace zantor::fuzz
