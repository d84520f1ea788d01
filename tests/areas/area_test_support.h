#pragma once
// Keys that mark an area in the area-command tests.

#include <vector>

#include "core/editor.h"
#include "kit/keys.h"
#include "support/editor_harness.h"

namespace canvaro::areas::test {

// Puts the cursor on the area's upper-left corner, then queues the
// command key and the keys that mark the area: Enter at the first corner,
// the arrows to the second, Enter again.
inline void CommandOnArea(canvaro::test::EditorHarness& h, kit::KeyWord command, const core::Area& area) {
  h.SetCursor(area.left, area.top);
  h.Key(command);
  h.Key(kit::key::kEnter);
  for (int col = area.left; col < area.right; ++col) h.Key(kit::key::kRight);
  for (int row = area.top; row < area.bottom; ++row) h.Key(kit::key::kDown);
  h.Key(kit::key::kEnter);
}

// The cells of the picture, row-major.
inline std::vector<kit::Cell> EditCells(const canvaro::test::EditorHarness& h) {
  std::vector<kit::Cell> cells;
  for (int row = 1; row <= h.editor.PictureRows(); ++row)
    for (int col = 1; col <= core::kEditCols; ++col) cells.push_back(h.EditCell(col, row));
  return cells;
}

}  // namespace canvaro::areas::test
