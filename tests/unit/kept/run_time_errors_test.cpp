#include "kept/run_time_errors.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace zantor::kept {
namespace {

using platform::RunTimeError;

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

// The report as it stands on a screen after the ordinary text output wrote it.
platform::Screen Shown(const std::string& report) {
  platform::Screen screen;
  platform::Console con(screen);
  con.Write(report);
  return screen;
}

TEST(ErrorReport, ClassWordsAndTexts) {
  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {
      {101, "I/O ERROR: Disk write error"},
      {250, "UNKNOWN ERROR: 250"},
      {99, "DOS ERROR: 99"},
      {2, "DOS ERROR: File not found"},
      {0, "UNKNOWN ERROR: 0"},
      {-3, "UNKNOWN ERROR: -3"},
      {155, "CRITICAL ERROR: Bad drive request structure length"},
      {207, "FATAL ERROR: Bad floating point operation"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorClass(c.code) + " ERROR: " + ErrorText(c.code), c.line) << c.code;
}

TEST(ErrorReport, FramedLinesAreSixtyColumnsWide) {
  const std::string shade60(60, '\xB1'), shade5(5, '\xB1');
  std::string r = ErrorReport(101, 0x1A2B, 0x00C4);
  EXPECT_EQ(r.substr(0, 3), "\a\r\n");
  platform::Screen s = Shown(r);
  // Row 1 holds the bell's line.
  EXPECT_EQ(s.RowText(2, 1, 61), shade60 + " ");
  EXPECT_EQ(s.RowText(3, 1, 61), shade5 + "      Runtime error 101 at location 1A2B:00C4     " + shade5 + " ");
  EXPECT_EQ(s.RowText(4, 1, 61), shade5 + "      I/O ERROR: Disk write error" + std::string(17, ' ') + shade5 + " ");
  EXPECT_EQ(s.RowText(5, 1, 61), shade60 + " ");
  EXPECT_EQ(s.RowText(4, 12, 14), "I/O");  // the text starts in column 12
}

TEST(ErrorReport, ALongTextWritesOverTheRightBorder) {
  platform::Screen s = Shown(ErrorReport(155, 0, 0));
  // "CRITICAL ERROR: Bad drive request structure length" is 50 characters.
  EXPECT_EQ(s.RowText(4, 12, 61), "CRITICAL ERROR: Bad drive request structure length");
  EXPECT_EQ(s.RowText(3, 26, 28), "155");
  EXPECT_EQ(s.RowText(4, 56, 61), "length");  // over the right border
}

}  // namespace
}  // namespace zantor::kept
