// Picking a colour with Alt-A and typing in it; entering the board's
// control codes with Alt-P.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

class ColourAndCodes : public Scenario {};

TEST_F(ColourAndCodes, PickAColourAndTypeInIt) {
  ASSERT_NO_FATAL_FAILURE(Start({"colour.ans"}));
  p().Send(Alt('a'));
  ASSERT_TRUE(p().WaitForText("[ Pick Colour ]")) << p().ScreenText();
  Settle();
  // Every sample " * " in its own attribute: background b in the columns,
  // foreground f in the rows, the window's interior from (25, 6). The
  // marker's frame covers the samples above and below the current one.
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) {
      if (b == 1 && (f == 13 || f == 15)) continue;
      const ScreenCell star = p().CellAt(27 + 4 * b, 7 + f);
      EXPECT_EQ(star.glyph, "*") << "background " << b << ", foreground " << f;
      EXPECT_EQ(star.fg, f) << "background " << b << ", foreground " << f;
      EXPECT_EQ(star.bg, b) << "background " << b << ", foreground " << f;
    }
  }
  // The marker frames the current colour, yellow on blue.
  EXPECT_EQ(p().CellAt(29, 20).glyph, "\u250C");
  EXPECT_EQ(p().CellAt(33, 22).glyph, "\u2518");

  // White on red: three backgrounds on, one foreground down.
  p().Send(Repeat(kRight, 3) + kDown);
  ASSERT_TRUE(p().WaitUntil([&] { return p().CellAt(41, 21).glyph == "\u250C"; })) << p().ScreenText();
  EXPECT_EQ(p().CellAt(45, 23).glyph, "\u2518");
  EXPECT_EQ(p().CellAt(29, 20).glyph, " ") << "the old marker is gone";
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitUntil([&] { return p().ScreenText().find("Pick Colour") == std::string::npos; }))
      << p().ScreenText();
  Settle();
  // The status row's sample shows the new current attribute.
  EXPECT_EQ(p().CellAt(13, 2).fg, 15);
  EXPECT_EQ(p().CellAt(13, 2).bg, 4);
  EXPECT_EQ(p().RowText(7), "") << "the picker is gone from the edit area";

  p().Send("Hi");
  ASSERT_TRUE(p().WaitForRowText(3, "Hi")) << p().ScreenText();
  for (int col : {1, 2}) {
    EXPECT_EQ(p().CellAt(col, 3).fg, 15) << col;
    EXPECT_EQ(p().CellAt(col, 3).bg, 4) << col;
  }
  EXPECT_EQ(p().CellAt(3, 3).bg, 0) << "the rest of the edit area keeps its colours";
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

TEST_F(ColourAndCodes, EnterAControlCodeAndSaveIt) {
  ASSERT_NO_FATAL_FAILURE(Start({"codes.ans"}));
  p().Send(Alt('p'));
  ASSERT_TRUE(p().WaitForText("[ Norbix Control Codes ]")) << p().ScreenText();
  Settle();
  // Three items a row, from item 1 at the interior's first cell.
  EXPECT_EQ(p().RowText(2).substr(0, 3 + std::string("Wait on Enter    [^A]").size()), "\u2551Wait on Enter    [^A]")
      << p().ScreenText();
  EXPECT_NE(p().RowText(4).find("Full Name        [^FA]"), std::string::npos) << p().ScreenText();
  // The last of the 65 built-in codes is there at the end of the list.
  p().Send(kEnd);
  ASSERT_TRUE(p().WaitForText("BW/Qwk Xfer Prot [^K3]")) << p().ScreenText();
  // Full Name: the ninth item.
  p().Send(std::string(kHome) + Repeat(kRight, 8));
  ASSERT_TRUE(p().WaitUntil([&] { return p().CellAt(52, 4).bg == 3; })) << p().ScreenText();
  p().Send(kEnter);
  // 0x06 and "A", in the current attribute; the cursor two columns on.
  ASSERT_TRUE(p().WaitForRowText(3, "\u2660A")) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(2, "(  3,  1)")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(1, 3).fg, 14);
  EXPECT_EQ(p().CellAt(1, 3).bg, 1);

  // Beep, the sixth item, rings the bell and stores nothing.
  p().Send(Alt('p'));
  ASSERT_TRUE(p().WaitForText("[ Norbix Control Codes ]")) << p().ScreenText();
  p().Send(Repeat(kRight, 5) + kEnter);
  ASSERT_TRUE(p().WaitUntil([&] { return p().Bells() == 1; })) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(3), "\u2660A");
  EXPECT_NE(p().RowText(2).find("(  3,  1)"), std::string::npos) << p().RowText(2);

  // Row 1 as plain text holds the code's bytes as they are.
  ASSERT_NO_FATAL_FAILURE(SaveWith("codes.asc", std::string(kPgUp) + kHome, kEnd, "", "codes.asc"));
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), (DirectoryContents{{"codes.asc", "\x06" "A\r\n"}}));
}

}  // namespace
}  // namespace canvaro::test
