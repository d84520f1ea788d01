#pragma once
// What a window keeps for the kit: the cells it covers on the screen while
// it is shown (frame, interior and shadow), its own cells (frame and
// interior) while it is erased, and, for a window whose content is taller
// than its interior, that content. Private to the kit.

#include <cstddef>
#include <memory>
#include <memory_resource>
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
  // of the windows above it). The interior of a window with content lives
  // in the content instead.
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

// The content of a window taller than its interior: `width` x `maxRows`
// cells, of which the first `rows` are the window's rows, and the rows the
// interior shows from `viewTop` on. The content is the truth for the
// interior: what is on the screen is brought up to date from it (Sync).
struct Window::Content {
  Content(int w, int max, std::pmr::memory_resource* memory)
      : width(w), maxRows(max), cells(static_cast<std::size_t>(w * max), Cell{}, memory),
        unsynced(new bool[static_cast<std::size_t>(w * max)]()),
        touched(static_cast<std::size_t>(max) + 1, 0),
        blankRow(static_cast<std::size_t>(w), Cell{}) {
    blankFrom = max + 1;
  }

  int width;
  int maxRows;
  int rows = 0;
  int viewTop = 1;
  bool followCursor = false;

  // The cells, row-major from row 1; in the memory the window was given.
  std::pmr::vector<Cell> cells;
  // Cells written since the screen last showed them.
  std::unique_ptr<bool[]> unsynced;
  // Something may be unsynced: the kit looks at the flags only then.
  bool anyUnsynced = false;
  // The view moved: every row in view is drawn again; `scrolled` is by how
  // many rows it moved since the screen last showed it, for a screen that
  // can move its rows instead.
  bool viewMoved = true;
  int scrolled = 0;

  // From this row on every cell is a space in blankAttr, as a clear of the
  // content leaves them (maxRows + 1: nothing is known blank). A clear in
  // that attribute need not write those rows again.
  int blankFrom = 0;
  std::uint8_t blankAttr = 0;

  // The change log: the rows written since BeginChanges, in the order they
  // were first written, with their cells from before that write. A row
  // past the window's rows at BeginChanges held blank cells (Cell{}), as
  // every row past the rows does: its cells are not copied.
  std::vector<std::uint8_t> touched;  // by row, from 1
  std::vector<int> touchedRows;
  std::vector<Cell> before;  // `width` cells per touched row within the rows
  std::vector<std::ptrdiff_t> beforeAt;  // per touched row: where in `before`, or -1
  std::vector<Cell> blankRow;  // `width` blank cells
  int rowsAtBegin = 0;

  Cell* Row(int row) { return &cells[static_cast<std::size_t>((row - 1) * width)]; }
  const Cell* Row(int row) const { return &cells[static_cast<std::size_t>((row - 1) * width)]; }
  bool* UnsyncedRow(int row) { return &unsynced[static_cast<std::size_t>((row - 1) * width)]; }

  // A row about to be written: it is no longer known blank, and its cells
  // from before join the change log the first time.
  void Touch(int row) {
    if (row >= blankFrom) blankFrom = row + 1;
    if (touched[static_cast<std::size_t>(row)] != 0) return;
    touched[static_cast<std::size_t>(row)] = 1;
    touchedRows.push_back(row);
    if (row > rowsAtBegin) {
      beforeAt.push_back(-1);
      return;
    }
    beforeAt.push_back(static_cast<std::ptrdiff_t>(before.size()));
    before.insert(before.end(), Row(row), Row(row) + width);
  }
  void ResetLog() {
    for (int row : touchedRows) touched[static_cast<std::size_t>(row)] = 0;
    touchedRows.clear();
    before.clear();
    beforeAt.clear();
    rowsAtBegin = rows;
  }
};

}  // namespace canvaro::kit
