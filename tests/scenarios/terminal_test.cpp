// What the terminal does to an edit: a whole edit on a terminal of 80 x 24,
// made too small and large again in the middle of marking an area, and a
// SIGTERM or SIGHUP in the middle of dragging a moved area or with unsaved
// changes.

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scenarios/scenario.h"
#include "support/test_support.h"

namespace canvaro::test {
namespace {

using namespace keys;

constexpr std::string_view kSmallNotice = "Canvaro needs at least 80 columns and 24 rows";

class Terminal : public Scenario {};

// Every cell the terminal shows, glyph and colours, one row a line.
std::string Cells(const PtyProcess& p) {
  std::string out;
  for (int row = 1; row <= p.Rows(); ++row) {
    for (int col = 1; col <= p.Cols(); ++col) {
      const ScreenCell c = p.CellAt(col, row);
      out += c.glyph + "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + (c.blink ? "b " : " ");
    }
    out += '\n';
  }
  return out;
}

// The default size of most terminals and ssh sessions: the terminal shows
// the status row and the edit area, and the title row only while it holds
// a prompt or a window reaches it.
TEST_F(Terminal, WholeEditOnATerminalOf80x24) {
  SetTerminalSize(80, 24);
  ASSERT_NO_FATAL_FAILURE(StartShowing({"PIC.ANS"}, "(  1,  1) Colour"));
  EXPECT_EQ(p().RowText(1).substr(0, 16), "  (  1,  1) Colo") << "the status row on top";
  EXPECT_EQ(p().CursorRow(), 2) << "edit row 1 is the terminal's row 2";

  // Typing on the first and the last edit row: both are in sight.
  p().Send("Hello" + std::string(kPgDn) + "bottom");
  ASSERT_TRUE(p().WaitForRowText(24, "bottom")) << p().ScreenText();
  EXPECT_EQ(p().RowText(2), "Hello");
  EXPECT_EQ(p().CursorRow(), 24);

  // A click on the terminal's row 3 is edit row 2.
  p().Send("\x1b[<0;5;3M\x1b[<0;5;3m");
  ASSERT_TRUE(p().WaitForRowText(1, "  (  5,  2)")) << p().ScreenText();
  EXPECT_EQ(p().CursorRow(), 3);

  // Saving: the prompt line and the marking prompts show the title row,
  // the status row and the edit area below it.
  p().Send(Alt('s'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName:")) << p().ScreenText();
  EXPECT_EQ(p().RowText(3), "Hello");
  p().Send(std::string(kCtrlY) + "PIC.ANS" + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  EXPECT_EQ(p().RowText(2).substr(0, 11), "  (  5,  2)");
  p().Send(std::string(kPgUp) + kHome + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to lower right corner and press enter")) << p().ScreenText();
  p().Send(std::string(kEnd) + kRight + Repeat(kDown, 3));
  ASSERT_TRUE(p().WaitForRowText(2, "  ( 80,  4)")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(1, 3).bg, 6) << "the highlight on edit row 1";
  // The corner on the last edit row, out of sight while the prompt shows.
  p().Send(kPgDn);
  ASSERT_TRUE(p().WaitForRowText(2, "  ( 80, 23)")) << p().ScreenText();
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForText("[ Action ]")) << p().ScreenText();
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitUntil([&] { return ReadWholeFile(Path("PIC.ANS")).find("bottom") != std::string::npos; }))
      << p().ScreenText();
  // Back to editing (a key ends any message on the title row): rows 2..25.
  p().Send(kHome);
  ASSERT_TRUE(p().WaitForRowText(1, "  (  1, 23)")) << p().ScreenText();
  EXPECT_EQ(p().RowText(2), "Hello");
  EXPECT_EQ(p().RowText(24), "     bottom");
  EXPECT_NE(ReadWholeFile(Path("PIC.ANS")).find("Hello"), std::string::npos);

  // Undo and redo of a word typed on the last edit row, which stays in
  // sight; undone, it is the picture saved again.
  p().Send("oops");
  ASSERT_TRUE(p().WaitForRowText(24, "oops bottom")) << p().ScreenText();
  p().Send("\x1b\x7f");  // Alt-Backspace
  ASSERT_TRUE(p().WaitForRowText(24, "     bottom")) << p().ScreenText();
  p().Send("\x1b[24~");  // F12
  ASSERT_TRUE(p().WaitForRowText(24, "oops bottom")) << p().ScreenText();
  p().Send("\x1b[23~");  // F11
  ASSERT_TRUE(p().WaitForRowText(24, "     bottom")) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(1, "  (  1, 23)")) << p().ScreenText();

  // The help screen reaches row 1: the terminal shows rows 1..24, every
  // line of its text among them.
  p().Send(Alt('h'));
  ASSERT_TRUE(p().WaitForText("Command Keys for Canvaro")) << p().ScreenText();
  Settle();
  ExpectHelpRows(p());
  p().Send(kDown);
  ASSERT_TRUE(p().WaitForRowText(24, "bottom")) << p().ScreenText();
  EXPECT_EQ(p().RowText(1).substr(0, 11), "  (  1, 23)");
  // After all the shifts between the two views, what the terminal shows is
  // what a full repaint shows.
  Settle();
  const std::string shifted = Cells(p());
  p().Resize(80, 25);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  p().Resize(80, 24);
  ASSERT_TRUE(p().WaitForRowText(1, "  (  1, 23)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(Cells(p()), shifted);
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
}

// Too small: the notice stays, keys do nothing, and Alt-X leaves at once
// (nothing unsaved); the picture comes back in between unchanged.
TEST_F(Terminal, TooSmallKeysDoNothingAndAltXLeaves) {
  ASSERT_NO_FATAL_FAILURE(Start({"small.ans"}));
  Settle();
  const Picture blank = PictureOf(p());
  p().Resize(80, 23);
  ASSERT_TRUE(p().WaitForRowText(1, kSmallNotice)) << p().ScreenText();
  p().Send("typed" + Alt('z') + kEnter);
  ASSERT_TRUE(p().WaitSettled());
  p().Resize(80, 25);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), blank), "");
  EXPECT_EQ(p().RowText(2).substr(0, 11), "  (  1,  1)");
  p().Resize(60, 20);
  ASSERT_TRUE(p().WaitForRowText(1, kSmallNotice.substr(0, 60))) << p().ScreenText();
  p().Send(Alt('x'));
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
  EXPECT_EQ(p().Bells(), 0);
}

TEST_F(Terminal, TooSmallInTheMiddleOfAnEditAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start({"resize.ans"}));
  p().Send("Keep " + Alt('i') + "me" + kEnter + "as I am");
  ASSERT_TRUE(p().WaitForRowText(4, "as I am")) << p().ScreenText();
  Settle();
  const Picture typed = PictureOf(p());

  // Clearing an area: the first corner taken, the highlight stretched over
  // three cells.
  p().Send(Alt('z'));
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kPgUp) + kHome + kEnter + Repeat(kRight, 2));
  ASSERT_TRUE(p().WaitForRowText(2, "(  3,  1)")) << p().ScreenText();
  Settle();
  const Picture marking = PictureOf(p());
  const std::string title = p().RowText(1), status = p().RowText(2);
  EXPECT_TRUE(p().CellAt(1, 3).fg == 1 && p().CellAt(1, 3).bg == 6) << "the highlight, 0x1E reversed";

  for (const auto& [cols, rows] : {std::pair{60, 20}, std::pair{79, 25}, std::pair{80, 23}}) {
    p().Resize(cols, rows);
    ASSERT_TRUE(p().WaitForRowText(1, kSmallNotice)) << cols << " x " << rows << "\n" << p().ScreenText();
    p().Resize(80, 25);
    ASSERT_TRUE(p().WaitForRowText(1, "Move to lower right corner and press enter")) << p().ScreenText();
    Settle();
    EXPECT_EQ(PictureDifferences(PictureOf(p()), marking), "") << cols << " x " << rows;
    EXPECT_EQ(p().RowText(1), title);
    EXPECT_EQ(p().RowText(2), status);
  }

  // The edit goes on: the second corner, then No to the question.
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForText("[ Clear Area ]")) << p().ScreenText();
  p().Send("n");
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), typed), "");
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalInADrag : public Scenario, public ::testing::WithParamInterface<SignalCase> {};

// The screen's text as one line, so that a message wrapped over rows is
// found whole.
std::string Unwrapped(const std::string& screen) {
  std::string text;
  for (const char c : screen)
    if (c != '\n') text += c;
  return text;
}

// A termination or hang-up does not ask: the unsaved picture, as the last
// finished command left it (the move cut short is not in it), goes to the
// recovery file beside the screen's file, which is left as it was; the
// terminal comes back and standard error says where the picture went.
TEST_P(SignalInADrag, TerminalRestoredAndThePictureInTheRecoveryFile) {
  dir().Write("SCREEN.ANS", "\x1b[1;33;44mA saved screen\x1b[0m\r\nsecond row");
  DirectoryContents expected = ContentsOf(dir().path());
  ASSERT_NO_FATAL_FAILURE(Start({"SCREEN.ANS"}));
  ASSERT_EQ(p().RowText(3), "A saved screen");

  // Changed, not saved; then a move dragged half-way.
  p().Send(std::string(kPgDn) + "changed");
  ASSERT_TRUE(p().WaitForRowText(25, "changed")) << p().ScreenText();
  Settle();
  const Picture changed = PictureOf(p());
  p().Send(Alt('m'));
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kPgUp) + kHome + kEnter + Repeat(kRight, 5) + kDown + kEnter + Repeat(kDown, 4) +
           Repeat(kRight, 7));
  ASSERT_TRUE(p().WaitForRowText(2, "(  8,  5)")) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(7, "       A sav")) << p().ScreenText();
  EXPECT_EQ(p().MouseMode(), 3) << "the editor reports every mouse motion while it runs";

  p().SendSignal(GetParam().signal);
  EXPECT_EQ(p().WaitExit(), ExitStatus::Signal(GetParam().signal));
  EXPECT_TRUE(p().TerminalRestored());
  EXPECT_EQ(p().ScreenText().find("Canvaro"), std::string::npos) << p().ScreenText();
  EXPECT_NE(Unwrapped(p().ScreenText()).find("the unsaved picture was written to " + Path("SCREEN.ANS.save")),
            std::string::npos)
      << p().ScreenText();
  DirectoryContents after = ContentsOf(dir().path());
  ASSERT_EQ(after.count("SCREEN.ANS.save"), 1u);
  after.erase("SCREEN.ANS.save");
  EXPECT_EQ(after, expected);

  // The recovery file loads back as the picture that was on the screen.
  ASSERT_NO_FATAL_FAILURE(Start({"SCREEN.ANS.save"}));
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), changed), "");
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
}

// No file is ever overwritten: recovery files kept from earlier sessions
// are offered, and kept when the file is opened as it is; the session's own
// takes the next free number, and without unsaved changes nothing is
// written.
TEST_F(Terminal, RecoveryFilesAreNumberedAndOnlyWrittenForChanges) {
  dir().Write("SCREEN.ANS", "first");
  dir().Write("SCREEN.ANS.save", "an older recovery");
  dir().Write("SCREEN.ANS.save.1", "another one");
  ASSERT_NO_FATAL_FAILURE(StartShowing({"SCREEN.ANS"}, "[ Recovery Files ]"));
  EXPECT_TRUE(p().WaitForText("SCREEN.ANS.save.1")) << p().ScreenText();
  p().Send("o");
  ASSERT_TRUE(p().WaitForRowText(3, "first")) << p().ScreenText();
  p().SendSignal(SIGTERM);
  EXPECT_EQ(p().WaitExit(), ExitStatus::Signal(SIGTERM));
  EXPECT_EQ(ContentsOf(dir().path()).size(), 3u) << "nothing changed, nothing written";

  ASSERT_NO_FATAL_FAILURE(StartShowing({"SCREEN.ANS"}, "[ Recovery Files ]"));
  p().Send("\x1b");  // Esc: open the file as it is
  ASSERT_TRUE(p().WaitForRowText(3, "first")) << p().ScreenText();
  p().Send(std::string(kPgDn) + "x");
  ASSERT_TRUE(p().WaitForRowText(25, "x")) << p().ScreenText();
  Settle();
  p().SendSignal(SIGTERM);
  EXPECT_EQ(p().WaitExit(), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(p().TerminalRestored());
  const DirectoryContents after = ContentsOf(dir().path());
  EXPECT_EQ(after.at("SCREEN.ANS"), "first");
  EXPECT_EQ(after.at("SCREEN.ANS.save"), "an older recovery");
  EXPECT_EQ(after.at("SCREEN.ANS.save.1"), "another one");
  ASSERT_EQ(after.count("SCREEN.ANS.save.2"), 1u) << p().ScreenText();
  EXPECT_EQ(after.size(), 4u) << "no lock file is left";
  EXPECT_EQ(RecoveryFileText(Path("SCREEN.ANS.save.2")).value_or("").substr(0, 6), "first\n");
}

struct CutShortCase {
  const char* name;
  std::string keys;      // the command's key, the first corner and on
  const char* position;  // the status row's position once they are taken
};

// A command cut short by the signal changes nothing: with no change since
// the file was loaded, the highlight of a marking or the ghost of a drag on
// the screen writes no recovery file, and the lock goes with the session.
TEST_P(SignalInADrag, NothingChangedNothingWritten) {
  dir().Write("SCREEN.ANS", "\x1b[1;33;44mA saved screen\x1b[0m\r\nsecond row\r\nthird row");
  const DirectoryContents expected = ContentsOf(dir().path());
  const CutShortCase cases[] = {
      {"copy marked", Alt('c') + kEnter + Repeat(kDown, 2) + Repeat(kRight, 3), "(  4,  3)"},
      {"move dragged", Alt('m') + kEnter + Repeat(kRight, 5) + kDown + kEnter + Repeat(kDown, 2), "(  1,  3)"},
      {"clear marked", Alt('z') + kEnter + Repeat(kDown, 2), "(  1,  3)"},
  };
  for (const CutShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start({"SCREEN.ANS"}));
    ASSERT_EQ(p().RowText(3), "A saved screen");
    p().Send(c.keys);
    ASSERT_TRUE(p().WaitForRowText(2, c.position)) << p().ScreenText();
    Settle();
    p().SendSignal(GetParam().signal);
    EXPECT_EQ(p().WaitExit(), ExitStatus::Signal(GetParam().signal));
    EXPECT_TRUE(p().TerminalRestored());
    EXPECT_EQ(Unwrapped(p().ScreenText()).find("unsaved picture"), std::string::npos) << p().ScreenText();
    const DirectoryContents after = ContentsOf(dir().path());
    std::vector<std::string> names;
    for (const auto& entry : after) names.push_back(entry.first);
    EXPECT_EQ(names, std::vector<std::string>{"SCREEN.ANS"});
    EXPECT_EQ(after, expected);
    // Whatever was left, the next case starts from the file alone.
    for (const std::string& name : names)
      if (name != "SCREEN.ANS") std::remove(Path(name).c_str());
  }
}

// The recovery file kept current while a marking is open holds the picture
// as it was before the marking: the change typed before it, not the
// highlight; a kill -9 then leaves that picture.
TEST_F(Terminal, TheRecoveryFileWrittenDuringAMarkingHoldsThePictureBeforeIt) {
  dir().Write("SCREEN.ANS", "\x1b[1;33;44mA saved screen\x1b[0m\r\nsecond row");
  ASSERT_NO_FATAL_FAILURE(Start({"SCREEN.ANS"}));
  ASSERT_EQ(p().RowText(3), "A saved screen");
  // Typed, then a marking opened at once: the write falls due inside it.
  p().Send(std::string(kPgDn) + "changed" + kPgUp + kHome + Alt('c') + kEnter + Repeat(kDown, 2) +
           Repeat(kRight, 3));
  ASSERT_TRUE(p().WaitForRowText(2, "(  4,  3)")) << p().ScreenText();
  const std::string save = Path("SCREEN.ANS.save");
  ASSERT_TRUE(p().WaitUntil([&] { return RecoveryFileText(save).has_value(); })) << p().ScreenText();
  EXPECT_EQ(p().CellAt(1, 3).bg, 6) << "the marking is still open";
  const std::string written = ReadWholeFile(save);
  p().SendSignal(SIGKILL);
  EXPECT_EQ(p().WaitExit(), ExitStatus::Signal(SIGKILL));
  EXPECT_EQ(ReadWholeFile(save), written) << "a kill leaves the file as last written";

  // Opened again and recovered: the picture with the change, no highlight.
  ASSERT_NO_FATAL_FAILURE(StartShowing({"SCREEN.ANS"}, "[ Recovery Files ]"));
  p().Send("r");
  ASSERT_TRUE(p().WaitForRowText(25, "changed")) << p().ScreenText();
  Settle();
  EXPECT_EQ(EditAreaDifferences(p(), written.substr(0, 23 * 160)), "");
  EXPECT_EQ(p().RowText(3), "A saved screen");
  EXPECT_EQ(p().CellAt(1, 3).bg, 1);
  EXPECT_EQ(p().CellAt(1, 3).fg, 14);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()).size(), 1u) << "a clean exit leaves the file alone";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInADrag,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace canvaro::test
