// The kit's screen operations, cursor shape, keys, mouse, screen buffers
// and creation failures.

#include "kit/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace canvaro::kit {
namespace {

using test::ScreenRowAttrs;
using test::ScreenRowText;

// backend and clock are declared before kit because kit is built from them, and members are
// constructed in the order of declaration and destroyed in reverse. GoogleTest makes a new fixture
// for each test, so cursor, attributes and queued input start afresh.
struct KitFixture : ::testing::Test {
  HeadlessBackend backend;
  platform::FakeClock clock;
  Kit kit{backend, clock};
  ColourSet colours{};
};

// Output window 2..6 x 2..5 (5 x 4) holding rows "abcde", "fghij", "klmno",
// "pqrst"; each case runs one operation in attribute 0x4F.
struct RegionCase {
  const char* name;
  char op;  // U scroll up, D scroll down, F fill with '*'
  // Corners are inclusive, count from 1 and are relative to the output window, not the screen. n
  // is the number of rows to scroll; the fill cases pass 0 and do not use it.
  int left, top, right, bottom, n;
  // The four window rows expected afterwards, top to bottom, each five characters wide.
  std::vector<std::string> rows;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionOps : public KitFixture, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionOps, RectanglesAreClippedToTheOutputWindow) {
  const RegionCase& c = GetParam();
  kit.SetOutputWindow(2, 2, 6, 5);
  // Nineteen letters wrap at the window's fifth column and end with 's' in column 4 of the last
  // row. The twentieth is put directly as a cell, so that no write fills the bottom right corner,
  // where a wrap could scroll the rows.
  kit.Write("abcdefghijklmnopqrs");
  kit.PutOutCell(5, 4, Cell{'t', 0x07});
  // A place away from the corners, so that an operation which moves the cursor is noticed by the
  // checks at the end.
  kit.GotoXY(3, 2);
  kit.SetTextAttr(0x4F);
  switch (c.op) {
    case 'U':
      kit.ScrollUp(c.left, c.top, c.right, c.bottom, c.n);
      break;
    case 'D':
      kit.ScrollDown(c.left, c.top, c.right, c.bottom, c.n);
      break;
    default:
      kit.Fill(c.left, c.top, c.right, c.bottom, '*');
      break;
  }
  // Window row i + 1 is screen row 2 + i, and window columns 1..5 are screen columns 2..6.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ScreenRowText(kit, 2 + i, 2, 6), c.rows[static_cast<std::size_t>(i)])
        << c.name << ", row " << i + 1;
  // The cells around the window must stay blank: the row above, the row below, and the 74 cells
  // from column 7 to 80 beside window row 2. Clipping to the screen instead of the window would
  // show here.
  EXPECT_EQ(ScreenRowText(kit, 1), std::string(80, ' ')) << c.name;
  EXPECT_EQ(ScreenRowText(kit, 6), std::string(80, ' ')) << c.name;
  EXPECT_EQ(ScreenRowText(kit, 3, 7, 80), std::string(74, ' ')) << c.name;
  EXPECT_EQ(kit.WhereX(), 3) << c.name << ": the cursor does not move";
  EXPECT_EQ(kit.WhereY(), 2) << c.name;
}

// In "up part" columns 2..3 of rows 2..4 move up one: "gh", "lm", "qr" become "lm", "qr" and
// blanks, giving "flmij", "kqrno", "p  st". Corners past the window are cut to it, so 99,99
// becomes 5,4 and a left of 0 becomes 1, while a rectangle starting at column 6 has nothing left
// to fill. A count of 0, or one equal to the height, blanks the whole rectangle.
INSTANTIATE_TEST_SUITE_P(
    Clipping, RegionOps,
    ::testing::Values(
        RegionCase{"up one", 'U', 1, 1, 5, 4, 1, {"fghij", "klmno", "pqrst", "     "}},
        RegionCase{"up part", 'U', 2, 2, 3, 4, 1, {"abcde", "flmij", "kqrno", "p  st"}},
        RegionCase{"up far corner beyond", 'U', 4, 1, 99, 99, 2, {"abcno", "fghst", "klm  ", "pqr  "}},
        RegionCase{"up zero blanks all", 'U', 1, 1, 5, 2, 0, {"     ", "     ", "klmno", "pqrst"}},
        RegionCase{"up height blanks all", 'U', 1, 3, 5, 4, 2, {"abcde", "fghij", "     ", "     "}},
        RegionCase{"down one", 'D', 1, 1, 5, 4, 1, {"     ", "abcde", "fghij", "klmno"}},
        RegionCase{"down two clipped", 'D', 5, 2, 80, 25, 2, {"abcde", "fghi ", "klmn ", "pqrsj"}},
        RegionCase{"fill", 'F', 2, 3, 3, 3, 0, {"abcde", "fghij", "k**no", "pqrst"}},
        RegionCase{"fill clipped", 'F', 0, 4, 9, 9, 0, {"abcde", "fghij", "klmno", "*****"}},
        RegionCase{"fill outside", 'F', 6, 1, 9, 9, 0, {"abcde", "fghij", "klmno", "pqrst"}}),
    [](const ::testing::TestParamInfo<RegionCase>& param) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "up one"
      // becomes "up_one". Case names must also stay distinct.
      std::string n = param.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(KitFixture, BlanksUseTheOutputAttribute) {
  kit.SetOutputWindow(1, 1, 10, 2);
  kit.SetTextAttr(0x1E);
  // Ten digits fill row 1 and "abc" wraps into row 2, which is why cell (2, 2) holds 'b' further
  // down.
  kit.Write("0123456789abc");
  kit.SetTextAttr(0x4F);
  kit.GotoXY(4, 1);
  // Blanks columns 4..10, seven cells, in the attribute current now, not the one the digits were
  // written in. The three cells left of the cursor keep 0x1E.
  kit.ClrEol();
  EXPECT_EQ(ScreenRowText(kit, 1, 1, 10), "012       ");
  EXPECT_EQ(ScreenRowAttrs(kit, 1, 1, 10), "\x1E\x1E\x1E" + std::string(7, '\x4F'));
  EXPECT_EQ(kit.WhereX(), 4);
  EXPECT_EQ(kit.AttrUnderCursor(), 0x4F);
  EXPECT_EQ(kit.OutCell(2, 2), (Cell{'b', 0x1E}));
  EXPECT_EQ(kit.OutCell(11, 1), (Cell{' ', 0x07}));
  // Clears just the two window rows and puts the cursor at (1, 1); screen row 3 keeps its 0x07.
  kit.ClrScr();
  EXPECT_EQ(ScreenRowAttrs(kit, 2, 1, 10), std::string(10, '\x4F'));
  EXPECT_EQ(ScreenRowAttrs(kit, 3, 1, 10), std::string(10, '\x07'));
  EXPECT_EQ(kit.WhereX(), 1);
  EXPECT_EQ(kit.WhereY(), 1);
}

TEST_F(KitFixture, ScreenReadsOutsideGiveABlank) {
  // Columns run from 1 to 80, so 0 and 81 are the nearest ones outside on either side.
  EXPECT_EQ(kit.ScreenCell(0, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(kit.ScreenCell(81, 1), (Cell{' ', 0x07}));
  kit.PutScreenCell(81, 26, Cell{'x', 0x70});  // ignored
  EXPECT_EQ(kit.ScreenWidth(), 80);
  EXPECT_EQ(kit.ScreenHeight(), 25);
}

TEST_F(KitFixture, CursorShapeAndAWindowThatHidesIt) {
  EXPECT_EQ(kit.GetCursorShape(), CursorShape::Normal);
  struct Case {
    CursorShape set, want;
  };
  // The order matters: setting Other leaves the shape of the case before it, so its expected value
  // is Hidden only because Hidden was set just before.
  const Case cases[] = {{CursorShape::Block, CursorShape::Block},
                        {CursorShape::Fat, CursorShape::Fat},
                        {CursorShape::Hidden, CursorShape::Hidden},
                        {CursorShape::Other, CursorShape::Hidden},  // cannot be set: stays
                        {CursorShape::Normal, CursorShape::Normal}};
  for (const Case& c : cases) {
    kit.SetCursorShape(c.set);
    EXPECT_EQ(kit.GetCursorShape(), c.want) << static_cast<int>(c.set);
  }
  // Block differs from the initial Normal, so the checks below can tell a shape that was kept from
  // one that was reset.
  kit.SetCursorShape(CursorShape::Block);
  auto w = Window::Create(kit, 5, 5, 10, 6, colours, WindowOptions{});
  ASSERT_NE(w, nullptr);
  w->SetCursorHidden(true);
  ASSERT_TRUE(w->Show());
  // The shape asked for and the shape in effect are separate. The window hides the cursor without
  // overwriting the kit's Block, so it returns once the window stops hiding it.
  EXPECT_EQ(kit.GetCursorShape(), CursorShape::Block);
  EXPECT_EQ(kit.VisibleCursorShape(), CursorShape::Hidden);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().cursorShape, CursorShape::Hidden);
  w->SetCursorHidden(false);
  // Window cell (2, 2) is screen cell (6, 6), because the window's first cell is at (5, 5).
  kit.GotoXY(2, 2);
  kit.Present();
  EXPECT_EQ(backend.LastFrame().cursorShape, CursorShape::Block);
  EXPECT_EQ(backend.LastFrame().cursorCol, 6);
  EXPECT_EQ(backend.LastFrame().cursorRow, 6);
}

TEST_F(KitFixture, WaitKeyPresentsOnlyWhenNoInputIsWaiting) {
  backend.PushKeys({'a', 'b'});
  EXPECT_EQ(kit.WaitKey(), 'a');
  EXPECT_EQ(backend.Presents(), 0) << "typed-ahead keys come without a redraw";
  EXPECT_EQ(kit.WaitKey(), 'b');
  // With the queue empty, WaitKey presents once before it asks the backend to wait. The headless
  // backend throws instead of blocking for ever, and other tests use this to get a frame drawn by
  // the wait itself.
  EXPECT_THROW(kit.WaitKey(), HeadlessInputExhausted);
  EXPECT_EQ(backend.Presents(), 1);
}

TEST_F(KitFixture, MouseMotionMovesThePointerAndClicksSetItsPlace) {
  kit.ShowMouse();
  backend.PushMouseMove(30, 12);
  backend.PushClick(key::kMouseLeft, 40, 20);
  backend.PushKey('k');
  EXPECT_EQ(kit.WaitKey(), 'k') << "motion and unasked buttons are skipped";
  // A click that WaitKey skips still moves the pointer: 40, 20 is the place of the click, not of
  // the motion before it. Passing true makes WaitKey return buttons as keys.
  EXPECT_EQ(kit.MouseX(), 40);
  EXPECT_EQ(kit.MouseY(), 20);
  backend.PushMouseMove(3, 4);
  backend.PushClick(key::kMouseRight, 5, 6);
  EXPECT_EQ(kit.WaitKey(true), key::kMouseRight);
  EXPECT_EQ(kit.MouseX(), 5);
  EXPECT_EQ(kit.MouseY(), 6);
}

TEST_F(KitFixture, MousePointerIsShownButNeverStoredInTheCells) {
  kit.SetMousePointer(0x04, 0x4F);
  kit.ShowMouse();
  // Showing twice and hiding twice below check that visibility is an on or off state and not a
  // count of calls.
  kit.ShowMouse();
  EXPECT_TRUE(kit.MouseVisible());
  backend.PushMouseMove(7, 3);
  EXPECT_THROW(kit.WaitKey(), HeadlessInputExhausted);  // shown while it waits
  const Frame& frame = backend.LastFrame();
  EXPECT_TRUE(frame.pointerVisible);
  EXPECT_EQ(frame.pointerCol, 7);
  EXPECT_EQ(frame.pointerRow, 3);
  EXPECT_EQ(frame.pointer, (Cell{0x04, 0x4F}));
  // The pointer travels in the frame's own fields, so both the kit's cell and the presented cell
  // under it stay blank.
  EXPECT_EQ(kit.ScreenCell(7, 3), (Cell{' ', 0x07}));
  EXPECT_EQ(backend.PresentedCell(7, 3), (Cell{' ', 0x07}));
  kit.HideMouse();
  kit.HideMouse();
  EXPECT_FALSE(kit.MouseVisible());
  kit.ShowMouse();
  EXPECT_TRUE(kit.MouseVisible()) << "one show after any number of hides shows it";
  kit.Present();
  EXPECT_TRUE(backend.LastFrame().pointerVisible);
}

// The pointer hides on a key, so the cell under it can be seen being
// typed, and comes back when the mouse moves or clicks.
TEST_F(KitFixture, PointerKeepsOutOfTheWayOfTyping) {
  struct Step {
    const char* name;
    bool key;  // a key, else a motion
    bool pointerShown;
  };
  // Each step starts from the pointer state the step before left, so two keys in a row check that
  // it stays hidden and the second motion that it comes back.
  const Step steps[] = {
      {"motion", false, true},   {"a key", true, false},      {"another key", true, false},
      {"motion again", false, true}, {"a key again", true, false},
  };
  kit.ShowMouse();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.key) {
      backend.PushKey('x');
      EXPECT_EQ(kit.WaitKey(), 'x');
      // A queued key is returned without a redraw, so the frame must be asked for. A motion is not
      // returned: WaitKey takes it, presents, and then throws on the empty queue.
      kit.Present();
    } else {
      backend.PushMouseMove(7, 3);
      EXPECT_THROW(kit.WaitKey(), HeadlessInputExhausted);
    }
    EXPECT_EQ(backend.LastFrame().pointerVisible, step.pointerShown);
    EXPECT_TRUE(kit.MouseVisible()) << "the kit's own show and hide are untouched";
  }
  // Hides the pointer first, so that the click is what brings it back.
  backend.PushKey('x');
  kit.WaitKey();
  backend.PushClick(key::kMouseLeft, 9, 9);
  EXPECT_EQ(kit.WaitKey(true), key::kMouseLeft);
  kit.Present();
  EXPECT_TRUE(backend.LastFrame().pointerVisible) << "a click shows it too";
}

TEST(KitWithoutMouse, PointerStaysHidden) {
  // The second argument leaves the backend without a mouse; asking to show the pointer then has no
  // effect on the frame.
  HeadlessBackend backend(true, false);
  platform::FakeClock clock;
  Kit kit(backend, clock);
  EXPECT_FALSE(kit.MousePresent());
  kit.ShowMouse();
  kit.Present();
  EXPECT_FALSE(backend.LastFrame().pointerVisible);
}

TEST_F(KitFixture, MouseHandlerOnAndOffReachesTheBackend) {
  EXPECT_TRUE(kit.MouseHandlerInstalled());
  kit.RemoveMouseHandler();
  EXPECT_FALSE(kit.MouseHandlerInstalled());
  EXPECT_FALSE(backend.MouseReporting());
  kit.InstallMouseHandler();
  EXPECT_TRUE(kit.MouseHandlerInstalled());
  EXPECT_TRUE(backend.MouseReporting());
}

TEST_F(KitFixture, OnlyChangedCellsAreMarkedDirty) {
  kit.Present();
  EXPECT_TRUE(backend.PresentedDirty(1, 1)) << "the first frame is all new";
  // Of the three cells checked next only this one changed; the mark (1, 1) had in the first frame
  // does not carry over.
  kit.PutScreenCell(10, 5, Cell{'x', 0x1E});
  kit.Present();
  EXPECT_TRUE(backend.PresentedDirty(10, 5));
  EXPECT_FALSE(backend.PresentedDirty(11, 5));
  EXPECT_FALSE(backend.PresentedDirty(1, 1));
  kit.SetOutputWindow(1, 1, 80, 25);
  kit.GotoXY(1, 25);
  // A line feed on the last row scrolls the window up one, taking the 'x' from row 5 to row 4.
  kit.Write("\n");
  kit.Present();
  EXPECT_TRUE(backend.PresentedDirty(10, 4)) << "a scroll moves the cell";
  EXPECT_EQ(backend.PresentedCell(10, 4), (Cell{'x', 0x1E}));
}

TEST_F(KitFixture, SavedRectangleComesBack) {
  // Each column gets the last digit of its number, 12 giving '2', so a rectangle restored at a
  // shifted column does not match.
  for (int col = 1; col <= 80; ++col)
    kit.PutScreenCell(col, 3, Cell{static_cast<std::uint8_t>('0' + col % 10), 0x21});
  const std::string row3 = ScreenRowText(kit, 3) + ScreenRowAttrs(kit, 3);
  auto saved = kit.SaveRect(5, 2, 20, 4);
  ASSERT_NE(saved, nullptr);
  kit.SetOutputWindow(1, 1, 80, 25);
  kit.ClrScr();
  kit.RestoreRect(*saved);
  // Columns 5..20 are the 16 characters from index 4 of the saved text. Columns 1..4 lay outside
  // the rectangle and stay cleared.
  EXPECT_EQ(ScreenRowText(kit, 3, 5, 20), row3.substr(4, 16));
  EXPECT_EQ(ScreenRowText(kit, 3, 1, 4), "    ");
}

TEST_F(KitFixture, InjectedFailureHitsTheNextCreationOnly) {
  // Two creations succeed, the third fails, and the fourth succeeds again. Windows and saved
  // rectangles draw on the same count; a count of 0 fails the very next one.
  kit.FailCreationAfter(2);
  auto first = Window::Create(kit, 1, 1, 5, 5, colours, WindowOptions{});
  auto buffer = kit.SaveRect(1, 1, 5, 5);
  auto failed = Window::Create(kit, 1, 1, 5, 5, colours, WindowOptions{});
  auto after = kit.SaveRect(1, 1, 5, 5);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(failed, nullptr);
  EXPECT_NE(after, nullptr);
  kit.FailCreationAfter(0);
  EXPECT_EQ(kit.SaveRect(1, 1, 5, 5), nullptr);
  EXPECT_TRUE(kit.AllowCreation());
}

// Idle work runs only while no key is waiting, as often as it asks and
// with the screen shown after it; once it has nothing to do the wait is for
// the key alone.
class CountedIdle : public IdleTask {
 public:
  explicit CountedIdle(std::vector<int> waits) : waits_(std::move(waits)) {}
  // Hands out the listed waits one per call, then -1 for good. 0 asks to run at once and -1 says
  // there is nothing to do.
  int IdleWaitMs() override { return asked_ < waits_.size() ? waits_[asked_++] : -1; }
  void OnIdle() override { ++ran; }
  int ran = 0;

 private:
  std::vector<int> waits_;
  std::size_t asked_ = 0;
};

TEST_F(KitFixture, IdleWorkRunsWhileNoKeyIsWaiting) {
  CountedIdle idle({0, 0});
  kit.SetIdleTask(&idle);
  backend.PushKey('a');
  EXPECT_EQ(kit.WaitKey(), 'a');
  EXPECT_EQ(idle.ran, 0) << "a key was waiting";

  // Asked twice to run at once: the second time it gets a moment's wait,
  // which the headless backend cannot give (its queue is empty).
  EXPECT_THROW(kit.WaitKey(), HeadlessInputExhausted);
  EXPECT_EQ(idle.ran, 1);

  CountedIdle done({0, -1});
  kit.SetIdleTask(&done);
  const int presents = backend.Presents();
  EXPECT_THROW(kit.WaitKey(), HeadlessInputExhausted);
  EXPECT_EQ(done.ran, 1);
  // More than one further frame: one before the idle work and at least one after it.
  EXPECT_GT(backend.Presents(), presents + 1) << "the screen is shown after the idle work";
  // The kit belongs to the fixture and outlives the local tasks, so it must not keep a pointer to
  // one.
  kit.SetIdleTask(nullptr);
}

}  // namespace
}  // namespace canvaro::kit
