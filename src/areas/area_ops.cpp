// Clear, fill, frame and double image.

#include <optional>
#include <string>

#include "areas/area_commands.h"
#include "areas/mark_area.h"
#include "core/editor.h"
#include "dialogs/boxes.h"
#include "dialogs/colour_picker.h"

namespace canvaro::areas {

namespace {

// Where the colour picker opens for the attribute fill.
constexpr int kPickerCol = 25;
constexpr int kPickerRow = 6;

std::string OneChar(std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

}  // namespace

void ClearArea(core::Editor& editor) {
  const std::optional<core::Area> area = MarkArea(editor);
  if (!area) return;
  if (dialogs::ConfirmBox(editor.kit, "[ Clear Area ]", true) != dialogs::kConfirmYes) return;
  const int width = area->right - area->left + 1;
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  editor.HideMouse();
  for (int row = area->top; row <= area->bottom; ++row)
    editor.EditWindow().WriteString(area->left, row, blanks, editor.CurrentAttribute());
  editor.ShowMouse();
}

void FillArea(core::Editor& editor) {
  const std::optional<core::Area> area = MarkArea(editor);
  if (!area) return;
  // Esc in the picker returns the starting colour, and the fill still
  // takes place with it.
  const std::uint8_t attr = dialogs::PickColour(editor.kit, kPickerCol, kPickerRow, editor.CurrentAttribute(),
                                                "[ Attribute Fill ]");
  const int width = area->right - area->left + 1;
  const std::string attrs(static_cast<std::size_t>(width), static_cast<char>(attr));
  editor.HideMouse();
  for (int row = area->top; row <= area->bottom; ++row)
    editor.EditWindow().WriteAttrs(area->left, row, attrs);
  editor.ShowMouse();
}

void FrameArea(core::Editor& editor) {
  const std::optional<core::Area> marked = MarkArea(editor);
  if (!marked) return;
  const core::Area a = *marked;
  // Set 1..4 when current, otherwise the single lines of set 1.
  const int set = editor.CharSet() >= 1 && editor.CharSet() <= 4 ? editor.CharSet() : 1;
  const std::string& chars = editor.CharSetTable()[static_cast<std::size_t>(set - 1)];
  const auto topLeft = static_cast<std::uint8_t>(chars[0]);
  const auto topRight = static_cast<std::uint8_t>(chars[1]);
  const auto bottomLeft = static_cast<std::uint8_t>(chars[2]);
  const auto bottomRight = static_cast<std::uint8_t>(chars[3]);
  const auto horizontal = static_cast<std::uint8_t>(chars[4]);
  const auto vertical = static_cast<std::uint8_t>(chars[5]);
  const std::uint8_t attr = editor.CurrentAttribute();
  kit::Window& w = editor.EditWindow();

  editor.HideMouse();
  // The corners in this order, so that on one row or one column the later
  // corners win.
  w.WriteString(a.left, a.top, OneChar(topLeft), attr);
  w.WriteString(a.right, a.top, OneChar(topRight), attr);
  w.WriteString(a.left, a.bottom, OneChar(bottomLeft), attr);
  w.WriteString(a.right, a.bottom, OneChar(bottomRight), attr);
  const int run = a.right - a.left - 1;
  if (run > 0) {
    const std::string line(static_cast<std::size_t>(run), static_cast<char>(horizontal));
    w.WriteString(a.left + 1, a.top, line, attr);
    w.WriteString(a.left + 1, a.bottom, line, attr);
  }
  for (int row = a.top + 1; row <= a.bottom - 1; ++row) {
    w.WriteString(a.left, row, OneChar(vertical), attr);
    w.WriteString(a.right, row, OneChar(vertical), attr);
  }
  editor.ShowMouse();
}

void DoubleImage(core::Editor& editor) {
  kit::Window& w = editor.EditWindow();
  // The rows the view shows: r is a row of the view, top + r - 1 of the
  // picture.
  const int top = editor.ViewTop();
  editor.HideMouse();
  // Last column and last row first, so that every source cell is read
  // before any write reaches it. Writes to the view's 24th row would fall
  // outside it and are dropped.
  for (int c = core::kEditCols / 2; c >= 1; --c) {
    for (int r = 12; r >= 1; --r) {
      const kit::Cell cell = w.CellAt(c, top + r - 1);
      const std::string attr = OneChar(cell.attr);
      const std::string ch = OneChar(cell.ch);
      const int cols[4] = {2 * c, 2 * c, 2 * c - 1, 2 * c - 1};
      const int rows[4] = {2 * r, 2 * r - 1, 2 * r, 2 * r - 1};
      for (int k = 0; k < 4; ++k) {
        if (rows[k] <= core::kEditRows) w.WriteAttrs(cols[k], top + rows[k] - 1, attr);
      }
      for (int k = 0; k < 4; ++k) {
        if (rows[k] <= core::kEditRows) w.WriteChars(cols[k], top + rows[k] - 1, ch);
      }
    }
  }
  editor.ShowMouse();
}

}  // namespace canvaro::areas
