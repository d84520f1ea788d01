// Loading a screen with Alt-L through the directory pick list, and the
// help screen.

#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

class LoadAndHelp : public Scenario {};

TEST_F(LoadAndHelp, LoadThroughTheDirectoryPickList) {
  dir().Write("ONE.ANS", "\x1b[1;32mOne\r\n");
  dir().MakeDir("screens");
  dir().Write("screens/TWO.ANS", "\x1b[1;33;44mTwo\x1b[0m here\r\n\x1b[31mred");
  dir().Write("screens/NOTES.TXT", "not a screen file");
  const DirectoryContents before = ContentsOf(dir().path());
  ASSERT_NO_FATAL_FAILURE(Start({"new.ans"}));
  ASSERT_EQ(p().RowText(3), "");

  // The prompt offers the screens of the current file's directory.
  p().Send(Alt('l'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName: ")) << p().ScreenText();
  EXPECT_EQ(p().RowText(1), "FileName: " + dir().path() + "/*.A??");
  p().Send(kEnter);
  // Files first, then the directories, the parent last.
  ASSERT_TRUE(p().WaitForText("screens/")) << p().ScreenText();
  Settle();
  const std::string firstRow = p().RowText(6);
  EXPECT_NE(firstRow.find("ONE.ANS"), std::string::npos) << p().ScreenText();
  EXPECT_LT(firstRow.find("ONE.ANS"), firstRow.find("screens/")) << firstRow;
  EXPECT_LT(firstRow.find("screens/"), firstRow.find("../")) << firstRow;
  EXPECT_EQ(p().ScreenText().find("NOTES"), std::string::npos) << p().ScreenText();

  // Into screens/, where only the file that matches the mask shows.
  p().Send(std::string(kRight) + kEnter);
  ASSERT_TRUE(p().WaitForText("TWO.ANS")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().ScreenText().find("ONE.ANS"), std::string::npos) << p().ScreenText();
  EXPECT_EQ(p().ScreenText().find("NOTES"), std::string::npos) << p().ScreenText();
  p().Send(kEnter);

  // The screen as its codes draw it; its last colour becomes the current
  // attribute.
  // The title row says which file is open until the next key.
  ASSERT_TRUE(p().WaitForRowText(4, "red")) << p().ScreenText();
  ASSERT_TRUE(p().WaitForRowText(1, "Editing TWO.ANS")) << p().ScreenText();
  Settle();
  EXPECT_EQ(p().RowText(3), "Two here");
  EXPECT_EQ(p().RowText(4), "red");
  EXPECT_EQ(p().CellAt(1, 3).fg, 14);
  EXPECT_EQ(p().CellAt(1, 3).bg, 1);
  EXPECT_EQ(p().CellAt(5, 3).fg, 7);
  EXPECT_EQ(p().CellAt(5, 3).bg, 0);
  EXPECT_EQ(p().CellAt(1, 4).fg, 4);
  EXPECT_EQ(p().CellAt(13, 2).fg, 4);
  EXPECT_EQ(p().CellAt(13, 2).bg, 0);
  EXPECT_NE(p().RowText(2).find("(  1,  1)"), std::string::npos) << p().RowText(2);
  const Picture loaded = PictureOf(p());

  // The next load offers the loaded file's directory; Esc loads nothing.
  p().Send(Alt('l'));
  ASSERT_TRUE(p().WaitForRowText(1, "FileName: ")) << p().ScreenText();
  EXPECT_EQ(p().RowText(1), "FileName: " + dir().path() + "/screens/*.A??");
  p().Send(kEsc);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), loaded), "");
  EXPECT_EQ(p().Bells(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), before);
}


TEST_F(LoadAndHelp, HelpScreenAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start({"help.ans"}));
  p().Send(std::string("Before help") + kEnter + "  second row");
  ASSERT_TRUE(p().WaitForRowText(4, "  second row")) << p().ScreenText();
  Settle();
  const Picture before = PictureOf(p());
  const int col = p().CursorCol(), row = p().CursorRow();

  p().Send(Alt('h'));
  ASSERT_TRUE(p().WaitForText("Command Keys for Canvaro")) << p().ScreenText();
  Settle();
  // The whole screen: a double frame round the 23 rows of text.
  ExpectHelpRows(p());
  EXPECT_EQ(p().RowText(25), "\u255A" + Repeat("\u2550", 78) + "\u255D");
  EXPECT_EQ(p().CellAt(28, 2).fg, 14) << "text yellow on blue";
  EXPECT_EQ(p().CellAt(28, 2).bg, 1);
  EXPECT_EQ(p().CellAt(1, 1).fg, 15) << "frame bright white on blue";
  EXPECT_EQ(p().CellAt(1, 1).bg, 1);
  EXPECT_FALSE(p().CursorVisible());

  // An extended key closes it and does nothing else.
  p().Send(kDown);
  ASSERT_TRUE(p().WaitForRowText(1, "Press Alt-H for Help")) << p().ScreenText();
  Settle();
  EXPECT_EQ(PictureDifferences(PictureOf(p()), before), "");
  EXPECT_EQ(p().CursorCol(), col);
  EXPECT_EQ(p().CursorRow(), row);
  EXPECT_TRUE(p().CursorVisible());
  EXPECT_EQ(p().CursorShape(), 1);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
}

}  // namespace
}  // namespace canvaro::test
