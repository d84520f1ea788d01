// Where a stream of frames leaves the terminal's cursor at its end: at
// column 1 of the row after the last row that shows anything, and never
// where a line end would scroll the picture.

#include "kit/screen_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"

namespace canvaro::kit {
namespace {

// Cells written on the screen: a run of one byte in one attribute.
struct CellRun {
  int col, row;
  std::uint8_t ch;
  std::uint8_t attr;
  int length = 1;
};

struct EndCase {
  const char* name;
  std::vector<CellRun> runs;
  bool iceColours;
  int rows;     // the terminal's
  int endRow;   // the terminal row the stream ends on
};

TEST(ScreenFramesEnd, TheRowAfterTheLastThatShowsAnything) {
  const EndCase cases[] = {
      {"a cleared screen", {}, false, 25, 1},
      {"text on row 10", {{1, 10, 'D', 0x07, 4}}, false, 25, 11},
      {"text on row 10, taller terminal", {{1, 10, 'D', 0x07, 4}}, false, 40, 11},
      {"text on row 10, 24 rows show rows 2..25", {{1, 10, 'D', 0x07, 4}}, false, 24, 10},
      {"a row of spaces on blue is used", {{1, 3, 'x', 0x07}, {1, 12, ' ', 0x10, 80}}, false, 25, 13},
      {"blinking spaces on black show nothing", {{1, 3, 'x', 0x07}, {1, 12, ' ', 0x87, 80}}, false, 25, 4},
      {"with iCE colours the same is a grey background", {{1, 3, 'x', 0x07}, {1, 12, ' ', 0x87, 80}}, true, 25,
       13},
      {"NUL and 255 on black show nothing", {{1, 3, 'x', 0x07}, {1, 12, 0x00, 0x0F, 9}, {20, 14, 0xFF, 0x07, 9}},
       false, 25, 4},
      {"a glyph in black on black still counts", {{40, 6, 0xDB, 0x00}}, false, 25, 7},
      {"the last row used: the cursor stays on it", {{1, 1, 'T', 0x07}, {70, 25, 'z', 0x07}}, false, 25, 25},
      {"the last row used, 24 rows", {{70, 25, 'z', 0x07}}, false, 24, 24},
      {"the last row used, taller terminal", {{70, 25, 'z', 0x07}}, false, 30, 26},
      {"only the row out of sight on 24 rows", {{1, 1, 'T', 0x07}}, false, 24, 1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend(/*colour=*/true, /*mouse=*/false);
    platform::FakeClock clock;
    Kit kit(backend, clock);
    kit.SetOutputWindow(1, 1, kScreenWidth, kScreenHeight);
    kit.SetIceColours(c.iceColours);
    for (const CellRun& run : c.runs) {
      kit.GotoXY(run.col, run.row);
      kit.SetTextAttr(run.attr);
      for (int i = 0; i < run.length; ++i) kit.WriteByte(run.ch);
    }
    kit.GotoXY(1, 1);
    ScreenFrames frames(c.rows);
    frames.Next(kit);
    EXPECT_EQ(frames.EndRow(), c.endRow);
    EXPECT_EQ(frames.End(), "\x1b[0m\x1b[?25h\x1b[" + std::to_string(c.endRow) + ";1H");
  }
}

}  // namespace
}  // namespace canvaro::kit
