// What the benchmarks that run the real program share: timing, reading and
// writing whole files, and one run of the program with its time, peak
// memory and exit code. Each benchmark defines Fail, which says what went
// wrong under its own name and ends the run.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zantor::bench {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why);

inline double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Bytes written to P and flushed to the disk: the floor a save is timed
// against.
inline void WriteAndSync(const fs::path& p, const std::string& bytes) {
  int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("floor write");
  ::fsync(fd);
  ::close(fd);
}

struct Run {
  double ms = 0;
  long peakKb = 0;  // the child's largest resident set
  int code = -1;
};

// The program with Args in Dir, standard output to the file Out, standard
// input and error on /dev/null. The caller should hold no large buffer
// while it runs the program: a child's peak memory counts what it shares
// with its parent after the fork.
inline Run RunProgram(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(ZANTOR_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) Fail("wait4");
  Run r;
  r.ms = MsSince(t0);
  r.peakKb = ru.ru_maxrss;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace zantor::bench
