// Alt-K in the canvaro binary in a pseudo-terminal, and canvaro-convert's
// stream, read back as the terminal shows them. Every wait is for a state
// of the screen or the title, never for a time.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

constexpr const char* kAltK = "\x1bk";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEsc = "\x1b";

std::string FixturePath(const std::string& name) {
  return std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::unique_ptr<PtyProcess> OpenEditor(const TempDir& dir, const std::string& screen, int rows) {
  PtyOptions options;
  options.program = BinaryPath("app/canvaro");
  options.args = {screen};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = dir.path();
  options.rows = rows;
  return std::make_unique<PtyProcess>(options);
}

// Everything the terminal shows of the editor: the text and every cell's
// colours, and the cursor.
std::string Shown(const PtyProcess& p) {
  std::string shown = p.ScreenText();
  for (int row = 1; row <= p.Rows(); ++row)
    for (int col = 1; col <= p.Cols(); ++col) {
      const ScreenCell cell = p.CellAt(col, row);
      shown += static_cast<char>('A' + cell.fg + 2);
      shown += static_cast<char>('A' + cell.bg + 2);
    }
  return shown + " cursor " + std::to_string(p.CursorCol()) + "," + std::to_string(p.CursorRow());
}

bool TitleIs(PtyProcess& p, const std::string& title) {
  return p.WaitUntil([&] { return p.Title() == title; }, 10s);
}
bool TitleHas(PtyProcess& p, const std::string& part) {
  return p.WaitUntil([&] { return p.Title().find(part) != std::string::npos; }, 10s);
}

// Start, speed changes, a new start at 300 bps, a pause, the rest at once,
// the last frame, and Esc back to the same screen.
TEST(PlayInTerminal, StartSpeedPauseEndAndBackToTheSameScreen) {
  const TempDir dir;
  std::filesystem::copy_file(FixturePath("play_animation.ans"), dir.Path("anim.ans"));
  auto p = OpenEditor(dir, dir.Path("anim.ans"), 25);
  ASSERT_TRUE(p->WaitForRowText(1, "Press Alt-H for Help")) << p->ScreenText();
  ASSERT_TRUE(p->WaitForRowText(12, "Done")) << p->ScreenText();  // the picture: edit row 10
  ASSERT_TRUE(TitleIs(*p, "anim.ans - Canvaro")) << p->Title();
  // A key that does nothing: the mouse pointer keeps out of sight after
  // keys, as it will after the play's.
  p->Send("\x1b[1;5D");
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  const std::string before = Shown(*p);

  p->Send(kAltK);
  ASSERT_TRUE(TitleHas(*p, "Playing anim.ans at 9600 bps")) << p->Title();
  for (int i = 0; i < 5; ++i) p->Send(kDown);
  ASSERT_TRUE(TitleHas(*p, "Playing anim.ans at 300 bps")) << p->Title();
  // Started again at 300 bps the screen takes 28 s: it is under way.
  p->Send(kHome);
  ASSERT_TRUE(TitleIs(*p, "Playing anim.ans at 300 bps - Canvaro")) << p->Title();
  ASSERT_TRUE(p->WaitForRowText(1, "Frame:")) << p->ScreenText();  // the caller's row 1
  p->Send(" ");
  ASSERT_TRUE(TitleIs(*p, "Playing anim.ans at 300 bps paused - Canvaro")) << p->Title();
  EXPECT_EQ(p->RowText(10), "") << p->ScreenText();
  for (int i = 0; i < 13; ++i) p->Send(kUp);
  ASSERT_TRUE(TitleIs(*p, "Playing anim.ans at unlimited speed paused - Canvaro")) << p->Title();
  p->Send(" ");
  ASSERT_TRUE(TitleIs(*p, "Playing anim.ans at unlimited speed done - Canvaro")) << p->Title();
  // The last frame: the caller's screen over the whole terminal.
  ASSERT_TRUE(p->WaitForRowText(10, "Done")) << p->ScreenText();
  EXPECT_EQ(p->RowText(1), "Frame: 12");
  EXPECT_EQ(p->RowText(8), std::string(19, ' ') + "O");
  EXPECT_EQ(p->CellAt(20, 8).fg, 12);
  EXPECT_EQ(p->CursorRow(), 10);
  EXPECT_EQ(p->CursorCol(), 5);

  p->Send(kEsc);
  ASSERT_TRUE(TitleIs(*p, "anim.ans - Canvaro")) << p->Title();
  ASSERT_TRUE(p->WaitUntil([&] { return Shown(*p) == before; })) << p->ScreenText();
  // Alt-K again starts at the speed chosen last.
  p->Send(kAltK);
  ASSERT_TRUE(TitleHas(*p, "Playing anim.ans at unlimited speed done")) << p->Title();
  p->Send(kAltK);
  ASSERT_TRUE(p->WaitUntil([&] { return Shown(*p) == before; })) << p->ScreenText();
  p->Send("\x1bx");
  p->Send("y");
  EXPECT_EQ(p->WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p->TerminalRestored());
}

// On 80 x 24 the caller's rows 2..25 are in sight.
TEST(PlayInTerminal, On24RowsTheCallersFirstRowIsOutOfSight) {
  const TempDir dir;
  std::filesystem::copy_file(FixturePath("play_scroll.ans"), dir.Path("scroll.ans"));
  auto p = OpenEditor(dir, dir.Path("scroll.ans"), 24);
  ASSERT_TRUE(p->WaitForRowText(1, "(  1,  1)")) << p->ScreenText();
  // The picture as loaded: all 30 lines, the view on the first 23.
  ASSERT_TRUE(p->WaitForRowText(2, "Line 01")) << p->ScreenText();
  ASSERT_TRUE(p->WaitForRowText(24, "Line 23")) << p->ScreenText();
  ASSERT_TRUE(TitleIs(*p, "scroll.ans - Canvaro")) << p->Title();
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  const std::string before = p->ScreenText();
  p->Send(kAltK);
  ASSERT_TRUE(TitleIs(*p, "Playing scroll.ans at 9600 bps done - Canvaro")) << p->Title();
  ASSERT_TRUE(p->WaitForRowText(1, "Line 07")) << p->ScreenText();  // the caller's row 2
  EXPECT_EQ(p->RowText(24), "Line 30");
  p->Send(kEsc);
  ASSERT_TRUE(p->WaitUntil([&] { return p->ScreenText() == before; })) << p->ScreenText();
}

// The caller's screen of play_scroll.ans, lines 1..30 with no line end
// after the last: lines 6..30 on rows 1..25.
std::string ScrolledLine(int row) {
  const int line = row + 5;
  return std::string("Line ") + (line < 10 ? "0" : "") + std::to_string(line);
}

// The last row of the terminal that shows anything (0 for none).
int LastUsedRow(const PtyProcess& p) {
  for (int row = p.Rows(); row >= 1; --row)
    if (!p.RowText(row).empty()) return row;
  return 0;
}

// canvaro-convert --bps N INPUT - draws the caller's screen in the
// terminal as it arrives, then leaves the cursor at column 1 of the row
// after the last one that shows anything; when that is the terminal's last
// row the cursor stays on it, and no row of the picture scrolls away.
TEST(StreamInTerminal, TheCallersScreenDrawnInTheTerminal) {
  TempDir dir;
  // Lines 1..30 each with its line end: the last LF scrolls the caller's
  // screen, and its row 25 is blank.
  const std::string withLineEnd = ReadWholeFile(FixturePath("play_scroll.ans")) + "\r\n";
  const std::string lineEnded = dir.Write("line_ended.ans", withLineEnd);
  struct Case {
    std::string file;
    int rows;
    std::vector<std::pair<int, std::string>> shown;  // terminal row, its text
    int cursorRow;
  };
  const std::string animation = FixturePath("play_animation.ans");
  const std::string scroll = FixturePath("play_scroll.ans");
  const Case cases[] = {
      {animation, 25, {{10, "Done"}, {8, std::string(19, ' ') + "O"}, {5, "         \\"}}, 11},
      {animation, 24, {{9, "Done"}, {7, std::string(19, ' ') + "O"}, {4, "         \\"}}, 10},
      {animation, 30, {{10, "Done"}, {8, std::string(19, ' ') + "O"}, {5, "         \\"}}, 11},
      {scroll, 25, {{1, ScrolledLine(1)}, {24, ScrolledLine(24)}, {25, ScrolledLine(25)}}, 25},
      {scroll, 24, {{1, ScrolledLine(2)}, {23, ScrolledLine(24)}, {24, ScrolledLine(25)}}, 24},
      {scroll, 30, {{1, ScrolledLine(1)}, {25, ScrolledLine(25)}}, 26},
      {lineEnded, 25, {{1, ScrolledLine(2)}, {24, ScrolledLine(25)}, {25, ""}}, 25},
      {lineEnded, 24, {{1, ScrolledLine(3)}, {23, ScrolledLine(25)}, {24, ""}}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " on " + std::to_string(c.rows) + " rows");
    PtyOptions options;
    options.program = BinaryPath("app/canvaro-convert");
    options.args = {"--bps", "38400", c.file, "-"};
    options.rows = c.rows;
    PtyProcess p(options);
    EXPECT_EQ(p.WaitExit(10s), ExitStatus::Code(0)) << p.ScreenText();
    for (const auto& [row, text] : c.shown) EXPECT_EQ(p.RowText(row), text) << p.ScreenText();
    EXPECT_EQ(p.CursorCol(), 1);
    EXPECT_EQ(p.CursorRow(), c.cursorRow) << p.ScreenText();
    EXPECT_TRUE(p.CursorVisible());
  }
  // The ball's colour is the picture's, and the colours end reset.
  PtyOptions options;
  options.program = BinaryPath("app/canvaro-convert");
  options.args = {"--bps", "38400", animation, "-"};
  PtyProcess p(options);
  EXPECT_EQ(p.WaitExit(10s), ExitStatus::Code(0)) << p.ScreenText();
  EXPECT_EQ(p.CellAt(20, 8).fg, 12);
  const std::string end = "\x1b[0m\x1b[?25h\x1b[11;1H";
  ASSERT_GE(p.Received().size(), end.size());
  EXPECT_EQ(p.Received().substr(p.Received().size() - end.size()), end);
}

// Stopped half-way by Ctrl-C, the stream leaves the terminal's colours
// reset and the cursor at column 1 below what the terminal shows, with
// nothing scrolled.
TEST(StreamInTerminal, StoppedByASignalItLeavesTheTerminalReset) {
  PtyOptions options;
  options.program = BinaryPath("app/canvaro-convert");
  options.args = {"--bps", "300", FixturePath("play_scroll.ans"), "-"};
  PtyProcess p(options);
  ASSERT_TRUE(p.WaitForRowText(2, "Line 02")) << p.ScreenText();
  p.SendSignal(SIGINT);
  EXPECT_EQ(p.WaitExit(), ExitStatus::Signal(SIGINT));
  EXPECT_EQ(p.RowText(1), "Line 01") << p.ScreenText();
  const int last = LastUsedRow(p);
  ASSERT_GE(last, 2) << p.ScreenText();
  // The row after the last shown; one more when the frame that was to show
  // a new row was cut off.
  EXPECT_GE(p.CursorRow(), last + 1) << p.ScreenText();
  EXPECT_LE(p.CursorRow(), last + 2) << p.ScreenText();
  EXPECT_EQ(p.CursorCol(), 1);
  EXPECT_TRUE(p.CursorVisible());
  const std::string end = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(p.CursorRow()) + ";1H";
  const std::string& received = p.Received();
  ASSERT_GE(received.size(), end.size());
  EXPECT_EQ(received.substr(received.size() - end.size()), end);
}

}  // namespace
}  // namespace canvaro::test
