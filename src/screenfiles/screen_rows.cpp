/*
 * Copies an area of a window into rows of cells and measures how much of a row is left without its
 * trailing spaces.
 */
#include "screenfiles/screen_rows.h"

#include "kit/window.h"

namespace canvaro::screenfiles {

CellRows ReadAreaRows(const kit::Window& window, int left, int top, int right, int bottom) {
  CellRows rows;
  // Both edges belong to the area: columns 5 to 5 give a width of 1.
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row) rows.push_back(window.ReadCells(left, row, width));
  return rows;
}

std::size_t TrimmedLength(std::span<const kit::Cell> row, const EncodeOptions& options) {
  // Without iCE colours, a trailing space with attribute 0x87 is dropped.
  const std::uint8_t shown = SpaceShownBits(options);
  std::size_t length = row.size();
  while (length > 0 && row[length - 1].ch == ' ' && (row[length - 1].attr & shown) == 0) --length;
  return length;
}

std::size_t TextTrimmedLength(std::span<const kit::Cell> row) {
  std::size_t length = row.size();
  while (length > 0 && row[length - 1].ch == ' ') --length;
  return length;
}

}  // namespace canvaro::screenfiles
