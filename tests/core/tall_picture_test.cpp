// A picture taller than one screen: the view over it and its keys, editing
// at its last row, undo of what changed below the view and of its height,
// double image on the rows in view, the record dialog's Rows, and the
// recovery picture with every row.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "commands/recovery_file.h"
#include "core/command_codes.h"
#include "core/editor.h"
#include "core/history.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
namespace key = kit::key;
using kit::KeyWord;

constexpr KeyWord kUndo = key::kAltBackspace;
constexpr KeyWord kRedo = key::kF12;
constexpr KeyWord E = key::kEnter, D = key::kDown;

// An editor on a picture of `rows` rows, patterned, the cursor at (col, row).
struct Tall {
  explicit Tall(int rows, int col = 5, int row = 1) {
    EXPECT_FALSE(h.Start());
    h.editor.SetPictureRows(rows);
    h.FillPattern();
    h.SetCursor(col, row);
    h.Run();
  }
  EditorHarness h;
};

struct ViewCase {
  const char* name;
  int startRow;                // the cursor's row at the start, with the view
  int startTop;                // from this row
  std::vector<KeyWord> keys;
  int row;                     // the cursor's row after the keys
  int top;                     // the view's first row
  int col = 5;                 // the cursor's column after the keys
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// A picture of 100 rows; the cursor in column 5.
const ViewCase kViewCases[] = {
    {"Down at the view's bottom scrolls one row", 23, 1, {key::kDown}, 24, 2},
    {"Up at the view's top scrolls one row", 40, 40, {key::kUp}, 39, 39},
    {"Up inside the view moves only the cursor", 45, 40, {key::kUp}, 44, 40},
    {"Down on the last row stays", 100, 78, {key::kDown}, 100, 78},
    {"Up on the first row stays", 1, 1, {key::kUp}, 1, 1},
    {"Enter on the last row stays there", 100, 78, {key::kEnter}, 100, 78, 1},
    {"Enter goes down through the view's edge", 23, 1, {key::kEnter}, 24, 2, 1},
    {"PgDn to the view's bottom", 10, 1, {key::kPgDn}, 23, 1},
    {"PgDn at the bottom goes a view further", 23, 1, {key::kPgDn}, 46, 24},
    {"PgDn near the end stops at the last row", 90, 70, {key::kPgDn, key::kPgDn}, 100, 78},
    {"PgUp to the view's top", 50, 40, {key::kPgUp}, 40, 40},
    {"PgUp at the top goes a view back", 40, 40, {key::kPgUp}, 17, 17},
    {"PgUp near the start stops at the first row", 10, 5, {key::kPgUp, key::kPgUp}, 1, 1},
    {"Ctrl-PgDn to the last row", 10, 1, {key::kCtrlPgDn}, 100, 78},
    {"Alt-PgDn to the last row", 10, 1, {key::kAltPgDn}, 100, 78},
    {"Ctrl-PgUp to the first row", 60, 50, {key::kCtrlPgUp}, 1, 1},
    {"Alt-PgUp to the first row", 60, 50, {key::kAltPgUp}, 1, 1},
    {"the wheel down moves the view three rows", 10, 1, {key::kMouseWheelDown}, 10, 4},
    {"and keeps the cursor in view", 2, 1, {key::kMouseWheelDown}, 4, 4},
    {"the wheel up", 60, 50, {key::kMouseWheelUp}, 60, 47},
    {"the wheel stops at the picture's ends", 90, 77, {key::kMouseWheelDown, key::kMouseWheelDown}, 90, 78},
};

class TallView : public testing::TestWithParam<ViewCase> {};

TEST_P(TallView, KeysMoveTheCursorAndTheViewFollows) {
  const ViewCase& c = GetParam();
  Tall t(100);
  EditorHarness& h = t.h;
  h.editor.EditWindow().SetViewTop(c.startTop);
  h.SetCursor(5, c.startRow);
  h.Run();
  ASSERT_EQ(h.editor.ViewTop(), c.startTop);
  for (KeyWord k : c.keys) {
    if (k == key::kMouseWheelUp || k == key::kMouseWheelDown)
      h.Click(k, 40, 12);
    else
      h.Key(k);
  }
  h.Run();
  EXPECT_EQ(h.CursorCol(), c.col);
  EXPECT_EQ(h.CursorRow(), c.row);
  EXPECT_EQ(h.editor.ViewTop(), c.top);
  // The edit area shows the rows in view; the status row the picture row.
  for (int r = 0; r < kEditRows; ++r)
    ASSERT_EQ(h.ScreenRowText(kEditTopRow + r), h.EditRowText(c.top + r)) << "view row " << r + 1;
  char position[8];
  std::snprintf(position, sizeof position, "%3d", c.row);
  EXPECT_EQ(h.ScreenRowText(2, 8, 10), position);
  EXPECT_EQ(h.Beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, TallView, testing::ValuesIn(kViewCases));

TEST(TallPicture, APictureThatFitsKeepsItsKeys) {
  // Ctrl-PgUp and Ctrl-PgDn are rows 1 and 23; PgUp and PgDn stay there.
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.SetCursor(7, 12);
  h.Press({key::kCtrlPgDn});
  EXPECT_EQ(h.CursorRow(), 23);
  h.Press({key::kPgDn});
  EXPECT_EQ(h.CursorRow(), 23);
  h.Press({key::kCtrlPgUp, key::kPgUp});
  EXPECT_EQ(h.CursorRow(), 1);
  h.Click(key::kMouseWheelDown, 5, 5);
  h.Run();
  EXPECT_EQ(h.editor.ViewTop(), 1);
  EXPECT_EQ(h.CursorCol(), 7);
}

TEST(TallPicture, AClickPutsTheCursorOnThePictureCellUnderIt) {
  Tall t(100);
  EditorHarness& h = t.h;
  h.editor.EditWindow().SetViewTop(40);
  h.SetCursor(1, 50);
  h.LeftClick(17, 9);
  h.Run();
  EXPECT_EQ(h.CursorCol(), 17);
  EXPECT_EQ(h.CursorRow(), 46);
  // The title and status rows lie outside the picture.
  h.LeftClick(10, 2);
  h.Run();
  EXPECT_EQ(h.CursorRow(), 46);
  EXPECT_EQ(h.editor.ViewTop(), 40);
}

TEST(TallPicture, TheLastRowIsWhereTheDesignsRow23Was) {
  Tall t(60, 80, 60);
  EditorHarness& h = t.h;
  const kit::Cell row1 = h.EditCell(1, 2);
  // A character typed in the last cell stays there with the cursor.
  h.TypeAndRun("x");
  EXPECT_EQ(h.EditCell(80, 60).ch, 'x');
  EXPECT_EQ(h.CursorCol(), 80);
  EXPECT_EQ(h.CursorRow(), 60);
  // Ctrl-J there scrolls the whole picture up a row.
  h.Press({key::Ctrl('J')});
  EXPECT_EQ(h.EditCell(1, 1), row1);
  EXPECT_EQ(h.EditCell(80, 59).ch, 'x');
  EXPECT_EQ(h.EditRowText(60), std::string(kEditCols, ' '));
  EXPECT_EQ(h.editor.PictureRows(), 60);
}

TEST(TallPicture, RowsInsertedAndDeletedMoveEveryRowBelow) {
  Tall t(60, 1, 30);
  EditorHarness& h = t.h;
  const std::string row59 = h.EditRowText(59);
  const std::string row31 = h.EditRowText(31);
  h.Press({key::Alt('V')});
  EXPECT_EQ(h.EditRowText(30), std::string(kEditCols, ' '));
  EXPECT_EQ(h.EditRowText(60), row59);  // the old last row is gone
  h.Press({key::Alt('Y'), key::Alt('Y')});
  EXPECT_EQ(h.EditRowText(30), row31);
  EXPECT_EQ(h.EditRowText(60), std::string(kEditCols, ' '));
}

TEST(TallPicture, ChangesBelowTheViewAreUndoneWithTheirCursor) {
  Tall t(200, 1, 1);
  EditorHarness& h = t.h;
  const std::vector<kit::Cell> before = h.editor.PictureCells();
  h.Keys({key::kCtrlPgDn, 'a', 'b', key::kUp, key::Alt('Y')});
  h.Run();
  EXPECT_EQ(h.editor.ViewTop(), 178);
  EXPECT_EQ(h.editor.Steps().UndoCount(), 2u);
  h.Press({key::kCtrlPgUp});
  h.Press({kUndo, kUndo});
  EXPECT_EQ(h.editor.PictureCells(), before);
  EXPECT_EQ(h.CursorRow(), 200);
  EXPECT_EQ(h.editor.ViewTop(), 178);  // the view follows the cursor back
  h.Press({kRedo, kRedo});
  EXPECT_EQ(h.EditRowText(199, 1, 2), "ab");
  EXPECT_EQ(h.EditRowText(200), std::string(kEditCols, ' '));
}

TEST(TallPicture, DoubleImageWorksOnTheRowsInView) {
  Tall t(100);
  EditorHarness& h = t.h;
  h.editor.EditWindow().SetViewTop(31);
  h.SetCursor(1, 40);
  const kit::Cell first = h.EditCell(1, 31);
  const kit::Cell last = h.EditCell(40, 42);  // the view's 12th row
  const std::string above = h.EditRowText(30);
  const std::string below = h.EditRowText(54);
  h.Press({key::Alt('W')});
  EXPECT_EQ(h.EditCell(2, 32), first);
  EXPECT_EQ(h.EditCell(80, 53), last);  // the view's 23rd row holds its upper half
  EXPECT_EQ(h.EditRowText(54), below) << "the row below the view is not written";
  EXPECT_EQ(h.EditRowText(30), above);
}

// A load is one step with the picture's height: undone, the picture of
// before comes back with its rows; redone, the file's.
TEST(TallPicture, ALoadIsUndoneAndRedoneWithItsRows) {
  struct Case {
    int rowsBefore;
    int fileRows;
  };
  for (const Case c : {Case{23, 60}, Case{100, 23}, Case{100, 300}}) {
    SCOPED_TRACE(testing::Message() << c.rowsBefore << " rows, then a file of " << c.fileRows);
    Tall t(c.rowsBefore, 1, 1);
    EditorHarness& h = t.h;
    const std::vector<kit::Cell> before = h.editor.PictureCells();
    std::string bytes;
    for (int row = 1; row <= c.fileRows; ++row) bytes += "\x1b[1;3" + std::to_string(row % 8) + "mline " + std::to_string(row) + "\r\n";
    {
      std::ofstream out(h.PathOf("tall.ans"), std::ios::binary);
      out << bytes;
    }
    h.Key(key::Alt('L'));
    for (int i = 0; i < 5; ++i) h.Key(key::kBackspace);
    h.Type("tall.ans\r");
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    ASSERT_EQ(h.editor.PictureRows(), std::max(23, c.fileRows));
    const std::vector<kit::Cell> loaded = h.editor.PictureCells();
    h.Press({kUndo});
    EXPECT_EQ(h.editor.PictureRows(), c.rowsBefore);
    EXPECT_EQ(h.editor.PictureCells(), before);
    h.Press({kRedo});
    EXPECT_EQ(h.editor.PictureRows(), std::max(23, c.fileRows));
    EXPECT_EQ(h.editor.PictureCells(), loaded);
  }
}

// The record dialog's Rows item: items are title, author, group, add a
// comment line, iCE colours, Rows, leave out, keep.
std::vector<KeyWord> SetRows(std::string_view rows) {
  std::vector<KeyWord> keys{key::Alt('T'), key::kEnd, key::kUp, key::kUp, E, key::Ctrl('Y')};
  for (char c : rows) keys.push_back(static_cast<std::uint8_t>(c));
  keys.push_back(E);
  return keys;
}

void Queue(EditorHarness& h, const std::vector<KeyWord>& keys) {
  for (KeyWord k : keys) h.Key(k);
}

TEST(TallPicture, TheRecordDialogGrowsAndCutsThePictureAsOneStep) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  h.FillPattern();
  const std::vector<kit::Cell> before = h.editor.PictureCells();
  Queue(h, SetRows("40"));
  h.Keys({key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.backend.Pending(), 0u);
  ASSERT_EQ(h.editor.PictureRows(), 40);
  EXPECT_EQ(h.EditCell(80, 40), (kit::Cell{' ', 0x03}));  // blank rows at the bottom
  EXPECT_FALSE(h.editor.Sauce()) << "the height alone adds no record";
  EXPECT_TRUE(h.editor.HasUnsavedChanges());
  h.Press({kUndo});
  EXPECT_EQ(h.editor.PictureRows(), 23);
  EXPECT_EQ(h.editor.PictureCells(), before);
  EXPECT_FALSE(h.editor.HasUnsavedChanges());
  h.Press({kRedo});
  EXPECT_EQ(h.editor.PictureRows(), 40);

  // Cutting blank rows asks nothing.
  Queue(h, SetRows("30"));
  h.Keys({key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.editor.PictureRows(), 30);

  // Rows that show something: only Y cuts them.
  h.SetEditCell(3, 29, kit::Cell{'!', 0x07});
  Queue(h, SetRows("25"));
  h.Keys({'n', key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.editor.PictureRows(), 30);
  EXPECT_EQ(h.ScreenRowText(1).find("Cut rows"), std::string::npos);
  Queue(h, SetRows("25"));
  h.Keys({'y', key::kEnd, E});
  h.Run();
  EXPECT_EQ(h.editor.PictureRows(), 25);
  h.Press({kUndo});
  EXPECT_EQ(h.editor.PictureRows(), 30);
  EXPECT_EQ(h.EditCell(3, 29).ch, '!');

  // A number outside 23..999 beeps and changes nothing.
  for (const char* typed : {"22", "0", "x"}) {
    SCOPED_TRACE(typed);
    h.backend.ResetBeeps();
    Queue(h, SetRows(typed));
    h.Keys({key::kEnd, E});
    h.Run();
    EXPECT_EQ(h.editor.PictureRows(), 30);
    EXPECT_EQ(h.Beeps(), 1);
  }
}

TEST(TallPicture, TheCutQuestionNamesTheRows) {
  Tall t(50);
  EditorHarness& h = t.h;
  Queue(h, SetRows("30"));
  h.Run();
  // What the terminal showed while the question waited for its answer.
  std::string shown;
  for (int row = 1; row <= kit::kScreenHeight; ++row)
    for (int col = 1; col <= kit::kScreenWidth; ++col) shown.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
  EXPECT_NE(shown.find("Cut rows 31 to 50? (Y/N)"), std::string::npos);
}

TEST(TallPicture, TheRecoveryFileHoldsEveryRow) {
  EditorHarness h(test::WithRecovery());
  ASSERT_FALSE(h.Start());
  h.editor.SetPictureRows(120);
  h.FillPattern();
  h.SetCursor(5, 1);
  h.Keys({key::kCtrlPgDn, 'z'});
  h.Run();
  ASSERT_NE(h.keeper, nullptr);
  const commands::RecoveryResult result = h.keeper->WriteFinal();
  ASSERT_TRUE(result.file);
  EXPECT_EQ(h.EditCell(5, 120).ch, 'z');

  // The recovery file opened as a picture gives back every row.
  test::EditorHarnessOptions options;
  options.args = std::vector<std::string>{*result.file};
  EditorHarness loaded(std::move(options));
  ASSERT_FALSE(loaded.Start());
  EXPECT_EQ(loaded.editor.PictureRows(), 120);
  EXPECT_EQ(loaded.editor.PictureCells(), h.editor.PictureCells());
}

}  // namespace
}  // namespace canvaro::core
