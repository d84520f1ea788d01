// What the terminal does to an edit: made too small and large again in
// the middle of marking an area, and a SIGTERM or SIGHUP in the middle of
// dragging a moved area.

#include <signal.h>

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

constexpr char kSmallNotice[] = "Canvaro needs at least 80 columns and 24 rows";

class Terminal : public Scenario {};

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

TEST_P(SignalInADrag, TerminalRestoredAndNoFileTouched) {
  dir().Write("SCREEN.ANS", "\x1b[1;33;44mA saved screen\x1b[0m\r\nsecond row");
  const DirectoryContents before = ContentsOf(dir().path());
  ASSERT_NO_FATAL_FAILURE(Start({"SCREEN.ANS"}));
  ASSERT_EQ(p().RowText(3), "A saved screen");

  // Changed, not saved; then a move dragged half-way.
  p().Send(std::string(kPgDn) + "changed");
  ASSERT_TRUE(p().WaitForRowText(25, "changed")) << p().ScreenText();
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
  EXPECT_EQ(ContentsOf(dir().path()), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInADrag,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace canvaro::test
