// The report of a fatal run-time error, printed when the program ends.
#pragma once
#include <cstdint>
#include <string>

namespace zantor::app {

// The class word of an error code: "DOS", "I/O", "CRITICAL", "FATAL" or
// "UNKNOWN".
std::string ErrorClass(int code);
// The message of an error code, or its digits when it has none.
std::string ErrorText(int code);
// The framed report as code page 437 text with DOS line ends (the text line
// overwrites its own right border through a carriage return).
std::string ErrorReport(int code, uint16_t segment, uint16_t offset);

}  // namespace zantor::app
