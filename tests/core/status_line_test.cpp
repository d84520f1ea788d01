// The status line: the title row and the status row as they open, the
// refreshed columns, and the commands that change the current attribute.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "support/editor_harness.h"

namespace canvaro::core {
namespace {

using test::EditorHarness;
namespace key = kit::key;

constexpr kit::KeyWord kAltU = key::Alt('U');
constexpr kit::KeyWord kAltB = key::Alt('B');
constexpr kit::KeyWord kAltR = key::Alt('R');
constexpr kit::KeyWord kAltI = key::Alt('I');

struct StatusLine : ::testing::Test {
  EditorHarness h;
  // Start has to return false; if it does not, the fatal assertion in SetUp keeps the test body
  // from running on an editor that did not open.
  void SetUp() override { ASSERT_FALSE(h.Start()); }
  std::string Row(int row, int left, int right) { return h.ScreenRowText(row, left, right); }
};

TEST_F(StatusLine, TitleRowAsItOpens) {
  const std::string title = h.ScreenRowText(1);
  EXPECT_EQ(title.substr(0, 15), "  Canvaro v3.00");
  EXPECT_EQ(title.substr(58, 20), "Press Alt-H for Help");
  // Offsets into the string count from 0 and screen columns from 1, so offset 43 is column 44. The
  // blank stretch, columns 44 to 58, takes in columns 46 to 51, where LineStyleSample later
  // expects the six drawing characters.
  EXPECT_EQ(title.substr(43, 15), std::string(15, ' '));
  EXPECT_EQ(title.substr(78), "  ");
  EXPECT_EQ(h.ScreenRowAttrs(1), std::string(80, '\x1F'));
}

TEST_F(StatusLine, StatusRowAsItOpens) {
  // Run goes on until the queued keys are used up. With none queued, it brings the editor to the
  // point where it waits for a key, with the status row filled in.
  h.Run();
  // The ten characters of set 1 stand after "1=" .. "10=".
  std::string expected = "  (  1,  1) Colour  Ovr  Set  1    1=  2=  3=  4=  5=  6=  7=  8=  9=  10=  ";
  const std::string set1 = "\xDA\xBF\xC0\xD9\xC4\xB3\xC3\xB4\xC1\xC2";
  // Character k stands in screen column 4 * k + 34, less 1 for the string index: k = 1 gives
  // column 38, right after "1=", and k = 9 gives column 70. The tenth does not fit the formula,
  // which would give 74: "10=" is one digit longer, so it stands in column 75.
  for (int k = 1; k <= 9; ++k) expected[static_cast<std::size_t>(4 * k + 34 - 1)] = set1[static_cast<std::size_t>(k - 1)];
  expected[75 - 1] = set1[9];
  expected.resize(80, ' ');
  EXPECT_EQ(h.ScreenRowText(2), expected);
  std::string attrs(80, '\x1F');
  attrs.replace(12, 6, std::string(6, '\x1E'));  // "Colour" in the current attribute
  // Attributes are compared for columns 1 to 76, while the text above is compared over all 80.
  EXPECT_EQ(h.ScreenRowAttrs(2).substr(0, 76), attrs.substr(0, 76));
}

TEST_F(StatusLine, PositionIsShownBeforeEachKey) {
  struct Case {
    int col, row;
    std::string shown;  // columns 4-10
  };
  // Both numbers are right-aligned in three places. Going from " 80, 23" to " 10,  5" also shows
  // that a digit left from a longer number is blanked.
  const Case cases[] = {
      {7, 12, "  7, 12"}, {1, 1, "  1,  1"}, {80, 23, " 80, 23"}, {10, 5, " 10,  5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    h.SetCursor(c.col, c.row);
    h.Run();
    EXPECT_EQ(Row(2, 4, 10), c.shown);
  }
}

TEST_F(StatusLine, TypingModeIsShown) {
  // The editor opens in Ovr, so the first Ins switches to Ins and the second has to switch back.
  h.Press({key::kIns});
  EXPECT_EQ(Row(2, 21, 23), "Ins");
  h.Press({key::kIns});
  EXPECT_EQ(Row(2, 21, 23), "Ovr");
}

TEST_F(StatusLine, ChoosingACharacterSetShowsItsNumberAndCharacters) {
  struct Case {
    kit::KeyWord key;
    int set;
    std::string number;  // columns 30-31
  };
  // Alt-F3 stands for set 3 but Ctrl-F2 for set 12. One-digit numbers keep a leading space, and
  // ending on set 1 after two-digit sets shows that the old digits go away.
  const Case cases[] = {
      {key::AltF(3), 3, " 3"}, {key::CtrlF(2), 12, "12"}, {key::AltF(10), 10, "10"}, {key::AltF(1), 1, " 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    h.Press({c.key});
    EXPECT_EQ(Row(2, 30, 31), c.number);
    // Sets are numbered from 1 and the table from 0, so set 12 is entry 11.
    const std::string& chars = h.editor.CharSetTable()[static_cast<std::size_t>(c.set - 1)];
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(h.kit.ScreenCell(4 * k + 34, 2).ch, static_cast<std::uint8_t>(chars[static_cast<std::size_t>(k - 1)]))
          << "character " << k;
    // The cast matters because plain char may be signed: '\xC2' would then be negative and would
    // not equal the cell's value.
    EXPECT_EQ(h.kit.ScreenCell(75, 2).ch, static_cast<std::uint8_t>(chars[9]));
    EXPECT_EQ(h.kit.ScreenCell(75, 2).attr, 0x1F);
  }
}

TEST_F(StatusLine, LineStyleSample) {
  struct Case {
    int style;
    std::string sample;  // title row columns 46-51
  };
  // A sample lists the corners top left, top right, bottom left and bottom right, then the
  // horizontal and the vertical line. Style 4 mixes single horizontals (0xC4) with double
  // verticals (0xBA). Drawing off comes last, so its blanks have to overwrite a sample that is
  // already there.
  const Case cases[] = {
      {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
      {4, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {kDrawingOff, "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    h.editor.SetLineStyle(c.style);
    h.editor.RefreshLineStyle();
    EXPECT_EQ(Row(1, 46, 51), c.sample);
    EXPECT_EQ(h.ScreenRowAttrs(1, 46, 51), std::string(6, '\x1F'));
  }
}

TEST_F(StatusLine, RestoringTheTitleRowAfterAPromptPutsBackAllOfIt) {
  // A line style is chosen first so that the title row differs from the way it opened; putting
  // back a fixed opening text would fail the comparison at the end.
  h.editor.SetLineStyle(2);
  h.editor.RefreshLineStyle();
  h.Run();
  const std::string text = h.ScreenRowText(1);
  const std::string attrs = h.ScreenRowAttrs(1);
  std::string prompt = "Move to upper left corner and press enter";
  prompt.resize(78, ' ');
  h.editor.WriteTitlePrompt(prompt);
  EXPECT_EQ(h.ScreenRowText(1, 1, 78), prompt);
  EXPECT_EQ(h.ScreenRowAttrs(1, 1, 78), std::string(78, '\x1E'));
  h.editor.RestoreTitleRow();
  EXPECT_EQ(h.ScreenRowText(1), text);
  EXPECT_EQ(h.ScreenRowAttrs(1), attrs);
}

// Each attribute command, from a start attribute, and what "Colour" on
// the status row is shown in afterwards.
TEST_F(StatusLine, AttributeCommands) {
  struct Case {
    const char* name;
    kit::KeyWord key;
    std::uint8_t from, to;
  };
  // Alt-R swaps the two halves of the byte, so 0x1E becomes 0xE1, and blink (0x80) and intensity
  // (0x08) change places along with the colours. Alt-B flips 0x80 alone and Alt-I flips 0x08
  // alone: 0x1E without 0x08 is 0x16.
  const Case cases[] = {
      {"Alt-R reverses", kAltR, 0x1E, 0xE1},
      {"Alt-R moves blink and intensity", kAltR, 0x9F, 0xF9},
      {"Alt-B switches blinking on", kAltB, 0x1E, 0x9E},
      {"Alt-B switches blinking off", kAltB, 0x9E, 0x1E},
      {"Alt-I switches intensity off", kAltI, 0x1E, 0x16},
      {"Alt-I switches intensity on", kAltI, 0x16, 0x1E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.editor.SetCurrentAttribute(c.from);
    h.Press({c.key});
    EXPECT_EQ(h.editor.CurrentAttribute(), c.to);
    EXPECT_EQ(h.ScreenRowAttrs(2, 13, 18), std::string(6, static_cast<char>(c.to)));
    EXPECT_EQ(Row(2, 13, 18), "Colour");
  }
}

TEST_F(StatusLine, ReversingTwiceGivesTheAttributeBack) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int a = 0; a < 256; ++a) {
    h.editor.SetCurrentAttribute(static_cast<std::uint8_t>(a));
    h.Press({kAltR, kAltR});
    ASSERT_EQ(h.editor.CurrentAttribute(), a);
  }
}

TEST_F(StatusLine, AltUTakesTheAttributeUnderTheCursor) {
  h.SetEditCell(9, 4, kit::Cell{'Z', 0x4F});
  h.SetCursor(9, 4);
  h.Press({kAltU});
  EXPECT_EQ(h.editor.CurrentAttribute(), 0x4F);
  EXPECT_EQ(h.ScreenRowAttrs(2, 13, 18), std::string(6, '\x4F'));
  // Typed text now takes it.
  h.SetCursor(1, 1);
  h.TypeAndRun("k");
  EXPECT_EQ(h.EditCell(1, 1), (kit::Cell{'k', 0x4F}));
  // The cell the attribute was taken from is unchanged: Alt-U reads it and does not write to it.
  EXPECT_EQ(h.EditCell(9, 4), (kit::Cell{'Z', 0x4F}));
}

// This test builds its own harness instead of using the fixture, because the display type is an
// option given at construction, before Start. Alt-B sets the blink bit here too, 0x0F to 0x8F, and
// the typed cell stores that value as it is.
TEST(StatusLineMonochrome, TheCurrentAttributeIsKeptForBothDisplayTypes) {
  test::EditorHarnessOptions options;
  options.colour = false;
  EditorHarness h(std::move(options));
  ASSERT_FALSE(h.Start());
  EXPECT_EQ(h.editor.CurrentAttribute(), 0x0F);
  h.Press({kAltB});
  EXPECT_EQ(h.editor.CurrentAttribute(), 0x8F);
  h.TypeAndRun("m");
  EXPECT_EQ(h.EditCell(1, 1), (kit::Cell{'m', 0x8F}));
}

}  // namespace
}  // namespace canvaro::core
