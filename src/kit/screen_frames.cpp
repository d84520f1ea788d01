#include "kit/screen_frames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "kit/kit.h"

namespace canvaro::kit {

ScreenFrames::ScreenFrames(int rows) : caps_(AnsiTerminalCaps()), writer_(caps_, out_), rows_(rows) {
  writer_.SetSize(kScreenWidth, rows);
  // A terminal one row short leaves out the first screen row.
  wanted_.topRowPlain = true;
}

std::string ScreenFrames::Next(const Kit& kit) {
  for (int row = 1; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col)
      wanted_.cells[static_cast<std::size_t>((row - 1) * kScreenWidth + (col - 1))] =
          kit.ScreenCell(col, row);
  wanted_.cursorCol = kit.OutLeft() + kit.WhereX() - 1;
  wanted_.cursorRow = kit.OutTop() + kit.WhereY() - 1;
  wanted_.cursorShape = kit.VisibleCursorShape();
  wanted_.iceColours = kit.IceColours();
  writer_.Render(wanted_);
  return std::exchange(out_, std::string());
}

namespace {

// Glyphs a terminal shows as nothing: NUL, the space and the no-break space.
constexpr std::array<std::uint8_t, 3> kBlankGlyphs{0x00, 0x20, 0xFF};

// Whether a cell shows nothing: a blank glyph on the black background (a
// blinking one too; with iCE colours the bright black background shows).
bool ShowsNothing(Cell cell, bool iceColours) {
  const bool blankGlyph = std::find(kBlankGlyphs.begin(), kBlankGlyphs.end(), cell.ch) != kBlankGlyphs.end();
  return blankGlyph && (cell.attr & 0x70) == 0 && !(iceColours && (cell.attr & 0x80));
}

}  // namespace

int ScreenFrames::EndRow() const {
  const TerminalView view = ViewFor(kScreenWidth, rows_, wanted_.topRowPlain);
  int lastUsed = 0;  // the terminal's last row that shows something
  for (int row = view.rows; row >= 1 && lastUsed == 0; --row) {
    const auto first = wanted_.cells.begin() + (view.ScreenRow(row) - 1) * kScreenWidth;
    if (!std::all_of(first, first + kScreenWidth, [&](Cell cell) { return ShowsNothing(cell, wanted_.iceColours); }))
      lastUsed = row;
  }
  // The row after it; on the terminal's last row, that row itself: a line
  // end there would scroll the picture's first row away, which a caller's
  // terminal does not do at the end of a screen.
  return std::min(lastUsed + 1, rows_);
}

std::string ScreenFrames::End() const { return EndOn(EndRow()); }

std::string ScreenFrames::EndOn(int row) const { return caps_.sgr0 + caps_.showCursor + Param2(caps_.cup, row - 1, 0); }

}  // namespace canvaro::kit
