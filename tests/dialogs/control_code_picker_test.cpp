// Alt-P through the editor: the list of built-in or user codes, and the
// bytes the chosen code puts at the cursor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/editor.h"
#include "dialogs/control_codes.h"
#include "presented_screen.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace canvaro::dialogs {
namespace {

namespace key = kit::key;
using canvaro::test::EditorHarness;
using kit::KeyWord;
using test::Padded;
using test::Presented;

// An editor started in its own directory, with Codes.NBX holding `codes`
// (none when empty).
struct PickerEditor {
  explicit PickerEditor(const std::string& codes = {}) {
    // The body runs after the three members below are constructed and before a test calls Start(),
    // so the code file is already in place when the editor starts.
    if (!codes.empty()) dir.Write("Codes.NBX", codes);
  }
  // The order of these members matters: the guard needs the directory's path, and since
  // destruction runs in reverse, the harness goes first, then the guard, and the directory last.
  canvaro::test::TempDir dir;
  canvaro::test::CurrentDirectoryGuard current{dir.path()};
  EditorHarness h;
};

TEST(ControlCodePicker, ListsTheBuiltInCodesInThreeColumns) {
  PickerEditor e;
  ASSERT_FALSE(e.h.Start());
  e.h.Press({key::Alt('P')});  // left waiting in the list
  EXPECT_EQ(Presented(e.h, 1, 29, 52), "[ Norbix Control Codes ]");
  // Three items of 25 columns fill 75 of the 78 columns, which leaves three blanks at the right.
  EXPECT_EQ(Presented(e.h, 2, 2, 79), Padded(kBuiltInLabels[0], 25) + Padded(kBuiltInLabels[1], 25) +
                                          Padded(kBuiltInLabels[2], 25) + "   ");
  // Entries are numbered across the rows. Row 4 is the third row and column 52 starts its third
  // item, so this is entry 2 * 3 + 3 = 9.
  EXPECT_EQ(Presented(e.h, 4, 52, 76), Padded("Full Name        [^FA]", 25));
  EXPECT_EQ(e.h.backend.PresentedCell(2, 2).attr, 0x3E);  // item 1 highlighted

  // End scrolls to the last entry.
  e.h.Press({key::Alt('P'), key::kEnd});
  // Entry 65 is the second item in the 22nd row of entries. Unscrolled, that row would stand on
  // screen row 23, because the first one stands on row 2.
  EXPECT_EQ(Presented(e.h, 22, 27, 51), Padded("BW/Qwk Xfer Prot [^K3]", 25));
}

TEST(ControlCodePicker, EntersTheChosenBuiltInCode) {
  struct Case {
    const char* name;
    std::vector<KeyWord> keys;  // after Alt-P
    // A single blank stands for a choice that enters nothing.
    std::string cells;          // from the cursor (10, 4) on
    int cursorCol;
    int beeps;
  };
  // Down adds 3 to the entry number and Right adds 1, even past the end of a row. Full Name is 1 +
  // 3 + 3 + 1 + 1 = 9, Full scrn editor is 1 + 11 * 3 + 1 = 35, and five Rights reach entry 6,
  // whose byte 0x07 rings instead of being stored.
  const Case cases[] = {
      {"Enter on the first entry", {key::kEnter}, "\x01", 11, 0},
      {"Full Name",
       {key::kDown, key::kDown, key::kRight, key::kRight, key::kEnter},
       "\x06"
       "A",
       12,
       0},
      {"the last entry",
       {key::kEnd, key::kEnter},
       "\x0B"
       "3",
       12,
       0},
      {"Full scrn editor",
       {key::kHome, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
        key::kDown, key::kDown, key::kDown, key::kDown, key::kRight, key::kEnter},
       "\x06"
       "0",
       12,
       0},
      {"Beep rings and stores nothing",
       {key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter},
       " ",
       10,
       1},
      {"Clear Screen is stored as its glyph", {key::kDown, key::kDown, key::kEnter}, "\x0C", 11, 0},
      {"Esc enters nothing", {key::kDown, key::kEsc}, " ", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerEditor e;
    ASSERT_FALSE(e.h.Start());
    e.h.SetCursor(10, 4);
    e.h.Key(key::Alt('P'));
    for (KeyWord k : c.keys) e.h.Key(k);
    e.h.Run();
    EXPECT_EQ(e.h.backend.Pending(), 0u);
    // The right column is inclusive, so a code of two bytes is read from columns 10 to 11.
    EXPECT_EQ(e.h.EditRowText(4, 10, 9 + static_cast<int>(c.cells.size())), c.cells);
    if (c.cells != " ") {
      EXPECT_EQ(e.h.EditCell(10, 4).attr, 0x1E);
    }
    EXPECT_EQ(e.h.CursorCol(), c.cursorCol);
    EXPECT_EQ(e.h.CursorRow(), 4);
    EXPECT_EQ(e.h.Beeps(), c.beeps);
  }
}

TEST(ControlCodePicker, InsertModeMakesRoomForTheCode) {
  PickerEditor e;
  ASSERT_FALSE(e.h.Start());
  e.h.Type("xyz");
  // Eight Rights lead from entry 1 to entry 9, Ctrl-F and A. Its two bytes go in at column 1 and
  // push xyz to columns 3..5.
  e.h.Press({key::kHome, key::kIns, key::Alt('P'), key::kRight, key::kRight, key::kRight, key::kRight,
             key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(e.h.EditRowText(1, 1, 5),
            "\x06"
            "Axyz");
}

TEST(ControlCodePicker, UserCodesReplaceTheBuiltInList) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<KeyWord> keys;  // after Alt-P
    std::string row2;           // the list's first row, columns 2..79
    std::string entered;        // at (1, 1) on
  };
  // These 39 characters and the x added in the case make a name line of 40. The loader keeps 30 of
  // them and the list shows 25.
  const std::string name40 = "A name of forty characters, cut to thir";
  const Case cases[] = {
      {"one pair",
       "Sysop name\r\x0B"
       "B\r",
       {key::kEnter},
       Padded("Sysop name", 78),
       "\x0B"
       "B"},
      {"the code is entered exactly",
       "Two bytes\r\x06"
       "A"
       "\x0B"
       "K\r",
       {key::kEnter},
       Padded("Two bytes", 78),
       "\x06"
       "A"
       "\x0B"
       "K"},
      {"the second of three",
       "One\r1\rTwo\r22\rThree\r333",
       {key::kRight, key::kEnter},
       Padded("One", 25) + Padded("Two", 25) + Padded("Three", 28),
       "22"},
      {"a long name shows within the item width",
       name40 + "x\r" + std::string(40, 'c') + "\r",
       {key::kEnter},
       Padded(name40.substr(0, 25), 78),
       std::string(25, 'c')},
      {"an empty code enters nothing", "Nothing\r\r", {key::kEnter}, Padded("Nothing", 78), " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickerEditor e(c.file);
    ASSERT_FALSE(e.h.Start());
    // The queue runs out with the list open, which leaves it on the presented screen for the two
    // row checks. The list is then opened afresh to make the choice.
    e.h.Press({key::Alt('P')});
    EXPECT_EQ(Presented(e.h, 2, 2, 79), c.row2);
    // No case has more than three pairs, so a second row with text would be a leftover of the
    // built-in list.
    EXPECT_EQ(Presented(e.h, 3, 2, 79), std::string(78, ' '));
    e.h.Key(key::Alt('P'));
    for (KeyWord k : c.keys) e.h.Key(k);
    e.h.Run();
    EXPECT_EQ(e.h.EditRowText(1, 1, static_cast<int>(c.entered.size())), c.entered);
    // For the empty code the expected blank is an untouched cell, not an entered one, so the
    // cursor has to stay in column 1.
    EXPECT_EQ(e.h.CursorCol(), c.entered == " " ? 1 : 1 + static_cast<int>(c.entered.size()));
  }
}

TEST(ControlCodePicker, TwoHundredOfTwoHundredAndFiftyPairs) {
  std::string file;
  for (int k = 1; k <= 250; ++k) file += "Code " + std::to_string(k) + "\r#" + std::to_string(k) + "\r";
  PickerEditor e(file);
  ASSERT_FALSE(e.h.Start());
  ASSERT_EQ(e.h.editor.UserCodes().size(), 200u);
  e.h.Press({key::Alt('P'), key::kEnd, key::kEnter});
  // End lands on the last pair kept, number 200, and not on the last one in the file.
  EXPECT_EQ(e.h.EditRowText(1, 1, 4), "#200");
}

}  // namespace
}  // namespace canvaro::dialogs
