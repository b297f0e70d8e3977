// The console writer on arbitrary calls: whatever the window, the cursor and
// the text, writing keeps the cursor in the output window and changes no
// cell outside it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "platform/console.h"
#include "fuzz/check.h"

using namespace zantor::platform;

namespace {

bool CursorInside(const Screen& s, const Rect& w) {
  return s.cursorX >= w.x1 && s.cursorX <= w.x2 && s.cursorY >= w.y1 && s.cursorY <= w.y2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Screen screen;
  Console con(screen);
  int bells = 0;
  con.bell = [&] { ++bells; };
  while (in.remaining_bytes() > 0) {
    const Screen before = screen;
    const Rect w = con.window();
    const bool wasInside = CursorInside(screen, w);
    bool writes = false;  // the call writes at the cursor
    std::string text;
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        int x1 = in.ConsumeIntegralInRange(-2, 83), y1 = in.ConsumeIntegralInRange(-2, 28);
        int x2 = in.ConsumeIntegralInRange(-2, 83), y2 = in.ConsumeIntegralInRange(-2, 28);
        con.Window(x1, y1, x2, y2);
        break;
      }
      case 1: con.GotoXY(in.ConsumeIntegralInRange(-3, 85), in.ConsumeIntegralInRange(-3, 30)); break;
      case 2:
        text = in.ConsumeRandomLengthString(200);
        con.Write(text);
        writes = !text.empty();
        break;
      case 3:
        con.WriteLn(in.ConsumeRandomLengthString(200));
        writes = true;
        break;
      case 4:
        con.WriteChar(in.ConsumeIntegral<uint8_t>());
        writes = true;
        break;
      case 5:
        con.ClrScr();
        writes = true;
        break;
      case 6: con.ClrEol(); break;
      case 7: con.TextColor(in.ConsumeIntegralInRange(-20, 300)); break;
      case 8: con.TextBackground(in.ConsumeIntegralInRange(-20, 300)); break;
      case 9:
        // Direct screen writes leave the cursor anywhere.
        screen.cursorX = in.ConsumeIntegralInRange(-5, 90);
        screen.cursorY = in.ConsumeIntegralInRange(-5, 30);
        continue;
    }
    const Rect& now = con.window();
    FUZZ_CHECK(now.x1 >= 1 && now.y1 >= 1 && now.x2 <= ScreenCols && now.y2 <= ScreenRows && now.x1 <= now.x2 &&
          now.y1 <= now.y2);
    if (writes) FUZZ_CHECK(CursorInside(screen, now));
    // Only the window's cells change (ClrEol from a cursor inside it).
    bool confined = writes || (wasInside && now == w);
    if (confined)
      for (int y = 1; y <= ScreenRows; ++y)
        for (int x = 1; x <= ScreenCols; ++x)
          if (x < w.x1 || x > w.x2 || y < w.y1 || y > w.y2)
            FUZZ_CHECK(screen.At(x, y) == before.At(x, y));
  }
  return 0;
}
