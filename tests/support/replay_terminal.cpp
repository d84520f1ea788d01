/*
 * Bytes passed to Feed drive a libvterm instance, and the screen it builds up is read back or
 * compared with expected CP437 cells. The constructor creates the terminal and the destructor
 * frees it; the screen pointer belongs to the terminal. Callers count rows and columns from 1 and
 * libvterm from 0, so lookups subtract one.
 */
#include "support/replay_terminal.h"

#include <vterm.h>

#include <cstdio>

#include "kit/cp437.h"
#include "support/vterm_cells.h"

namespace canvaro::test {

namespace {

// The PC colour of a terminal colour, the default colours read as grey on
// black.
int PcColour(const VTermColor& c, bool foreground) {
  const int pc = PcColourOf(c, foreground);
  // Only -1 is replaced; -2, a colour outside the sixteen, passes through and so matches no
  // attribute.
  return pc == -1 ? (foreground ? 7 : 0) : pc;
}

}  // namespace

ReplayTerminal::ReplayTerminal(int rows) : rows_(rows), vt_(vterm_new(rows, kit::kScreenWidth)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

ReplayTerminal::~ReplayTerminal() { vterm_free(vt_); }

void ReplayTerminal::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

char32_t ReplayTerminal::Glyph(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string ReplayTerminal::FirstDifference(const std::vector<kit::Cell>& cells, bool ice,
                                            int firstRow) const {
  for (int termRow = 1; termRow <= rows_; ++termRow) {
    const int row = termRow + firstRow - 1;
    // Terminal rows past the last full row of cells go unchecked: with 2000 cells and firstRow 21,
    // only terminal rows 1 to 5 are compared.
    if (row > static_cast<int>(cells.size()) / kit::kScreenWidth) break;
    for (int col = 1; col <= kit::kScreenWidth; ++col) {
      const kit::Cell want = cells[static_cast<std::size_t>((row - 1) * kit::kScreenWidth + (col - 1))];
      VTermScreenCell got{};
      vterm_screen_get_cell(screen_, VTermPos{termRow - 1, col - 1}, &got);
      const char32_t glyph = kit::Cp437Glyph(want.ch);
      const char32_t shown = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      const bool bright = (want.attr & 0x80) != 0;
      // Attribute 0x9E wants background 1, foreground 14 and blink without iCE colours, but
      // background 9 and no blink with them.
      const int wantBack = ((want.attr >> 4) & 7) + (ice && bright ? 8 : 0);
      bool same = shown == glyph && PcColour(got.bg, false) == wantBack;
      // For a blank glyph blink is left out along with the foreground; its background has already
      // been compared.
      if (glyph != U' ')
        same = same && PcColour(got.fg, true) == (want.attr & 0x0F) &&
               (got.attrs.blink != 0) == (!ice && bright);
      if (!same) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "screen column %d row %d: want U+%04X attr %02X, shown U+%04X fg %d bg %d blink %d",
                      col, row, static_cast<unsigned>(glyph), want.attr, static_cast<unsigned>(shown),
                      PcColour(got.fg, true), PcColour(got.bg, false), got.attrs.blink);
        return text;
      }
    }
  }
  return "";
}

int ReplayTerminal::CursorCol() const { return CursorOf(vt_).col; }

int ReplayTerminal::CursorRow() const { return CursorOf(vt_).row; }

}  // namespace canvaro::test
