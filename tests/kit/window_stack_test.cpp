// Windows put back exactly what they covered: shown and erased in any order,
// overlapping, with frames, headers and see-through shadows, and written to
// while covered. Every step is checked against a model that composes the
// screen from the windows' own cells.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"

namespace canvaro::kit {
namespace {

// Checks window stacking against a model kept beside the real kit. WindowStack sends a step to the
// windows and makes the same change in its own cell arrays, then rebuilds the expected screen from
// the base pattern, the recorded order and those arrays, and compares. A window's array is filled
// from the screen when it is first shown, so a window has to be shown before a step writes to it.
// Table cases and a random walk both go through RunStep and Check, and both end by erasing all
// windows and expecting the base pattern.
constexpr ColourSet MakeColours() {
  ColourSet set{};
  for (auto& pair : set) pair = ColourPair{0x17, 0x07};
  set[kTextColour] = {0x1E, 0x0F};
  set[kFrameColour] = {0x1F, 0x07};
  set[kShadowColour] = {0x08, 0x0F};
  return set;
}
constexpr ColourSet kColours = MakeColours();

// Coordinates are those of the interior; a frame lies one cell outside them. A null header means
// that none is set.
struct WindowLayout {
  int left, top, right, bottom;
  bool framed, shadow;
  const char* header;
};

// Overlapping on purpose; the last one's shadow runs off the screen edge.
constexpr std::array<WindowLayout, 5> kLayouts{{
    {10, 5, 30, 12, true, true, "One"},
    {20, 8, 40, 15, true, true, nullptr},
    {25, 3, 35, 10, false, false, nullptr},
    {41, 9, 50, 17, true, false, "Four"},
    {70, 20, 78, 23, true, true, "Edge"},
}};

// Letter and attribute vary with position so that a cell put back in the wrong place is noticed:
// 1,1 is 'C' with 10, while 2,1 and 1,2 are both 'D' but differ in attribute, 17 and 13. The mask
// keeps the attribute below 128.
Cell BaseCell(int col, int row) {
  return Cell{static_cast<std::uint8_t>('A' + (col + row) % 26),
              static_cast<std::uint8_t>((col * 7 + row * 3) & 0x7F)};
}

class WindowStack {
 public:
  WindowStack() {
    for (int row = 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col) kit.PutScreenCell(col, row, BaseCell(col, row));
    for (const WindowLayout& layout : kLayouts) {
      WindowOptions options;
      options.framed = layout.framed;
      auto w = Window::Create(kit, layout.left, layout.top, layout.right, layout.bottom, kColours, options);
      EXPECT_NE(w, nullptr);
      if (layout.header != nullptr) w->SetHeader(layout.header, 0x4E, 0x70);
      w->EnableShadow(layout.shadow);
      windows.push_back(std::move(w));
      own.emplace_back();
    }
  }

  void Show(std::size_t i) {
    Window& w = *windows[i];
    // An empty array marks a window not shown yet. Later shows do not read the screen again, so
    // contents lost between an erase and a new show would appear as a mismatch.
    const bool first = own[i].empty();
    const bool wasShown = w.IsShown();  // showing a shown window only selects it
    ASSERT_TRUE(w.Show());
    if (first) {  // the window is on top: its own cells are on the screen
      for (int row = w.FrameTop(); row <= w.FrameBottom(); ++row)
        for (int col = w.FrameLeft(); col <= w.FrameRight(); ++col)
          own[i].push_back(kit.ScreenCell(col, row));
    }
    if (!wasShown) Raise(i);
  }

  void Erase(std::size_t i) {
    windows[i]->Erase();
    // The window's array is kept, as an erased window still holds its cells. For a window that is
    // not shown nothing is removed, which the closing loops over all windows rely on.
    std::erase(order, i);
  }

  // Writes cells into the interior through the cell operations.
  void WriteCells(std::size_t i, unsigned seed) {
    Window& w = *windows[i];
    // With seed 4 in window 0, 21 by 8, the first two writes land at row 5, column 8 and row 8,
    // column 13. If two writes meet, the later one wins in the window and in the model alike.
    for (int k = 0; k < 6; ++k) {
      const int row =
          1 + static_cast<int>((seed + static_cast<unsigned>(k) * 3) % static_cast<unsigned>(w.Height()));
      const int col =
          1 + static_cast<int>((seed * 7 + static_cast<unsigned>(k) * 5) % static_cast<unsigned>(w.Width()));
      const Cell cell{static_cast<std::uint8_t>('a' + (seed + static_cast<unsigned>(k)) % 26),
                      static_cast<std::uint8_t>(0x20 + k)};
      w.SetCellAt(col, row, cell);
      OwnAt(i, row, col) = cell;
    }
  }

  // Writes one byte through the console at a position of the interior.
  void ConsoleWrite(std::size_t i, unsigned seed) {
    Window& w = *windows[i];
    w.Select();
    const int row = 1 + static_cast<int>(seed % static_cast<unsigned>(w.Height()));
    // The last column is left out, which keeps line wrapping and scrolling out of the model. Seed
    // 5 in window 0 gives row 6, column 2 and the byte '5'.
    const int col = 1 + static_cast<int>((seed / 3) % static_cast<unsigned>(w.Width() - 1));
    kit.GotoXY(col, row);
    // Set after Select, because selecting a window brings back its own attribute.
    kit.SetTextAttr(0x5A);
    const auto ch = static_cast<std::uint8_t>('0' + seed % 10);
    kit.PutChar(ch);
    OwnAt(i, row, col) = Cell{ch, 0x5A};
  }

  // Scrolls the interior one row through the console: up with a line feed
  // on the last row, or down.
  void ConsoleScroll(std::size_t i, bool up) {
    Window& w = *windows[i];
    w.Select();
    kit.SetTextAttr(0x6B);
    if (up) {
      kit.GotoXY(1, w.Height());
      kit.Write("\n");
    } else {
      kit.ScrollDown(1, 1, w.Width(), w.Height(), 1);
    }
    const int h = w.Height();
    for (int col = 1; col <= w.Width(); ++col) {
      if (up) {
        // Copying runs from the top when rows move up and from the bottom when they move down, so
        // that a row is read before it is overwritten. The freed row becomes blanks in the current
        // attribute.
        for (int row = 1; row < h; ++row) OwnAt(i, row, col) = OwnAt(i, row + 1, col);
        OwnAt(i, h, col) = Cell{' ', 0x6B};
      } else {
        for (int row = h; row > 1; --row) OwnAt(i, row, col) = OwnAt(i, row - 1, col);
        OwnAt(i, 1, col) = Cell{' ', 0x6B};
      }
    }
  }

  // The screen the windows should make, composed bottom to top.
  std::vector<Cell> Composite() const {
    std::vector<Cell> screen;
    for (int row = 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col) screen.push_back(BaseCell(col, row));
    // Later windows overwrite earlier ones, shadows included. A shadow changes the attribute alone
    // and leaves the character composed so far, which is what makes it see-through.
    for (std::size_t i : order) {
      const Window& w = *windows[i];
      for (int row = 1; row <= kScreenHeight; ++row) {
        for (int col = 1; col <= kScreenWidth; ++col) {
          Cell& cell = screen[static_cast<std::size_t>((row - 1) * kScreenWidth + col - 1)];
          if (w.Covers(col, row))
            cell = OwnCell(i, col, row);
          else if (w.ShadowCovers(col, row))
            cell.attr = 0x08;
        }
      }
    }
    return screen;
  }

  // Compares the screen and every window's cells with the model.
  void Check(const std::string& where) const {
    const std::vector<Cell> want = Composite();
    int mismatches = 0;
    for (int row = 1; row <= kScreenHeight && mismatches < 5; ++row)
      for (int col = 1; col <= kScreenWidth && mismatches < 5; ++col) {
        const Cell got = kit.ScreenCell(col, row);
        const Cell exp = want[static_cast<std::size_t>((row - 1) * kScreenWidth + col - 1)];
        if (!(got == exp)) {
          ++mismatches;
          ADD_FAILURE() << where << ": screen " << col << "," << row << " is '" << got.ch << "'/"
                        << int(got.attr) << ", want '" << exp.ch << "'/" << int(exp.attr);
        }
      }
    // The screen cannot show covered or erased windows, so their interiors are read directly.
    // CellAt takes interior positions from 1, OwnCell screen positions. Reports end after five
    // mismatches, counted together with those of the screen.
    for (std::size_t i = 0; i < windows.size() && mismatches < 5; ++i) {
      if (own[i].empty()) continue;
      const Window& w = *windows[i];
      for (int row = 1; row <= w.Height(); ++row)
        for (int col = 1; col <= w.Width(); ++col)
          if (!(w.CellAt(col, row) == OwnCell(i, w.Left() + col - 1, w.Top() + row - 1)) && mismatches++ < 5)
            ADD_FAILURE() << where << ": window " << i << " cell " << row << "," << col << " differs";
    }
  }

  bool AllErasedGivesBase() const {
    for (int row = 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col)
        if (!(kit.ScreenCell(col, row) == BaseCell(col, row))) return false;
    return true;
  }

  bool IsShown(std::size_t i) const { return windows[i]->IsShown(); }
  bool EverShown(std::size_t i) const { return !own[i].empty(); }

  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  // Declared after kit, so the windows are destroyed while the kit still exists.
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<std::vector<Cell>> own;  // frame rectangle of each window, once shown
  std::vector<std::size_t> order;      // shown windows, bottom first

 private:
  void Raise(std::size_t i) {
    std::erase(order, i);
    order.push_back(i);
  }
  // Turns an interior position into an index in the row-by-row frame rectangle. Window 0 has a
  // frame 23 wide, so its interior 1,1 is (5 - 4) * 23 + (10 - 9) = 24. Row comes before column
  // here, the other way round from OwnCell.
  Cell& OwnAt(std::size_t i, int row, int col) {
    const Window& w = *windows[i];
    return own[i][static_cast<std::size_t>((w.Top() + row - 1 - w.FrameTop()) *
                                               (w.FrameRight() - w.FrameLeft() + 1) +
                                           (w.Left() + col - 1 - w.FrameLeft()))];
  }
  Cell OwnCell(std::size_t i, int col, int row) const {
    const Window& w = *windows[i];
    return own[i][static_cast<std::size_t>((row - w.FrameTop()) * (w.FrameRight() - w.FrameLeft() + 1) +
                                           (col - w.FrameLeft()))];
  }
};

// Runs one step written as a letter and a window number: S show, E erase,
// W write cells, C write through the console, U and D scroll its interior.
void RunStep(WindowStack& stack, const std::string& step, unsigned seed) {
  const std::size_t i = static_cast<std::size_t>(step[1] - '0');
  switch (step[0]) {
    case 'S':
      stack.Show(i);
      break;
    case 'E':
      stack.Erase(i);
      break;
    case 'W':
      stack.WriteCells(i, seed);
      break;
    case 'C':
      stack.ConsoleWrite(i, seed);
      break;
    case 'U':
      stack.ConsoleScroll(i, true);
      break;
    case 'D':
      stack.ConsoleScroll(i, false);
      break;
    default:
      FAIL() << "bad step " << step;
  }
}

struct StackCase {
  // Passed to GoogleTest unchanged as the test name, so it is limited to letters, digits and
  // underscores.
  const char* name;
  const char* steps;
};

class WindowStackCases : public ::testing::TestWithParam<StackCase> {};

TEST_P(WindowStackCases, ScreenFollowsTheWindowsAndComesBackWhole) {
  const StackCase& c = GetParam();
  WindowStack stack;
  std::istringstream in(c.steps);
  std::string step;
  unsigned seed = 1;
  while (in >> step) {
    RunStep(stack, step, seed++);
    stack.Check(std::string(c.name) + " after " + step);
  }
  for (std::size_t i = 0; i < kLayouts.size(); ++i) stack.Erase(i);
  EXPECT_TRUE(stack.AllErasedGivesBase()) << c.name << ": " << c.steps;
}

// Writes and scrolls come after the window's first S, as the model needs its array. In the last
// case window 4 has its right frame edge at column 79, so its shadow would span 80 and 81, the
// latter off the screen; the E0 there erases a window that was not shown.
INSTANTIATE_TEST_SUITE_P(
    Orders, WindowStackCases,
    ::testing::Values(StackCase{"nested_in_order", "S0 S1 S2 E2 E1 E0"},
                      StackCase{"bottom_first", "S0 S1 S2 E0 E2 E1"},
                      StackCase{"middle_first", "S0 S1 S2 E1 E0 E2"},
                      StackCase{"write_while_covered", "S0 S1 S2 W0 C0 W1 E1 W0 C0 E2 E0"},
                      StackCase{"scroll_while_covered", "S0 W0 S1 S2 U0 W0 D0 E1 U0 E2 D0 E0"},
                      StackCase{"under_a_shadow", "S1 S3 W3 C3 E1 W3 E3"},
                      StackCase{"reshow_keeps_contents", "S0 W0 E0 S1 S0 W0 E1 S1 E0 S0 E1 E0"},
                      StackCase{"write_while_erased", "S0 S1 E0 W0 C0 S0 E1 E0"},
                      StackCase{"shadow_off_the_edge", "S4 S0 W4 E4 S4 E0 E4"}),
    [](const ::testing::TestParamInfo<StackCase>& param) { return std::string(param.param.name); });

// Many random steps against the same model.
TEST(WindowStackRandom, ManyStepsMatchTheModel) {
  WindowStack stack;
  // The fixed seed and the raw generator output, whose sequence the C++ standard defines, make a
  // failing step reproducible. The loop stops at the first failure, before later steps can bury
  // it.
  std::mt19937 rng(20240611);
  std::string history;
  for (int n = 0; n < 1500 && !::testing::Test::HasFailure(); ++n) {
    const std::size_t i = rng() % kLayouts.size();
    const char* kinds = "SEWCUD";
    char kind = kinds[rng() % 6];
    // A window not shown yet has an empty array that OwnAt cannot index, so a write or scroll on
    // it becomes a show.
    if (kind != 'S' && kind != 'E' && !stack.EverShown(i)) kind = 'S';
    const std::string step{kind, static_cast<char>('0' + i)};
    history += step + " ";
    RunStep(stack, step, static_cast<unsigned>(rng()));
    stack.Check("random step " + std::to_string(n) + " (" + step + ")");
  }
  for (std::size_t i = 0; i < kLayouts.size(); ++i) stack.Erase(i);
  EXPECT_TRUE(stack.AllErasedGivesBase());
}

}  // namespace
}  // namespace canvaro::kit
