#include <exception>
#include <iostream>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  // No exception leaves the program: one nobody planned for is said on
  // standard error, with exit code 2.
  try {
    if (auto code = zantor::app::RunCommandLine(argc, argv, std::cout, std::cerr)) return *code;
    return zantor::app::Main();
  } catch (...) {
    return zantor::app::UnexpectedEnd(std::current_exception(), std::cerr);
  }
}
