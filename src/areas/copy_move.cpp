// Copy and move: the area is copied aside together with a snapshot of the
// whole picture before anything is drawn, so source and destination may
// overlap in any way. The snapshot is the truth for every cell outside the
// ghost while it is dragged anywhere in the picture (the view follows it).

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "areas/area_commands.h"
#include "areas/mark_area.h"
#include "core/attributes.h"
#include "core/command_codes.h"
#include "core/editor.h"
#include "kit/command_processor.h"
#include "kit/window.h"

namespace canvaro::areas {

namespace {

using kit::Cell;

// The state of one drag.
class Drag {
 public:
  Drag(core::Editor& editor, const core::Area& source, std::vector<Cell>& snapshot, std::vector<Cell>& area)
      : editor_(editor),
        source_(source),
        snapshot_(snapshot),
        area_(area),
        width_(source.right - source.left + 1),
        height_(source.bottom - source.top + 1),
        rows_(editor.PictureRows()) {}

  void TakeCopies() {
    kit::Window& w = editor_.EditWindow();
    for (int row = 1; row <= rows_; ++row)
      for (int col = 1; col <= core::kEditCols; ++col) snapshot_[Index(col, row)] = w.CellAt(col, row);
    area_.resize(static_cast<std::size_t>(width_ * height_));
    for (int i = 0; i < height_; ++i)
      for (int j = 0; j < width_; ++j)
        area_[static_cast<std::size_t>(i * width_ + j)] = snapshot_[Index(source_.left + j, source_.top + i)];
  }

  // The ghost at (x, y): the area's characters in reverse video.
  void DrawGhost(int x, int y) {
    ForEachDestination(x, y, [&](int col, int row, const Cell& cell) {
      editor_.EditWindow().SetCellAt(col, row, Cell{cell.ch, core::ReverseAttribute(cell.attr)});
    });
  }

  // Puts back what the ghost at (x, y) covered: a blank inside the source
  // when blanking (a move), the snapshot's cell otherwise.
  void EraseGhost(int x, int y, bool blanking) {
    const Cell blank{' ', editor_.CurrentAttribute()};
    ForEachDestination(x, y, [&](int col, int row, const Cell&) {
      const bool inSource =
          col >= source_.left && col <= source_.right && row >= source_.top && row <= source_.bottom;
      editor_.EditWindow().SetCellAt(col, row, blanking && inSource ? blank : snapshot_[Index(col, row)]);
    });
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * core::kEditCols + (col - 1));
  }

  template <typename Fn>
  void ForEachDestination(int x, int y, Fn fn) {
    editor_.HideMouse();
    for (int i = 0; i < height_; ++i) {
      const int row = y + i;
      if (row > rows_) break;
      for (int j = 0; j < width_; ++j) {
        const int col = x + j;
        if (col > core::kEditCols) break;
        fn(col, row, area_[static_cast<std::size_t>(i * width_ + j)]);
      }
    }
    editor_.ShowMouse();
  }

  core::Editor& editor_;
  core::Area source_;
  std::vector<Cell>& snapshot_;
  std::vector<Cell>& area_;
  int width_;
  int height_;
  int rows_;  // the picture's
};

// Room for every cell of the picture, or false when it cannot be had.
bool ObtainStorage(core::Editor& editor, std::vector<Cell>& cells) {
  if (!editor.kit.AllowCreation()) return false;
  try {
    cells.resize(static_cast<std::size_t>(core::kEditCols * editor.PictureRows()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The keys that move the ghost: Left and Right wrap within the row, Up
// and Down stop at the edges, Tab and Shift-Tab go to the tab columns.
struct DragMove {
  std::uint8_t code;
  core::CursorMove move;
};
constexpr DragMove kDragMoves[] = {
    {kit::cmd::kLeft, core::CursorMove::Left},
    {kit::cmd::kRight, core::CursorMove::Right},
    {kit::cmd::kHome, core::CursorMove::RowStart},
    {kit::cmd::kEnd, core::CursorMove::RowEnd},
    {kit::cmd::kUp, core::CursorMove::Up},
    {kit::cmd::kDown, core::CursorMove::Down},
    {kit::cmd::kPgUp, core::CursorMove::PageUp},
    {kit::cmd::kPgDn, core::CursorMove::PageDown},
    {core::command::kFirstRow, core::CursorMove::FirstRow},
    {core::command::kLastRow, core::CursorMove::LastRow},
    {core::command::kTab, core::CursorMove::NextTab},
    {core::command::kShiftTab, core::CursorMove::PreviousTab},
};

const DragMove* FindDragMove(std::uint8_t code) {
  for (const DragMove& m : kDragMoves)
    if (m.code == code) return &m;
  return nullptr;
}

}  // namespace

void CopyOrMoveArea(core::Editor& editor, bool move) {
  // Storage for the snapshot and for the largest area copy, obtained
  // before marking; when either cannot be had the command ends with no
  // change (the other is released as it goes out of scope).
  std::vector<Cell> snapshot;
  std::vector<Cell> area;
  if (!ObtainStorage(editor, snapshot) || !ObtainStorage(editor, area)) return;

  const std::optional<core::Area> marked = MarkArea(editor);
  if (!marked) return;
  const core::Area source = *marked;

  Drag drag(editor, source, snapshot, area);
  drag.TakeCopies();

  // The drop: the ghost's swapped attributes turned back into the area's
  // own, and the dropped rectangle becomes the last area.
  auto drop = [&](int x, int y) {
    drag.DrawGhost(x, y);
    ToggleHighlight(editor, core::Area{x, y, x + drag.width() - 1, y + drag.height() - 1});
    editor.SetLastArea(core::Area{x, y, std::min(x + drag.width() - 1, core::kEditCols),
                                 std::min(y + drag.height() - 1, editor.PictureRows())});
  };

  editor.SelectEditWindow();
  editor.kit.GotoXY(source.left, source.top);

  for (;;) {
    int x = editor.kit.WhereX();
    int y = editor.kit.WhereY();
    drag.DrawGhost(x, y);
    {
      const kit::KeepCurrentWindow keep(editor.kit);
      editor.RefreshPosition();
    }
    const kit::Command command = editor.Commands().GetNext();
    drag.EraseGhost(x, y, move);
    switch (command.code) {
      case kit::cmd::kQuit:
        drag.EraseGhost(x, y, false);
        drag.EraseGhost(source.left, source.top, false);
        return;
      case kit::cmd::kSelect:
        drop(x, y);
        return;
      case kit::cmd::kMouseSelect: {
        const auto [mx, my] = editor.MouseCell();
        if (my < 1 || my > editor.PictureRows() || mx < 1 || mx > core::kEditCols) break;
        if (mx == x && my == y) {
          drop(x, y);
          return;
        }
        x = mx;
        y = my;
        break;
      }
      case core::command::kWheelUp:
      case core::command::kWheelDown:
        editor.ScrollView(command.code == core::command::kWheelUp ? -core::command::kWheelRows
                                                                  : core::command::kWheelRows);
        x = editor.kit.WhereX();
        y = editor.kit.WhereY();
        break;
      default:
        // The ghost's corner moves as the edit cursor does.
        if (const DragMove* m = FindDragMove(command.code)) {
          editor.SelectEditWindow();
          editor.MoveCursor(m->move);
          x = editor.kit.WhereX();
          y = editor.kit.WhereY();
        }
        break;  // anything else: nothing
    }
    editor.SelectEditWindow();
    editor.kit.GotoXY(x, y);
  }
}

}  // namespace canvaro::areas
