// The fast menu and the two sub-menus through the editor: each fast-menu
// item does exactly what its key does, the exit item still asks, and the
// character-set and drawing-mode menus open on the value in force.

#include "dialogs/fast_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "presented_screen.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::dialogs {
namespace {

namespace key = kit::key;
using canvaro::test::EditorHarness;
using canvaro::test::RunEnd;
using kit::KeyWord;
using test::Presented;

// Keys that highlight item n of a one-column menu opened on item 1.
void DownTo(EditorHarness& h, int item) {
  // The menu opens on item 1, so item n takes n - 1 Downs: none for item 1, 17 for item 18. The
  // keys are only queued here; the caller still has to add Enter and call Run().
  for (int k = 1; k < item; ++k) h.Key(key::kDown);
}

// Every test runs in an empty directory: no Codes.NBX, no screen files.
struct MenuFixture : ::testing::Test {
  // The guard is built from the directory's path and has to be declared after it. The harness
  // comes last, so it is destroyed while the directory still exists and is current.
  canvaro::test::TempDir dir;
  canvaro::test::CurrentDirectoryGuard current{dir.path()};
  EditorHarness h;
  // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on with
  // an editor that did not start.
  void SetUp() override { ASSERT_FALSE(h.Start()); }
};

TEST_F(MenuFixture, EscOpensTheFastMenuAndEscClosesIt) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "right button" : "Esc");
    h.FillPattern();
    const std::vector<kit::Cell> before = h.ScreenCells();
    if (mouse)
      h.RightClick(40, 12);
    else
      h.Key(key::kEsc);
    h.Run();  // left waiting in the menu
    // Interior rows 3..23, one item a row.
    EXPECT_EQ(Presented(h, 2, 30, 50), "[ Canvaro Fast Menu ]");
    // Run() ends when the menu asks for a key that the queue no longer has. The backend still
    // holds the last screen it was given, menu included, while the editor's own screen has already
    // been put back. That is why the menu is read through the presented cells and the restored
    // picture through ScreenCells().
    EXPECT_EQ(Presented(h, 3, 25, 55), "   Attribute Selection         ");
    EXPECT_EQ(h.backend.PresentedCell(25, 3).attr, 0x3E);  // item 1 highlighted
    // Item n stands on row n + 2, so row 20 is item 18, the one the exit test chooses.
    EXPECT_EQ(Presented(h, 20, 25, 55), "   Exit from Canvaro           ");
    EXPECT_EQ(Presented(h, 21, 25, 55), "   Undo                        ");
    EXPECT_EQ(Presented(h, 22, 25, 55), "   Redo                        ");
    EXPECT_EQ(Presented(h, 23, 25, 55), "   Screen title and author     ");
    EXPECT_EQ(h.backend.PresentedCell(24, 24).ch, 0xC8);  // the frame's corner below
    EXPECT_EQ(h.backend.PresentedCell(24, 10).ch, 0xBA);
    EXPECT_EQ(h.ScreenCells(), before);  // the menu put back what it covered
    // The run above ended with the menu abandoned for lack of input. This one closes it with a
    // key, and both ways have to restore the same cells.
    h.Press({key::kEsc, key::kEsc});     // open and close again
    EXPECT_EQ(h.ScreenCells(), before);
    EXPECT_EQ(h.backend.Pending(), 0u);
  }
}

// Two editors start from the same picture and cursor. One reaches the command through the menu,
// the other through its key, and afterwards their screens and states have to match. The fixture's
// own editor is not used; the fixture only provides the empty directory.
TEST_F(MenuFixture, EachItemDoesWhatItsKeyDoes) {
  struct Case {
    int item;
    KeyWord key;
    std::vector<KeyWord> then;  // the keys the command itself reads
  };
  const KeyWord E = key::kEnter, R = key::kRight, D = key::kDown;
  // The keys in the third field go to both editors after the command has been started. Item 11
  // picks the third built-in code, since the directory has no Codes.NBX. Item 18 answers n, so
  // that the editor keeps running and can be compared.
  const Case cases[] = {
      {1, key::Alt('A'), {R, E}},
      {2, key::Alt('B'), {}},
      {3, key::Alt('I'), {}},
      {4, key::Alt('R'), {}},
      {5, key::Alt('F'), {E, R, E, D, E}},
      {6, key::Alt('C'), {E, R, E, D, E}},
      {7, key::Alt('M'), {E, R, D, E, R, E}},
      {8, key::Alt('V'), {}},
      {9, key::Alt('Y'), {}},
      {10, key::Alt('Z'), {E, R, E, E}},
      {11, key::Alt('P'), {R, R, E}},
      {12, key::Alt('G'), {D, E}},
      {13, key::Alt('E'), {E, R, R, D, E}},
      {14, key::Alt('L'), {key::kEsc}},
      {15, key::Alt('S'), {key::kEsc}},
      {16, key::Alt('H'), {key::kEsc}},
      {18, key::Alt('X'), {'n'}},
      {19, key::kAltBackspace, {}},
      {20, key::kF12, {}},
      {21, key::Alt('T'), {key::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    EditorHarness byMenu;
    EditorHarness byKey;
    for (EditorHarness* e : {&byMenu, &byKey}) {
      ASSERT_FALSE(e->Start());
      e->FillPattern();
      e->SetCursor(10, 10);
    }
    byMenu.Key(key::kEsc);
    DownTo(byMenu, c.item);
    byMenu.Key(key::kEnter);
    byKey.Key(c.key);
    for (KeyWord k : c.then) {
      byMenu.Key(k);
      byKey.Key(k);
    }
    byMenu.Run();
    byKey.Run();
    // A leftover key would mean that the menu route had stopped reading early, and the comparisons
    // below would then describe an unfinished command.
    EXPECT_EQ(byMenu.backend.Pending(), 0u);
    EXPECT_EQ(byMenu.ScreenCells(), byKey.ScreenCells());
    EXPECT_EQ(byMenu.editor.CurrentAttribute(), byKey.editor.CurrentAttribute());
    EXPECT_EQ(byMenu.editor.CharSet(), byKey.editor.CharSet());
    EXPECT_EQ(byMenu.editor.LineStyle(), byKey.editor.LineStyle());
    EXPECT_EQ(byMenu.editor.LastArea(), byKey.editor.LastArea());
    EXPECT_EQ(byMenu.CursorCol(), byKey.CursorCol());
    EXPECT_EQ(byMenu.CursorRow(), byKey.CursorRow());
    EXPECT_EQ(byMenu.Beeps(), byKey.Beeps());
    // The command really ran: the picture or the state changed.
    if (c.item <= 13) {
      // Two editors that both ignored the command would also compare equal. A third one with the
      // same picture and cursor, but no keys, shows that items 1 to 13 had an effect. The other
      // items are left out because they are cancelled here or need not change anything compared.
      EditorHarness untouched;
      ASSERT_FALSE(untouched.Start());
      untouched.FillPattern();
      untouched.SetCursor(10, 10);
      // One difference is enough: item 1, for example, shows in the attribute and item 12 in the
      // character set, without a change to the picture.
      const bool changed = byKey.ScreenCells() != untouched.ScreenCells() ||
                           byKey.editor.CharSet() != untouched.editor.CharSet() ||
                           byKey.editor.CurrentAttribute() != untouched.editor.CurrentAttribute();
      EXPECT_TRUE(changed);
    }
  }
}

TEST_F(MenuFixture, TheExitItemStillAsks) {
  h.Key(key::kEsc);
  DownTo(h, 18);
  h.Key(key::kEnter);
  EXPECT_EQ(h.Run().end, RunEnd::InputExhausted);  // waiting for the answer
  EXPECT_EQ(Presented(h, 9, 32, 47), "[ Exit Canvaro ]");
  // Asked again, and answered.
  h.Key(key::kEsc);
  // The unanswered question is gone after the first run, and the fast menu opens on item 1 again,
  // so the whole key sequence is repeated.
  DownTo(h, 18);
  h.Keys({key::kEnter, 'y'});
  EXPECT_EQ(h.Run().end, RunEnd::Exited);
}

TEST_F(MenuFixture, TheCharacterSetItemOpensTheSetMenuAfterTheFastMenuCloses) {
  h.FillPattern();
  h.Key(key::kEsc);
  DownTo(h, 12);
  h.Key(key::kEnter);
  h.Run();  // waiting in the character-set menu
  EXPECT_EQ(Presented(h, 4, 32, 47), "[ Ext Char Set ]");
  // Where the fast menu's frame stood, the picture shows again.
  EXPECT_EQ(h.backend.PresentedCell(24, 10), EditorHarness::PatternCell(24, 8));
  // Both cells lie on the side edges of the fast menu's frame, columns 24 and 56, and outside the
  // character-set menu. The picture starts below two status rows, so screen row 10 shows picture
  // row 8.
  EXPECT_EQ(h.backend.PresentedCell(56, 22), EditorHarness::PatternCell(56, 20));
}

TEST_F(MenuFixture, CharSetMenuOpensOnTheCurrentSet) {
  struct Case {
    const char* name;
    int start;
    std::vector<KeyWord> keys;
    int result;
  };
  const Case cases[] = {
      {"Enter at once keeps set 1", 1, {key::kEnter}, 1},
      {"Enter at once keeps set 15", 15, {key::kEnter}, 15},
      {"Down from set 7", 7, {key::kDown, key::kEnter}, 8},
      {"Home", 12, {key::kHome, key::kEnter}, 1},
      {"End", 3, {key::kEnd, key::kEnter}, 15},
      {"Esc keeps the set", 4, {key::kDown, key::kDown, key::kEsc}, 4},
      {"the right button keeps the set", 4, {key::kDown, key::kMouseRight}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one editor, so each sets its own starting value and does not depend on the
    // result of the one before.
    h.editor.SetCharSet(c.start);
    h.Key(key::Alt('G'));
    for (KeyWord k : c.keys) {
      // A right click needs a position as well as a key word, so it goes through RightClick() and
      // not through Key().
      if (k == key::kMouseRight)
        h.RightClick(40, 12);
      else
        h.Key(k);
    }
    h.Run();
    EXPECT_EQ(h.editor.CharSet(), c.result);
    // The status row shows the set at once.
    EXPECT_EQ(h.ScreenRowText(2, 30, 31), (c.result < 10 ? " " : "") + std::to_string(c.result));
    // Sets count from 1 and the table from 0. The cast keeps glyphs above 0x7F from turning
    // negative where char is signed.
    EXPECT_EQ(h.kit.ScreenCell(38, 2).ch, static_cast<std::uint8_t>(h.editor.CharSetTable()[c.result - 1][0]));
  }
}

TEST_F(MenuFixture, CharSetMenuShowsEachSetByItsLook) {
  h.editor.SetCharSet(15);
  h.Press({key::Alt('G')});
  // Set n stands on row n + 4. Two blanks on either side of the set's characters fill columns
  // 32..45, which leaves 10 columns for the characters.
  EXPECT_EQ(Presented(h, 5, 32, 45), "  " + h.editor.CharSetTable()[0] + "  ");
  EXPECT_EQ(Presented(h, 19, 32, 45), "  " + h.editor.CharSetTable()[14] + "  ");
  EXPECT_EQ(h.backend.PresentedCell(32, 19).attr, 0x3E);  // item 15 highlighted
  // Row 5 in the plain attribute shows that the highlight is on set 15 alone and did not start at
  // the top.
  EXPECT_EQ(h.backend.PresentedCell(32, 5).attr, 0x1E);
}

TEST_F(MenuFixture, DrawingModeMenuOpensOnTheLineStyle) {
  h.Press({key::Alt('D')});
  EXPECT_EQ(Presented(h, 9, 32, 47), "[ Drawing Mode ]");
  EXPECT_EQ(Presented(h, 14, 32, 46), "    Normal     ");
  // Row 14 is item 5, drawing off, which is the style in force after a start.
  EXPECT_EQ(h.backend.PresentedCell(32, 14).attr, 0x3E);
  // Styles 1 to 4 are labelled with the characters of the first four sets, on rows 10 to 13.
  EXPECT_EQ(Presented(h, 10, 32, 46), "  " + h.editor.CharSetTable()[0] + "   ");
  EXPECT_EQ(Presented(h, 13, 32, 46), "  " + h.editor.CharSetTable()[3] + "   ");

  struct Case {
    const char* name;
    int start;
    std::vector<KeyWord> keys;
    int result;
    // The six glyphs are the corners top left, top right, bottom left and bottom right, then the
    // horizontal and the vertical line. Six blanks mean that drawing is off.
    std::string sample;  // title row, columns 46..51
  };
  const Case cases[] = {
      {"Enter at once keeps drawing off", 5, {key::kEnter}, 5, "      "},
      {"Home chooses single lines", 5, {key::kHome, key::kEnter}, 1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {"Up from off chooses style 4", 5, {key::kUp, key::kEnter}, 4, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {"Down from style 2", 2, {key::kDown, key::kEnter}, 3, "\xD5\xB8\xD4\xBE\xCD\xB3"},
      {"End switches drawing off", 2, {key::kEnd, key::kEnter}, 5, "      "},
      {"Esc keeps style 2", 2, {key::kDown, key::kEsc}, 2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.editor.SetLineStyle(c.start);
    h.editor.RefreshLineStyle();
    h.Key(key::Alt('D'));
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    EXPECT_EQ(h.editor.LineStyle(), c.result);
    EXPECT_EQ(h.ScreenRowText(1, 46, 51), c.sample);
  }
}

TEST_F(MenuFixture, ChosenLineStyleDrawsWithTheArrows) {
  h.SetCursor(10, 5);
  // The menu opens on item 5; Home goes to 1 and Down to 2, the double lines. The two Rights draw
  // columns 10 and 11, and the Down turns the path at column 12, which becomes the top right
  // corner.
  h.Press({key::Alt('D'), key::kHome, key::kDown, key::kEnter, key::kRight, key::kRight, key::kDown});
  EXPECT_EQ(h.EditRowText(5, 10, 12), "\xCD\xCD\xBB");
}

TEST_F(MenuFixture, AMenuTheKitCannotCreateEndsTheProgram) {
  for (KeyWord opens : {key::kEsc, key::Alt('G'), key::Alt('D'), key::Alt('P')}) {
    SCOPED_TRACE(opens);
    // Each opening key ends its program, so each needs an editor of its own.
    EditorHarness e;
    ASSERT_FALSE(e.Start());
    // Creation is made to fail only after Start(), so that it is the menu that meets the failure
    // and not the start of the editor.
    e.kit.FailCreationAfter(0);
    e.Key(opens);
    const canvaro::test::RunResult result = e.Run();
    // This end differs from Exited, which is what a y to the exit question gives.
    EXPECT_EQ(result.end, RunEnd::ProgramExit);
    EXPECT_EQ(result.exitCode, 0);
  }
}

}  // namespace
}  // namespace canvaro::dialogs
