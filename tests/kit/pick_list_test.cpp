// The pick list: items in columns, the highlight, keys and mouse, the
// scroll bar and the screen it leaves behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/pick_list.h"
#include "platform/clock.h"
#include "support/test_support.h"
#include "widget_test.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowAttrs;
using test::ScreenRowText;
using widget_test::kWidgetColours;

// Runs pick lists against a headless backend and a fake clock: keys and clicks are queued, the
// list is drawn or run, and the outcome is read back as a return code, a choice and screen cells.
// CodesConfig supplies one large list, which tests narrow or resize before creating it. Items are
// numbered from 1 and laid out row by row, so with three columns the item below n is n + 3. Input
// has to be queued before Run, which returns when a key, click or binding ends the list.
std::string CodeText(int item) {
  // A two-digit item gives seven characters, which the scrolling test relies on when it compares a
  // seven-character prefix.
  char text[16];
  std::snprintf(text, sizeof text, "Code %02d", item);
  return text;
}

// An item as the list shows it: cut or padded to the item width.
std::string Padded(const std::string& text, std::size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

// 65 items of width 25 in interior columns 2..79, rows 2..22: three columns,
// 22 item rows of which 21 show.
PickListConfig CodesConfig() {
  PickListConfig config;
  config.left = 2;
  config.top = 2;
  config.right = 79;
  config.bottom = 22;
  config.colours = &kWidgetColours;
  config.itemWidth = 25;
  config.itemCount = 65;
  config.itemText = CodeText;
  config.header = "[ Codes ]";
  config.scrollBar = true;
  config.mouse = true;
  return config;
}

struct PickListFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  // Built from the backend and clock, so it is declared after them and destroyed before them.
  Kit kit{backend, clock};

  std::unique_ptr<PickList> Make(const PickListConfig& config) {
    auto list = PickList::Create(kit, config);
    EXPECT_NE(list, nullptr);
    return list;
  }
  // The text shown for item row `row` (screen row) from column 2.
  std::string Row(int row) const { return ScreenRowText(kit, row, 2, 79); }
};

TEST_F(PickListFixture, ItemsFillThreeColumnsRowByRow) {
  auto list = Make(CodesConfig());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Columns(), 3);
  list->Draw();
  EXPECT_EQ(Row(2), Padded(CodeText(1), 25) + Padded(CodeText(2), 25) + Padded(CodeText(3), 25) + "   ");
  EXPECT_EQ(Row(3), Padded(CodeText(4), 25) + Padded(CodeText(5), 25) + Padded(CodeText(6), 25) + "   ");
  // Screen row 22 is item row 21, which starts with item 20 * 3 + 1 = 61. Three items of 25 use 75
  // of the 78 interior columns, hence the three blanks at the end.
  EXPECT_EQ(Row(22), Padded(CodeText(61), 25) + Padded(CodeText(62), 25) + Padded(CodeText(63), 25) + "   ");
  // The frame, with the header centred on the top edge in its own attribute.
  EXPECT_EQ(kit.ScreenCell(1, 1).ch, 0xC9);
  EXPECT_EQ(kit.ScreenCell(1, 23).ch, 0xC8);
  // Nine header characters in 78 interior columns leave 69; half of that rounded down is 34, so
  // the text starts at column 2 + 34 = 36.
  EXPECT_EQ(ScreenRowText(kit, 1, 36, 44), "[ Codes ]");
  EXPECT_EQ(kit.ScreenCell(36, 1).attr, 0x1F);
  EXPECT_EQ(kit.ScreenCell(2, 1).attr, 0x1F);
}

TEST_F(PickListFixture, ColumnCountFollowsTheInteriorWidth) {
  struct Case {
    int left, right, itemWidth, columns;
  };
  // The count is the interior width divided by the item width, rounded down but at least 1: 78 /
  // 25 gives 3 and 31 / 30 gives 1. In the fourth case an item of 80 is wider than the 78 columns,
  // and one column remains.
  const Case cases[] = {{2, 79, 25, 3}, {25, 55, 30, 1}, {30, 49, 20, 1}, {2, 79, 80, 1}, {2, 41, 10, 4}};
  for (const Case& c : cases) {
    PickListConfig config = CodesConfig();
    config.left = c.left;
    config.right = c.right;
    config.itemWidth = c.itemWidth;
    auto list = Make(config);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Columns(), c.columns) << c.left << ".." << c.right << " width " << c.itemWidth;
  }
}

TEST_F(PickListFixture, LongItemsAreCutToTheItemWidth) {
  PickListConfig config = CodesConfig();
  config.itemWidth = 5;
  config.right = 11;  // ten columns: two items of five
  config.itemText = [](int item) { return "Longer text " + std::to_string(item); };
  auto list = Make(config);
  list->Draw();
  EXPECT_EQ(ScreenRowText(kit, 2, 2, 11), "LongeLonge");
}

TEST_F(PickListFixture, HighlightedItemUsesThePickListPair) {
  PickListConfig config = CodesConfig();
  config.initialItem = 5;
  auto list = Make(config);
  list->Draw();
  EXPECT_EQ(list->Choice(), 5);
  // Item 5 sits in the second row and second slot, screen columns 27 to 51. The highlight fills
  // the whole slot, past the end of the text; the 28 cells after it are the third slot and three
  // spare columns.
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 2, 79), std::string(25, '\x1E') + std::string(25, '\x3E') + std::string(28, '\x1E'));
  EXPECT_EQ(ScreenRowAttrs(kit, 2, 2, 79), std::string(78, '\x1E'));
}

TEST_F(PickListFixture, MonochromeDisplayUsesTheMonoAttributes) {
  HeadlessBackend mono(false, false);
  Kit monoKit(mono, clock);
  auto list = PickList::Create(monoKit, CodesConfig());
  ASSERT_NE(list, nullptr);
  list->Draw();
  // Item 1 is highlighted and item 2, at column 27, is not: the two cells take the second value of
  // the kSelItemColour and kTextColour pairs.
  EXPECT_EQ(monoKit.ScreenCell(2, 2).attr, 0x70);
  EXPECT_EQ(monoKit.ScreenCell(27, 2).attr, 0x0F);
}

struct KeyCase {
  // Becomes the test name once CaseName has replaced spaces and commas; GoogleTest needs the
  // results to be unique within the suite.
  const char* name;
  int start;
  std::vector<KeyWord> keys;  // before the key that ends the list
  KeyWord last;
  std::uint8_t result;
  int choice;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PickListKeys : public PickListFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickListKeys, MoveTheHighlight) {
  const KeyCase& c = GetParam();
  PickListConfig config = CodesConfig();
  config.initialItem = c.start;
  auto list = Make(config);
  for (KeyWord k : c.keys) backend.PushKey(k);
  backend.PushKey(c.last);
  EXPECT_EQ(list->Run(), c.result);
  EXPECT_EQ(list->Choice(), c.choice);
  // An empty queue shows that no key before the last one ended the list, and that keys without a
  // binding were consumed too.
  EXPECT_EQ(backend.Pending(), 0u);
}

// With 65 items in three columns the last row holds just 64 and 65. Down from 63 would give 66 and
// is pulled back to 65, while down from 64 stays because there is no lower row. Page keys move 21
// rows, or 63 items: 2 goes to 65 and 65 back to 2; from 9 the move stops on the first row in the
// same column, at 3. The last case runs 1, 4, 7, 8, 5.
INSTANTIATE_TEST_SUITE_P(
    Table, PickListKeys,
    ::testing::Values(
        KeyCase{"enter selects the start", 1, {}, key::kEnter, cmd::kSelect, 1},
        KeyCase{"esc quits, choice kept", 7, {}, key::kEsc, cmd::kQuit, 7},
        KeyCase{"right one item", 1, {key::kRight}, key::kEnter, cmd::kSelect, 2},
        KeyCase{"right goes on to the next row", 3, {key::kRight}, key::kEnter, cmd::kSelect, 4},
        KeyCase{"right stops at the last", 65, {key::kRight}, key::kEnter, cmd::kSelect, 65},
        KeyCase{"left one item", 5, {key::kLeft}, key::kEnter, cmd::kSelect, 4},
        KeyCase{"left stops at the first", 1, {key::kLeft}, key::kEnter, cmd::kSelect, 1},
        KeyCase{"down one row", 2, {key::kDown}, key::kEnter, cmd::kSelect, 5},
        KeyCase{"down into a short last row", 63, {key::kDown}, key::kEnter, cmd::kSelect, 65},
        KeyCase{"down stays on the last row", 64, {key::kDown}, key::kEnter, cmd::kSelect, 64},
        KeyCase{"up one row", 8, {key::kUp}, key::kEnter, cmd::kSelect, 5},
        KeyCase{"up stays on the first row", 2, {key::kUp}, key::kEnter, cmd::kSelect, 2},
        KeyCase{"home", 40, {key::kHome}, key::kEnter, cmd::kSelect, 1},
        KeyCase{"end", 1, {key::kEnd}, key::kEnter, cmd::kSelect, 65},
        KeyCase{"page down by 21 rows", 2, {key::kPgDn}, key::kEnter, cmd::kSelect, 65},
        KeyCase{"page down from the first column", 1, {key::kPgDn}, key::kEnter, cmd::kSelect, 64},
        KeyCase{"page up by 21 rows", 65, {key::kPgUp}, key::kEnter, cmd::kSelect, 2},
        KeyCase{"page up stops on the first row", 9, {key::kPgUp}, key::kEnter, cmd::kSelect, 3},
        KeyCase{"typed and unbound keys do nothing", 4, {'x', key::kF11, key::kIns}, key::kEnter, cmd::kSelect, 4},
        KeyCase{"several moves", 1, {key::kDown, key::kDown, key::kRight, key::kUp}, key::kEsc, cmd::kQuit, 5}),
    widget_test::CaseName());

TEST_F(PickListFixture, RowsScrollToShowTheHighlight) {
  auto list = Make(CodesConfig());
  backend.PushKeys({key::kEnd, key::kEnter});
  list->Run();
  // 22 item rows in 21: the first row has gone up out of view.
  EXPECT_EQ(Row(2), Padded(CodeText(4), 25) + Padded(CodeText(5), 25) + Padded(CodeText(6), 25) + "   ");
  EXPECT_EQ(Row(22), Padded(CodeText(64), 25) + Padded(CodeText(65), 25) + std::string(28, ' '));
  EXPECT_EQ(ScreenRowAttrs(kit, 22, 27, 51), std::string(25, '\x3E'));
  // A list can be run again after it has ended: this run starts from item 65, and Home scrolls the
  // first row back.
  backend.PushKeys({key::kHome, key::kEnter});
  list->Run();
  EXPECT_EQ(Row(2).substr(0, 7), CodeText(1));
}

TEST_F(PickListFixture, ExtraBindingsEndTheListWithTheirCode) {
  // The confirm box's answers.
  struct Case {
    KeyWord key;
    std::uint8_t code;
  };
  const Case cases[] = {{'Y', 200}, {'y', 201}, {'N', 202}, {'n', 203}};
  for (const Case& c : cases) {
    PickListConfig config = CodesConfig();
    config.left = 30;  // one column of two items, as in the confirm box
    config.right = 49;
    config.itemWidth = 20;
    config.itemCount = 2;
    auto list = Make(config);
    list->Commands().Bind('Y', 200);
    list->Commands().Bind('y', 201);
    list->Commands().Bind('N', 202);
    list->Commands().Bind('n', 203);
    // Down moves to item 2 first, so the choice checked below shows that a bound key ends the list
    // without resetting the highlight.
    backend.PushKeys({key::kDown, c.key});
    EXPECT_EQ(list->Run(), c.code) << "key " << static_cast<char>(c.key);
    EXPECT_EQ(list->Choice(), 2);
  }
}

TEST_F(PickListFixture, ClickHighlightsThenSelects) {
  auto list = Make(CodesConfig());
  // Item 8: row 3 (the third item row), second column (columns 27..51).
  backend.PushClick(key::kMouseLeft, 30, 4);
  backend.PushClick(key::kMouseLeft, 1, 4);   // on the frame: ignored
  backend.PushClick(key::kMouseLeft, 78, 4);  // beside the last column: ignored
  // Column 51 is the last one of the slot (27 + 25 - 1). A click on the item already highlighted
  // acts as Enter, while the first click just moved the highlight.
  backend.PushClick(key::kMouseLeft, 51, 4);  // item 8 again: selects
  EXPECT_EQ(list->Run(), cmd::kSelect);
  EXPECT_EQ(list->Choice(), 8);
  EXPECT_EQ(backend.Pending(), 0u);
}

TEST_F(PickListFixture, ClickOnAnEmptySlotIsIgnored) {
  PickListConfig config = CodesConfig();
  config.itemCount = 4;  // the second row holds item 4 only
  auto list = Make(config);
  // This slot would be item 5 in a list of 4. Had the click been pulled back to the last item,
  // Enter would have returned 4 instead of 1.
  backend.PushClick(key::kMouseLeft, 30, 3);
  backend.PushKey(key::kEnter);
  EXPECT_EQ(list->Run(), cmd::kSelect);
  EXPECT_EQ(list->Choice(), 1);
}

TEST_F(PickListFixture, RightButtonQuits) {
  auto list = Make(CodesConfig());
  backend.PushClick(key::kMouseRight, 30, 4);
  EXPECT_EQ(list->Run(), cmd::kQuit);
  EXPECT_EQ(list->Choice(), 1);
}

TEST_F(PickListFixture, ClicksAreSkippedWithoutMouseCommands) {
  PickListConfig config = CodesConfig();
  config.mouse = false;
  auto list = Make(config);
  backend.PushClick(key::kMouseLeft, 30, 4);
  backend.PushClick(key::kMouseRight, 30, 4);
  backend.PushKeys({key::kRight, key::kEnter});
  EXPECT_EQ(list->Run(), cmd::kSelect);
  EXPECT_EQ(list->Choice(), 2);
}

TEST_F(PickListFixture, ScrollBarSliderShowsTheHighlightedItem) {
  // Interior rows 2..22: the slider runs from row 2 (item 1) to row 22
  // (item 65) on the right frame edge, column 80.
  struct Case {
    int item, sliderRow;
  };
  // These rows fit 2 + (item - 1) * 20 / 64 rounded down: item 33 gives 2 + 10 = 12 and item 64
  // gives 2 + 19 = 21. Because of the rounding, the bottom row is reached by the last item alone.
  const Case cases[] = {{1, 2}, {65, 22}, {33, 12}, {2, 2}, {64, 21}};
  for (const Case& c : cases) {
    PickListConfig config = CodesConfig();
    config.initialItem = c.item;
    auto list = Make(config);
    list->Draw();
    for (int row = 2; row <= 22; ++row) {
      const Cell cell = kit.ScreenCell(80, row);
      const bool slider = row == c.sliderRow;
      EXPECT_EQ(cell.ch, slider ? 0xB2 : 0xB0) << "item " << c.item << " row " << row;
      EXPECT_EQ(cell.attr, slider ? 0x3B : 0x13) << "item " << c.item << " row " << row;
    }
  }
}

TEST_F(PickListFixture, DisposalPutsBackTheScreenAndTheShadowSeesThrough) {
  for (int row = 1; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col)
      kit.PutScreenCell(col, row, Cell{static_cast<std::uint8_t>('a' + (col * 3 + row) % 26), 0x02});
  // Attributes are kept as well as text, because a shadow left behind would change nothing but
  // attributes. Index 0 is screen row 1.
  std::vector<std::string> before, beforeAttrs;
  for (int row = 1; row <= kScreenHeight; ++row) {
    before.push_back(ScreenRowText(kit, row));
    beforeAttrs.push_back(ScreenRowAttrs(kit, row));
  }
  PickListConfig config = CodesConfig();
  config.left = 30;
  config.top = 10;
  config.right = 49;
  config.bottom = 14;
  config.itemWidth = 20;
  config.itemCount = 2;
  config.shadow = true;
  config.scrollBar = false;
  {
    // The inner block ends the list's life before the comparison. Run returning does not take the
    // list off the screen, as the item check below shows.
    auto list = Make(config);
    backend.PushKey(key::kEsc);
    EXPECT_EQ(list->Run(), cmd::kQuit);
    // The shadow: two columns right of the frame, one row below it; the
    // characters stay, the attribute is the shadow's.
    EXPECT_EQ(kit.ScreenCell(51, 12), (Cell{static_cast<std::uint8_t>(before[11][50]), 0x08}));
    EXPECT_EQ(kit.ScreenCell(40, 16), (Cell{static_cast<std::uint8_t>(before[15][39]), 0x08}));
    EXPECT_EQ(ScreenRowText(kit, 10, 30, 49), Padded(CodeText(1), 20));
  }
  for (int row = 1; row <= kScreenHeight; ++row) {
    EXPECT_EQ(ScreenRowText(kit, row), before[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(ScreenRowAttrs(kit, row), beforeAttrs[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
}

TEST_F(PickListFixture, EmptyListSaysSoAndEndsOnEnterOrEsc) {
  PickListConfig config = CodesConfig();
  config.itemCount = 0;
  auto list = Make(config);
  list->SetEmptyText("Nothing here");
  backend.PushKeys({key::kDown, key::kEnd, key::kEnter});
  // Enter reports kSelect even with nothing to select, so a caller has to look at Choice, which is
  // 0 for an empty list.
  EXPECT_EQ(list->Run(), cmd::kSelect);
  EXPECT_EQ(list->Choice(), 0);
  EXPECT_EQ(Row(2), std::string(33, ' ') + "Nothing here" + std::string(33, ' '));
}

TEST_F(PickListFixture, SetItemsKeepsTheChoiceInRange) {
  PickListConfig config = CodesConfig();
  config.initialItem = 60;
  auto list = Make(config);
  list->SetItems(10, CodeText);
  EXPECT_EQ(list->Choice(), 10);
  list->SetChoice(0);
  EXPECT_EQ(list->Choice(), 1);
}

TEST_F(PickListFixture, CreationFailsWhenTheKitRefusesOrTheFrameIsOffScreen) {
  kit.FailCreationAfter(0);
  EXPECT_EQ(PickList::Create(kit, CodesConfig()), nullptr);
  // One creation is let through and the next refused, so Create has to give up with the list
  // already made.
  kit.FailCreationAfter(1);  // the list itself, then its window
  EXPECT_EQ(PickList::Create(kit, CodesConfig()), nullptr);
  PickListConfig config = CodesConfig();
  config.right = 80;  // no room for the right frame edge
  EXPECT_EQ(PickList::Create(kit, config), nullptr);
  EXPECT_NE(PickList::Create(kit, CodesConfig()), nullptr);
}

}  // namespace
}  // namespace canvaro::kit
