#include "kit/screen_frames.h"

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

std::string ScreenFrames::End() const {
  const std::string reset = caps_.sgr0 + caps_.showCursor;
  const int shown = ViewFor(kScreenWidth, rows_, wanted_.topRowPlain).rows;
  // Below the picture on a taller terminal; else after its last row, which
  // scrolls the picture up by one.
  if (rows_ > shown) return reset + Param2(caps_.cup, shown, 0);
  return reset + Param2(caps_.cup, shown - 1, 0) + "\r\n";
}

}  // namespace canvaro::kit
