// The confirm box, the wait box and the prompt line: their keys, their
// geometry and look, and the screen they put back.

#include "dialogs/boxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "support/test_support.h"

namespace canvaro::dialogs {
namespace {

namespace key = kit::key;
using test::ScreenRowAttrs;
using test::ScreenRowText;

// The kit is built from the backend and the clock, so it has to be declared after them: members
// are constructed in the order of their declaration and destroyed in reverse.
struct Boxes : ::testing::Test {
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};

  // Letters and attributes everywhere, so that what comes back can be told
  // apart from what was covered.
  void SetUp() override {
    // The letters cannot be mistaken for blanks or frame characters. Column plus row is at most
    // 105, below 0x70, so the attribute is simply that sum plus 1; the shadow's 0x08 occurs in the
    // pattern only where the sum is 7, far from the confirm and wait boxes.
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col)
        kit.PutScreenCell(col, row,
                          kit::Cell{static_cast<std::uint8_t>('a' + (col * 7 + row) % 26),
                                    static_cast<std::uint8_t>((col + row) % 0x70 + 1)});
  }
  // Reads the kit's own screen, row by row, which changes back when a box closes. Shown and
  // ShownAttrs read the frame last presented to the backend instead.
  std::vector<kit::Cell> Screen() const {
    std::vector<kit::Cell> cells;
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col) cells.push_back(kit.ScreenCell(col, row));
    return cells;
  }
  // What the screen showed while the box waited for a key.
  std::string Shown(int row, int left, int right) const {
    // The presented frame outlives the box, so this still gives the box's picture after the call
    // has ended and the kit's screen holds the old contents again.
    std::string text;
    for (int col = left; col <= right; ++col) text.push_back(static_cast<char>(backend.PresentedCell(col, row).ch));
    return text;
  }
  std::string ShownAttrs(int row, int left, int right) const {
    std::string attrs;
    for (int col = left; col <= right; ++col)
      attrs.push_back(static_cast<char>(backend.PresentedCell(col, row).attr));
    return attrs;
  }
  // Runs a confirm box until its queue runs out, so that what it shows can
  // be read back.
  void ShowConfirm(std::string_view header, bool defaultYes) {
    // With no key queued, the box draws itself, waits, and the backend throws. The exception
    // leaves ConfirmBox and puts the screen back on its way, while the backend keeps the last
    // frame for Shown and ShownAttrs.
    EXPECT_THROW(ConfirmBox(kit, header, defaultYes), kit::HeadlessInputExhausted);
  }
};

TEST_F(Boxes, ConfirmAnswers) {
  struct Case {
    const char* name;
    bool defaultYes;
    std::vector<kit::KeyWord> keys;
    int result;
  };
  // Letters answer without Enter, whatever the default is. The arrows only move the highlight, so
  // they need an Enter after them. Esc gives kConfirmOther, which callers can tell apart from a
  // No.
  const Case cases[] = {
      {"Enter takes the default Yes", true, {key::kEnter}, kConfirmYes},
      {"Enter takes the default No", false, {key::kEnter}, kConfirmNo},
      {"n answers No at once over a Yes default", true, {'n'}, kConfirmNo},
      {"N", true, {'N'}, kConfirmNo},
      {"y answers Yes at once over a No default", false, {'y'}, kConfirmYes},
      {"Y", false, {'Y'}, kConfirmYes},
      {"Down then Enter", true, {key::kDown, key::kEnter}, kConfirmNo},
      {"Up then Enter", false, {key::kUp, key::kEnter}, kConfirmYes},
      {"other letters are ignored", true, {'q', 'x', key::kEnter}, kConfirmYes},
      {"Esc", true, {key::kEsc}, kConfirmOther},
      {"Esc over a No default", false, {key::kEsc}, kConfirmOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (kit::KeyWord k : c.keys) backend.PushKey(k);
    EXPECT_EQ(ConfirmBox(kit, "[ Clear Area ]", c.defaultYes), c.result);
    // An empty queue shows that the box took all the keys of the case, and that none is left over
    // to answer the next one.
    EXPECT_EQ(backend.Pending(), 0u);
  }
}

TEST_F(Boxes, ConfirmRightButtonIsOtherAndAClickOnTheHighlightAnswers) {
  // Row 12 lies inside the box but below the two items, which stand on rows 10 and 11. The right
  // button therefore gives kConfirmOther without pointing at an item.
  backend.PushClick(key::kMouseRight, 40, 12);
  EXPECT_EQ(ConfirmBox(kit, "[ Exit Canvaro ]", true), kConfirmOther);
  // A click on No highlights it; a second click on it answers.
  backend.PushClick(key::kMouseLeft, 40, 11);
  backend.PushClick(key::kMouseLeft, 40, 11);
  EXPECT_EQ(ConfirmBox(kit, "[ Exit Canvaro ]", true), kConfirmNo);
}

TEST_F(Boxes, ConfirmBoxLooksRight) {
  ShowConfirm("[ Exit Canvaro ]", true);
  // Double frame around interior columns 30..49, rows 10..14.
  EXPECT_EQ(Shown(9, 29, 31), "\xC9\xCD\xCD");
  EXPECT_EQ(Shown(9, 50, 50), "\xBB");
  // Two corners and 20 interior columns make the 22 columns from 29 to 50.
  EXPECT_EQ(Shown(15, 29, 50), "\xC8" + std::string(20, '\xCD') + "\xBC");
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(Shown(row, 29, 29), "\xBA") << row;
    EXPECT_EQ(Shown(row, 50, 50), "\xBA") << row;
  }
  EXPECT_EQ(ShownAttrs(15, 29, 50), std::string(22, '\x1F'));
  // The header centred on the top edge in 0x1F.
  EXPECT_EQ(Shown(9, 32, 47), "[ Exit Canvaro ]");
  // The header has 16 characters in an interior of 20, which leaves 2 on each side: it starts at
  // column 30 + 2 = 32 and ends at 47.
  EXPECT_EQ(ShownAttrs(9, 32, 47), std::string(16, '\x1F'));
  // The items, the default highlighted.
  EXPECT_EQ(Shown(10, 30, 49), "        Yes         ");
  // The highlight covers the whole interior width, not just the word, and differs from the plain
  // item in the background alone: 0x3E against 0x1E.
  EXPECT_EQ(ShownAttrs(10, 30, 49), std::string(20, '\x3E'));
  EXPECT_EQ(Shown(11, 30, 49), "        No          ");
  EXPECT_EQ(ShownAttrs(11, 30, 49), std::string(20, '\x1E'));
  EXPECT_EQ(Shown(12, 30, 49), std::string(20, ' '));
  // The see-through shadow: two columns right, one row below, in 0x08,
  // the characters underneath kept.
  for (int row = 10; row <= 16; ++row) {
    SCOPED_TRACE(row);
    // The box is gone by now, so the kit's screen holds the original characters again, and
    // comparing the presented frame with it shows that the shadow changed attributes but no
    // characters.
    EXPECT_EQ(Shown(row, 51, 52), ScreenRowText(kit, row, 51, 52));
    EXPECT_EQ(ShownAttrs(row, 51, 52), "\x08\x08");
  }
  EXPECT_EQ(Shown(16, 31, 52), ScreenRowText(kit, 16, 31, 52));
  EXPECT_EQ(ShownAttrs(16, 31, 52), std::string(22, '\x08'));
  // The bottom shadow starts two columns in from the frame's left edge at 29, so columns 29 and 30
  // of row 16 keep their own attributes.
  EXPECT_EQ(ShownAttrs(16, 29, 30), ScreenRowAttrs(kit, 16, 29, 30));
}

TEST_F(Boxes, ConfirmDefaultNoHighlightsNo) {
  ShowConfirm("[ Overwrite File ]", false);
  EXPECT_EQ(ShownAttrs(10, 30, 49), std::string(20, '\x1E'));
  EXPECT_EQ(ShownAttrs(11, 30, 49), std::string(20, '\x3E'));
}

TEST_F(Boxes, ConfirmOnAMonochromeDisplay) {
  // The display type belongs to the backend, so this test needs a backend and a kit of its own;
  // the clock can be shared with the fixture.
  kit::HeadlessBackend mono(false, true);
  kit::Kit monoKit(mono, clock);
  EXPECT_THROW(ConfirmBox(monoKit, "[ Exit Canvaro ]", true), kit::HeadlessInputExhausted);
  EXPECT_EQ(mono.PresentedCell(32, 9).attr, 0x70);  // the header
  EXPECT_EQ(mono.PresentedCell(29, 9).attr, 0x07);  // the frame
  // With Yes as the default the highlight is on row 10, so row 11 shows the plain window text.
  EXPECT_EQ(mono.PresentedCell(30, 11).attr, 0x0F); // window text
}

TEST_F(Boxes, EveryBoxPutsBackTheScreenExactly) {
  // The picture is taken once, before the first case, and is not taken again. A box that leaves a
  // cell or the cursor changed therefore also makes the cases after it fail.
  const std::vector<kit::Cell> before = Screen();
  kit.GotoXY(17, 8);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // Each function queues its keys before it opens the box, because the call does not return until
  // it has an answer and throws when the queue is empty. The wait box takes no keys and is closed
  // by Close.
  const Case cases[] = {
      {"confirm answered", [&] { backend.PushKey('y'); ConfirmBox(kit, "[ Exit Canvaro ]", true); }},
      {"confirm escaped", [&] { backend.PushKey(key::kEsc); ConfirmBox(kit, "[ Exit Canvaro ]", true); }},
      {"wait box",
       [&] {
         WaitBox wait(kit);
         wait.Open("Finding Screen Files", "[ Please Wait ]");
         wait.Close();
       }},
      {"prompt accepted",
       [&] {
         std::string text = "SCREEN.ANS";
         backend.PushText("x\r");
         PromptLine(kit, "FileName: ", true, 55, text);
       }},
      {"prompt escaped",
       [&] {
         std::string text;
         backend.PushKey(key::kEsc);
         PromptLine(kit, "FileName: ", true, 55, text);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_TRUE(Screen() == before);
    EXPECT_EQ(kit.WhereX(), 17);
    EXPECT_EQ(kit.WhereY(), 8);
  }
}

TEST_F(Boxes, ConfirmBoxTheKitCannotCreateEndsTheProgramWithCode0) {
  // Makes the very next window creation fail. Without a box there is nobody to ask, so ConfirmBox
  // throws ProgramExit instead of returning an answer.
  kit.FailCreationAfter(0);
  try {
    ConfirmBox(kit, "[ Exit Canvaro ]", true);
    // Reached only if ConfirmBox returns. FAIL leaves the test here, and an exception of another
    // type would pass the handler below and fail the test as well.
    FAIL() << "no ProgramExit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TEST_F(Boxes, WaitBoxCentresItsMessage) {
  struct Case {
    std::size_t length;
    std::size_t leading;
  };
  // The leading blanks are (62 - n) / 2 rounded down, with n the message length held to 60: 20
  // gives 21, 59 gives 1 and 0 gives 31. A message of 60 or more thus has one blank and 60
  // characters, which fill the 61 interior columns exactly.
  const Case cases[] = {{20, 21}, {58, 2}, {59, 1}, {60, 1}, {61, 1}, {75, 1}, {1, 30}, {0, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string message;
    for (std::size_t i = 0; i < c.length; ++i) message.push_back(static_cast<char>('A' + i % 26));
    WaitBox wait(kit);
    wait.Open(message, "[ Please Wait ]");
    // Longer messages lose their end; for shorter ones substr returns the whole string, the empty
    // one included.
    const std::string shown = message.substr(0, 60);
    std::string row = std::string(c.leading, ' ') + shown;
    row.resize(61, ' ');
    // The box is still open, so the kit's screen can be read directly. Close has to come after
    // these checks, since it puts the covered row back.
    EXPECT_EQ(ScreenRowText(kit, 12, 10, 70), row);
    EXPECT_EQ(ScreenRowAttrs(kit, 12, 10, 70), std::string(61, '\x1E'));
    wait.Close();
  }
}

TEST_F(Boxes, WaitBoxLooksRightAndHidesTheCursor) {
  // The cursor gets a shape other than Hidden first, so that Close can be seen to bring back the
  // shape Open found.
  kit.SetCursorShape(kit::CursorShape::Fat);
  WaitBox wait(kit);
  wait.Open("Finding Screen Files", "[ Please Wait ]");
  // Shown at once, without waiting for a key.
  EXPECT_EQ(Shown(12, 31, 50), "Finding Screen Files");
  EXPECT_EQ(ScreenRowText(kit, 11, 9, 9), "\xC9");
  EXPECT_EQ(ScreenRowText(kit, 13, 9, 71), "\xC8" + std::string(61, '\xCD') + "\xBC");
  EXPECT_EQ(ScreenRowText(kit, 11, 33, 47), "[ Please Wait ]");
  EXPECT_EQ(ScreenRowAttrs(kit, 11, 33, 47), std::string(15, '\x1F'));
  EXPECT_EQ(ScreenRowAttrs(kit, 12, 72, 73), "\x08\x08");
  // The frame spans columns 9 to 71 and rows 11 to 13. The shadow row below it starts two columns
  // in, at 11, and ends two columns past the right edge, at 73: 63 columns.
  EXPECT_EQ(ScreenRowAttrs(kit, 14, 11, 73), std::string(63, '\x08'));
  EXPECT_EQ(kit.GetCursorShape(), kit::CursorShape::Hidden);
  wait.Close();
  EXPECT_EQ(kit.GetCursorShape(), kit::CursorShape::Fat);
}

TEST_F(Boxes, WaitBoxThatCannotBeCreatedStillHidesAndRestoresTheCursor) {
  const std::vector<kit::Cell> before = Screen();
  kit.SetCursorShape(kit::CursorShape::Block);
  // Unlike the confirm box, a wait box that cannot be created does not end the program: Open
  // leaves the screen as it is and still hides the cursor. Close is needed even then, or the
  // cursor would stay hidden.
  kit.FailCreationAfter(0);
  WaitBox wait(kit);
  wait.Open("Finding Screen Files", "[ Please Wait ]");
  EXPECT_TRUE(Screen() == before);
  EXPECT_EQ(kit.GetCursorShape(), kit::CursorShape::Hidden);
  wait.Close();
  EXPECT_EQ(kit.GetCursorShape(), kit::CursorShape::Block);
}

TEST_F(Boxes, PromptLine) {
  struct Case {
    const char* name;
    bool upperCase;
    std::string initial;
    std::string typed;
    bool accepted;
    std::string text;
  };
  // The text goes in as the offered value and comes out edited. For "*.A*" the two backspaces
  // leave "*.", and the typed x is added as X. An empty line ended with Enter counts as accepted,
  // so a caller must look at the result, not the text, to detect Esc.
  const Case cases[] = {
      {"upper case", true, "", "abc\r", true, "ABC"},
      {"as typed", false, "", "abC\r", true, "abC"},
      {"the offered text is edited", true, "*.A*", "\x08\x08x\r", true, "*.X"},
      {"empty is accepted as typed", true, "", "\r", true, ""},
      {"Esc", true, "NAME", "ab\x1B", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.initial;
    backend.PushText(c.typed);
    EXPECT_EQ(PromptLine(kit, "FileName: ", c.upperCase, 55, text), c.accepted);
    // After Esc just the false result is checked; what the text then holds is left open.
    if (c.accepted) {
      EXPECT_EQ(text, c.text);
    }
  }
}

// Typed or pasted through a real terminal: a character that came as text
// is that character, even when its byte is Enter's, Esc's or Backspace's;
// only the terminal's own keys edit, accept and quit.
TEST_F(Boxes, PromptLineTakesGlyphsAsCharacters) {
  struct Case {
    const char* name;
    std::string typed;  // the terminal's bytes
    bool accepted;
    std::string text;
  };
  const Case cases[] = {
      {"a note is no Enter", "Rock \xE2\x99\xAA Roll\r", true, "Rock \x0D Roll"},
      {"a left arrow is no Esc", "\xE2\x86\x90x\r", true, "\x1Bx"},
      {"an inverse bullet is no Backspace", "a\xE2\x97\x98\r", true, "a\x08"},
      {"a circle is no Tab, a house no DEL", "\xE2\x97\x8B\xE2\x8C\x82\r", true, "\x09\x7F"},
      {"the terminal's Backspace still erases", "ab\x7F\r", true, "a"},
      {"the terminal's Esc still quits", "ab\x1B", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    backend.PushTerminalInput(c.typed);
    EXPECT_EQ(PromptLine(kit, "Title: ", false, 35, text), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(backend.Pending(), 0u) << "the prompt ended at the terminal's own key";
  }
}

// A file name is the file system's bytes: its UTF-8 characters show one
// cell each as their code page 437 glyphs ("?" without one), a byte that is
// not UTF-8 as its own glyph, and typed characters go in as UTF-8.
TEST_F(Boxes, PromptFileNameShowsUtf8NamesAndTypesUtf8) {
  struct Case {
    const char* name;
    std::string initial;
    std::string typed;  // the terminal's bytes, before the final Enter
    std::string shown;  // the field's first cells while it waits
    std::string text;   // the name accepted
  };
  const Case cases[] = {
      {"an offered name is shown, kept", "caf\xC3\xA9.ans", "", "caf\x82.ans", "caf\xC3\xA9.ans"},
      {"typed in UTF-8", "", "na\xC3\xAFve.ans", "na\x8Bve.ans", "na\xC3\xAFve.ans"},
      {"no glyph shows as ?", "\xE4\xB8\xAD.ans", "", "?.ans", "\xE4\xB8\xAD.ans"},
      {"a byte that is not UTF-8", "\xE9t\xE9", "", "\xE9t\xE9", "\xE9t\xE9"},
      {"Backspace takes a whole character", "caf\xC3\xA9", "\x7F\x7F", "ca", "ca"},
      {"Left and Del step by characters", "\xC3\xA9\xC3\xA8x", "\x1B[D\x1B[D\x1B[3~", "\x82x", "\xC3\xA9x"},
      {"taking a character out can join the bytes around it", "\xC3X\xA9", "\x1B[D\x1B[D\x1B[3~", "\x82",
       "\xC3\xA9"},
      {"a typed glyph goes in as UTF-8", "", "\xE2\x99\xAA\xE2\x98\xBA", "\x0D\x01", "\xE2\x99\xAA\xE2\x98\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.initial;
    backend.PushTerminalInput(c.typed);
    EXPECT_THROW(PromptFileName(kit, "FileName: ", 255, text), kit::HeadlessInputExhausted);
    EXPECT_EQ(Shown(1, 11, 10 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(Shown(1, 11 + static_cast<int>(c.shown.size()), 11 + static_cast<int>(c.shown.size())), " ");
    text = c.initial;
    backend.PushTerminalInput(c.typed + "\r");
    EXPECT_TRUE(PromptFileName(kit, "FileName: ", 255, text));
    EXPECT_EQ(text, c.text);
  }
}

// The limit counts the name's bytes: a character that does not fit whole
// is refused with a beep.
TEST_F(Boxes, PromptFileNameLimitCountsBytes) {
  std::string text;
  backend.PushTerminalInput("a\xC3\xA9\xC3\xA9\r");
  EXPECT_TRUE(PromptFileName(kit, "FileName: ", 4, text));
  EXPECT_EQ(text, "a\xC3\xA9");
  EXPECT_EQ(backend.Beeps(), 1);
}

TEST_F(Boxes, PromptLineShowsThePromptOnTheTopRow) {
  std::string text = "X.ANS";
  EXPECT_THROW(PromptLine(kit, "FileName: ", true, 55, text), kit::HeadlessInputExhausted);
  // The prompt takes 10 columns and the offered text follows directly in columns 11 to 15.
  EXPECT_EQ(Shown(1, 1, 15), "FileName: X.ANS");
  // The rest of the screen is untouched.
  EXPECT_EQ(Shown(2, 1, 80), ScreenRowText(kit, 2));
}

TEST_F(Boxes, PromptLineKeepsAtMostMaxLengthCharacters) {
  std::string text;
  // Eight letters meet a limit of five: the first five stay, the other three are dropped, and
  // Enter still accepts the line.
  backend.PushText("abcdefgh\r");
  EXPECT_TRUE(PromptLine(kit, "FileName: ", true, 5, text));
  EXPECT_EQ(text, "ABCDE");
}

}  // namespace
}  // namespace canvaro::dialogs
