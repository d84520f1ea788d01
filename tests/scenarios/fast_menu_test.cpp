// The fast menu (Esc) for each of its twenty-one items: the item is chosen
// with the arrow keys and Enter, its command runs as its own key would run
// it, and the editor is back afterwards.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "scenarios/scenario.h"

namespace canvaro::test {
namespace {

using namespace keys;

constexpr char kMarkingPrompt[] = "Move to upper left corner and press enter";

struct FastMenuCase {
  int item;
  const char* text;        // as the menu shows it
  const char* shows;       // what the command shows, or "" for nothing
  const char* closeKeys;   // what leaves it
  bool pictureKept;        // the edit area as before
  void (*check)(const PtyProcess&);  // the command's effect afterwards
  bool exits = false;
  int bells = 0;
};

void PrintTo(const FastMenuCase& c, std::ostream* os) { *os << c.item << " \"" << c.text << "\""; }

// The status row's sample of the current attribute.
void SampleIs(const PtyProcess& p, int fg, int bg, bool blink) {
  const ScreenCell sample = p.CellAt(13, 2);
  EXPECT_EQ(sample.fg, fg);
  EXPECT_EQ(sample.bg, bg);
  EXPECT_EQ(sample.blink, blink);
}

void Nothing(const PtyProcess&) {}

const FastMenuCase kFastMenuCases[] = {
    {1, "   Attribute Selection", "[ Pick Colour ]", kEsc, true,
     [](const PtyProcess& p) { SampleIs(p, 14, 1, false); }},
    {2, "   Toggle Blinking", "", "", true, [](const PtyProcess& p) { SampleIs(p, 14, 1, true); }},
    {3, "   Toggle Intensity", "", "", true, [](const PtyProcess& p) { SampleIs(p, 6, 1, false); }},
    {4, "   Reverse color attribute", "", "", true, [](const PtyProcess& p) { SampleIs(p, 1, 6, true); }},
    {5, "   Fill area with attribute", kMarkingPrompt, kEsc, true, Nothing},
    {6, "   Copy area of the screen", kMarkingPrompt, kEsc, true, Nothing},
    {7, "   Move area of the screen", kMarkingPrompt, kEsc, true, Nothing},
    {8, "   Insert a blank line", "", "", false,
     [](const PtyProcess& p) {
       EXPECT_EQ(p.RowText(3), "");
       EXPECT_EQ(p.RowText(4), "abc");
     }},
    {9, "   Delete current line", "", "", false,
     [](const PtyProcess& p) {
       EXPECT_EQ(p.RowText(3), "");
       EXPECT_EQ(p.RowText(4), "");
     }},
    {10, "   Clear area of the screen", kMarkingPrompt, kEsc, true, Nothing},
    {11, "   Pick BBS Screen Code", "[ Norbix Control Codes ]", kEsc, true, Nothing},
    {12, "   Get extended char set", "[ Ext Char Set ]", kEsc, true, Nothing},
    {13, "   Enclose area in box frame", kMarkingPrompt, kEsc, true, Nothing},
    {14, "   Load a screen file", "FileName: ", kEsc, true, Nothing},
    {15, "   Save a screen file", "FileName: ", kEsc, true, Nothing},
    {16, "   Help", "Command Keys for Canvaro", "x", true, Nothing},
    {17, "   Shell to Dos", "Shell running", kEnter, true, Nothing},
    {18, "   Exit from Canvaro", "[ Exit Canvaro ]", "y", true, Nothing, true},
    {19, "   Undo", "", "", false, [](const PtyProcess& p) { EXPECT_EQ(p.RowText(3), ""); }},
    // Nothing was undone: nothing to redo, one beep.
    {20, "   Redo", "", "", true, Nothing, false, 1},
    {21, "   Screen title and author", "[ Screen Title and Author ]", kEsc, true, Nothing},
};

// The shell that Alt-J runs: it says so, waits for a line and leaves a
// mark in its working directory, the editor's.
constexpr char kShell[] =
    "#!/bin/sh\n"
    "echo 'Shell running'\n"
    "read line\n"
    "echo ran > marker\n";

class FastMenu : public Scenario, public ::testing::WithParamInterface<FastMenuCase> {
 protected:
  TempDir shellDir_;
};

TEST_P(FastMenu, ItemRunsItsCommand) {
  const FastMenuCase& c = GetParam();
  const std::string shell = shellDir_.Write("shell.sh", kShell);
  ASSERT_EQ(chmod(shell.c_str(), 0755), 0);
  ASSERT_NO_FATAL_FAILURE(Start({"menu.ans"}, {"COMSPEC=" + shell}));
  p().Send("abc");
  ASSERT_TRUE(p().WaitForRowText(3, "abc")) << p().ScreenText();
  Settle();
  const Picture before = PictureOf(p());

  p().Send(kEsc);
  ASSERT_TRUE(p().WaitForText("[ Canvaro Fast Menu ]")) << p().ScreenText();
  EXPECT_EQ(p().CellAt(26, 3).bg, 3) << "the menu opens on its first item";
  p().Send(Repeat(kDown, c.item - 1));
  // The item's row of the menu, highlighted.
  ASSERT_TRUE(p().WaitUntil([&] { return p().CellAt(26, 2 + c.item).bg == 3; })) << p().ScreenText();
  EXPECT_NE(p().RowText(2 + c.item).find(c.text), std::string::npos) << p().ScreenText();
  p().Send(kEnter);
  if (*c.shows != '\0') {
    ASSERT_TRUE(p().WaitForText(c.shows, 10s)) << p().ScreenText();
    p().Send(c.closeKeys);
  }
  if (c.exits) {
    EXPECT_EQ(p().WaitExit(), ExitStatus::Code(0));
    EXPECT_TRUE(p().TerminalRestored());
    EXPECT_EQ(ContentsOf(dir().path()), DirectoryContents{});
    return;
  }
  ASSERT_TRUE(p().WaitUntil([&] {
    return p().AltScreen() && p().RowText(1).find("Press Alt-H for Help") != std::string::npos &&
           p().ScreenText().find("Canvaro Fast Menu") == std::string::npos;
  }, 10s)) << p().ScreenText();
  Settle();
  if (c.pictureKept) {
    EXPECT_EQ(PictureDifferences(PictureOf(p()), before), "");
  }
  c.check(p());
  EXPECT_EQ(p().Bells(), c.bells);
  ASSERT_NO_FATAL_FAILURE(LeaveWithAltX());
  const DirectoryContents written =
      c.item == 17 ? DirectoryContents{{"marker", "ran\n"}} : DirectoryContents{};
  EXPECT_EQ(ContentsOf(dir().path()), written);
}

INSTANTIATE_TEST_SUITE_P(Items, FastMenu, ::testing::ValuesIn(kFastMenuCases));

}  // namespace
}  // namespace canvaro::test
