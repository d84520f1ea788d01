// Loading screens in the canvaro binary in a pseudo-terminal, read back as
// the terminal shows them: a real Avatar screen named on the command line,
// the bundled welcome screen, and Alt-L with a typed name.


#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/corpus.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace canvaro::test {
namespace {

// The editor beside the sample board, in an empty directory of its own,
// opened on `screen` (a copy in that directory: the editor keeps its lock
// file beside the file it opens).
std::unique_ptr<PtyProcess> OpenEditor(const std::string& dir, const std::string& screen) {
  PtyOptions options;
  options.program = BinaryPath("app/canvaro");
  options.args = {screen};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = dir;
  return std::make_unique<PtyProcess>(options);
}

class LoadInTerminal : public ::testing::Test {
 protected:
  const TempDir temp_;
  const std::string& dir_ = temp_.path();
};

// wild1.avt: row 1 is 69 spaces in grey, then "·" dark grey, "·" grey,
// "Ansi" bright white; row 23 its 23rd line, bright white blocks.
TEST_F(LoadInTerminal, AnAvatarScreenFromTheCommandLine) {
  CANVARO_SKIP_WITHOUT_CORPUS();
  auto p = OpenEditor(dir_, temp_.Copy(test::CorpusFile("icy/wild1.avt")));
  ASSERT_TRUE(p->WaitForRowText(3, "Ansi")) << p->ScreenText();
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  EXPECT_EQ(p->RowText(3), std::string(69, ' ') + "\u00B7\u00B7Ansi\u00B7\u00B7");
  EXPECT_EQ(p->CellAt(70, 3).fg, 8);
  EXPECT_EQ(p->CellAt(71, 3).fg, 7);
  EXPECT_EQ(p->CellAt(72, 3).fg, 15);
  EXPECT_EQ(p->CellAt(72, 3).bg, 0);
  EXPECT_EQ(p->CellAt(52, 25).glyph, "\u2580");  // 0xDF
  EXPECT_EQ(p->CellAt(53, 25).glyph, "\u2588");  // 0xDB
  EXPECT_EQ(p->CellAt(53, 25).fg, 15);
  // The load leaves the cursor at the first cell and the file's last
  // attribute (bright white on black) as the current one.
  EXPECT_EQ(p->CursorCol(), 1);
  EXPECT_EQ(p->CursorRow(), 3);
  EXPECT_EQ(p->CellAt(13, 2).fg, 15);
  EXPECT_EQ(p->CellAt(13, 2).bg, 0);
  p->Send("\x1bx");
  p->Send("y");
  EXPECT_EQ(p->WaitExit(), ExitStatus::Code(0));
}

// The project's Avatar fixture (tests/fixtures/avatar_repeats.avt; the
// screen-file tests say what each line holds): row 1 "Ten" and ten full
// blocks in bright green, row 2 a full row of "=", row 23 "End" in bright
// white over the later lines.
TEST_F(LoadInTerminal, AnAvatarFixtureWithRepeatsFromTheCommandLine) {
  auto p = OpenEditor(dir_, temp_.Copy(std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/avatar_repeats.avt"));
  ASSERT_TRUE(p->WaitForRowText(25, "Row 23")) << p->ScreenText();
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  EXPECT_EQ(p->RowText(3), "Ten"
                               "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588");
  EXPECT_EQ(p->CellAt(4, 3).fg, 10);
  EXPECT_EQ(p->CellAt(13, 3).fg, 10);
  EXPECT_EQ(p->RowText(4), std::string(80, '='));
  EXPECT_EQ(p->RowText(25), "Row 23" + std::string(23, '.'));
  // The picture's last row, 27, at the bottom of the view.
  p->Send("\x1b[6;5~");
  ASSERT_TRUE(p->WaitForRowText(25, "End")) << p->ScreenText();
  EXPECT_EQ(p->RowText(24), "Row 26" + std::string(26, '.'));
  EXPECT_EQ(p->CellAt(1, 25).fg, 15);
  EXPECT_EQ(p->CellAt(1, 24).fg, 11);
  p->Send("\x1bx");
  p->Send("y");
  EXPECT_EQ(p->WaitExit(), ExitStatus::Code(0));
}

// A board menu as version control leaves it (tests/fixtures/
// menu_after_lf_conversion.ans: LF line ends, a SAUCE record whose size is
// 23 bytes too large): the terminal shows its arrows and bars as the
// characters they are, and nothing of its record.
TEST_F(LoadInTerminal, AMenuAfterALineEndConversionShowsItsArrowsAndNoRecord) {
  auto p =
      OpenEditor(dir_, temp_.Copy(std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/menu_after_lf_conversion.ans"));
  ASSERT_TRUE(p->WaitForRowText(3, " Main menu")) << p->ScreenText();
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  std::string bars;
  for (int i = 0; i < 20; ++i) bars += "\u25AC";  // 0x16
  EXPECT_EQ(p->RowText(4), bars);
  EXPECT_EQ(p->RowText(24), "\u2191\u2193: move   \u25C4\u2518: select   Esc: back");
  EXPECT_EQ(p->CellAt(1, 24).fg, 14);
  EXPECT_EQ(p->CellAt(1, 25).glyph, "\u25AC");
  EXPECT_EQ(p->CellAt(1, 25).fg, 3);
  EXPECT_EQ(p->ScreenText().find("SAUCE"), std::string::npos) << p->ScreenText();
  EXPECT_EQ(p->ScreenText().find("COMNT"), std::string::npos) << p->ScreenText();
  p->Send("\x1bx");
  p->Send("y");
  EXPECT_EQ(p->WaitExit(), ExitStatus::Code(0));
}

TEST_F(LoadInTerminal, TheWelcomeScreen) {
  auto p = OpenEditor(dir_, temp_.Copy(std::string(CANVARO_SOURCE_DIR) + "/examples/welcome.ans"));
  ASSERT_TRUE(p->WaitForText("Welcome to Canvaro")) << p->ScreenText();
  ASSERT_TRUE(p->WaitSettled()) << p->ScreenText();
  EXPECT_NE(p->RowText(4).find("[ Welcome ]"), std::string::npos) << p->ScreenText();
  EXPECT_NE(p->RowText(15).find("Welcome to Canvaro"), std::string::npos) << p->ScreenText();
  EXPECT_NE(p->RowText(18).find("Alt-L Load"), std::string::npos) << p->ScreenText();
  EXPECT_EQ(p->CellAt(8, 4).glyph, "\u2554");  // the box's corner, 0xC9
  EXPECT_EQ(p->CellAt(8, 4).fg, 15);
  EXPECT_EQ(p->CellAt(8, 4).bg, 1);
}

TEST_F(LoadInTerminal, AltLLoadsATypedName) {
  std::ofstream(dir_ + "/second.ans", std::ios::binary) << "\x1b[1;33;44mSECOND SCREEN";
  auto p = OpenEditor(dir_, dir_ + "/blank.ans");
  ASSERT_TRUE(p->WaitForRowText(1, "Press Alt-H for Help")) << p->ScreenText();
  p->Send("\x1bl");
  ASSERT_TRUE(p->WaitForText("FileName: ")) << p->ScreenText();
  p->Send("\x19");  // Ctrl-Y empties the field
  p->Send(dir_ + "/second.ans\r");
  ASSERT_TRUE(p->WaitForRowText(3, "SECOND SCREEN")) << p->ScreenText();
  EXPECT_EQ(p->CellAt(1, 3).fg, 14);
  EXPECT_EQ(p->CellAt(1, 3).bg, 1);
}

// A file that opens but cannot be read, loaded over typed work: the work
// stays, the title row says why, and a hang-up still writes the unsaved
// picture to the recovery file.
TEST_F(LoadInTerminal, AFailedLoadKeepsTheUnsavedWork) {
  auto p = OpenEditor(dir_, dir_ + "/blank.ans");
  ASSERT_TRUE(p->WaitForRowText(1, "Press Alt-H for Help")) << p->ScreenText();
  p->Send("Unsaved work");
  ASSERT_TRUE(p->WaitForRowText(3, "Unsaved work")) << p->ScreenText();
  p->Send("\x1bl");
  ASSERT_TRUE(p->WaitForText("FileName: ")) << p->ScreenText();
  p->Send("\x19/proc/self/mem\r");
  ASSERT_TRUE(p->WaitForText("Unsaved changes - load anyway?")) << p->ScreenText();
  p->Send("y");
  ASSERT_TRUE(p->WaitForRowText(1, "mem not loaded: input/output error")) << p->ScreenText();
  EXPECT_EQ(p->RowText(3), "Unsaved work");
  p->Hangup();
  EXPECT_EQ(p->WaitExit(10s), ExitStatus::Signal(SIGHUP));
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/blank.ans.save"));
  EXPECT_NE(RecoveryFileText(dir_ + "/blank.ans.save").value_or("").find("Unsaved work"), std::string::npos);
}

}  // namespace
}  // namespace canvaro::test
