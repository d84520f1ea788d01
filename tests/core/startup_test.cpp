// Start-up and shutdown of the editor: the screen it opens on, the state
// it starts with, the windows it cannot do without, and what exit gives
// back.

#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
using test::EditorHarnessOptions;
using test::RunEnd;

// Brings the editor up in a fresh harness for each case and checks its first state, its failures
// and what it leaves on exit. The result of Start tests false when the editor comes up and equals
// the exit code when it cannot. Conditions a test needs, such as the display type, a forced window
// failure or an earlier cursor shape, are set before Start. The exit tests type something, run the
// queue and then call Shutdown.
TEST(Startup, OpensOnABlankEditAreaWithTheCursorAtTheTopLeft) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  for (int row = 1; row <= kEditRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(h.EditRowText(row), std::string(kEditCols, ' '));
    EXPECT_EQ(h.EditRowAttrs(row), std::string(kEditCols, '\x03'));
  }
  EXPECT_EQ(h.CursorCol(), 1);
  EXPECT_EQ(h.CursorRow(), 1);
  EXPECT_EQ(h.kit.GetCursorShape(), kit::CursorShape::Block);
  EXPECT_EQ(h.Beeps(), 0);
}

TEST(Startup, StateWhenTheEditLoopBegins) {
  EditorHarness h;
  ASSERT_FALSE(h.Start());
  EXPECT_EQ(h.editor.Typing(), TypingMode::Overwrite);
  EXPECT_EQ(h.editor.CharSet(), 1);
  EXPECT_EQ(h.editor.LineStyle(), kDrawingOff);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(h.editor.LastArea(), (Area{1, 1, 1, 1}));
  EXPECT_EQ(h.editor.CharSetTable()[0], "\xDA\xBF\xC0\xD9\xC4\xB3\xC3\xB4\xC1\xC2");
}

TEST(Startup, CurrentAttributeIsTheTextPairOfTheDialogScheme) {
  struct Case {
    bool colour;
    std::uint8_t attr;
  };
  for (const Case& c : {Case{true, 0x1E}, Case{false, 0x0F}}) {
    SCOPED_TRACE(c.colour ? "colour display" : "monochrome display");
    EditorHarnessOptions options;
    // Set before the harness is built, because the options are moved into its constructor.
    options.colour = c.colour;
    EditorHarness h(std::move(options));
    ASSERT_FALSE(h.Start());
    EXPECT_EQ(h.editor.CurrentAttribute(), c.attr);
  }
}

TEST(Startup, AWindowThatCannotBeCreatedBeepsFourTimesAndEnds) {
  struct Case {
    const char* name;
    int successes;  // creations that succeed before the failing one
    int exitCode;
  };
  // The counts also pin the creation order: with 0 the first creation fails, which is the edit
  // window and gives 15; with 1 that one succeeds and the status line fails with 16.
  const Case cases[] = {{"edit window", 0, 15}, {"status line", 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.kit.FailCreationAfter(c.successes);
    EXPECT_EQ(h.Start(), c.exitCode);
    EXPECT_EQ(h.Beeps(), 4);
  }
}

TEST(Startup, ShutdownRestoresTheStartCursorShapeAndAttribute) {
  struct Case {
    kit::CursorShape atStart, atExit;
  };
  // Hidden is the one shape not given back: exit turns it into Normal, so the cursor is visible
  // again. The editor itself runs with Block, so the Normal and Fat rows are the ones that show a
  // real restore.
  const Case cases[] = {
      {kit::CursorShape::Normal, kit::CursorShape::Normal},
      {kit::CursorShape::Fat, kit::CursorShape::Fat},
      {kit::CursorShape::Block, kit::CursorShape::Block},
      {kit::CursorShape::Hidden, kit::CursorShape::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.atStart));
    EditorHarness h;
    // The units are started separately so that the shape and attribute can be set before Start,
    // which makes them the values Shutdown has to bring back.
    h.StartUnits();
    h.kit.SetCursorShape(c.atStart);
    h.kit.SetTextAttr(0x07);
    ASSERT_FALSE(h.Start());
    h.Type("abc");
    h.Run();
    EXPECT_EQ(h.Shutdown(), 0);
    EXPECT_EQ(h.kit.GetCursorShape(), c.atExit);
    EXPECT_EQ(h.kit.TextAttr(), 0x07);
  }
}

TEST(Startup, AfterExitTheScreenIsTheClearedScreen) {
  EditorHarness h;
  h.StartUnits();
  h.kit.SetTextAttr(0x07);
  // A marked cell from before the start: exit must leave it blank with attribute 0x07, which shows
  // that the earlier screen contents are not brought back and that the clearing uses the starting
  // attribute.
  h.kit.PutScreenCell(5, 5, kit::Cell{'X', 0x4F});
  ASSERT_FALSE(h.Start());
  h.Type("hello");
  h.Run();
  h.Shutdown();
  for (int row = 1; row <= kit::kScreenHeight; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(h.ScreenRowText(row), std::string(kit::kScreenWidth, ' '));
    EXPECT_EQ(h.ScreenRowAttrs(row), std::string(kit::kScreenWidth, '\x07'));
  }
}

}  // namespace
}  // namespace canvaro::core
