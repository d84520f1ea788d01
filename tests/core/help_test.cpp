// The help screen: its frame and 23 rows exactly, one key closing it
// without being passed on, and the screen it covered coming back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "support/editor_harness.h"
#include "support/expected_help.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
using test::kExpectedHelp;
using test::RunEnd;
namespace key = kit::key;

// Opens the help with Alt-H and reads the frame the backend last presented, which still shows the
// help when the queued keys run out while it waits. The fixture fills the edit area with a pattern
// and puts the cursor at (33, 11), so the tests can tell whether the covered screen and cursor
// come back. A second key queued after Alt-H closes the help. The last test builds its own
// harness, because there the window creation has to fail.
constexpr kit::KeyWord kAltH = 0x2300;


struct Help : ::testing::Test {
  EditorHarness h;
  void SetUp() override {
    ASSERT_FALSE(h.Start());
    h.FillPattern();
    h.SetCursor(33, 11);
    h.Run();
  }
  // A row of the screen as last shown (while the help waits for its key).
  std::string ShownRow(int row, int left = 1, int right = 80) {
    std::string text;
    for (int col = left; col <= right; ++col) text.push_back(static_cast<char>(h.backend.PresentedCell(col, row).ch));
    return text;
  }
  std::string ShownAttrs(int row, int left = 1, int right = 80) {
    std::string attrs;
    for (int col = left; col <= right; ++col)
      attrs.push_back(static_cast<char>(h.backend.PresentedCell(col, row).attr));
    return attrs;
  }
};

TEST_F(Help, ShowsTheCommandKeysInADoubleFrameOverTheWholeScreen) {
  h.Press({kAltH});  // the queue runs out while the help waits
  EXPECT_EQ(ShownRow(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(ShownRow(25), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(ShownAttrs(1), std::string(80, '\x1F'));
  for (int row = 2; row <= 24; ++row) {
    SCOPED_TRACE(row);
    // The table counts from 0 and the help text starts on screen row 2, so row 24 reads entry 22.
    // Entries shorter than the 78 columns between the side borders are padded with blanks.
    std::string expected = kExpectedHelp[row - 2];
    expected.resize(78, ' ');
    EXPECT_EQ(ShownRow(row, 2, 79), expected);
    EXPECT_EQ(ShownAttrs(row, 2, 79), std::string(78, '\x1E'));
    EXPECT_EQ(ShownRow(row, 1, 1), "\xBA");
    EXPECT_EQ(ShownRow(row, 80, 80), "\xBA");
  }
  EXPECT_EQ(h.backend.LastFrame().cursorShape, kit::CursorShape::Hidden);
}

TEST_F(Help, AnyKeyClosesItAndIsNotPassedOn) {
  struct Case {
    const char* name;
    kit::KeyWord key;
  };
  const Case cases[] = {
      {"a letter", 'x'},       {"Esc", key::kEsc},   {"F1", key::F(1)},
      {"an arrow", key::kLeft}, {"Enter", key::kEnter}, {"Alt-X", 0x2D00},
  };
  // One snapshot serves all the cases, as they share one editor: a closing key that was passed on,
  // such as the typed x, would change the screen and also fail the cases after it.
  const std::string before = h.ScreenSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::RunResult result = h.Press({kAltH, c.key});
    EXPECT_EQ(result.end, RunEnd::InputExhausted);
    EXPECT_EQ(h.ScreenSnapshot(), before);
    EXPECT_EQ(h.CursorCol(), 33);
    EXPECT_EQ(h.CursorRow(), 11);
    EXPECT_EQ(h.kit.VisibleCursorShape(), kit::CursorShape::Block);
  }
}

TEST_F(Help, OpensAgainAfterItWasClosed) {
  // Down only closes the first help, so the second Alt-H reaches the editor as a command instead
  // of being used up as the closing key.
  h.Press({kAltH, key::kDown, kAltH});
  EXPECT_EQ(ShownRow(2, 2, 79).substr(0, 50), kExpectedHelp[0]);
}

TEST_F(Help, AMouseClickDoesNotCloseIt) {
  h.Keys({kAltH});
  h.LeftClick(40, 12);
  h.RightClick(40, 12);
  h.Run();
  // The equality holds only if entry 0 is exactly 50 characters long, since the shown row is cut
  // to that length.
  EXPECT_EQ(ShownRow(2, 2, 79).substr(0, 50), kExpectedHelp[0]);
  EXPECT_EQ(h.CursorCol(), 33);
  EXPECT_EQ(h.CursorRow(), 11);
}

TEST(HelpWindow, WhenItCannotBeCreatedNothingIsShown) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  // Has to follow Start, which needs to create windows of its own; from here on the next creation
  // fails.
  h.kit.FailCreationAfter(0);
  h.Press({kAltH, 'q'});
  // No help and no message: the key after Alt-H is typed.
  EXPECT_EQ(h.EditRowText(1, 1, 2), "q ");
  EXPECT_EQ(h.CursorCol(), 2);
  EXPECT_EQ(h.Beeps(), 0);
  EXPECT_EQ(h.kit.VisibleCursorShape(), kit::CursorShape::Block);
}

}  // namespace
}  // namespace canvaro::core
