#include <gtest/gtest.h>

#include "platform/errors.h"

namespace zantor::platform {
namespace {

RunTimeError Caught(void (*fail)()) {
  try {
    fail();
  } catch (const RunTimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no run-time error";
  return {};
}

// The location names the caller: its line, and its file the same way for
// every call from that file.
TEST(RunError, LocationIsTheCallersFileAndLine) {
  constexpr int FirstLine = __LINE__ + 1;
  RunTimeError a = Caught([] { RunError(errc::DiskWriteError); });
  RunTimeError b = Caught([] { RunError(errc::DiskReadError); });
  EXPECT_EQ(a.code, errc::DiskWriteError);
  EXPECT_EQ(a.offset, FirstLine);
  EXPECT_EQ(b.offset, FirstLine + 1);
  EXPECT_EQ(a.segment, b.segment);
  // A failure raised in another source file is located there, not here.
  RunTimeError c = Caught([] { RunError(errc::PathNotFound, "elsewhere.cpp", 12); });
  EXPECT_EQ(c.code, errc::PathNotFound);
  EXPECT_EQ(c.offset, 12);
  EXPECT_NE(c.segment, a.segment);
}

}  // namespace
}  // namespace zantor::platform
