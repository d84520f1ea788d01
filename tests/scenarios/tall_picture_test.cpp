// A screen of 100 rows in a real terminal, of 80 x 25 and of 80 x 24: the
// view pages and scrolls over it with the picture's keys and the wheel,
// the terminal showing the rows in view after every move as a full repaint
// would; the last row is edited and the whole picture saved with A.

#include <string>
#include <vector>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

constexpr int kRows = 100;
constexpr char kCtrlPgUp[] = "\x1b[5;5~";
constexpr char kCtrlPgDn[] = "\x1b[6;5~";
constexpr char kAltPgDn[] = "\x1b[6;3~";
constexpr char kWheelUp[] = "\x1b[<64;80;1M";
constexpr char kWheelDown[] = "\x1b[<65;80;1M";

// Row r of the file: its number, then a run of letters that tells the row
// apart; every tenth row in colour.
std::string RowText(int row) {
  char text[16];
  std::snprintf(text, sizeof text, "Row %03d ", row);
  return text + std::string(static_cast<std::size_t>(row % 60), static_cast<char>('a' + row % 26));
}

std::string TallFile() {
  std::string bytes;
  for (int row = 1; row <= kRows; ++row) {
    if (row % 10 == 0) bytes += "\x1b[1;33;44m";
    bytes += RowText(row);
    if (row % 10 == 0) bytes += "\x1b[0m";
    bytes += "\r\n";
  }
  return bytes;
}

struct TerminalSize {
  const char* name;
  int rows;
};

void PrintTo(const TerminalSize& s, std::ostream* os) { *os << s.name; }

class TallPicture : public Scenario, public ::testing::WithParamInterface<TerminalSize> {
 protected:
  // The terminal row that shows the view's first row.
  int FirstEditRow() const { return GetParam().rows == 25 ? 3 : 2; }
  // Every row in view as the terminal shows it, from picture row `top` on;
  // empty when they match, else the first that does not.
  std::string ViewDifference(int top) {
    for (int r = 0; r < 23; ++r) {
      const int row = top + r;
      std::string want = row <= kRows ? RowText(row) : "";
      if (row == edited_) want = "EDITED" + want.substr(6);
      const std::string shown = p().RowText(FirstEditRow() + r);
      if (shown != want) return "row " + std::to_string(row) + ": \"" + shown + "\", not \"" + want + "\"";
    }
    return "";
  }
  // Waits for the status row to show the cursor at (col, row), then for
  // the view from `top` on.
  void ExpectView(int col, int row, int top) {
    char position[16];
    std::snprintf(position, sizeof position, "(%3d,%3d)", col, row);
    ASSERT_TRUE(p().WaitForText(position)) << p().ScreenText();
    Settle();
    EXPECT_EQ(ViewDifference(top), "") << p().ScreenText();
    EXPECT_EQ(p().CursorRow(), FirstEditRow() + row - top);
  }
  int edited_ = 0;
};

TEST_P(TallPicture, PagedToItsLastRowEditedThereAndSavedWhole) {
  SetTerminalSize(80, GetParam().rows);
  dir().Write("tall.ans", TallFile());
  ASSERT_NO_FATAL_FAILURE(StartShowing({"tall.ans"}, "Row 001"));
  // The title row names the file until the next key.
  p().Send(kHome);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 1, 1));

  // Down past the view's bottom scrolls one row at a time.
  p().Send(Repeat(kDown, 24));
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 25, 3));
  // PgDn to the view's bottom, from there a page; then the wheel.
  p().Send(kUp);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 24, 3));
  p().Send(kPgDn);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 25, 3));
  p().Send(kPgDn);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 48, 26));
  p().Send(kWheelDown);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 48, 29));
  p().Send(std::string(kWheelUp) + kWheelUp);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, 45, 23));

  // The last row, edited there.
  p().Send(kCtrlPgDn);
  ASSERT_NO_FATAL_FAILURE(ExpectView(1, kRows, kRows - 22));
  p().Send("EDITED");
  edited_ = kRows;
  ASSERT_NO_FATAL_FAILURE(ExpectView(7, kRows, kRows - 22));
  p().Send(kCtrlPgUp);
  ASSERT_NO_FATAL_FAILURE(ExpectView(7, 1, 1));
  p().Send(kAltPgDn);
  ASSERT_NO_FATAL_FAILURE(ExpectView(7, kRows, kRows - 22));

  // Saved whole: A at the first corner marks all of it.
  p().Send(Alt('s'));
  ASSERT_TRUE(p().WaitForText("FileName:")) << p().ScreenText();
  p().Send(std::string(kCtrlY) + "out.ans" + kEnter);
  ASSERT_TRUE(p().WaitForText("Move to upper left corner and press enter")) << p().ScreenText();
  p().Send("A");
  ASSERT_TRUE(p().WaitForText("[ Action ]")) << p().ScreenText();
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForText("Saved out.ans")) << p().ScreenText();
  const std::string saved = ReadWholeFile(Path("out.ans"));
  std::vector<std::string> lines{""};
  for (char c : saved) {
    if (c == '\n') lines.emplace_back();
    if (c != '\r' && c != '\n') lines.back() += c;
  }
  ASSERT_GE(lines.size(), static_cast<std::size_t>(kRows));
  EXPECT_NE(lines[kRows - 1].find("EDITED"), std::string::npos) << lines[kRows - 1];
  EXPECT_NE(lines[kRows - 2].find("Row 099"), std::string::npos) << lines[kRows - 2];
  // The whole picture is in the file: leaving asks nothing about changes.
  p().Send(Alt('x'));
  ASSERT_TRUE(p().WaitForText("[ Exit Canvaro ]")) << p().ScreenText();
  EXPECT_EQ(p().ScreenText().find("Unsaved"), std::string::npos) << p().ScreenText();
  p().Send("y");
  EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
  EXPECT_TRUE(p().TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TallPicture,
                         ::testing::Values(TerminalSize{"80x25", 25}, TerminalSize{"80x24", 24}),
                         [](const auto& size) { return std::string(size.param.name); });

// On 80 x 24 the terminal shows screen rows 1..24 while the title row
// holds a prompt: the view's last row is out of sight. Marking down the
// picture, the view follows the corner a row earlier, so that it is always
// on a row the terminal shows; with the prompt gone, the terminal shows
// the view's last row again and the view and the cursor stay.
class TallPictureAt24 : public Scenario {
 protected:
  // The picture rows from `top` on, as many as `shown`, on the terminal
  // from `firstRow` on; empty when they match, else the first that does
  // not.
  std::string ShownRows(int top, int shown, int firstRow) {
    for (int r = 0; r < shown; ++r) {
      const std::string seen = p().RowText(firstRow + r);
      if (seen != RowText(top + r))
        return "row " + std::to_string(top + r) + ": \"" + seen + "\", not \"" + RowText(top + r) + "\"";
    }
    return "";
  }
};

TEST_F(TallPictureAt24, MarkingDownTheViewKeepsTheCursorInSight) {
  SetTerminalSize(80, 24);
  dir().Write("tall.ans", TallFile());
  ASSERT_NO_FATAL_FAILURE(StartShowing({"tall.ans"}, "Row 001"));
  p().Send(kHome);
  ASSERT_TRUE(p().WaitForText("(  1,  1)")) << p().ScreenText();
  p().Send(Alt('c'));
  ASSERT_TRUE(p().WaitForText("Move to upper left corner and press enter")) << p().ScreenText();
  p().Send(kEnter);
  ASSERT_TRUE(p().WaitForText("Move to lower right corner and press enter")) << p().ScreenText();

  // Down to the last row the terminal shows (the status row tells where
  // the corner is): the view stays.
  p().Send(Repeat(kDown, 21));
  ASSERT_TRUE(p().WaitForText("(  1, 22)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(ShownRows(1, 22, 3), "") << p().ScreenText();
  // One more: the view moves a row, picture row 23 is on the terminal's
  // last row.
  p().Send(kDown);
  ASSERT_TRUE(p().WaitForText("(  1, 23)")) << p().ScreenText();
  Settle();
  EXPECT_EQ(ShownRows(2, 22, 3), "") << p().ScreenText();

  // Marking given up: the plain title row goes out of sight, the view's
  // last row comes into it, the view and the cursor stay.
  p().Send(kEsc);
  ASSERT_TRUE(p().WaitUntil([&] { return p().RowText(1).find("Move to") == std::string::npos &&
                                          p().RowText(24) == RowText(24); }))
      << p().ScreenText();
  Settle();
  EXPECT_EQ(ShownRows(2, 23, 2), "") << p().ScreenText();
  EXPECT_EQ(p().CursorRow(), 23);
  LeaveWithAltX();
}

}  // namespace
}  // namespace canvaro::test
