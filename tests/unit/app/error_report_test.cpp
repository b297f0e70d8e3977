#include "app/error_report.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/console.h"

namespace zantor::app {
namespace {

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

TEST(Endings, PlannedEndPrintsItsLinesAndRunTimeErrorItsReport) {
  Ending planned = EndingOf(platform::PlannedEnd{12, {"", "Too many main menu picks."}});
  EXPECT_EQ(planned.exitCode, 12);
  EXPECT_EQ(planned.text, "\r\nToo many main menu picks.\r\n");
  EXPECT_EQ(EndingOf(platform::PlannedEnd{0, {}}).text, "");  // a normal end prints nothing
  Ending error = EndingOf(platform::RunTimeError{100, 1, 2});
  EXPECT_EQ(error.exitCode, 100);
  EXPECT_EQ(error.text, ErrorReport(100, 1, 2));
  // The file and the reason, where known, on one more line below the report.
  Ending named = EndingOf(platform::RunTimeError{100, 1, 2, "FILECFG.PRO: Input/output error"});
  EXPECT_EQ(named.text, ErrorReport(100, 1, 2) + "FILECFG.PRO: Input/output error\r\n");
}

}  // namespace
}  // namespace zantor::app
