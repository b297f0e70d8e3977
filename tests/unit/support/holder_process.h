// The test program that holds a file as a node does (file_holder.cpp, built
// as zantor-holder with the tests), run as a child: its first line says
// whether it holds the file, and it lets go when its input is closed.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef ZANTOR_HOLDER
#error "the path of zantor-holder is set by the build"
#endif

extern char** environ;

namespace zantor::testing {

class HolderProcess {
 public:
  // Runs zantor-holder with Args (as the file_holder program takes them).
  explicit HolderProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    std::vector<std::string> all{ZANTOR_HOLDER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~HolderProcess() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Stop();
  }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line it writes, without its newline; empty once it has ended.
  std::string Line() {
    std::string line;
    char c;
    while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Whether it holds the file now.
  bool Holds() { return Line() == "ready"; }

  // Closes its input, so that it lets go of the file and ends, and waits
  // for it: the rest of what it wrote; its exit status in Status.
  std::string Stop(int* status = nullptr) {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    std::string rest = Line();
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    int st = -1;
    if (pid_ > 0) ::waitpid(pid_, &st, 0);
    pid_ = 0;
    if (status) *status = st;
    return rest;
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1, output_ = -1;
};

// What the reader (zantor-holder reader) told once its input was closed:
// the versions it read, those that were not whole, the generations among
// them and the opens it was refused; its whole line, and whether it said
// all of them and ended well.
struct ReaderTold {
  std::string line;
  long reads = 0, torn = -1, generations = 0, refused = 0;
  bool whole = false;
};
inline ReaderTold StopReader(HolderProcess& reader) {
  ReaderTold t;
  int status = -1;
  t.line = reader.Stop(&status);
  t.whole = std::sscanf(t.line.c_str(), "reads %ld torn %ld generations %ld refused %ld", &t.reads, &t.torn,
                        &t.generations, &t.refused) == 4 &&
            status == 0;
  return t;
}

}  // namespace zantor::testing
