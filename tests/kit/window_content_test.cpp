// Windows whose content is taller than their interior: the view over the
// content, the console and the cell operations on content rows, the screen
// kept up to date under other windows, the view following the cursor, the
// scroll told to the backend, and the change log behind undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowText;

constexpr ColourSet MakeColours() {
  ColourSet set{};
  for (auto& pair : set) pair = ColourPair{0x07, 0x07};
  return set;
}
constexpr ColourSet kColours = MakeColours();
constexpr WindowOptions kPlain{false, true, true};
constexpr WindowOptions kFramed{true, true, true};

// A window on screen rows 3..7 (five rows) over a content of 40 rows, each
// row's first cells naming it ("r12").
struct ContentFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  std::unique_ptr<Window> w;

  void SetUp() override {
    w = Window::Create(kit, 1, 3, 80, 7, kColours, kPlain);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Show());
    ASSERT_TRUE(w->EnableContent(60));
    w->SetRows(40, Cell{' ', 0x07});
    for (int row = 1; row <= 40; ++row) w->WriteString(1, row, Label(row), 0x07);
  }
  static std::string Label(int row) { return "r" + std::to_string(row); }
  // The labels the five screen rows show.
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    for (int row = 3; row <= 7; ++row) {
      std::string text = ScreenRowText(kit, row, 1, 3);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.push_back(text);
    }
    return rows;
  }
  std::vector<std::string> Labels(int first) {
    std::vector<std::string> rows;
    for (int row = first; row < first + 5; ++row) rows.push_back(Label(row));
    return rows;
  }
};

TEST_F(ContentFixture, TheInteriorShowsTheRowsInView) {
  EXPECT_EQ(w->Rows(), 40);
  EXPECT_EQ(w->Height(), 5);
  EXPECT_EQ(Shown(), Labels(1));
  w->SetViewTop(20);
  EXPECT_EQ(Shown(), Labels(20));
  // The view stays within the rows.
  w->SetViewTop(99);
  EXPECT_EQ(w->ViewTop(), 36);
  EXPECT_EQ(Shown(), Labels(36));
  w->SetViewTop(-3);
  EXPECT_EQ(w->ViewTop(), 1);
  // A cell written out of view changes no screen cell, and shows when its
  // row comes into view.
  w->WriteString(1, 30, "new", 0x1E);
  EXPECT_EQ(Shown(), Labels(1));
  w->SetViewTop(30);
  EXPECT_EQ(ScreenRowText(kit, 3, 1, 3), "new");
  EXPECT_EQ(kit.ScreenCell(1, 3).attr, 0x1E);
}

TEST_F(ContentFixture, TheConsoleWritesContentRowsAndScrollsTheWholeContent) {
  w->Select();
  EXPECT_EQ(kit.OutHeight(), 40);
  kit.GotoXY(1, 33);
  EXPECT_EQ(kit.WhereY(), 33);
  kit.Write("x\r\n");
  EXPECT_EQ(w->CellAt(1, 33).ch, 'x');
  EXPECT_EQ(kit.WhereY(), 34);
  // A line feed on the last row scrolls all 40 rows up one.
  kit.GotoXY(1, 40);
  kit.Write("\n");
  EXPECT_EQ(w->CellAt(1, 1).ch, 'r');
  EXPECT_EQ(w->ReadChars(1, 1, 2), "r2");
  EXPECT_EQ(w->ReadChars(1, 39, 3), "r40");
  EXPECT_EQ(w->ReadChars(1, 40, 3), "   ");
  // Past the last column the text goes on in the next row.
  kit.GotoXY(80, 10);
  kit.Write("ab");
  EXPECT_EQ(w->CellAt(80, 10).ch, 'a');
  EXPECT_EQ(w->CellAt(1, 11).ch, 'b');
}

TEST_F(ContentFixture, TheViewFollowsTheCursorByTheFewestRows) {
  w->SetFollowCursor(true);
  w->Select();
  kit.GotoXY(1, 12);
  kit.Present();
  EXPECT_EQ(w->ViewTop(), 8);  // row 12 at the bottom of the view
  EXPECT_EQ(Shown(), Labels(8));
  kit.GotoXY(1, 10);
  kit.Present();
  EXPECT_EQ(w->ViewTop(), 8);  // in view: nothing moves
  kit.GotoXY(1, 3);
  kit.Present();
  EXPECT_EQ(w->ViewTop(), 3);
  // The terminal cursor stands on the screen row that shows the content row.
  EXPECT_EQ(backend.LastFrame().cursorRow, 3);
  kit.GotoXY(1, 5);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().cursorRow, 5);
}

TEST_F(ContentFixture, AScrollOfTheViewIsToldToTheBackend) {
  kit.Present();
  w->SetViewTop(2);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll, (ScrollHint{3, 7, 1}));
  EXPECT_EQ(Shown(), Labels(2));
  w->SetViewTop(4);
  w->SetViewTop(3);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll, (ScrollHint{3, 7, 1}));
  w->SetViewTop(2);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll, (ScrollHint{3, 7, -1}));
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll, ScrollHint{});
  // A page moves no rows on the screen: they are drawn.
  w->SetViewTop(7);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll.n, 0);
  EXPECT_EQ(Shown(), Labels(7));
}

TEST_F(ContentFixture, UnderAnotherWindowTheScreenKeepsUpAndNothingMovesOverIt) {
  auto box = Window::Create(kit, 10, 4, 30, 5, kColours, kFramed);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->Show());
  const std::string boxRow = ScreenRowText(kit, 4, 9, 31);
  w->WriteString(1, 2, "changed-under-the-box-and-beside-it", 0x1E);
  w->SetViewTop(2);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().scroll.n, 0);
  EXPECT_EQ(ScreenRowText(kit, 4, 9, 31), boxRow);  // the box stays on top
  EXPECT_EQ(ScreenRowText(kit, 3, 1, 8), "changed-");
  box->Erase();
  EXPECT_EQ(ScreenRowText(kit, 3, 1, 35), "changed-under-the-box-and-beside-it");
  EXPECT_EQ(ScreenRowText(kit, 4, 1, 3), "r3 ");
  EXPECT_EQ(ScreenRowText(kit, 5, 1, 3), "r4 ");
}

TEST_F(ContentFixture, TheChangeLogKeepsEachRowAsItWasBeforeItsFirstWrite) {
  w->Select();
  kit.GotoXY(1, 1);
  w->BeginChanges();
  kit.GotoXY(5, 20);
  kit.Write("ab");
  w->WriteString(1, 30, "q", 0x1E);
  w->WriteString(2, 30, "z", 0x1E);
  w->SetRows(42, Cell{'.', 0x07});
  std::vector<int> rows = w->ChangedRows();
  // The cursor's rows as it went (1, then 20), the rows written and the rows added.
  EXPECT_EQ(rows, (std::vector<int>{1, 20, 30, 41, 42}));
  EXPECT_EQ(w->RowsAtBegin(), 40);
  EXPECT_EQ(w->RowBefore(1)[0].ch, 'r');
  EXPECT_EQ(w->RowBefore(1)[4].ch, ' ');
  EXPECT_EQ(w->ContentRow(20)[4].ch, 'a');
  EXPECT_EQ(w->RowBefore(2)[0], (Cell{'r', 0x07}));
  EXPECT_EQ(w->ContentRow(30)[0], (Cell{'q', 0x1E}));
  // Rows added held nothing before.
  EXPECT_EQ(w->RowBefore(3)[0], Cell{});
  EXPECT_EQ(w->RowBefore(4)[79], Cell{});
  // A new log forgets the old one.
  w->BeginChanges();
  EXPECT_EQ(w->ChangedRows(), (std::vector<int>{20}));
}

// A clear of the content writes only the rows written since the last clear
// in the same attribute: the others are blank in it already.
TEST_F(ContentFixture, AClearWritesOnlyTheRowsThatAreNotBlankAlready) {
  w->Select();
  kit.SetTextAttr(0x1E);
  kit.ClrScr();
  kit.GotoXY(1, 7);
  kit.Write("x");
  w->BeginChanges();
  kit.ClrScr();
  std::vector<int> written = w->ChangedRows();
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  for (int row = 1; row <= 40; ++row) ASSERT_EQ(w->CellAt(1, row), (Cell{' ', 0x1E})) << row;
  // In another attribute every row is written.
  kit.SetTextAttr(0x07);
  w->BeginChanges();
  kit.ClrScr();
  EXPECT_EQ(w->ChangedRows().size(), 40u);
  EXPECT_EQ(w->CellAt(80, 40), (Cell{' ', 0x07}));
  // A cell written beyond the rows written by the console counts too.
  w->SetCellAt(5, 33, Cell{'q', 0x07});
  kit.ClrScr();
  EXPECT_EQ(w->CellAt(5, 33), (Cell{' ', 0x07}));
}

// Rows added as spaces join the rows known blank when they are blank in
// the same attribute; a clear in another attribute still writes them all.
TEST_F(ContentFixture, RowsAddedAsSpacesAreKnownBlankInTheirAttribute) {
  w->Select();
  const auto everyCellIs = [&](Cell cell) {
    for (int row = 1; row <= w->Rows(); ++row)
      for (int col = 1; col <= 80; ++col)
        if (w->CellAt(col, row) != cell) return false;
    return true;
  };
  kit.SetTextAttr(0x1E);
  kit.ClrScr();
  w->SetRows(50, Cell{' ', 0x1E});
  w->BeginChanges();
  kit.ClrScr();
  EXPECT_LE(w->ChangedRows().size(), 1u) << "only the cursor's row";
  EXPECT_TRUE(everyCellIs(Cell{' ', 0x1E}));

  w->SetRows(10, Cell{});
  w->SetRows(55, Cell{' ', 0x07});  // blank, in another attribute than the rows above
  kit.SetTextAttr(0x07);
  kit.ClrScr();
  EXPECT_TRUE(everyCellIs(Cell{' ', 0x07}));

  kit.GotoXY(1, 4);
  kit.Write("x");
  w->SetRows(60, Cell{' ', 0x07});  // the rows above are not all blank
  kit.ClrScr();
  EXPECT_TRUE(everyCellIs(Cell{' ', 0x07}));

  kit.SetTextAttr(0x1E);

  w->SetRows(20, Cell{});
  w->SetRows(30, Cell{'.', 0x1E});  // no spaces
  kit.ClrScr();
  EXPECT_TRUE(everyCellIs(Cell{' ', 0x1E}));
}

TEST_F(ContentFixture, RowsCutAreBlankAndRestoringTheCountKeepsTheCells) {
  w->SetViewTop(36);
  w->BeginChanges();
  w->SetRows(10, Cell{' ', 0x07});
  EXPECT_EQ(w->Rows(), 10);
  EXPECT_EQ(w->ViewTop(), 6);
  EXPECT_EQ(w->CellAt(1, 20), (Cell{' ', 0x07}));  // outside the rows
  // The change log keeps what the cut rows held (after the console's
  // cursor row, which joins it at once).
  const std::vector<int>& rows = w->ChangedRows();
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[10], 20);
  EXPECT_EQ(w->RowBefore(10)[1].ch, '2');
  EXPECT_EQ(w->ContentRow(20)[1], Cell{});
  // Undo writes the cells back and then the count.
  w->PutContentRow(20, w->RowBefore(10));
  w->RestoreRows(40);
  EXPECT_EQ(w->ReadChars(1, 20, 3), "r20");
  // Rows added by SetRows are the fill, whatever they held before.
  w->SetRows(10, Cell{' ', 0x07});
  w->SetRows(12, Cell{'.', 0x4F});
  EXPECT_EQ(w->CellAt(1, 12), (Cell{'.', 0x4F}));
  // Never fewer rows than the interior shows.
  w->SetRows(2, Cell{});
  EXPECT_EQ(w->Rows(), 5);
}

}  // namespace
}  // namespace canvaro::kit
