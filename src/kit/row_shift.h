// Shifting the cells of one row left or right, the part of inserting and
// deleting characters that a window and the kit's output window share.
// `get(col)` and `put(col, cell)` reach the row's cells, columns 1..width.
#pragma once

#include <algorithm>

#include "kit/cell.h"

namespace canvaro::kit {

// Moves the cells from col on count columns right (the last count of the row
// are lost) and returns the room opened, clamped to the row: 0 when col lies
// outside it or count is not positive.
template <typename Get, typename Put>
int ShiftRowRight(int width, int col, int count, Get get, Put put) {
  if (col < 1 || col > width || count <= 0) return 0;
  count = std::min(count, width - col + 1);
  for (int c = width; c >= col + count; --c) put(c, get(c - count));
  return count;
}

// Takes count cells out at col, clamped to the row: the cells after them move
// left and the row's last count cells become `fill`.
template <typename Get, typename Put>
void ShiftRowLeft(int width, int col, int count, Cell fill, Get get, Put put) {
  if (col < 1 || col > width || count <= 0) return;
  count = std::min(count, width - col + 1);
  for (int c = col; c + count <= width; ++c) put(c, get(c + count));
  for (int c = width - count + 1; c <= width; ++c) put(c, fill);
}

}  // namespace canvaro::kit
