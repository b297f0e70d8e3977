#include <csignal>
#include <exception>
#include <iostream>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  // Under a file-size limit a write that goes past it fails like a full
  // disk, and --apply, --list or a save says so, instead of the signal
  // ending the program without a word (and, full screen, the terminal left
  // raw).
  std::signal(SIGXFSZ, SIG_IGN);
  // No exception leaves the program: one nobody planned for is said on
  // standard error, with exit code 2.
  try {
    zantor::formats::HostDrives drives;
    if (auto code = zantor::app::RunCommandLine(argc, argv, std::cout, std::cerr, &drives)) return *code;
    return zantor::app::Main(std::move(drives));
  } catch (...) {
    return zantor::app::UnexpectedEnd(std::current_exception(), std::cerr);
  }
}
