// Drawing a double-line box with the arrow keys in drawing mode, framing
// it with Alt-E, and saving the drawing as plain text.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

class Drawing : public Scenario {};

TEST_F(Drawing, ADoubleLineBoxFramedAndSaved) {
  ASSERT_NO_FATAL_FAILURE(Start({"box.ans"}));

  // To (5, 3) with drawing off: the arrows only move.
  p().Send(Repeat(kDown, 2) + Repeat(kRight, 4));
  ASSERT_TRUE(p().WaitForRowText(2, "(  5,  3)")) << p().ScreenText();
  EXPECT_EQ(p().RowText(4), "");

  // Double lines from the drawing-mode menu, which opens on "Normal".
  p().Send(Alt('d'));
  ASSERT_TRUE(p().WaitForText("[ Drawing Mode ]")) << p().ScreenText();
  EXPECT_NE(p().RowText(14).find("    Normal"), std::string::npos) << p().ScreenText();
  EXPECT_EQ(p().CellAt(36, 14).bg, 3) << "the highlighted item";
  EXPECT_NE(p().RowText(11).find("  \u2554\u2557\u255A\u255D\u2550\u2551"), std::string::npos) << p().ScreenText();
  p().Send(std::string(kHome) + kDown + kEnter);
  ASSERT_TRUE(p().WaitUntil([&] { return p().RowText(1).find("\u2554\u2557\u255A\u255D\u2550\u2551") == 45; }))
      << p().ScreenText();

  // Round the box (5, 3)..(11, 6) and one step on, which turns the first
  // cell into its corner.
  p().Send(Repeat(kRight, 6) + Repeat(kDown, 3) + Repeat(kLeft, 6) + Repeat(kUp, 3) + kRight);
  ASSERT_TRUE(p().WaitForRowText(2, "(  6,  3)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(5), "    \u2554\u2550\u2550\u2550\u2550\u2550\u2557");
  EXPECT_EQ(p().RowText(6), "    \u2551     \u2551");
  EXPECT_EQ(p().RowText(7), "    \u2551     \u2551");
  EXPECT_EQ(p().RowText(8), "    \u255A\u2550\u2550\u2550\u2550\u2550\u255D");

  // Frame (3, 2)..(13, 7) round it, with drawing still on: marking moves
  // the cursor without drawing. Character set 1 gives single lines.
  p().Send(Alt('e'));
  ASSERT_TRUE(p().WaitForRowText(1, "Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(std::string(kUp) + Repeat(kLeft, 3) + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Move to lower right corner and press enter")) << p().ScreenText();
  p().Send(Repeat(kRight, 10) + Repeat(kDown, 5) + kEnter);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  const char* const kFramed[] = {
      "  \u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510",
      "  \u2502 \u2554\u2550\u2550\u2550\u2550\u2550\u2557 \u2502",
      "  \u2502 \u2551     \u2551 \u2502",
      "  \u2502 \u2551     \u2551 \u2502",
      "  \u2502 \u255A\u2550\u2550\u2550\u2550\u2550\u255D \u2502",
      "  \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518",
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p().RowText(4 + i), kFramed[i]) << "screen row " << 4 + i;
  EXPECT_EQ(p().RowText(3), "");
  EXPECT_EQ(p().RowText(10), "");
  // Lines and frame in the current attribute, yellow on blue.
  for (const auto& [col, row] : {std::pair{3, 4}, std::pair{5, 5}, std::pair{11, 8}, std::pair{13, 9}}) {
    EXPECT_EQ(p().CellAt(col, row).fg, 14) << col << ", " << row;
    EXPECT_EQ(p().CellAt(col, row).bg, 1) << col << ", " << row;
  }

  // Rows 1..8, columns 1..15 as plain text.
  ASSERT_NO_FATAL_FAILURE(SaveWith("box.asc", std::string(kPgUp) + kHome, Repeat(kDown, 7) + Repeat(kRight, 14),
                                   "", "box.asc"));
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());

  const std::string single = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
  const std::string doubled = "\xCD\xCD\xCD\xCD\xCD";
  EXPECT_EQ(ContentsOf(dir().path()),
            (DirectoryContents{{"box.asc",
                                "\r\n"
                                "  \xDA" + single + "\xBF\r\n"
                                "  \xB3 \xC9" + doubled + "\xBB \xB3\r\n"
                                "  \xB3 \xBA     \xBA \xB3\r\n"
                                "  \xB3 \xBA     \xBA \xB3\r\n"
                                "  \xB3 \xC8" + doubled + "\xBC \xB3\r\n"
                                "  \xC0" + single + "\xD9\r\n"
                                "\r\n"}}));
}

}  // namespace
}  // namespace canvaro::test
