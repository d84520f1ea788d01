// Kit windows: frames, headers, shadows, effects, scroll bar, contents and
// the cell operations of the interior.

#include "kit/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowAttrs;
using test::ScreenRowText;

// Exercises single kit windows and pairs of them on a headless screen. A test creates and shows a
// window, changes it through cell operations or the kit's console output, and reads back the
// window's own cells, the screen or both, since the two can differ when a window is covered or
// erased. Showing or selecting makes a window current, and console calls then use its coordinates,
// cursor and attribute. Window position 1,1 is the first interior cell, so screen column equals
// left plus column minus one.
constexpr ColourSet MakeColours() {
  ColourSet set{};
  for (auto& pair : set) pair = ColourPair{0x17, 0x07};
  set[kTextColour] = {0x1E, 0x0F};
  set[kFrameColour] = {0x1F, 0x07};
  set[kShadowColour] = {0x08, 0x0F};
  set[kScrollBarColour] = {0x13, 0x07};
  set[kSliderColour] = {0x31, 0x0F};
  return set;
}
constexpr ColourSet kColours = MakeColours();

// The first flag asks for a frame. As the tests below use them, a false second flag lets the
// window take over the cells it covers, and a false third one clears it when it is shown again.
constexpr WindowOptions kFramed{true, true, true};
constexpr WindowOptions kPlain{false, true, true};

struct WindowFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};

  // Letters everywhere, so that what comes back can be told apart.
  void FillScreen() {
    // Attribute 0x02 occurs in none of the pairs of kColours, so an uncovered cell is told from a
    // frame, text or shadow cell by attribute alone.
    for (int row = 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col)
        kit.PutScreenCell(col, row, Cell{static_cast<std::uint8_t>('a' + (col + row) % 26), 0x02});
  }
  std::unique_ptr<Window> Make(int l, int t, int r, int b, WindowOptions options) {
    return Window::Create(kit, l, t, r, b, kColours, options);
  }
};

TEST_F(WindowFixture, CreationRejectsRectanglesOffTheScreen) {
  struct Case {
    int l, t, r, b;
    bool framed, ok;
  };
  // A frame needs a free cell on each side: 1..80 by 1..25 fits without one and fails with one,
  // 2..79 by 2..24 is the largest framed interior, and bottom 25 would put the frame on row 26.
  // The remaining failures are right below left, column 0 and column 81. A single cell is a valid
  // interior.
  const Case cases[] = {
      {1, 1, 80, 25, false, true}, {1, 1, 80, 25, true, false}, {2, 2, 79, 24, true, true},
      {5, 5, 4, 6, false, false},  {0, 3, 10, 4, false, false}, {1, 3, 81, 4, false, false},
      {3, 3, 3, 3, true, true},    {3, 3, 3, 25, true, false},
  };
  for (const Case& c : cases) {
    auto w = Make(c.l, c.t, c.r, c.b, WindowOptions{c.framed, true, true});
    EXPECT_EQ(w != nullptr, c.ok) << c.l << "," << c.t << "-" << c.r << "," << c.b << " framed " << c.framed;
  }
}

TEST_F(WindowFixture, FrameAndHeaderAreDrawnAroundTheInterior) {
  auto w = Make(3, 2, 12, 4, kFramed);
  ASSERT_NE(w, nullptr);
  w->SetHeader("Hi", 0x4E, 0x70);
  ASSERT_TRUE(w->Show());
  // Ten interior columns: "Hi" starts at interior column 5.
  EXPECT_EQ(ScreenRowText(kit, 1, 2, 13), "\xC9\xCD\xCD\xCD\xCDHi\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(ScreenRowText(kit, 3, 2, 13), "\xBA          \xBA");
  EXPECT_EQ(ScreenRowText(kit, 5, 2, 13), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  // Half of the eight columns left beside "Hi" is four, so H lands at screen column 3 + 4 = 7 and
  // carries the header's attribute, while the corner keeps the frame's.
  EXPECT_EQ(kit.ScreenCell(7, 1).attr, 0x4E);
  EXPECT_EQ(kit.ScreenCell(2, 1).attr, 0x1F);
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 3, 12), std::string(10, '\x1E'));
}

TEST_F(WindowFixture, FrameCharactersComeInTheKitsOrder) {
  auto w = Make(3, 3, 4, 3, kFramed);
  ASSERT_NE(w, nullptr);
  // The corners run down the left side first: upper left, lower left, upper right, lower right;
  // then come top, bottom, left and right.
  w->SetFrameChars(FrameChars{'1', '2', '3', '4', 't', 'b', 'l', 'r'});
  ASSERT_TRUE(w->Show());
  EXPECT_EQ(ScreenRowText(kit, 2, 2, 5), "1tt3");
  EXPECT_EQ(ScreenRowText(kit, 3, 2, 5), "l  r");
  EXPECT_EQ(ScreenRowText(kit, 4, 2, 5), "2bb4");
}

TEST_F(WindowFixture, MonochromeDisplayPicksTheMonoValues) {
  HeadlessBackend mono(false);
  Kit monoKit(mono, clock);
  auto w = Window::Create(monoKit, 3, 3, 6, 3, kColours, kFramed);
  ASSERT_NE(w, nullptr);
  w->SetHeader("H", 0x4E, 0x70);
  ASSERT_TRUE(w->Show());
  // Showing the window makes it current, so the kit's output attribute follows the window's, here
  // the second value of the pair.
  EXPECT_EQ(w->TextAttr(), 0x0F);
  EXPECT_EQ(monoKit.TextAttr(), 0x0F);
  EXPECT_EQ(monoKit.ScreenCell(2, 2).attr, 0x07);  // frame
  EXPECT_EQ(monoKit.ScreenCell(4, 2).attr, 0x70);  // header
  EXPECT_EQ(monoKit.PickAttr(ColourPair{0x1E, 0x0F}), 0x0F);
}

TEST_F(WindowFixture, ShadowKeepsTheCharactersUnderneathVisible) {
  FillScreen();
  auto w = Make(5, 5, 8, 6, kFramed);  // frame 4..9 x 4..7
  ASSERT_NE(w, nullptr);
  w->EnableShadow(true);
  ASSERT_TRUE(w->Show());
  const Kit& k = kit;
  // Has to match the formula in FillScreen, as it predicts the characters that stay visible in the
  // shadow.
  auto letter = [](int col, int row) { return static_cast<std::uint8_t>('a' + (col + row) % 26); };
  // Two columns to the right, from the second frame row to one below it.
  for (int row = 5; row <= 8; ++row)
    for (int col = 10; col <= 11; ++col) {
      EXPECT_EQ(k.ScreenCell(col, row), (Cell{letter(col, row), 0x08})) << col << "," << row;
    }
  // The row below, from the third frame column on.
  for (int col = 6; col <= 9; ++col) EXPECT_EQ(k.ScreenCell(col, 8), (Cell{letter(col, 8), 0x08})) << col;
  // Not shadowed: beside the top frame row, and the first two columns below.
  EXPECT_EQ(k.ScreenCell(10, 4).attr, 0x02);
  EXPECT_EQ(k.ScreenCell(4, 8).attr, 0x02);
  EXPECT_EQ(k.ScreenCell(5, 8).attr, 0x02);
  EXPECT_EQ(k.ScreenCell(12, 5).attr, 0x02);
  w->Erase();
  EXPECT_EQ(k.ScreenCell(10, 5), (Cell{letter(10, 5), 0x02}));
}

TEST_F(WindowFixture, ContentsSurviveAnEraseOrAreClearedAsOptioned) {
  struct Case {
    const char* name;
    WindowOptions options;
    char wantAfterReshow;
  };
  const Case cases[] = {
      {"keeps contents", {false, true, true}, 'X'},
      {"cleared when shown again", {false, true, false}, ' '},
  };
  for (const Case& c : cases) {
    auto w = Make(3, 3, 10, 4, c.options);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Show());
    w->WriteString(1, 1, "X", 0x4F);
    w->Erase();
    // Holds in both cases, so the clearing belongs to the second Show and not to Erase.
    EXPECT_EQ(w->CellAt(1, 1).ch, 'X') << c.name << ": an erased window still holds its cells";
    ASSERT_TRUE(w->Show());
    EXPECT_EQ(kit.ScreenCell(3, 3).ch, c.wantAfterReshow) << c.name;
    w->Erase();
  }
}

TEST_F(WindowFixture, WindowNotClearedTakesOverTheScreen) {
  FillScreen();
  auto w = Make(3, 3, 6, 3, WindowOptions{false, false, true});
  ASSERT_NE(w, nullptr);
  const std::string before = ScreenRowText(kit, 3, 3, 6);
  ASSERT_TRUE(w->Show());
  EXPECT_EQ(w->ReadChars(1, 1, 4), before);
}

TEST_F(WindowFixture, ExplodingAndImplodingEndWhereAPlainShowWould) {
  FillScreen();
  // A plain window gives the reference picture. It is erased before base is taken, so imploding is
  // compared with what a plain erase leaves.
  auto plain = Make(10, 5, 30, 12, kFramed);
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(plain->Show());
  std::string want[25];
  for (int row = 1; row <= 25; ++row) want[row - 1] = ScreenRowText(kit, row) + ScreenRowAttrs(kit, row);
  plain->Erase();
  std::string base[25];
  for (int row = 1; row <= 25; ++row) base[row - 1] = ScreenRowText(kit, row) + ScreenRowAttrs(kit, row);

  auto exploding = Make(10, 5, 30, 12, kFramed);
  ASSERT_NE(exploding, nullptr);
  exploding->EnableExplode(true, 3);
  ASSERT_TRUE(exploding->Show());
  EXPECT_GT(clock.Slept(), 0u) << "the steps wait on the kit's clock";
  EXPECT_GT(backend.Presents(), 0) << "each step is shown";
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(ScreenRowText(kit, row) + ScreenRowAttrs(kit, row), want[row - 1]) << "row " << row;
  // Taken between Show and Erase, so that the time slept by the imploding steps is told from that
  // of the exploding ones.
  const std::uint64_t sleptShowing = clock.Slept();
  exploding->Erase();
  EXPECT_GT(clock.Slept(), sleptShowing);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(ScreenRowText(kit, row) + ScreenRowAttrs(kit, row), base[row - 1]) << "row " << row;
}

TEST_F(WindowFixture, ScrollBarSliderFollowsThePosition) {
  auto w = Make(3, 3, 10, 7, kFramed);  // five rows; right frame edge at column 11
  ASSERT_NE(w, nullptr);
  w->EnableScrollBar(0xB2, 0xB0);
  ASSERT_TRUE(w->Show());
  struct Case {
    int pos, count, sliderRow;
  };
  // The offset fits (pos - 1) * 4 / (count - 1) for five rows: position 50 of 99 gives 49 * 4 / 98
  // = 2, row 5. A count of 1, which would divide by zero, leaves the slider at the top, and
  // position 7 of 5 is held at the bottom.
  const Case cases[] = {{1, 100, 3}, {100, 100, 7}, {50, 99, 5}, {1, 1, 3}, {7, 5, 7}};
  for (const Case& c : cases) {
    w->SetScrollPosition(c.pos, c.count);
    for (int row = 3; row <= 7; ++row) {
      const Cell cell = kit.ScreenCell(11, row);
      const bool slider = row == c.sliderRow;
      EXPECT_EQ(cell, (Cell{static_cast<std::uint8_t>(slider ? 0xB2 : 0xB0),
                            static_cast<std::uint8_t>(slider ? 0x31 : 0x13)}))
          << "pos " << c.pos << " of " << c.count << ", row " << row;
    }
  }
}

TEST_F(WindowFixture, MoveToCarriesTheContentsAndRestoresTheOldPlace) {
  FillScreen();
  const std::string row3 = ScreenRowText(kit, 3);
  auto w = Make(3, 3, 8, 4, kFramed);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Show());
  w->WriteString(1, 1, "moved", 0x4F);
  w->MoveTo(20, 10);
  EXPECT_EQ(ScreenRowText(kit, 3), row3);
  EXPECT_EQ(ScreenRowText(kit, 10, 20, 24), "moved");
  EXPECT_EQ(w->Left(), 20);
  EXPECT_EQ(w->Bottom(), 11);
  // The six columns would reach 80 and the frame 81, so the move is refused as a whole and the
  // window stays at 20.
  w->MoveTo(75, 10);  // the frame would leave the screen
  EXPECT_EQ(w->Left(), 20);
  // WriteString has not moved the cursor, so the text goes to interior 1,1 at the new place and
  // covers the start of "moved".
  kit.Write("ok");  // console output follows the window
  EXPECT_EQ(ScreenRowText(kit, 10, 20, 21), "ok");
}

TEST_F(WindowFixture, CellOperationsAreClippedToTheInterior) {
  auto w = Make(11, 6, 15, 8, kFramed);  // 5 x 3
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Show());
  // Columns 4 and 5 take "ab" and the rest is dropped, not wrapped to the next row.
  w->WriteString(4, 1, "abcdef", 0x21);
  EXPECT_EQ(w->ReadChars(1, 1, 5), "   ab");
  EXPECT_EQ(w->ReadAttrs(4, 1, 9), "\x21\x21");
  EXPECT_EQ(w->ReadCells(3, 1, 9), (std::vector<Cell>{w->CellAt(3, 1), {'a', 0x21}, {'b', 0x21}}));
  EXPECT_TRUE(w->ReadCells(1, 4, 2).empty());
  EXPECT_TRUE(w->ReadCells(6, 1, 1).empty());
  EXPECT_EQ(kit.ScreenCell(16, 6).ch, 0xBA) << "the frame is not written over";
  // Clipping works on the left as well: x and y fall on columns -1 and 0, and z is the first to
  // land inside.
  w->WriteString(-1, 2, "xyz", 0x22);
  EXPECT_EQ(w->ReadChars(1, 2, 5), "z    ");
  w->WriteString(1, 4, "no", 0x22);
  EXPECT_EQ(w->ReadChars(1, 4, 2), "");
  EXPECT_EQ(w->ReadChars(6, 1, 1), "");
  EXPECT_EQ(w->ReadChars(1, 0, 1), "");

  w->WriteChars(4, 1, "QR");
  EXPECT_EQ(w->CellAt(4, 1), (Cell{'Q', 0x21}));
  w->WriteAttrs(5, 1, "\x33\x34");
  EXPECT_EQ(w->CellAt(5, 1), (Cell{'R', 0x33}));
  // Reading outside the interior yields a blank with 0x07 rather than the frame cell there.
  EXPECT_EQ(w->CellAt(5, 0), (Cell{' ', 0x07}));

  // A run of attributes goes on into the next row, unlike text, which is cut at the right edge.
  w->ChangeAttr(4, 1, 4, 0x44);  // two at the end of row 1, two at the start of row 2
  EXPECT_EQ(w->ReadAttrs(1, 1, 5), "\x1E\x1E\x1E\x44\x44");
  EXPECT_EQ(w->ReadAttrs(1, 2, 5), "\x44\x44\x1E\x1E\x1E");
  w->ChangeAttr(4, 3, 10, 0x55);  // stops at the end of the interior
  EXPECT_EQ(w->ReadAttrs(1, 3, 5), "\x1E\x1E\x1E\x55\x55");
  EXPECT_EQ(kit.ScreenCell(11, 9).attr, 0x1F);

  w->SetCellAt(1, 3, Cell{'#', 0x70});
  EXPECT_EQ(kit.ScreenCell(11, 8), (Cell{'#', 0x70}));
  w->Clear();
  EXPECT_EQ(w->ReadChars(1, 3, 5), "     ");
  EXPECT_EQ(w->ReadAttrs(1, 3, 5), std::string(5, '\x1E'));
}

TEST_F(WindowFixture, EachWindowKeepsItsCursorAndAttribute) {
  auto a = Make(1, 1, 40, 10, kPlain);
  auto b = Make(41, 1, 80, 10, kPlain);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->Show());
  kit.Write("abc");
  a->SetTextAttr(0x4E, 0x70);
  EXPECT_EQ(kit.TextAttr(), 0x4E) << "the current window's attribute is the output attribute";
  ASSERT_TRUE(b->Show());
  EXPECT_EQ(kit.TextAttr(), 0x1E);
  kit.GotoXY(5, 5);
  kit.Write("z");
  // Selecting one window leaves the other's cursor as it was: a stands at column 4 after "abc",
  // while b, having written z at 5,5, keeps column 6.
  a->Select();
  EXPECT_EQ(kit.WhereX(), 4);
  EXPECT_EQ(kit.WhereY(), 1);
  EXPECT_EQ(kit.TextAttr(), 0x4E);
  EXPECT_EQ(b->CursorCol(), 6);
  EXPECT_EQ(b->CursorRow(), 5);
  EXPECT_EQ(a->CursorCol(), 4);
  kit.Write("d");
  EXPECT_EQ(ScreenRowText(kit, 1, 1, 4), "abcd");
  EXPECT_EQ(kit.ScreenCell(45, 5).ch, 'z');
}

TEST_F(WindowFixture, ConsoleOutputIntoACoveredWindowStaysUnderTheTopOne) {
  auto edit = Make(1, 3, 80, 25, kPlain);
  auto box = Make(10, 10, 30, 12, kFramed);  // frame 9..31 x 9..13, shadow to 33
  ASSERT_TRUE(edit && box);
  ASSERT_TRUE(edit->Show());
  box->EnableShadow(true);
  ASSERT_TRUE(box->Show());
  const std::string boxRow = ScreenRowText(kit, 10) + ScreenRowAttrs(kit, 10);
  edit->Select();
  kit.GotoXY(1, 8);  // screen row 10
  kit.SetTextAttr(0x0A);
  for (int i = 0; i < 80; ++i) kit.PutChar('#');
  // Expected text and attributes are joined as 80 + 80 characters, so offset 88 is column 9 of the
  // attributes. The box keeps columns 9 to 31, 23 cells; to its right the new characters show
  // throughout, but the first two stand in the shadow and take 0x08.
  EXPECT_EQ(ScreenRowText(kit, 10) + ScreenRowAttrs(kit, 10),
            std::string(8, '#') + boxRow.substr(8, 23) + std::string(49, '#') + std::string(8, '\x0A') +
                boxRow.substr(88, 23) + std::string(2, '\x08') + std::string(47, '\x0A'));
  // The shadow shows the new characters in the shadow attribute.
  EXPECT_EQ(kit.ScreenCell(32, 10), (Cell{'#', 0x08}));
  box->Erase();
  EXPECT_EQ(ScreenRowText(kit, 10), std::string(80, '#'));
  EXPECT_EQ(ScreenRowAttrs(kit, 10), std::string(80, '\x0A'));
}

TEST_F(WindowFixture, ScrollingACoveredWindowScrollsUnderTheTopOne) {
  auto edit = Make(1, 1, 80, 25, kPlain);
  auto box = Make(10, 10, 30, 12, kFramed);
  ASSERT_TRUE(edit && box);
  ASSERT_TRUE(edit->Show());
  for (int row = 1; row <= 25; ++row) {
    kit.GotoXY(1, row);
    kit.Write(std::string(1, static_cast<char>('A' + row - 1)));
  }
  ASSERT_TRUE(box->Show());
  edit->Select();
  kit.GotoXY(1, 25);
  // A line feed on the last row scrolls the window, including the part under the box. Letters move
  // up one row, so row 10 now holds K, the eleventh letter, and row 25 is blank.
  kit.Write("\n");
  EXPECT_EQ(kit.ScreenCell(1, 1).ch, 'B');
  EXPECT_EQ(kit.ScreenCell(1, 24).ch, 'Y');
  EXPECT_EQ(kit.ScreenCell(9, 9).ch, 0xC9) << "the box stays on top";
  box->Erase();
  EXPECT_EQ(edit->ReadChars(1, 10, 1), "K");
  EXPECT_EQ(edit->ReadChars(1, 25, 1), " ");
}

TEST_F(WindowFixture, DisposingAShownWindowErasesIt) {
  FillScreen();
  const std::string row5 = ScreenRowText(kit, 5);
  {
    // The window is destroyed at the closing brace without a call to Erase; that alone has to put
    // row 5 back and leave no current window.
    auto w = Make(3, 3, 20, 8, kFramed);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Show());
    EXPECT_NE(ScreenRowText(kit, 5), row5);
  }
  EXPECT_EQ(ScreenRowText(kit, 5), row5);
  EXPECT_EQ(kit.Current(), nullptr);
  kit.Write("x");  // goes to the whole screen now
  EXPECT_EQ(kit.ScreenCell(1, 1).ch, 'x');
}

TEST_F(WindowFixture, ErasingTheCurrentWindowSelectsTheTopOneLeft) {
  auto a = Make(1, 1, 80, 10, kPlain);
  auto b = Make(5, 5, 20, 8, kFramed);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->Show());
  ASSERT_TRUE(b->Show());
  EXPECT_EQ(kit.Current(), b.get());
  // Erase passes the current role to the topmost window still shown, so console output does not
  // keep going to a window that is off the screen.
  b->Erase();
  EXPECT_EQ(kit.Current(), a.get());
  EXPECT_FALSE(b->IsShown());
}

// Inserting and deleting cells in a row of "abcdef" in a window six cells
// wide: the rest of the row moves, clamped to the row.
TEST_F(WindowFixture, InsertAndDeleteCellsShiftTheRowClamped) {
  struct Case {
    const char* name;
    bool insert;
    int col, count;
    const char* row;
  };
  // Inserting copies cells to the right and does not blank the gap: with two at column 3, c and d
  // move to 5 and 6 and also stay at 3 and 4, while e and f drop off. Deleting pulls cells left
  // and fills the end with the given cell. A count beyond the row is cut to what remains, and a
  // column outside 1..6 changes nothing.
  const Case cases[] = {
      {"insert one at the start", true, 1, 1, "aabcde"},
      {"insert two in the middle", true, 3, 2, "abcdcd"},
      {"insert past the end of the row", true, 5, 9, "abcdef"},
      {"insert at the last cell", true, 6, 1, "abcdef"},
      {"insert nothing", true, 2, 0, "abcdef"},
      {"insert outside the row", true, 7, 1, "abcdef"},
      {"delete one at the start", false, 1, 1, "bcdef."},
      {"delete two in the middle", false, 3, 2, "abef.."},
      {"delete past the end of the row", false, 4, 9, "abc..."},
      {"delete the last cell", false, 6, 1, "abcde."},
      {"delete nothing", false, 2, 0, "abcdef"},
      {"delete outside the row", false, 0, 1, "abcdef"},
  };
  for (const Case& c : cases) {
    auto w = Make(1, 1, 6, 1, kPlain);
    ASSERT_TRUE(w->Show());
    w->WriteString(1, 1, "abcdef", 0x07);
    if (c.insert)
      w->InsertCells(c.col, 1, c.count);
    else
      w->DeleteCells(c.col, 1, c.count, Cell{'.', 0x4F});
    EXPECT_EQ(w->ReadChars(1, 1, 6), c.row) << c.name;
    const std::string attrs = w->ReadAttrs(1, 1, 6);
    for (std::size_t k = 0; k < attrs.size(); ++k)
      EXPECT_EQ(static_cast<std::uint8_t>(attrs[k]), c.row[k] == '.' ? 0x4F : 0x07) << c.name << " at " << k + 1;
  }
}

// Writing in another window inside the guard's scope leaves the window that
// was current current again afterwards, at its own cursor and attribute.
TEST_F(WindowFixture, KeepCurrentWindowSelectsThePreviousWindowAgain) {
  auto edit = Make(1, 3, 80, 25, kPlain);
  auto status = Make(1, 1, 80, 2, kPlain);
  ASSERT_TRUE(edit->Show());
  ASSERT_TRUE(status->Show());
  edit->Select();
  kit.SetTextAttr(0x1E);
  edit->SetTextAttr(0x1E, 0x1E);
  kit.GotoXY(7, 4);
  {
    // The guard selects the earlier window in its destructor, at the end of this block, so it
    // needs a name: an unnamed temporary would be destroyed before status is selected.
    const KeepCurrentWindow keep(kit);
    status->Select();
    kit.GotoXY(2, 2);
    kit.Write("x");
    EXPECT_EQ(kit.Current(), status.get());
  }
  EXPECT_EQ(kit.Current(), edit.get());
  EXPECT_EQ(kit.WhereX(), 7);
  EXPECT_EQ(kit.WhereY(), 4);
  EXPECT_EQ(kit.TextAttr(), 0x1E);
  EXPECT_EQ(kit.ScreenCell(2, 2).ch, 'x');
}

}  // namespace
}  // namespace canvaro::kit
