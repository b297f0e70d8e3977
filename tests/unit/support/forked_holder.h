// Child processes for the tests of the holder search and the writers that
// ask about holders: one that holds FILECFG.PRO as another program (or
// another user) would, and one that does a piece of work as another user
// and tells what came of it.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zantor::testing {

// Whether the process became User, its groups dropped.
inline bool BecomeUser(uid_t user) { return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0; }

// A child process that holds FILECFG.PRO: opened afresh for reading and
// writing (its own open file description), then, where User is not the
// user already, the user changed, and Hold run on the descriptor (a lock
// taken); it holds until killed.
class ForkedHolder {
 public:
  ForkedHolder(uid_t user, const std::function<bool(int fd)>& hold) {
    if (::pipe(ready_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open("FILECFG.PRO", O_RDWR | O_CLOEXEC);
      const bool ok = fd >= 0 && (user == ::geteuid() || BecomeUser(user)) && hold(fd);
      // Its own user may look into it, as into any program of one's own.
      ::prctl(PR_SET_DUMPABLE, 1);
      if (::write(ready_[1], ok ? "y" : "n", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready_[1]);
  }
  ~ForkedHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(ready_[0]);
  }
  ForkedHolder(const ForkedHolder&) = delete;
  ForkedHolder& operator=(const ForkedHolder&) = delete;

  bool Holds() {
    char c = 0;
    return ::read(ready_[0], &c, 1) == 1 && c == 'y';
  }
  pid_t pid() const { return pid_; }

 private:
  int ready_[2] = {-1, -1};
  pid_t pid_ = 0;
};

// Runs Work in a child process and gives back the text it returned, once
// the child has ended.
inline std::string OutputOfChild(const std::function<std::string()>& work) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    const std::string text = work();
    const ssize_t n = ::write(out[1], text.data(), text.size());
    ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

}  // namespace zantor::testing
