// The canvaro binary in a pseudo-terminal, read back as a terminal shows
// it: the title and status rows, typed text in the current attribute's
// colours, the help screen, and leaving with the terminal given back.

#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/editor_in_terminal.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

constexpr const char* kAltH = "\x1bh";
constexpr const char* kAltX = "\x1bx";
constexpr const char* kAltI = "\x1bi";

// A run of the editor beside the sample board, in an empty directory of
// its own, on a blank edit area.
using EditorInTerminal = EditorInTerminalTest;

TEST_F(EditorInTerminal, TitleAndStatusRowsAsTheyOpen) {
  EXPECT_EQ(p().RowText(1), "  Canvaro v3.00 - BBS display screen editor               Press Alt-H for Help");
  EXPECT_EQ(p().RowText(2),
            "  (  1,  1) Colour  Ovr  Set  1    1=\u250C 2=\u2510 3=\u2514 4=\u2518 5=\u2500 6=\u2502 7=\u251C 8=\u2524 "
            "9=\u2534 10=\u252C");
  // Bright white on blue; "Colour" in the current attribute, yellow on blue.
  EXPECT_EQ(p().CellAt(3, 1).fg, 15);
  EXPECT_EQ(p().CellAt(3, 1).bg, 1);
  EXPECT_EQ(p().CellAt(13, 2).fg, 14);
  EXPECT_EQ(p().CellAt(13, 2).bg, 1);
  // The edit area: blank, cyan on black; the block cursor at its first cell.
  EXPECT_EQ(p().RowText(3), "");
  EXPECT_EQ(p().CellAt(1, 3).bg, 0);
  EXPECT_EQ(p().CursorCol(), 1);
  EXPECT_EQ(p().CursorRow(), 3);
  EXPECT_EQ(p().CursorShape(), 1);
  EXPECT_TRUE(p().AltScreen());
}

TEST_F(EditorInTerminal, TypedTextAppearsInTheCurrentAttributesColours) {
  p().Send("Hi");
  ASSERT_TRUE(p().WaitForRowText(3, "Hi")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(1, 3).fg, 14);
  EXPECT_EQ(p().CellAt(1, 3).bg, 1);
  ASSERT_TRUE(p().WaitForRowText(2, "(  3,  1)")) << p().ScreenText();
  // Alt-I switches intensity: the next letter is brown on blue.
  p().Send(kAltI);
  p().Send("!");
  ASSERT_TRUE(p().WaitForRowText(3, "Hi!")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(3, 3).fg, 6);
  EXPECT_EQ(p().CellAt(3, 3).bg, 1);
  EXPECT_EQ(p().CursorCol(), 4);
  EXPECT_EQ(p().CursorRow(), 3);
}

// Art pasted into the terminal comes out as pasted: the glyphs whose bytes
// are the control keys' stay glyphs on one row (no Enter, Tab, Backspace,
// Esc or bell among them), and a Ctrl-G typed after them still beeps.
TEST_F(EditorInTerminal, PastedGlyphsStayGlyphs) {
  const std::string art = "A\u263A\u25D8\u25CB\u25D9\u266A\u2190\u2302\u2022Z";
  p().Send(art);
  ASSERT_TRUE(p().WaitForRowText(3, art)) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(2, "( 11,  1)")) << p().ScreenText();
  EXPECT_EQ(p().RowText(4), "");
  EXPECT_EQ(p().ScreenText().find("Attribute Selection"), std::string::npos) << "no fast menu";
  EXPECT_EQ(p().Bells(), 0);
  p().Send("\x07");
  ASSERT_TRUE(p().WaitUntil([&] { return p().Bells() == 1; })) << p().ScreenText();
}

TEST_F(EditorInTerminal, AltHShowsTheHelpAndAKeyClosesIt) {
  p().Send("ab");
  ASSERT_TRUE(p().WaitForRowText(3, "ab")) << p().ScreenText();
  p().Send(kAltH);
  ASSERT_TRUE(p().WaitForText("Command Keys for Canvaro")) << p().ScreenText();
  // The help may reach the terminal in more than one read.
  ASSERT_TRUE(p().WaitForRowText(24, "Zap/clear area")) << p().ScreenText();
  EXPECT_NE(p().RowText(4).find("Alt-A   Colour/attribute select"), std::string::npos) << p().ScreenText();
  EXPECT_EQ(p().RowText(24).substr(0, std::string("\u2551 Alt-Z   Zap/clear area").size()),
            "\u2551 Alt-Z   Zap/clear area");
  p().Send("x");
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  ASSERT_TRUE(p().WaitSettled()) << p().ScreenText();
  // The key only closed the help; the picture is as it was.
  EXPECT_EQ(p().RowText(3), "ab");
  EXPECT_EQ(p().RowText(4), "");
  EXPECT_EQ(p().CursorCol(), 3);
  EXPECT_EQ(p().CursorRow(), 3);
}

TEST_F(EditorInTerminal, AltXThenYEndsWithCode0AndTheTerminalRestored) {
  p().Send(kAltX);
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  EXPECT_NE(p().ScreenText().find("Yes"), std::string::npos);
  p().Send("y");
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
}

TEST_F(EditorInTerminal, AltXThenNKeepsEditing) {
  p().Send("q");
  ASSERT_TRUE(p().WaitForRowText(3, "q")) << p().ScreenText();
  p().Send(kAltX);
  ASSERT_TRUE(p().WaitForText("Unsaved changes - exit anyway?")) << p().ScreenText();
  p().Send("n");
  ASSERT_TRUE(p().WaitSettled()) << p().ScreenText();
  EXPECT_EQ(p().ScreenText().find("Exit Canvaro"), std::string::npos) << p().ScreenText();
  p().Send("r");
  ASSERT_TRUE(p().WaitForRowText(3, "qr")) << p().ScreenText();
  EXPECT_FALSE(p().WaitExit(200ms));
  // Enter does not leave unsaved work; y does.
  p().Send(kAltX);
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  p().Send("\r");
  ASSERT_TRUE(p().WaitSettled()) << p().ScreenText();
  EXPECT_FALSE(p().WaitExit(200ms));
  p().Send(kAltX);
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  p().Send("y");
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
}

// The recovery file's note on standard error quotes its name: a picture
// named with a title control does not set the terminal's title once the
// editor has ended.
TEST(EditorNames, TheRecoveryNoteSendsNoControlsOfTheName) {
  const TempDir temp;
  const std::string name = temp.Path("x\x1b]2;INJECTED\x07y.ans");
  PtyOptions options;
  options.program = BinaryPath("app/canvaro");
  options.args = {name};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = temp.path();
  PtyProcess p(options);
  ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();
  p.Send("Unsaved");
  ASSERT_TRUE(p.WaitForRowText(3, "Unsaved")) << p.ScreenText();
  p.SendSignal(SIGTERM);
  EXPECT_EQ(p.WaitExit(10s), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(std::filesystem::exists(name + ".save"));
  EXPECT_NE(p.Received().find("written to " + temp.Path("x\\x1B]2;INJECTED\\x07y.ans.save")), std::string::npos)
      << p.Received().substr(p.Received().size() > 300 ? p.Received().size() - 300 : 0);
  EXPECT_NE(p.Title(), "INJECTED");
}

}  // namespace
}  // namespace canvaro::test
