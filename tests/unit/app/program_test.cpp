// The last resort of main: an exception nobody planned for ends the
// program with its reason on standard error and exit code 2.
#include "app/program.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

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

}  // namespace
}  // namespace zantor::app
