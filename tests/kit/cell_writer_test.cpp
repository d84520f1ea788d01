// The cell writer without a terminal: cells in, bytes out. Each case starts
// from a terminal that already shows a blank screen (spaces in 0x07, the
// cursor at column 1, row 1), changes what the kit wants shown and checks
// the bytes written for the change.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kit/cell_writer.h"

namespace canvaro::kit {
namespace {

// The capabilities of an 8-colour ANSI terminal with a cursor-style control.
TerminalCaps AnsiTerminal() {
  TerminalCaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b[m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.reverse = "\x1b[7m";
  caps.underline = "\x1b[4m";
  caps.setFg = "\x1b[3%p1%dm";
  caps.setBg = "\x1b[4%p1%dm";
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  caps.setStyle = "\x1b[%p1%d q";
  caps.scrollUp = "\n";
  caps.scrollDown = "\x1bM";
  caps.scrollRegion = "\x1b[%i%p1%d;%p2%dr";
  caps.colours = 8;
  caps.colour = true;
  return caps;
}

struct Placed {
  int col, row;
  Cell cell;
};

struct WriterCase {
  const char* name;
  std::vector<Placed> cells;  // changed cells
  int cursorCol = 1, cursorRow = 1;
  CursorShape cursorShape = CursorShape::Normal;
  bool iceColours = false;
  int termCols = kScreenWidth, termRows = kScreenHeight;
  std::string bytes;  // what the change writes
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const std::string kBrightWhite = "\x1b[m\x1b[1m\x1b[37m\x1b[40m";
const std::string kNotice = "\x1b[m\x1b[H\x1b[2J\x1b[1;1H" + std::string(kSmallTerminalNotice);

const WriterCase kWriterCases[] = {
    {"nothing changed", {}, 1, 1, CursorShape::Normal, false, 80, 25, ""},
    {"one character", {{5, 3, {'A', 0x07}}}, 1, 1, CursorShape::Normal, false, 80, 25, "\x1b[3;5HA\x1b[1;1H"},
    {"a new foreground only", {{5, 3, {'A', 0x01}}}, 1, 1, CursorShape::Normal, false, 80, 25,
     "\x1b[3;5H\x1b[34mA\x1b[1;1H"},
    {"a new background only", {{5, 3, {' ', 0x47}}}, 1, 1, CursorShape::Normal, false, 80, 25,
     "\x1b[3;5H\x1b[41m \x1b[1;1H"},
    {"bright needs the full set-up", {{5, 3, {'A', 0x0F}}}, 1, 1, CursorShape::Normal, false, 80, 25,
     "\x1b[3;5H" + kBrightWhite + "A\x1b[1;1H"},
    {"a short gap is written over", {{5, 3, {'A', 0x07}}, {7, 3, {'B', 0x07}}}, 1, 1, CursorShape::Normal, false,
     80, 25, "\x1b[3;5HA B\x1b[1;1H"},
    {"a long gap is a cursor move", {{5, 3, {'A', 0x07}}, {10, 3, {'B', 0x07}}}, 1, 1, CursorShape::Normal, false,
     80, 25, "\x1b[3;5HA\x1b[3;10HB\x1b[1;1H"},
    {"code page 437 as UTF-8", {{1, 2, {0xDB, 0x07}}, {2, 2, {0xC9, 0x07}}}, 1, 1, CursorShape::Normal, false, 80,
     25, "\x1b[2;1H\xe2\x96\x88\xe2\x95\x94\x1b[1;1H"},
    {"the cursor moves", {}, 10, 4, CursorShape::Normal, false, 80, 25, "\x1b[4;10H"},
    {"the cursor hides", {}, 1, 1, CursorShape::Hidden, false, 80, 25, "\x1b[?25l"},
    {"the block cursor", {}, 1, 1, CursorShape::Block, false, 80, 25, "\x1b[2 q"},
    {"blink without iCE colours", {{5, 3, {'A', 0x87}}}, 1, 1, CursorShape::Normal, false, 80, 25,
     "\x1b[3;5H\x1b[m\x1b[5m\x1b[37m\x1b[40mA\x1b[1;1H"},
    {"a terminal one column short shows the notice", {}, 1, 1, CursorShape::Normal, false, 79, 25, kNotice},
    {"a terminal one row short of 24 shows the notice", {}, 1, 1, CursorShape::Normal, false, 80, 23, kNotice},
    {"the notice is cut to the terminal's width", {}, 1, 1, CursorShape::Normal, false, 40, 25,
     kNotice.substr(0, kNotice.size() - std::string(kSmallTerminalNotice).size() + 40)},
};

class CellWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(CellWriterTest, WritesTheChange) {
  const WriterCase& c = GetParam();
  const TerminalCaps caps = AnsiTerminal();
  std::string out;
  CellWriter writer(caps, out);
  writer.SetSize(kScreenWidth, kScreenHeight);
  WantedScreen screen;
  writer.Render(screen);
  out.clear();

  for (const Placed& p : c.cells)
    screen.cells[static_cast<std::size_t>((p.row - 1) * kScreenWidth + (p.col - 1))] = p.cell;
  screen.cursorCol = c.cursorCol;
  screen.cursorRow = c.cursorRow;
  screen.cursorShape = c.cursorShape;
  screen.iceColours = c.iceColours;
  if (c.termCols != kScreenWidth || c.termRows != kScreenHeight) {
    writer.SetSize(c.termCols, c.termRows);
    writer.Redraw();
  }
  writer.Render(screen);
  EXPECT_EQ(out, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellWriterTest, testing::ValuesIn(kWriterCases));

// The first frame draws every cell: the screen cleared, then all 25 rows.
TEST(CellWriter, FirstFrameClearsAndDrawsEveryCell) {
  const TerminalCaps caps = AnsiTerminal();
  std::string out;
  CellWriter writer(caps, out);
  WantedScreen screen;
  screen.cells[0] = {'X', 0x07};
  writer.Render(screen);
  const std::string start = "\x1b[m\x1b[H\x1b[2J\x1b[1;1H\x1b[m\x1b[37m\x1b[40mX";
  ASSERT_GE(out.size(), start.size());
  EXPECT_EQ(out.substr(0, start.size()), start);
  // Each row after the first starts with a cursor move; the cells are the
  // spaces of the blank screen.
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
  out.clear();
  writer.Render(screen);
  EXPECT_EQ(out, "");
}

// Rows that moved with a view are moved on the terminal: only the row that
// comes in is drawn.
struct ScrollCase {
  const char* name;
  int n;                   // rows 3..25 moved up by n
  int termRows;            // 24: the terminal shows screen rows 2..25
  bool margins, lines;     // the terminal has csr, il1/dl1
  std::string bytes;       // what the move writes, before the rows drawn
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

const ScrollCase kScrollCases[] = {
    {"one row up between margins", 1, 25, true, false, "\x1b[3;25r\x1b[25;1H\n\x1b[1;25r"},
    {"one row down between margins", -1, 25, true, false, "\x1b[3;25r\x1b[3;1H\x1bM\x1b[1;25r"},
    {"three rows up", 3, 25, true, false, "\x1b[3;25r\x1b[25;1H\n\n\n\x1b[1;25r"},
    {"on 24 rows the region is one row higher", 1, 24, true, false, "\x1b[2;24r\x1b[24;1H\n\x1b[1;24r"},
    {"without margins rows are deleted at the top", 1, 25, false, true, "\x1b[3;1H\x1b[M"},
    {"without margins rows are inserted at the top", -2, 25, false, true, "\x1b[3;1H\x1b[L\x1b[L"},
    {"neither: the rows are drawn", 1, 25, false, false, ""},
};

class CellWriterScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(CellWriterScroll, MovesTheRowsAndDrawsOnlyThoseThatCameIn) {
  const ScrollCase& c = GetParam();
  TerminalCaps caps = AnsiTerminal();
  if (!c.margins) caps.scrollRegion.clear();
  if (c.lines) {
    caps.insertLine = "\x1b[L";
    caps.deleteLine = "\x1b[M";
  }
  std::string out;
  CellWriter writer(caps, out);
  writer.SetSize(kScreenWidth, c.termRows);
  // Rows 3..25 hold their row number in every cell; the view then moves.
  WantedScreen screen;
  screen.topRowPlain = true;
  auto label = [](int row) { return Cell{static_cast<std::uint8_t>('A' + row), 0x07}; };
  for (int row = 3; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col)
      screen.cells[static_cast<std::size_t>((row - 1) * kScreenWidth + col - 1)] = label(row);
  writer.Render(screen);
  out.clear();
  WantedScreen moved = screen;
  for (int row = 3; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col)
      moved.cells[static_cast<std::size_t>((row - 1) * kScreenWidth + col - 1)] = label(row + c.n);
  moved.scroll = ScrollHint{3, kScreenHeight, c.n};
  writer.Render(moved);
  ASSERT_GE(out.size(), c.bytes.size());
  EXPECT_EQ(out.substr(0, c.bytes.size()), c.bytes);
  // With a move, only the rows that came in are drawn: 80 glyphs each, and
  // a cursor move per row.
  if (!c.bytes.empty()) {
    EXPECT_LE(out.size(), c.bytes.size() + static_cast<std::size_t>(std::abs(c.n)) * 100);
  }
  // Whatever the way, the terminal's record is the screen wanted: drawing
  // the same screen again writes nothing.
  out.clear();
  moved.scroll = ScrollHint{};
  writer.Render(moved);
  EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CellWriterScroll, testing::ValuesIn(kScrollCases));

}  // namespace
}  // namespace canvaro::kit
