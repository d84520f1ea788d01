#pragma once
// What a window keeps for the kit: the cells it covers on the screen while
// it is shown (frame, interior and shadow), and its own cells (frame and
// interior) while it is erased. Private to the kit.

#include <vector>

#include "kit/cell.h"
#include "kit/window.h"

namespace canvaro::kit {

struct Window::Saved {
  // Save-under: the rectangle OuterLeft..OuterRight x OuterTop..OuterBottom
  // as it was when the window was shown (cells outside the frame and the
  // shadow are unused). Empty while the window is erased.
  std::vector<Cell> under;
  int underLeft = 1, underTop = 1, underWidth = 0;
  // The window's own cells, frame rectangle, row-major. Valid while erased;
  // while shown the window's cells live on the screen (or in the save-under
  // of the windows above it).
  std::vector<Cell> own;
  int ownLeft = 1, ownTop = 1, ownWidth = 0;

  Cell& Under(int col, int row) {
    return under[static_cast<std::size_t>((row - underTop) * underWidth + (col - underLeft))];
  }
  const Cell& Under(int col, int row) const {
    return under[static_cast<std::size_t>((row - underTop) * underWidth + (col - underLeft))];
  }
  Cell& Own(int col, int row) {
    return own[static_cast<std::size_t>((row - ownTop) * ownWidth + (col - ownLeft))];
  }
  const Cell& Own(int col, int row) const {
    return own[static_cast<std::size_t>((row - ownTop) * ownWidth + (col - ownLeft))];
  }
};

}  // namespace canvaro::kit
