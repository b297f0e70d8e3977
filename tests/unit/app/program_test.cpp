// The ends of main: what a planned end and a run-time error print, and the
// last resort, an exception nobody planned for, which ends the program
// with its reason on standard error and exit code 2.
#include "app/program.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "kept/run_time_errors.h"

namespace zantor::app {
namespace {

TEST(UnexpectedEnd, SaysTheReasonAndExitsTwo) {
  struct Case {
    std::exception_ptr error;
    const char* text;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), "zantor: out of memory\n"},
      {std::make_exception_ptr(std::length_error("vector::reserve")), "zantor: vector::reserve\n"},
      {std::make_exception_ptr(platform::RunTimeError(100, 0, 0, "FILECFG.PRO: Input/output error")),
       "zantor: FILECFG.PRO: Input/output error\n"},
      {std::make_exception_ptr(platform::RunTimeError(4)), "zantor: Too many open files\n"},
      {std::make_exception_ptr(42), "zantor: unexpected error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ostringstream err;
    EXPECT_EQ(UnexpectedEnd(c.error, err), 2);
    EXPECT_EQ(err.str(), c.text);
  }
}

TEST(Endings, PlannedEndPrintsItsLinesAndRunTimeErrorItsReport) {
  Ending planned = EndingOf(platform::PlannedEnd{12, {"", "Too many main menu picks."}});
  EXPECT_EQ(planned.exitCode, 12);
  EXPECT_EQ(planned.text, "\r\nToo many main menu picks.\r\n");
  EXPECT_EQ(EndingOf(platform::PlannedEnd{0, {}}).text, "");  // a normal end prints nothing
  Ending error = EndingOf(platform::RunTimeError{100, 1, 2});
  EXPECT_EQ(error.exitCode, 100);
  EXPECT_EQ(error.text, kept::ErrorReport(100, 1, 2));
  // The file and the reason, where known, on one more line below the report.
  Ending named = EndingOf(platform::RunTimeError{100, 1, 2, "FILECFG.PRO: Input/output error"});
  EXPECT_EQ(named.text, kept::ErrorReport(100, 1, 2) + "FILECFG.PRO: Input/output error\r\n");
}

}  // namespace
}  // namespace zantor::app
