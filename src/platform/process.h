// Child programs and the program's own process: the one door through which
// every child goes, what kind of program a file is, and the current
// directory.
#pragma once
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zantor::platform {

struct ChildOutcome {
  int startError = 0;  // errno when the child could not be started, else 0
  int waitStatus = 0;  // as waitpid reports it, when the child ran
  bool Started() const { return startError == 0; }
};

// Runs the program argv[0] (a path, not looked up) with the argument vector
// argv and the program's own environment, and waits for it to end.
// The terminal is handed over: the picture is shown, full-screen mode is
// left, the picture's text is put on the normal screen with the cursor on a
// fresh line (the child starts where the program left off, as a DOS child
// did), and afterwards the terminal is taken back and the whole picture
// shown anew. While it waits the program ignores SIGINT and SIGQUIT, as
// system(3) does; the child starts with every signal at its default action
// and none blocked.
ChildOutcome RunChild(Machine& machine, const std::vector<std::string>& argv);

// What a file is to the system's program loader: a native program (an
// executable ELF file, or an executable script whose interpreter exists), a
// foreign one that this system cannot load (a DOS program, or anything else
// without a header it knows), or one that cannot be started at all, with
// the reason.
enum class ProgramKind { Native, Foreign, Unusable };
struct ProgramCheck {
  ProgramKind kind = ProgramKind::Unusable;
  std::string reason;  // for Unusable
};
ProgramCheck CheckProgram(const std::string& path);

// The current directory, held open so that the program can stand in it
// again whatever became of its name meanwhile (a shell may have renamed it,
// or put another directory under its name).
class HeldDirectory {
 public:
  HeldDirectory();  // holds the directory current now
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // Makes the held directory current again: 0, or the system's reason
  // (errno) when it cannot be entered.
  int Enter() const;
  // Its name when it was taken; empty when the system could not tell.
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  int openError_ = 0;
  std::string name_;
};
}  // namespace zantor::platform
