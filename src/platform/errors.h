// The two ways out from deep inside: a planned end with an exit code (and
// perhaps message lines), and a run-time error with its code and location
// (raised, with the codes, by kept/run_time_errors.h). Both travel to one
// place in main, which restores the terminal first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zantor::platform {

struct RunTimeError {
  RunTimeError(int c = 0, uint16_t seg = 0, uint16_t off = 0, std::string why = {})
      : code(c), segment(seg), offset(off), detail(std::move(why)) {}
  int code = 0;
  uint16_t segment = 0;  // which source file failed
  uint16_t offset = 0;   // the line in it
  // The file and the reason, e.g. "FILECFG.PRO: Permission denied", printed
  // on a line of its own below the report; empty when there is none.
  std::string detail;
};

struct PlannedEnd {
  int exitCode = 0;
  // Lines written with the ordinary text output after the terminal is back.
  std::vector<std::string> lines;
};

[[noreturn]] void EndProgram(int exitCode, std::vector<std::string> lines = {});

}  // namespace zantor::platform
