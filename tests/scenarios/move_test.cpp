// Marking an area and moving it with Alt-M, then leaving a second move
// with Esc: the picture is as it was before that second move.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

class MoveArea : public Scenario {};

TEST_F(MoveArea, MoveThenEscOutOfASecondMove) {
  ASSERT_NO_FATAL_FAILURE(Start({"move.ans"}));
  // "AB" and a brown "C" on row 1, "DEF" on row 2.
  p().Send("AB" + Alt('i') + "C" + Alt('i') + kEnter + "DEF");
  ASSERT_TRUE(p().WaitForRowText(4, "DEF")) << p().ScreenText();
  ASSERT_EQ(p().RowText(3), "ABC");

  // Mark (1, 1)..(3, 2).
  p().Send(Alt('m'));
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kPgUp) + kHome + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to lower right corner and press enter")) << p().ScreenText();
  p().Send(Repeat(kRight, 2) + kDown + kEnter);

  // Drag the ghost to (11, 4): it shows in reverse video, and the vacated
  // cells are blanks in the current attribute.
  p().Send(Repeat(kRight, 10) + Repeat(kDown, 3));
  ASSERT_TRUE(p().WaitForRowText(2, "( 11,  4)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(3), "");
  EXPECT_EQ(p().RowText(6), "          ABC");
  EXPECT_EQ(p().RowText(7), "          DEF");
  const ScreenCell ghost = p().CellAt(11, 6);  // 0x1E reversed is 0xE1
  EXPECT_EQ(ghost.fg, 1);
  EXPECT_EQ(ghost.bg, 6);
  EXPECT_TRUE(ghost.blink);
  EXPECT_EQ(p().CellAt(1, 3).bg, 1) << "a blank in the current attribute";

  // Drop it.
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(3), "");
  EXPECT_EQ(p().RowText(4), "");
  EXPECT_EQ(p().RowText(5), "");
  EXPECT_EQ(p().RowText(6), "          ABC");
  EXPECT_EQ(p().RowText(7), "          DEF");
  EXPECT_EQ(p().CellAt(11, 6).fg, 14);
  EXPECT_EQ(p().CellAt(11, 6).bg, 1);
  EXPECT_FALSE(p().CellAt(11, 6).blink);
  EXPECT_EQ(p().CellAt(13, 6).fg, 6) << "the brown C keeps its colour";
  EXPECT_EQ(p().CellAt(2, 3).bg, 1);
  const Picture moved = PictureOf(p());

  // A second move of the dropped area (L takes the last area), dragged
  // about and left with Esc.
  p().Send(Alt('m'));
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send("L");
  ASSERT_TRUE(p().WaitForRowText(2, "( 11,  4)")) << p().ScreenText();
  p().Send(Repeat(kLeft, 5) + Repeat(kUp, 2));
  ASSERT_TRUE(p().WaitForRowText(2, "(  6,  2)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(4), "     ABC");
  EXPECT_EQ(p().RowText(6), "");
  p().Send(kEsc);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), moved), "");

  // The editor goes on as usual, at the cell where the drag was left: L
  // types an L again.
  p().Send("L");
  ASSERT_TRUE(p().WaitForRowText(4, "     L")) << p().ScreenText();
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

}  // namespace
}  // namespace canvaro::test
