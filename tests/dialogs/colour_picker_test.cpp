// The colour picker: its window and grid, the keys with their wrap-around,
// the mouse rule, the bell, and the attribute it returns.

#include "dialogs/colour_picker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "support/editor_harness.h"
#include "support/test_support.h"

namespace canvaro::dialogs {
namespace {

namespace key = kit::key;
using kit::KeyWord;
using test::ScreenRowAttrs;
using test::ScreenRowText;

// Where the editor opens the picker.
constexpr int kX = 25;
constexpr int kY = 6;

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// A headless backend that keeps the screen it showed while the key queue
// ran dry: what the picker looked like while it waited for the next key.
class WaitingScreenBackend : public kit::HeadlessBackend {
 public:
  kit::InputEvent NextEvent() override {
    if (Pending() == 0) {
      waiting_.clear();
      for (int row = 1; row <= kit::kScreenHeight; ++row)
        for (int col = 1; col <= kit::kScreenWidth; ++col) waiting_.push_back(PresentedCell(col, row));
      cursorShape_ = LastFrame().cursorShape;
    }
    return HeadlessBackend::NextEvent();
  }
  kit::Cell WaitingCell(int col, int row) const {
    return waiting_.at(static_cast<std::size_t>((row - 1) * kit::kScreenWidth + (col - 1)));
  }
  kit::CursorShape WaitingCursorShape() const { return cursorShape_; }

 private:
  std::vector<kit::Cell> waiting_;
  kit::CursorShape cursorShape_ = kit::CursorShape::Normal;
};

struct PickerFixture : ::testing::Test {
  WaitingScreenBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};

  std::uint8_t Pick(std::uint8_t start) { return PickColour(kit, kX, kY, start, "[ Pick Colour ]"); }

  // Screen column and row of the sample for background b, foreground f.
  static int SampleCol(int b) { return kX + 4 * b + 1; }
  static int SampleRow(int f) { return kY + f + 1; }

  // Fills the screen with a pattern so that what the picker covered can be
  // compared afterwards.
  void PaintScreen() {
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col)
        kit.PutScreenCell(col, row,
                          kit::Cell{static_cast<std::uint8_t>('A' + (col + row) % 26),
                                    static_cast<std::uint8_t>(col * 3 + row)});
  }
  std::vector<kit::Cell> Screen() const {
    std::vector<kit::Cell> cells;
    for (int row = 1; row <= kit::kScreenHeight; ++row)
      for (int col = 1; col <= kit::kScreenWidth; ++col) cells.push_back(kit.ScreenCell(col, row));
    return cells;
  }
};

TEST_F(PickerFixture, KeysMoveTheSelectionWithWrapAround) {
  struct Case {
    const char* name;
    std::uint8_t start;
    std::vector<KeyWord> keys;  // the last one ends the picker
    std::uint8_t result;
    int beeps;
  };
  const Case cases[] = {
      {"Enter at once", 0x1E, {key::kEnter}, 0x1E, 0},
      {"blink bit dropped on Enter", 0x9E, {key::kEnter}, 0x1E, 0},
      {"Esc keeps the blink bit", 0x9E, {key::kEsc}, 0x9E, 0},
      {"Esc after moving returns the start", 0x1E, {key::kRight, key::kDown, key::kEsc}, 0x1E, 0},
      {"right button cancels", 0x4F, {key::kUp, key::kMouseRight}, 0x4F, 0},
      {"Up from foreground 0 wraps to 15", 0x10, {key::kUp, key::kEnter}, 0x1F, 0},
      {"Down from foreground 15 wraps to 0", 0x2F, {key::kDown, key::kEnter}, 0x20, 0},
      {"Right from background 7 wraps to 0", 0x70, {key::kRight, key::kEnter}, 0x00, 0},
      {"Left from background 0 wraps to 7", 0x05, {key::kLeft, key::kEnter}, 0x75, 0},
      {"Home", 0x1E, {key::kHome, key::kEnter}, 0x00, 0},
      {"End", 0x1E, {key::kEnd, key::kEnter}, 0x7F, 0},
      {"a letter only rings the bell", 0x1E, {'a', key::kEnter}, 0x1E, 1},
      {"a control character only rings the bell", 0x1E, {key::Ctrl('A'), key::kEnter}, 0x1E, 1},
      {"an unbound extended key only rings the bell", 0x1E, {key::F(1), key::kPgDn, key::kEnter}, 0x1E, 2},
      {"moves after a bell still count", 0x1E, {'x', key::kRight, key::kEnter}, 0x2E, 1},
  };
  for (const Case& c : cases) {
    backend.ResetBeeps();
    for (KeyWord k : c.keys) backend.PushKey(k);
    EXPECT_EQ(Hex(Pick(c.start)), Hex(c.result)) << c.name;
    EXPECT_EQ(backend.Beeps(), c.beeps) << c.name;
    EXPECT_EQ(backend.Pending(), 0u) << c.name;
  }
}

TEST_F(PickerFixture, MouseClicks) {
  struct Case {
    const char* name;
    int col, row;         // the click, screen coordinates
    bool accepts;         // the click alone ends the picker
    std::uint8_t result;  // after an Enter when it does not
  };
  // Start on background 1, foreground 14: sample cells 30..32 of row 21.
  const Case cases[] = {
      {"the chosen sample accepts", SampleCol(1), SampleRow(14), true, 0x1E},
      {"its last cell accepts", SampleCol(1) + 2, SampleRow(14), true, 0x1E},
      {"the gap before it counts as its column", SampleCol(1) - 1, SampleRow(14), true, 0x1E},
      {"another sample moves the selection", SampleCol(3) + 1, SampleRow(2), false, 0x32},
      {"the gap of another column", SampleCol(7) - 1, SampleRow(0), false, 0x70},
      {"the left frame edge", kX - 1, SampleRow(3), false, 0x1E},
      {"the top frame edge", SampleCol(2), kY - 1, false, 0x1E},
      {"the empty top row", SampleCol(2), kY, false, 0x1E},
      {"the empty bottom row", SampleCol(2), kY + 17, false, 0x1E},
      {"the empty last column", kX + 32, SampleRow(3), false, 0x1E},
      {"far outside the window", 1, 1, false, 0x1E},
  };
  for (const Case& c : cases) {
    backend.PushClick(key::kMouseLeft, c.col, c.row);
    if (!c.accepts) backend.PushKey(key::kEnter);
    EXPECT_EQ(Hex(Pick(0x1E)), Hex(c.result)) << c.name;
    EXPECT_EQ(backend.Pending(), 0u) << c.name;
    EXPECT_EQ(backend.Beeps(), 0) << c.name;
  }
}

TEST_F(PickerFixture, ClickingAfterAMoveAcceptsTheNewSample) {
  backend.PushClick(key::kMouseLeft, SampleCol(5), SampleRow(9));
  backend.PushClick(key::kMouseLeft, SampleCol(5) + 1, SampleRow(9));
  EXPECT_EQ(Hex(Pick(0x07)), Hex(0x59));
  EXPECT_EQ(backend.Pending(), 0u);
}

TEST_F(PickerFixture, ShowsTheGridFrameHeaderAndMarker) {
  PaintScreen();
  const std::vector<kit::Cell> before = Screen();
  // No key ends the picker: the screen it showed while waiting is kept,
  // and the windows are put away as the call unwinds.
  backend.PushKey(key::kRight);
  EXPECT_THROW(Pick(0x1E), kit::HeadlessInputExhausted);
  auto shown = [&](int col, int row) { return backend.WaitingCell(col, row); };

  // The picker's frame: double horizontal, single vertical, bright white.
  EXPECT_EQ(shown(kX - 1, kY - 1).ch, 0xD5);
  EXPECT_EQ(shown(kX + 33, kY - 1).ch, 0xB8);
  EXPECT_EQ(shown(kX - 1, kY + 18).ch, 0xD4);
  EXPECT_EQ(shown(kX + 33, kY + 18).ch, 0xBE);
  EXPECT_EQ(shown(kX + 10, kY + 18).ch, 0xCD);
  EXPECT_EQ(shown(kX - 1, kY + 10).ch, 0xB3);
  EXPECT_EQ(shown(kX - 1, kY + 10).attr, 0x0F);
  // The header centred on the top edge.
  std::string header;
  for (int col = kX + 9; col <= kX + 23; ++col) header.push_back(static_cast<char>(shown(col, kY - 1).ch));
  EXPECT_EQ(header, "[ Pick Colour ]");
  EXPECT_EQ(shown(kX + 9, kY - 1).attr, 0x0F);

  // Every sample " * " in its own attribute, away from the marker.
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) {
      if (b == 2 && f == 14) continue;                           // inside the marker: checked below
      if ((b >= 1 && b <= 3) && (f == 13 || f == 15)) continue;  // under its frame
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shown(SampleCol(b) + k, SampleRow(f)).ch, " * "[k]) << b << "," << f;
        EXPECT_EQ(shown(SampleCol(b) + k, SampleRow(f)).attr, 16 * b + f) << b << "," << f;
      }
    }
  }
  // The empty top row of the interior, grey on black.
  for (int col = kX; col <= kX + 32; ++col) EXPECT_EQ(shown(col, kY), (kit::Cell{' ', 0x07})) << col;

  // After Right the marker frames background 2, foreground 14, with the
  // sample showing in its own attribute inside it.
  const int left = SampleCol(2);
  const int row = SampleRow(14);
  EXPECT_EQ(shown(left - 1, row - 1).ch, 0xDA);
  EXPECT_EQ(shown(left + 3, row - 1).ch, 0xBF);
  EXPECT_EQ(shown(left - 1, row + 1).ch, 0xC0);
  EXPECT_EQ(shown(left + 3, row + 1).ch, 0xD9);
  EXPECT_EQ(shown(left, row - 1).ch, 0xC4);
  EXPECT_EQ(shown(left - 1, row).ch, 0xB3);
  EXPECT_EQ(shown(left - 1, row).attr, 0x0F);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(shown(left + k, row), (kit::Cell{static_cast<std::uint8_t>(" * "[k]), 0x2E})) << k;
  // The sample it left is back in its place.
  EXPECT_EQ(shown(SampleCol(1) + 1, row), (kit::Cell{'*', 0x1E}));
  EXPECT_EQ(backend.WaitingCursorShape(), kit::CursorShape::Hidden);

  // The picker opened with its exploding effect, three milliseconds a step.
  EXPECT_GT(clock.Sleeps(), 0);
  EXPECT_EQ(clock.Slept(), 3u * static_cast<unsigned>(clock.Sleeps()));

  // Everything it covered is back.
  EXPECT_EQ(Screen(), before);
}

TEST_F(PickerFixture, ClosingRestoresTheScreen) {
  PaintScreen();
  const std::vector<kit::Cell> before = Screen();
  backend.PushKeys({key::kDown, key::kDown, key::kLeft, key::kEnter});
  EXPECT_EQ(Hex(Pick(0x1E)), Hex(0x00));
  EXPECT_EQ(Screen(), before);
}

TEST_F(PickerFixture, AttributeFillHeader) {
  backend.PushKey(key::kRight);
  EXPECT_THROW(PickColour(kit, kX, kY, 0x07, "[ Attribute Fill ]"), kit::HeadlessInputExhausted);
  std::string header;
  for (int col = kX + 7; col <= kX + 24; ++col)
    header.push_back(static_cast<char>(backend.WaitingCell(col, kY - 1).ch));
  EXPECT_EQ(header, "[ Attribute Fill ]");
}

TEST(PickColourCommand, AltAMakesThePickedColourCurrent) {
  struct Case {
    const char* name;
    std::uint8_t start;
    std::vector<KeyWord> keys;  // after Alt-A
    std::uint8_t current;
  };
  const Case cases[] = {
      {"Enter at once", 0x1E, {key::kEnter}, 0x1E},
      {"one background right", 0x1E, {key::kRight, key::kEnter}, 0x2E},
      {"Home", 0x1E, {key::kHome, key::kEnter}, 0x00},
      {"Enter drops the blink bit", 0x9E, {key::kEnter}, 0x1E},
      {"Esc keeps the blink bit", 0x9E, {key::kDown, key::kEsc}, 0x9E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvaro::test::EditorHarness h;
    ASSERT_FALSE(h.Start());
    h.FillPattern();
    h.editor.SetCurrentAttribute(c.start);
    const std::vector<kit::Cell> before = h.ScreenCells();
    h.Key(key::Alt('A'));
    for (KeyWord k : c.keys) h.Key(k);
    h.Run();
    EXPECT_EQ(h.backend.Pending(), 0u);
    EXPECT_EQ(Hex(h.editor.CurrentAttribute()), Hex(c.current));
    // "Colour" on the status row shows it; the rest of the screen is back.
    EXPECT_EQ(h.ScreenRowText(2, 13, 18), "Colour");
    EXPECT_EQ(h.ScreenRowAttrs(2, 13, 18), std::string(6, static_cast<char>(c.current)));
    std::vector<kit::Cell> after = h.ScreenCells();
    for (int col = 13; col <= 18; ++col)
      after[static_cast<std::size_t>(kit::kScreenWidth + col - 1)].attr = c.start;
    EXPECT_EQ(after, before);
    // Typing uses it.
    h.SetCursor(1, 1);
    h.Press({'x'});
    EXPECT_EQ(h.EditCell(1, 1), (kit::Cell{'x', c.current}));
  }
}

}  // namespace
}  // namespace canvaro::dialogs
