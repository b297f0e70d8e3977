/*
 * Gives terminal names to TerminalTypeProblem, which answers nothing for a usable type and a
 * reason otherwise, and looks for a telling part of that reason. The usable rows need their types
 * described on the system that runs the test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/terminal.h"

namespace zantor::platform {
namespace {

TEST(TerminalType, RefusesTerminalsThatCannotPlaceTheCursor) {
  const struct {
    const char* type;
    const char* problem;  // a part of the reason, or nullptr for a usable type
  } cases[] = {
      {"xterm-256color", nullptr},
      {"screen", nullptr},
      {"linux", nullptr},
      {"dumb", "\"dumb\" cannot place the cursor"},
      {"zantor-no-such-terminal", "\"zantor-no-such-terminal\" is not in this system's terminal descriptions"},
      {"\x1b[2J\x9b" "2J", "\"?[2J?2J\" is not in"},  // the message cannot drive the terminal
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  // In the row with control bytes, ESC and 0x9B must each come out as a question mark.
  for (const auto& c : cases) {
    std::optional<std::string> problem = TerminalTypeProblem(c.type);
    if (!c.problem) {
      EXPECT_EQ(problem, std::nullopt) << c.type;
    } else {
      ASSERT_TRUE(problem.has_value()) << (c.type ? c.type : "(unset)");
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

}  // namespace
}  // namespace zantor::platform
