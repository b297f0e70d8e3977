// A fresh temporary directory that becomes the current directory for one
// test, with helpers to write and read whole files.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace zantor::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-test-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // Every entry of the current directory with its inode, its time of
  // change and its bytes: a file written anew, or a backup made, shows.
  static std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::directory_iterator(".")) {
      struct stat st;
      ::stat(e.path().c_str(), &st);
      files[e.path().filename().string()] =
          std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
          std::to_string(st.st_mtim.tv_nsec) + " " + (S_ISREG(st.st_mode) ? Read(e.path().string()) : "not a file");
    }
    return files;
  }

 private:
  std::filesystem::path dir_, old_;
};

}  // namespace zantor::testing
