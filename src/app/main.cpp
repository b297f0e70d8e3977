#include <iostream>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
  if (auto code = zantor::app::RunCommandLine(argc, argv, std::cout, std::cerr)) return *code;
  return zantor::app::Main();
}
