// The terminal backend in a real pseudo-terminal, through kit-demo: what
// the terminal shows, which key words the terminal's bytes become, mouse
// clicks, cursor shapes, resizing, the shell hand-over and the terminal
// given back on every way out.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include "support/pty_harness.h"

namespace canvaro::test {
namespace {

// Screen positions of kit-demo's window: interior columns 11..70, rows
// 5..16, a double frame around it, the event row at the bottom.
constexpr int kGlyphRow = 5;
constexpr int kColourRow = 7;
constexpr int kBackRow = 8;
constexpr int kBlinkRow = 9;
constexpr int kSampleCol = 19;  // first colour sample
constexpr int kEventRow = 25;

class KitDemo : public ::testing::Test {
 protected:
  void Start(int cols = 80, int rows = 25, const std::string& term = "xterm-256color",
             const char* ready = "Ready", bool asJob = false) {
    PtyOptions options;
    options.asJob = asJob;
    options.program = BinaryPath("app/kit-demo");
    options.cols = cols;
    options.rows = rows;
    options.term = term;
    demo = std::make_unique<PtyProcess>(options);
    if (ready != nullptr) {
      ASSERT_TRUE(demo->WaitForText(ready)) << demo->ScreenText();
    }
  }

  // Sends bytes and waits for the next event to show on the bottom row.
  void SendAndExpect(const std::string& bytes, const std::string& what) {
    ++events;
    const std::string text = "Event " + std::to_string(events) + ": " + what;
    demo->Send(bytes);
    EXPECT_TRUE(demo->WaitForRowText(kEventRow, text)) << "wanted: " << text << "\n" << demo->ScreenText();
  }

  std::unique_ptr<PtyProcess> demo;
  int events = 0;
};

// ---- What the terminal shows ----

TEST_F(KitDemo, ShowsCodePage437Glyphs) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_NE(demo->RowText(kGlyphRow).find("║ Glyphs ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ "), std::string::npos)
      << demo->ScreenText();
  EXPECT_NE(demo->RowText(kGlyphRow + 1).find("║ Boxes  ╔═╗║╚╝ ░▒▓█ é¢ß"), std::string::npos)
      << demo->ScreenText();
}

TEST_F(KitDemo, ShowsTheHeaderOnTheFrameInItsOwnColour) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string top = demo->RowText(4);
  ASSERT_NE(top.find("═ Kit demo ═"), std::string::npos) << demo->ScreenText();
  for (int col = 10; col <= 71; ++col) {
    if (demo->CellAt(col, 4).glyph != "K") continue;
    EXPECT_EQ(demo->CellAt(col, 4).fg, 14);
    EXPECT_EQ(demo->CellAt(col, 4).bg, 1);
    EXPECT_EQ(demo->CellAt(col - 2, 4).fg, 11) << "the frame keeps its colour";
  }
}

struct CellCase {
  const char* name;
  int col, row;
  const char* glyph;
  int fg, bg;
  bool blink = false;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

const CellCase kCellCases[] = {
    {"desk", 1, 2, "░", 7, 1},
    {"frame corner", 10, 4, "╔", 11, 1},
    {"frame edge", 71, 10, "║", 11, 1},
    {"window text", 12, kGlyphRow, "G", 15, 1},
    {"shadow keeps the character", 72, 10, "░", 8, 0},
    {"shadow below the frame", 20, 18, "░", 8, 0},
    {"black", kSampleCol + 0, kColourRow, "0", 0, 0},
    {"blue", kSampleCol + 1, kColourRow, "1", 1, 0},
    {"cyan", kSampleCol + 3, kColourRow, "3", 3, 0},
    {"red", kSampleCol + 4, kColourRow, "4", 4, 0},
    {"brown", kSampleCol + 6, kColourRow, "6", 6, 0},
    {"dark grey", kSampleCol + 8, kColourRow, "8", 8, 0},
    {"light red", kSampleCol + 12, kColourRow, "C", 12, 0},
    {"yellow", kSampleCol + 14, kColourRow, "E", 14, 0},
    {"white", kSampleCol + 15, kColourRow, "F", 15, 0},
    {"blue background", kSampleCol + 1, kBackRow, "1", 15, 1},
    {"red background", kSampleCol + 4, kBackRow, "4", 15, 4},
    {"light grey background", kSampleCol + 7, kBackRow, "7", 15, 7},
    {"blinking", kSampleCol, kBlinkRow, "b", 14, 0, true},
    {"event row", 1, kEventRow, "R", 0, 7},
};

class KitDemoCells : public KitDemo, public ::testing::WithParamInterface<CellCase> {};

TEST_P(KitDemoCells, GlyphAndColours) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const CellCase& c = GetParam();
  const ScreenCell cell = demo->CellAt(c.col, c.row);
  EXPECT_EQ(cell.glyph, c.glyph);
  EXPECT_EQ(cell.fg, c.fg);
  EXPECT_EQ(cell.bg, c.bg);
  EXPECT_EQ(cell.blink, c.blink);
  EXPECT_FALSE(cell.bold);  // a terminal with 16 colours needs no bold
}

INSTANTIATE_TEST_SUITE_P(Screen, KitDemoCells, ::testing::ValuesIn(kCellCases));

TEST_F(KitDemo, BrightColoursAreBoldOnAnEightColourTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start(80, 25, "linux"));
  const ScreenCell lightRed = demo->CellAt(kSampleCol + 12, kColourRow);
  EXPECT_EQ(lightRed.fg, 4);
  EXPECT_TRUE(lightRed.bold);
  const ScreenCell red = demo->CellAt(kSampleCol + 4, kColourRow);
  EXPECT_EQ(red.fg, 4);
  EXPECT_FALSE(red.bold);
}

TEST_F(KitDemo, TerminalWithoutColoursIsAMonochromeDisplay) {
  ASSERT_NO_FATAL_FAILURE(Start(80, 25, "vt100"));
  const ScreenCell status = demo->CellAt(1, kEventRow);  // mono attribute 0x70
  EXPECT_EQ(status.fg, -1);
  EXPECT_TRUE(status.reverse);
  const ScreenCell text = demo->CellAt(12, kGlyphRow);  // mono attribute 0x07
  EXPECT_EQ(text.glyph, "G");
  EXPECT_FALSE(text.reverse);
  EXPECT_EQ(demo->MouseMode(), 0) << "this terminal reports no mouse";
}

TEST_F(KitDemo, LargerTerminalShowsNothingBeyondTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Start(100, 30));
  EXPECT_EQ(demo->CellAt(10, 4).glyph, "╔");
  EXPECT_EQ(demo->CellAt(80, 1).glyph, "░");
  for (int row = 1; row <= 30; ++row)
    for (int col = row <= 25 ? 81 : 1; col <= 100; ++col)
      ASSERT_EQ(demo->CellAt(col, row).glyph, " ") << "column " << col << ", row " << row;
}

// ---- Keys ----

struct KeyCase {
  const char* name;
  std::string bytes;  // as xterm sends them
  const char* word;
};

TEST_F(KitDemo, TerminalBytesBecomeKeyWords) {
  const KeyCase cases[] = {
      {"Alt-X", "\x1bx", "2D00"},
      {"Ctrl-F1", "\x1b[1;5P", "5E00"},
      {"Alt-F5", "\x1b[15;3~", "6C00"},
      {"Alt-F1", "\x1b[1;3P", "6800"},
      {"Shift-Tab", "\x1b[Z", "0F00"},
      {"Backspace", "\x7f", "0008"},
      {"e acute", "\xC3\xA9", "0082"},
      {"lone Esc", "\x1b", "001B"},
      {"Enter", "\r", "000D"},
      {"Up", "\x1b[A", "4800"},
      {"Ctrl-Left", "\x1b[1;5D", "7300"},
      {"Home", "\x1b[1~", "4700"},
      {"F12", "\x1b[24~", "8600"},
      {"Ctrl-C is a character", "\x03", "0003"},
      {"Ctrl-Z is a character", "\x1a", "001A"},
      {"Ctrl-S is a character", "\x13", "0013"},
      {"Ctrl-backslash is a character", "\x1c", "001C"},
  };
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendAndExpect(c.bytes, std::string("key ") + c.word);
  }
}

TEST_F(KitDemo, UnknownSequencesNeverArriveAsKeys) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Each unknown sequence is dropped whole: the next event is the 'a'.
  SendAndExpect("\x1b[99~\x1b[?1;2c\x1b[200~a", "key 0061");
}

// ---- Mouse ----

TEST_F(KitDemo, MouseReportsBecomeClicksAtTheirCells) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(demo->MouseMode(), 3) << "any-motion reporting";
  SendAndExpect("\x1b[<0;30;10M", "click EF00 at 30,10");
  SendAndExpect("\x1b[<0;30;10m\x1b[<2;5;20M", "click EE00 at 5,20");  // release ignored
  SendAndExpect("\x1b[<64;1;1M", "click ED00 at 1,1");  // the wheel, up
  SendAndExpect("\x1b[<65;2;2M", "click EC00 at 2,2");  // and down
  SendAndExpect("\x1b[<0;80;25M", "click EF00 at 80,25");
}

TEST_F(KitDemo, MousePointerIsDrawnOverTheCellUnderIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const ScreenCell before = demo->CellAt(40, 12);
  const ScreenCell under = demo->CellAt(41, 12);
  demo->Send("\x1b[<35;40;12M");
  ASSERT_TRUE(demo->WaitUntil([&] { return demo->CellAt(40, 12).glyph == "♦"; })) << demo->ScreenText();
  EXPECT_EQ(demo->CellAt(40, 12).fg, 15);
  EXPECT_EQ(demo->CellAt(40, 12).bg, 4);
  demo->Send("\x1b[<35;41;12M");
  ASSERT_TRUE(demo->WaitUntil([&] { return demo->CellAt(41, 12).glyph == "♦"; })) << demo->ScreenText();
  EXPECT_EQ(demo->CellAt(40, 12).glyph, before.glyph);
  EXPECT_EQ(demo->CellAt(40, 12).fg, before.fg);
  EXPECT_EQ(demo->CellAt(40, 12).bg, before.bg);
  // A key hides it (the cell under it shows), the next motion brings it back.
  SendAndExpect("\x1bx", "key 2D00");
  EXPECT_EQ(demo->CellAt(41, 12).glyph, under.glyph);
  EXPECT_EQ(demo->CellAt(41, 12).bg, under.bg);
  demo->Send("\x1b[<35;41;12M");
  ASSERT_TRUE(demo->WaitUntil([&] { return demo->CellAt(41, 12).glyph == "♦"; })) << demo->ScreenText();
}

TEST_F(KitDemo, RemovingTheMouseHandlerSwitchesReportingOff) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SendAndExpect("\x12", "key 0012");
  EXPECT_EQ(demo->MouseMode(), 0);
  SendAndExpect("\x12", "key 0012");
  EXPECT_EQ(demo->MouseMode(), 3);
}

// ---- Cursor and bell ----

// On xterm through its description; on screen (what tmux sets) without it.
class KitDemoCursor : public KitDemo, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitDemoCursor, Shapes) {
  struct ShapeCase {
    const char* name;
    bool visible;
    int shape;  // libvterm: 1 block, 2 underline
    bool blink;
  };
  // Ctrl-B steps normal -> fat -> block -> hidden -> normal.
  const ShapeCase steps[] = {
      {"fat", true, 1, true},
      {"block", true, 1, false},
      {"hidden", false, 1, false},
      {"normal", true, 2, false},
  };
  ASSERT_NO_FATAL_FAILURE(Start(80, 25, GetParam()));
  EXPECT_TRUE(demo->CursorVisible());
  EXPECT_EQ(demo->CursorShape(), 2) << "the shape at start is normal";
  for (const ShapeCase& s : steps) {
    SCOPED_TRACE(s.name);
    SendAndExpect("\x02", "key 0002");
    EXPECT_EQ(demo->CursorVisible(), s.visible);
    if (s.visible) {
      EXPECT_EQ(demo->CursorShape(), s.shape);
      EXPECT_EQ(demo->CursorBlink(), s.blink);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, KitDemoCursor, ::testing::Values("xterm-256color", "screen"));

TEST_F(KitDemo, CursorStandsAtTheOutputPosition) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // kit-demo leaves its cursor at column 2, row 10 of the window interior.
  EXPECT_EQ(demo->CursorCol(), 12);
  EXPECT_EQ(demo->CursorRow(), 14);
}

TEST_F(KitDemo, BeepRingsTheTerminalBell) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(demo->Bells(), 0);
  SendAndExpect("\x07", "key 0007");
  EXPECT_TRUE(demo->WaitUntil([&] { return demo->Bells() > 0; }));
}

// ---- Output size ----

TEST_F(KitDemo, OneChangedCellSendsAFewBytes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(demo->WaitSettled());
  const std::size_t before = demo->Received().size();
  demo->Send("\x14");  // kit-demo changes one cell
  ASSERT_TRUE(demo->WaitUntil([&] { return demo->CellAt(12, 12).glyph == "x"; })) << demo->ScreenText();
  ASSERT_TRUE(demo->WaitSettled());
  const std::size_t sent = demo->Received().size() - before;
  RecordProperty("bytes_for_one_cell", static_cast<int>(sent));
  EXPECT_LT(sent, 40u) << "a repaint of the screen is thousands of bytes";
}

// ---- Resizing ----

TEST_F(KitDemo, SmallTerminalShowsANoticeAndThePictureComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SendAndExpect("\x1bx", "key 2D00");
  demo->Resize(60, 20);
  ASSERT_TRUE(demo->WaitForRowText(1, "Canvaro needs at least 80 columns and 24 rows")) << demo->ScreenText();
  EXPECT_EQ(demo->RowText(2), "");
  // Keys do nothing meanwhile: the picture is out of sight.
  demo->Send("\x1bq");
  ASSERT_TRUE(demo->WaitSettled());
  demo->Resize(90, 30);
  ASSERT_TRUE(demo->WaitForRowText(kEventRow, "Event 1: key 2D00")) << demo->ScreenText();
  SendAndExpect("\x1bw", "key 1100");
  EXPECT_EQ(demo->CellAt(10, 4).glyph, "╔");
  EXPECT_NE(demo->RowText(kGlyphRow).find("Glyphs ☺☻♥"), std::string::npos) << demo->ScreenText();
  EXPECT_EQ(demo->CellAt(kSampleCol + 14, kColourRow).fg, 14);
  EXPECT_EQ(demo->RowText(1).find("Canvaro needs"), std::string::npos);
}

TEST_F(KitDemo, StartingOnASmallTerminalShowsTheNoticeUntilResized) {
  ASSERT_NO_FATAL_FAILURE(Start(79, 25, "xterm-256color", "Canvaro needs at least 80 columns"));
  demo->Resize(80, 25);
  ASSERT_TRUE(demo->WaitForRowText(kEventRow, "Ready")) << demo->ScreenText();
  EXPECT_EQ(demo->CellAt(10, 4).glyph, "╔");
}

// ---- iCE colours ----

// Bit 7 is blinking until iCE colours are on; then it is the bright half of
// the background.
TEST_F(KitDemo, IceColoursShowBitSevenAsABrightBackground) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(demo->CellAt(kSampleCol, kBlinkRow).blink);
  SendAndExpect("\x0f", "key 000F");
  ScreenCell cell = demo->CellAt(kSampleCol, kBlinkRow);
  EXPECT_FALSE(cell.blink);
  EXPECT_EQ(cell.fg, 14);
  EXPECT_EQ(cell.bg, 8);
  EXPECT_EQ(demo->CellAt(kSampleCol + 1, kBackRow).bg, 1) << "a background without bit 7 stays dark";
  SendAndExpect("\x0f", "key 000F");
  cell = demo->CellAt(kSampleCol, kBlinkRow);
  EXPECT_TRUE(cell.blink);
  EXPECT_EQ(cell.bg, 0);
}

// ---- The terminal's title ----

constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
constexpr char kSetTitle[] = "\x1b]2;";

// The terminal's own title is pushed at start, the program's set with
// OSC 2 (without the controls and the byte that is not UTF-8 it was given),
// and the old one popped around the shell and at exit.
TEST_F(KitDemo, TitleIsSetAndTheTerminalsOwnComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  SendAndExpect("\x17", "key 0017");
  EXPECT_EQ(demo->Title(), "Kit demo ░ ]2;x? end");
  const std::string& out = demo->Received();
  ASSERT_NE(out.find(kPushTitle), std::string::npos);
  EXPECT_LT(out.find(kPushTitle), out.find(kSetTitle));

  const std::size_t beforeShell = out.size();
  demo->Send("\x1bOQ");
  // The line is typed once the terminal is in its normal mode: typed while
  // it is still raw, its Enter stays a carriage return and ends no line.
  ASSERT_TRUE(demo->WaitUntil([&] { return !demo->AltScreen() && demo->LineSettingsRestored(); }))
      << demo->ScreenText();
  EXPECT_TRUE(demo->WaitUntil([&] { return out.find(kPopTitle, beforeShell) != std::string::npos; }))
      << "the shell has the terminal's own title";
  const std::size_t afterShell = out.size();
  demo->Send("hello\r");
  ++events;
  ASSERT_TRUE(demo->WaitForRowText(kEventRow, "Event 2: key 3C00")) << demo->ScreenText();
  ASSERT_TRUE(demo->WaitUntil([&] {
    const std::size_t push = out.find(kPushTitle, afterShell);
    return push != std::string::npos && out.find(std::string(kSetTitle) + "Kit demo", push) != std::string::npos;
  })) << "pushed and set again after the shell";

  demo->Send("\x11");
  EXPECT_EQ(demo->WaitExit(), ExitStatus::Code(0));
  EXPECT_GT(out.rfind(kPopTitle), out.rfind(kSetTitle));
}

// A terminal outside the xterm family (the Linux console prints what it
// does not know of OSC) gets no title controls at all.
TEST_F(KitDemo, NoTitleControlsForTheLinuxConsole) {
  ASSERT_NO_FATAL_FAILURE(Start(80, 25, "linux"));
  SendAndExpect("\x17", "key 0017");
  demo->Send("\x11");
  EXPECT_EQ(demo->WaitExit(), ExitStatus::Code(0));
  EXPECT_EQ(demo->Received().find(kSetTitle), std::string::npos);
  EXPECT_EQ(demo->Received().find(kPushTitle), std::string::npos);
  EXPECT_EQ(demo->Title(), "");
}

// ---- Handing the terminal to a child and taking it back ----

TEST_F(KitDemo, ShellCommandGetsTheTerminalInItsNormalMode) {
  ASSERT_NO_FATAL_FAILURE(Start());
  demo->Send("\x1bOQ");  // F2 runs a command that reads one line
  ASSERT_TRUE(demo->WaitUntil([&] { return !demo->AltScreen() && demo->LineSettingsRestored(); }))
      << demo->ScreenText();
  EXPECT_EQ(demo->MouseMode(), 0);
  EXPECT_TRUE(demo->CursorVisible());
  demo->Send("hello\r");
  ++events;
  ASSERT_TRUE(demo->WaitForRowText(kEventRow, "Event 1: key 3C00")) << demo->ScreenText();
  EXPECT_TRUE(demo->AltScreen());
  EXPECT_EQ(demo->MouseMode(), 3);
  EXPECT_NE(demo->RowText(kGlyphRow).find("Glyphs ☺☻♥"), std::string::npos) << demo->ScreenText();
  SendAndExpect("\x1bx", "key 2D00");  // raw mode again
}

// Ctrl-C and Ctrl-\ typed while the terminal is handed over in its normal
// mode are the child's signals, never the program's; once the terminal is
// raw again they are keys.
struct InterruptCase {
  const char* name;
  const char* key;
  const char* keyWord;  // the event once the terminal is raw again
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class KitDemoInterrupt : public KitDemo, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(KitDemoInterrupt, TypedWhileHandedOverReachesOnlyTheChild) {
  const InterruptCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  demo->Send("\x1bOQ");
  ASSERT_TRUE(demo->WaitUntil([&] { return !demo->AltScreen() && demo->LineSettingsRestored(); }))
      << demo->ScreenText();
  demo->Send(c.key);
  ++events;
  ASSERT_TRUE(demo->WaitForRowText(kEventRow, "Event 1: key 3C00")) << demo->ScreenText();
  EXPECT_TRUE(demo->AltScreen());
  EXPECT_EQ(demo->WaitExit(100ms), std::nullopt) << "the program lives on";
  SendAndExpect(c.key, std::string("key ") + c.keyWord);
  SendAndExpect("\x1bx", "key 2D00");
}

INSTANTIATE_TEST_SUITE_P(Keys, KitDemoInterrupt,
                         ::testing::Values(InterruptCase{"CtrlC", "\x03", "0003"},
                                           InterruptCase{"CtrlBackslash", "\x1c", "001C"}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- The terminal given back on every way out ----

struct ExitCase {
  const char* name;
  std::string keys;  // sent to end the program, or
  int signal;        // sent to it
  ExitStatus status;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

const ExitCase kExitCases[] = {
    {"quit key", "\x11", 0, ExitStatus::Code(0)},
    {"error exit code", "\x05", 0, ExitStatus::Code(3)},
    {"SIGTERM", "", SIGTERM, ExitStatus::Signal(SIGTERM)},
    {"SIGHUP", "", SIGHUP, ExitStatus::Signal(SIGHUP)},
    {"SIGINT from outside", "", SIGINT, ExitStatus::Signal(SIGINT)},
    {"fatal error", "\x01", 0, ExitStatus::Signal(SIGABRT)},
};

class KitDemoExit : public KitDemo, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(KitDemoExit, TerminalIsRestored) {
  const ExitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(demo->AltScreen());
  ASSERT_FALSE(demo->LineSettingsRestored()) << "raw mode while running";
  SendAndExpect("\x17", "key 0017");  // a title of the program's own
  if (c.signal != 0)
    demo->SendSignal(c.signal);
  else
    demo->Send(c.keys);
  EXPECT_EQ(demo->WaitExit(), c.status);
  EXPECT_FALSE(demo->AltScreen());
  EXPECT_TRUE(demo->CursorVisible());
  EXPECT_EQ(demo->MouseMode(), 0);
  EXPECT_TRUE(demo->LineSettingsRestored());
  const std::string& out = demo->Received();
  ASSERT_NE(out.rfind(kPopTitle), std::string::npos) << "the terminal's own title back";
  EXPECT_GT(out.rfind(kPopTitle), out.rfind(kSetTitle));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, KitDemoExit, ::testing::ValuesIn(kExitCases));

// Stopped from outside, as the program leading a session of its own (where
// the kernel leaves the stop undone) and as a shell's job (where it stops).
struct StopCase {
  const char* name;
  bool asJob;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class KitDemoStop : public KitDemo, public ::testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(80, 25, "xterm-256color", "Ready", GetParam().asJob)); }

  // Stops the program and waits for the terminal to be given back.
  void Stop() {
    demo->SendSignal(SIGTSTP);
    ASSERT_TRUE(demo->WaitUntil([&] { return !demo->AltScreen() && demo->LineSettingsRestored(); }))
        << demo->ScreenText();
  }
};

TEST_P(KitDemoStop, GivesTheTerminalBackUntilContinued) {
  ASSERT_NO_FATAL_FAILURE(Stop());
  if (GetParam().asJob) {
    ASSERT_TRUE(demo->WaitStopped()) << "the job is stopped";
  }
  demo->SendSignal(SIGCONT);
  ASSERT_TRUE(demo->WaitUntil([&] { return demo->AltScreen(); }));
  ASSERT_TRUE(demo->WaitForRowText(kGlyphRow, "Glyphs ☺☻♥")) << demo->ScreenText();
  SendAndExpect("\x1bx", "key 2D00");
  EXPECT_FALSE(demo->LineSettingsRestored()) << "raw mode again";
}

// A continue sent the moment the terminal is given back for a stop may
// reach the program before it has stopped: it must leave it running all
// the same, as it would a program stopped by the default action.
TEST_P(KitDemoStop, AContinueRightAfterTheStopLeavesItRunning) {
  for (int round = 1; round <= 20; ++round) {
    ASSERT_NO_FATAL_FAILURE(Stop()) << "round " << round;
    demo->SendSignal(SIGCONT);
    ASSERT_TRUE(demo->WaitUntil([&] { return demo->AltScreen() && !demo->LineSettingsRestored(); }))
        << "round " << round << ": the terminal is not taken again";
  }
  SendAndExpect("\x1bx", "key 2D00");
}

// A stop sent while the program takes the terminal again after a continue
// stops it with the terminal given back, whatever step of taking it the
// stop comes at.
TEST_F(KitDemo, AStopRightAfterAContinueStopsTheJobWithTheTerminalGivenBack) {
  ASSERT_NO_FATAL_FAILURE(Start(80, 25, "xterm-256color", "Ready", true));
  for (int round = 1; round <= 20; ++round) {
    demo->SendSignal(SIGTSTP);
    ASSERT_TRUE(demo->WaitStopped()) << "round " << round;
    demo->SendSignal(SIGCONT);
    demo->SendSignal(SIGTSTP);
    ASSERT_TRUE(demo->WaitStopped()) << "round " << round;
    ASSERT_TRUE(demo->WaitUntil([&] { return !demo->AltScreen() && demo->LineSettingsRestored(); }))
        << "round " << round << ": stopped holding the terminal\n"
        << demo->ScreenText();
    demo->SendSignal(SIGCONT);
    ASSERT_TRUE(demo->WaitUntil([&] { return demo->AltScreen() && !demo->LineSettingsRestored(); }))
        << "round " << round << ": the terminal is not taken again";
  }
  SendAndExpect("\x1bx", "key 2D00");
}

INSTANTIATE_TEST_SUITE_P(FromOutside, KitDemoStop,
                         ::testing::Values(StopCase{"SessionLeader", false}, StopCase{"Job", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace canvaro::test
