/*
 * Ends the program by throwing a PlannedEnd for main to catch.
 */
#include "platform/errors.h"

namespace zantor::platform {

void EndProgram(int exitCode, std::vector<std::string> lines) { throw PlannedEnd{exitCode, std::move(lines)}; }

}  // namespace zantor::platform
