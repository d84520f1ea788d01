// The menu pattern through the action menu: frame, header, scroll bar, no
// shadow, the mouse pointer, the choices and the ways out, the screen put
// back, and the exit when the kit cannot create it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/menu.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"

namespace canvaro::dialogs {
namespace {

namespace key = kit::key;

// The action menu's interior is columns 30..50, rows 10..13; its frame lies
// one cell outside.
constexpr int kLeft = 30, kTop = 10, kRight = 50, kBottom = 13;

struct MenuFixture {
  explicit MenuFixture(bool colour = true, bool mouse = true) : backend(colour, mouse) {
    // Something to cover, so that the restored screen can be checked.
    kit.SetTextAttr(0x2A);
    for (int row = 1; row <= kit::kScreenHeight; ++row) {
      kit.GotoXY(1, row);
      kit.Write(std::string(79, static_cast<char>('a' + row % 26)));
    }
  }
  std::vector<kit::Cell> Screen() const {
    std::vector<kit::Cell> cells;
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col) cells.push_back(kit.ScreenCell(col, row));
    return cells;
  }
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
};

// What the backend was last given to show (the kit shows the screen before
// it waits for a key).
kit::Cell Shown(const MenuFixture& f, int col, int row) { return f.backend.PresentedCell(col, row); }
std::string ShownText(const MenuFixture& f, int row, int left, int right) {
  std::string text;
  for (int col = left; col <= right; ++col) text += static_cast<char>(Shown(f, col, row).ch);
  return text;
}
std::string ShownAttrs(const MenuFixture& f, int row, int left, int right) {
  std::string attrs;
  for (int col = left; col <= right; ++col) attrs += static_cast<char>(Shown(f, col, row).attr);
  return attrs;
}

TEST(ActionMenu, ChoicesAndWaysOut) {
  struct Click {
    int col, row;
  };
  struct Case {
    const char* name;
    std::vector<kit::KeyWord> keys;  // 0 stands for the next click
    std::vector<Click> clicks;
    int result;
  };
  const std::vector<Case> cases = {
      {"Enter takes None", {key::kEnter}, {}, 1},
      {"Down, Enter takes Home", {key::kDown, key::kEnter}, {}, 2},
      {"Down twice takes Clear Screen", {key::kDown, key::kDown, key::kEnter}, {}, 3},
      {"End takes the last item", {key::kEnd, key::kEnter}, {}, 3},
      {"Down stops at the last item", {key::kDown, key::kDown, key::kDown, key::kEnter}, {}, 3},
      {"typed characters do nothing", {'x', ' ', key::kEnter}, {}, 1},
      {"Esc chooses nothing", {key::kDown, key::kEsc}, {}, 0},
      {"the right button chooses nothing", {key::kMouseRight}, {{40, 11}}, 0},
      {"a click highlights, a second click chooses", {key::kMouseLeft, key::kMouseLeft}, {{35, 11}, {35, 11}}, 2},
      {"a click below the items does nothing", {key::kMouseLeft, key::kEnter}, {{35, 13}}, 1},
      {"a click outside the menu does nothing", {key::kMouseLeft, key::kEnter}, {{5, 5}}, 1},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    const std::vector<kit::Cell> before = f.Screen();
    std::size_t click = 0;
    for (kit::KeyWord k : c.keys) {
      if (k == key::kMouseLeft || k == key::kMouseRight) {
        f.backend.PushClick(k, c.clicks[click].col, c.clicks[click].row);
        ++click;
      } else {
        f.backend.PushKey(k);
      }
    }
    EXPECT_EQ(ActionMenu(f.kit), c.result) << c.name;
    EXPECT_EQ(f.Screen(), before) << c.name << ": the screen under the menu comes back";
  }
}

TEST(ActionMenu, LooksAsThePatternSays) {
  MenuFixture f;
  const std::vector<kit::Cell> before = f.Screen();
  // The queue runs out while the menu waits; the screen shown then holds
  // the menu.
  EXPECT_THROW(ActionMenu(f.kit), kit::HeadlessInputExhausted);

  // Double-line frame.
  EXPECT_EQ(Shown(f, kLeft - 1, kTop - 1).ch, 0xC9);
  EXPECT_EQ(Shown(f, kRight + 1, kTop - 1).ch, 0xBB);
  EXPECT_EQ(Shown(f, kLeft - 1, kBottom + 1).ch, 0xC8);
  EXPECT_EQ(Shown(f, kRight + 1, kBottom + 1).ch, 0xBC);
  EXPECT_EQ(Shown(f, kLeft - 1, kTop).ch, 0xBA);
  EXPECT_EQ(ShownText(f, kBottom + 1, kLeft, kRight), std::string(21, '\xCD'));

  // The header centred on the top edge in 0x1F.
  const std::string top = ShownText(f, kTop - 1, kLeft - 1, kRight + 1);
  const std::size_t at = top.find("[ Action ]");
  ASSERT_NE(at, std::string::npos) << top;
  const std::size_t leftEdge = at, rightEdge = top.size() - (at + 10);
  EXPECT_LE(leftEdge > rightEdge ? leftEdge - rightEdge : rightEdge - leftEdge, 1u) << "centred: " << top;
  const int headerCol = kLeft - 1 + static_cast<int>(at);
  EXPECT_EQ(ShownAttrs(f, kTop - 1, headerCol, headerCol + 9), std::string(10, '\x1F'));

  // The items, the first highlighted in the scheme's pick-list pair.
  EXPECT_EQ(ShownText(f, kTop, kLeft, kLeft + 14), " None          ");
  EXPECT_EQ(ShownText(f, kTop + 1, kLeft, kLeft + 14), " Home          ");
  EXPECT_EQ(ShownText(f, kTop + 2, kLeft, kLeft + 14), " Clear Screen  ");
  EXPECT_EQ(ShownAttrs(f, kTop, kLeft, kLeft + 14), std::string(15, '\x3E'));
  EXPECT_EQ(ShownAttrs(f, kTop + 1, kLeft, kLeft + 14), std::string(15, '\x1E'));

  // The scroll bar on the right edge: a slider 0xB2 on a track of 0xB0.
  std::string bar;
  for (int row = kTop; row <= kBottom; ++row) bar += static_cast<char>(Shown(f, kRight + 1, row).ch);
  EXPECT_EQ(bar.find_first_not_of("\xB0\xB2"), std::string::npos) << ShownText(f, kTop, kRight + 1, kRight + 1);
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '\xB2'), 1);

  // No shadow: the cells right of and below the frame are as they were.
  for (int row = kTop; row <= kBottom + 2; ++row)
    for (int col = kRight + 2; col <= kRight + 3; ++col)
      EXPECT_EQ(Shown(f, col, row), before[static_cast<std::size_t>((row - 1) * 80 + col - 1)]);
  for (int col = kLeft; col <= kRight + 3; ++col)
    EXPECT_EQ(Shown(f, col, kBottom + 2), before[static_cast<std::size_t>((kBottom + 1) * 80 + col - 1)]);

  // With a mouse: the pointer is 0x04 in the mouse pair, and shown.
  EXPECT_EQ(f.kit.MousePointer(), (kit::Cell{0x04, 0x4F}));
  EXPECT_TRUE(f.kit.MouseVisible());
}

TEST(ActionMenu, MonochromeHeaderAndNoMouse) {
  MenuFixture f(/*colour=*/false, /*mouse=*/false);
  EXPECT_THROW(ActionMenu(f.kit), kit::HeadlessInputExhausted);
  const std::string top = ShownText(f, kTop - 1, kLeft - 1, kRight + 1);
  const std::size_t at = top.find("[ Action ]");
  ASSERT_NE(at, std::string::npos);
  const int headerCol = kLeft - 1 + static_cast<int>(at);
  EXPECT_EQ(ShownAttrs(f, kTop - 1, headerCol, headerCol + 9), std::string(10, '\x70'));
  EXPECT_FALSE(f.kit.MouseVisible());
}

TEST(ActionMenu, EndsTheProgramWhenTheKitCannotCreateIt) {
  MenuFixture f;
  f.kit.FailCreationAfter(0);
  try {
    ActionMenu(f.kit);
    ADD_FAILURE() << "the menu opened";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TEST(RunMenu, OpensOnTheInitialItem) {
  MenuFixture f;
  f.backend.PushKey(key::kEnter);
  const MenuDefinition menu{.header = "[ Test ]",
                      .left = 32, .top = 5, .right = 48, .bottom = 20,
                      .itemWidth = 14, .itemCount = 15,
                      .itemText = [](int n) { return "item " + std::to_string(n); },
                      .initialItem = 15};
  EXPECT_EQ(RunMenu(f.kit, menu), 15);
}

}  // namespace
}  // namespace canvaro::dialogs
