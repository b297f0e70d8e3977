// The program's entry and its one way out.
#pragma once
#include <exception>
#include <ostream>
#include <string>

#include "formats/drive_map.h"
#include "platform/errors.h"

namespace zantor::app {

// Runs the program on the terminal with the host's drive map; returns the
// exit code.
int Main(formats::HostDrives drives = {});

// What is printed on the normal screen after the terminal is restored, and
// the exit code, for a planned end and for a run-time error.
struct Ending {
  int exitCode = 0;
  std::string text;  // code page 437, DOS line ends
};
Ending EndingOf(const platform::PlannedEnd& end);
Ending EndingOf(const platform::RunTimeError& error);

// The end of an exception that reached main unplanned: "zantor: " and its
// reason on err ("out of memory" for a failed allocation); exit code 2.
int UnexpectedEnd(std::exception_ptr error, std::ostream& err) noexcept;

}  // namespace zantor::app
