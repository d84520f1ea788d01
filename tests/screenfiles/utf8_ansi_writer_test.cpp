// The ANSI form in UTF-8: cells in, bytes out; and the bytes fed to a
// terminal emulator (libvterm) of today, whose cells must show the picture:
// the glyphs of code page 437, the colours, blink, and under iCE colours
// the bright backgrounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <vterm.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/load.h"
#include "corpus_files.h"
#include "kit/cp437.h"
#include "screenfiles/ansi_writer.h"
#include "screenfiles/load.h"
#include "screenfiles/screen_file.h"
#include "support/editor_harness.h"
#include "writer_rows.h"

namespace canvaro::screenfiles {
namespace {

using namespace test_rows;

// Defined before kRowEnd, which is built from it: namespace-scope objects in one file are
// initialised in the order they are defined. Being a std::string, it also lets + join it to the
// literals in the table below.
const std::string E = "\x1b";
const std::string kRowEnd = E + "[0m\r\n";

// Each case is encoded twice, by the UTF-8 writer directly and through EncodeScreen with the
// format as a parameter, so the two ways in must give the same bytes.
TEST(EncodeUtf8AnsiScreen, WritesTheExpectedBytes) {
  struct Case {
    const char* name;
    CellRows rows;
    StartAction start;
    bool ice;
    std::string bytes;
  };
  // Attribute 0x07 is what a reset leaves, so those cells need no sequence. 0x03 is PC colour 3,
  // which is ANSI 6, hence 36. Under iCE colours 0xC7 has background 12: PC red 4 is ANSI 1, and
  // the bright range starts at 100, hence 101. The string with the zero byte gives its length, 3,
  // as it would otherwise end at that byte.
  const std::vector<Case> cases = {
      {"glyphs in UTF-8", {Cells("A\x01\xB0\x7F", 0x07)}, StartAction::None, false, "A\u263A\u2591\u2302" + kRowEnd},
      {"0x00 as a space, 0xFF as a no-break space",
       {Cells(std::string("\0x\xFF", 3), 0x07)},
       StartAction::None,
       false,
       " x\u00A0" + kRowEnd},
      {"every row from the reset colours", {Cells("A", 0x03), Cells("B", 0x03)}, StartAction::None, false,
       E + "[36mA" + kRowEnd + E + "[36mB" + kRowEnd},
      {"after the clear-screen start the first row is in attribute 3", {Cells("A", 0x03), Cells("B", 0x03)},
       StartAction::ClearScreen, false, E + "[0;36;40m" + E + "[2JA" + kRowEnd + E + "[36mB" + kRowEnd},
      {"home", {Cells("A", 0x07)}, StartAction::Home, false, E + "[HA" + kRowEnd},
      {"a row reaching column 80 still ends with a reset and a line end", {Repeat(80, 'x', 0x07)},
       StartAction::None, false, std::string(80, 'x') + kRowEnd},
      {"trailing spaces on black are trimmed", {Cells("A", 0x07) + Repeat(5, ' ', 0x0F)}, StartAction::None, false,
       "A" + kRowEnd},
      {"blink without iCE colours", {Cells("A", 0x87)}, StartAction::None, false, E + "[5mA" + kRowEnd},
      {"bright backgrounds under iCE colours, no switch sequence",
       {Cells("A", 0x87) + Cells(" ", 0xC7)},
       StartAction::None,
       true,
       E + "[100mA" + E + "[101m " + kRowEnd},
      {"blank rows", {Repeat(80, ' ', 0x07), {}}, StartAction::None, false, kRowEnd + kRowEnd},
  };
  for (const Case& c : cases) {
    // Both sides go through Visible, so a failure prints escapes as \x1B instead of sending them
    // to the terminal that shows the test's output.
    EXPECT_EQ(Visible(EncodeUtf8AnsiScreen(c.rows, c.start, EncodeOptions{c.ice})), Visible(c.bytes)) << c.name;
    EXPECT_EQ(Visible(EncodeScreen(ScreenFormat::Utf8Ansi, c.rows, c.start, EncodeOptions{c.ice})),
              Visible(c.bytes))
        << c.name;
  }
}

// A terminal of today, 80 x 24 (or taller, for a taller picture and the
// line end after its last row), fed bytes.
class Terminal {
 public:
  // libvterm takes the rows before the columns. UTF-8 has to be switched on before the first Feed,
  // or the multi-byte glyphs would be read as single bytes.
  explicit Terminal(int rows = 24) : vt_(vterm_new(rows, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  // The screen belongs to the VTerm and goes with it, so there is one call to free both; copying
  // is deleted because two owners would free it twice.
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // Columns and rows count from 1 here and from 0 in libvterm.
  VTermScreenCell Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// The PC colour number of a terminal colour (ANSI numbers 0..15), or the
// given default colour.
int PcColour(const VTermColor& c, bool foreground) {
  // ANSI numbers have red in bit 0 and blue in bit 2, the PC has them the other way round; bit 3
  // is brightness in both. ANSI 9 gives kPcForAnsi[1] + 8 = 12.
  constexpr std::array<int, 8> kPcForAnsi{0, 4, 2, 6, 1, 5, 3, 7};
  // The defaults are asked for first, since a default colour also carries a colour value of its
  // own. They stand for attribute 0x07: 7 in front, 0 behind.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return foreground ? 7 : 0;
  // -1 equals no PC colour, so an RGB or higher palette colour is reported as a difference.
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
  return kPcForAnsi[c.indexed.idx & 7] + (c.indexed.idx & 8);
}

// The first cell where the terminal does not show the picture, or "".
std::string FirstDifference(const CellRows& rows, const Terminal& term, bool ice) {
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const kit::Cell want = rows[y][x];
      const VTermScreenCell got = term.Cell(static_cast<int>(x) + 1, static_cast<int>(y) + 1);
      const char32_t glyph = want.ch == 0xFF ? U'\u00A0' : kit::Cp437Glyph(want.ch);
      // A cell never written holds no character. Trailing spaces the writer trims are read back
      // this way and must count as spaces.
      const char32_t shown = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      // Bit 7 is brightness only under iCE colours: attribute 0xC7 wants background 4 + 8 = 12
      // with them, and background 4 with blink without.
      const int wantBack = ((want.attr >> 4) & 7) + (ice && (want.attr & 0x80) ? 8 : 0);
      bool same = shown == glyph && PcColour(got.bg, false) == wantBack;
      // A space shows only its background, so its foreground, bold and blink are not compared.
      if (glyph != U' ') {
        same = same && PcColour(got.fg, true) == (want.attr & 7) && (got.attrs.bold != 0) == ((want.attr & 8) != 0) &&
               (got.attrs.blink != 0) == (!ice && (want.attr & 0x80) != 0);
      }
      if (!same) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "column %zu, row %zu: cell %02X/%02X shown as U+%04X fg %d bg %d bold %d blink %d", x + 1,
                      y + 1, want.ch, want.attr, static_cast<unsigned>(shown), PcColour(got.fg, true),
                      PcColour(got.bg, false), got.attrs.bold, got.attrs.blink);
        return text;
      }
    }
  }
  return "";
}

// Every character byte, in every foreground and background, full rows
// included.
CellRows AllCells() {
  // With 23 rows on a terminal of 24, the line end after the last row puts the cursor on row 24
  // and nothing scrolls away.
  CellRows rows;
  for (int y = 0; y < 23; ++y) {
    CellRow row;
    for (int x = 0; x < 80; ++x) {
      const int n = y * 80 + x;
      // Neighbours in a row differ by 7 in the attribute, so no two adjacent cells share one.
      // Column 1 of row 2 has n = 80: character 0x50, attribute 561 % 256 = 0x31.
      row.push_back(kit::Cell{static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>((n * 7 + y) % 256)});
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(EncodeUtf8AnsiScreen, ATerminalShowsThePicture) {
  for (const bool ice : {false, true}) {
    for (const StartAction start : {StartAction::None, StartAction::Home, StartAction::ClearScreen}) {
      const CellRows rows = AllCells();
      // A new terminal for each start action: StartAction::None moves nothing and clears nothing,
      // so it relies on a blank screen with the cursor at the top left.
      Terminal term;
      term.Feed(EncodeUtf8AnsiScreen(rows, start, EncodeOptions{ice}));
      EXPECT_EQ(FirstDifference(rows, term, ice), "") << "iCE " << ice << ", start " << static_cast<int>(start);
    }
  }
}

TEST(EncodeUtf8AnsiScreen, ATerminalShowsTheCorpusScreens) {
  for (const std::string& file : test::AllScreens()) {
    test::EditorHarness h;
    // Start returns an exit code only when the program ended; an empty result means the editor is
    // ready.
    ASSERT_FALSE(h.Start());
    commands::LoadScreenFile(h.editor, file);
    // Every row of the picture.
    const CellRows rows = ReadAreaRows(h.editor.EditWindow(), 1, 1, 80, h.editor.PictureRows());
    // One row more than the picture leaves room for its last line end: 25 rows need a terminal of
    // 26, or the first row would scroll off.
    Terminal term(std::max(24, h.editor.PictureRows() + 1));
    term.Feed(EncodeScreen(ScreenFormat::Utf8Ansi, rows, StartAction::None, EncodeOptions{h.editor.IceColours()}));
    EXPECT_EQ(FirstDifference(rows, term, h.editor.IceColours()), "") << file;
  }
}

}  // namespace
}  // namespace canvaro::screenfiles
