// The program under test run as nobody, for the tests that need a user whom
// permissions stop (root may read and write anything). Everything the
// program needs is put into the test's own directory: a copy of the
// binary, and in the sanitizer build the leak suppressions and a report
// directory nobody may write, named to the sanitizers through their
// environment. So the test does not depend on where the checkout or the
// build lies, nor on the modes of the directories above them.
#pragma once
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zantor::e2e {

inline constexpr uid_t NobodyId = 65534;

struct AsNobody {
  // Why it cannot be done here; when empty, Command runs the program.
  std::string skip;
  // What goes before the program's arguments: env, setpriv and the copy.
  std::vector<std::string> command;
  std::string reports;  // the sanitizer build's report directory, or empty
};

// Whether nobody can enter Dir and run the program at Binary.
inline bool NobodyReaches(const std::string& dir, const std::string& binary) {
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
              access(dir.c_str(), X_OK) == 0 && access(binary.c_str(), X_OK) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prepares Dir (inside Top, the test's own temporary directory) to run the
// program as nobody from there: Dir/bin holds the copy, and the directories
// from Top down to Dir are opened for others to pass through.
inline AsNobody PrepareAsNobody(const std::string& top, const std::string& dir) {
  namespace fs = std::filesystem;
  AsNobody n;
  if (geteuid() != 0) {
    n.skip = "only root can run the program as nobody";
    return n;
  }
  if (access("/usr/bin/setpriv", X_OK) != 0) {
    n.skip = "setpriv is needed to run the program as nobody";
    return n;
  }
  const fs::path bin = fs::path(dir) / "bin";
  fs::create_directories(bin);
  fs::copy_file(ZANTOR_BINARY, bin / "zantor", fs::copy_options::overwrite_existing);
  fs::permissions(bin / "zantor", fs::perms(0755));
  fs::permissions(bin, fs::perms(0755));
  for (fs::path p = dir;; p = p.parent_path()) {
    fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    if (p == fs::path(top) || p == p.parent_path()) break;
  }
  if (!NobodyReaches(dir, (bin / "zantor").string())) {
    n.skip = "nobody cannot reach " + top + ": a directory above it is closed to others (set TMPDIR to an open one)";
    return n;
  }
  n.command = {"/usr/bin/env"};
#ifdef ZANTOR_LSAN_SUPPRESSIONS
  n.reports = (bin / "reports").string();
  fs::create_directory(n.reports);
  fs::permissions(n.reports, fs::perms::all);
  fs::copy_file(ZANTOR_LSAN_SUPPRESSIONS, bin / "lsan.supp", fs::copy_options::overwrite_existing);
  fs::permissions(bin / "lsan.supp", fs::perms(0644));
  n.command.push_back("ASAN_OPTIONS=log_path=" + n.reports + "/asan");
  n.command.push_back("UBSAN_OPTIONS=log_path=" + n.reports + "/ubsan");
  n.command.push_back("LSAN_OPTIONS=suppressions=" + (bin / "lsan.supp").string());
#endif
  for (const char* a : {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) n.command.push_back(a);
  n.command.push_back((bin / "zantor").string());
  return n;
}

// The sanitizer reports the program left, each after its name; empty when
// there are none (and always in the normal build).
inline std::string SanitizerReports(const AsNobody& n) {
  std::string all;
  if (n.reports.empty() || !std::filesystem::is_directory(n.reports)) return all;
  for (const auto& e : std::filesystem::directory_iterator(n.reports)) {
    std::ifstream f(e.path());
    all += e.path().filename().string() + ":\n" + std::string(std::istreambuf_iterator<char>(f), {});
  }
  return all;
}

}  // namespace zantor::e2e
