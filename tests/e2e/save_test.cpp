// Alt-S in the real editor in a pseudo-terminal: the prompt, the marking
// prompts, the action menu, and the file that comes out.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace canvaro::test {
namespace {

// The editor beside the sample board on a blank edit area in `dir`.
PtyOptions BlankEditor(const std::string& dir) {
  PtyOptions options;
  options.program = BinaryPath("app/canvaro");
  options.args = {dir + "/blank.ans"};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = dir;
  return options;
}

TEST(SaveInTerminal, AltSWritesTheMarkedArea) {
  const TempDir temp;
  const std::string& dir = temp.path();
  {
    PtyProcess p(BlankEditor(dir));
    ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();

    p.Send("Hi");
    ASSERT_TRUE(p.WaitForRowText(3, "Hi")) << p.ScreenText();
    p.Send("\x1bs");  // Alt-S
    ASSERT_TRUE(p.WaitForRowText(1, "FileName: " + dir + "/blank")) << p.ScreenText();
    p.Send("\x19pic.ans\r");  // Ctrl-Y clears the offered name; the name stays as typed
    ASSERT_TRUE(p.WaitForRowText(1, "Move to upper left corner and press enter")) << p.ScreenText();
    p.Send("\x1b[H\r");  // Home, Enter
    ASSERT_TRUE(p.WaitForRowText(1, "Move to lower right corner and press enter")) << p.ScreenText();
    p.Send("\x1b[C\r");  // Right, Enter
    ASSERT_TRUE(p.WaitForText("[ Action ]")) << p.ScreenText();
    p.Send("\r");
    ASSERT_TRUE(p.WaitUntil([&] { return std::filesystem::exists(dir + "/pic.ans"); })) << p.ScreenText();
    // The title row says what was written until the next key.
    ASSERT_TRUE(p.WaitForText("Saved pic.ans")) << p.ScreenText();
    EXPECT_EQ(p.RowText(1).find("Press Alt-H for Help"), std::string::npos) << p.ScreenText();
    p.Send("\x1b[D");  // Left
    ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "Hi") << "the highlight is gone";
    EXPECT_EQ(p.CellAt(1, 3).bg, 1);
  }
  // "Hi" in the start attribute 0x1E (yellow on blue), from the assumed 3.
  EXPECT_EQ(ReadWholeFile(dir + "/pic.ans"), "\x1b[1;33;44mHi\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/PIC.ANS"));
}

// A cell the format cannot carry: Alt-P's Clear Screen code, a form feed,
// saved as .ANS. The title row counts it in place of the plain message.
TEST(SaveInTerminal, ACellThatActsAsACodeIsCounted) {
  const TempDir temp;
  const std::string& dir = temp.path();
  PtyProcess p(BlankEditor(dir));
  ASSERT_TRUE(p.WaitForRowText(1, "Press Alt-H for Help")) << p.ScreenText();
  p.Send("Go");
  ASSERT_TRUE(p.WaitForRowText(3, "Go")) << p.ScreenText();
  p.Send("\x1bp");  // Alt-P
  ASSERT_TRUE(p.WaitForText("Clear Screen")) << p.ScreenText();
  p.Send("\x1b[B\x1b[B\r");  // Down, Down: the seventh code, Clear Screen
  ASSERT_TRUE(p.WaitForRowText(3, "Go\u2640")) << p.ScreenText();
  p.Send("\x1bs");
  ASSERT_TRUE(p.WaitForRowText(1, "FileName: ")) << p.ScreenText();
  p.Send("\x19pic.ans\r");
  ASSERT_TRUE(p.WaitForRowText(1, "Move to upper left corner and press enter")) << p.ScreenText();
  p.Send("\x1b[H\r");  // Home, Enter
  ASSERT_TRUE(p.WaitForRowText(1, "Move to lower right corner and press enter")) << p.ScreenText();
  p.Send("\x1b[C\x1b[C\r");  // Right, Right, Enter
  ASSERT_TRUE(p.WaitForText("[ Action ]")) << p.ScreenText();
  p.Send("\r");
  ASSERT_TRUE(p.WaitForText("Saved pic.ans; 1 cell acts as code")) << p.ScreenText();
  EXPECT_EQ(ReadWholeFile(dir + "/pic.ans"), "\x1b[1;33;44mGo\x0c\r\n");
}

}  // namespace
}  // namespace canvaro::test
