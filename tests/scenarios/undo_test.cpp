// Undo and redo in a terminal: two lines typed, taken back one run of
// typing at a time with Alt-Backspace and F11, one done again with F12,
// saved and left; the "*" of unsaved changes follows on the title row.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

constexpr char kAltBackspace[] = "\x1b\x7f";
constexpr char kF11[] = "\x1b[23~";
constexpr char kF12[] = "\x1b[24~";

class Undo : public Scenario {};

TEST_F(Undo, DrawUndoRedoSaveAndLeave) {
  ASSERT_NO_FATAL_FAILURE(Start({"undo.ans"}));
  const auto rowIs = [&](int row, const std::string& text) {
    return p().WaitUntil([&] { return p().RowText(row) == text; });
  };
  EXPECT_EQ(p().RowText(1).substr(44, 1), " ");

  p().Send(std::string("Hello world") + kEnter + "second line");
  ASSERT_TRUE(p().WaitForRowText(4, "second line")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(1).substr(44, 1), "*") << p().ScreenText();

  // Each line was one run of typing: one undo takes back a whole line and
  // puts the cursor where the line began.
  p().Send(kAltBackspace);
  ASSERT_TRUE(rowIs(4, "")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(3), "Hello world");
  EXPECT_EQ(p().CursorCol(), 1);
  EXPECT_EQ(p().CursorRow(), 4);
  p().Send(kF11);
  ASSERT_TRUE(rowIs(3, "")) << p().ScreenText();
  Settle();
  // Back to the screen as it was opened: no unsaved changes.
  EXPECT_EQ(p().RowText(1).substr(44, 1), " ") << p().ScreenText();
  EXPECT_EQ(p().Bells(), 0);

  // Redo brings the first line back; nothing was drawn on the second.
  p().Send(kF12);
  ASSERT_TRUE(rowIs(3, "Hello world")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(4), "");
  EXPECT_EQ(p().RowText(1).substr(44, 1), "*");
  EXPECT_EQ(p().CursorCol(), 12);
  EXPECT_EQ(p().CursorRow(), 3);

  // A new change drops the redo step of the second line: F12 beeps.
  p().Send("!");
  ASSERT_TRUE(p().WaitForRowText(3, "Hello world!")) << p().ScreenText();
  p().Send(kF12);
  ASSERT_TRUE(p().WaitUntil([&] { return p().Bells() == 1; })) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(4), "");

  // Saved as plain text, the line as it stands now.
  ASSERT_NO_FATAL_FAILURE(SaveWith("UNDO.ASC", kHome, Repeat(kRight, 11), "", "UNDO.ASC"));
  const DirectoryContents written = ContentsOf(dir().path());
  ASSERT_EQ(written.count("UNDO.ASC"), 1u);
  EXPECT_EQ(written.at("UNDO.ASC").substr(0, 12), "Hello world!");
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
}

}  // namespace
}  // namespace canvaro::test
