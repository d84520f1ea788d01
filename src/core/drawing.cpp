/*
 * Works out and writes the line character for a cell being left in drawing mode. DrawStep asks
 * JunctionChar, which gathers the arms of the four neighbours through ArmsOfCell, adds the
 * direction of travel and indexes the style's junction table. The cell's own old character plays
 * no part, and the cursor is not moved here.
 */
#include "core/drawing.h"

#include <array>

#include "core/editor.h"

namespace canvaro::core {

namespace {

// Character -> arm mask, built from the junction tables: the first table
// (style 1, 2, 3, 4 order) that holds a character gives its arms.
constexpr std::array<std::uint8_t, 256> kArmsByChar = [] {
  std::array<std::uint8_t, 256> arms{};
  std::array<bool, 256> seen{};
  for (const auto& table : kJunctionTables) {
    for (int mask = 0; mask < 16; ++mask) {
      const std::uint8_t ch = table[mask];
      // The space also fills masks 1, 2, 4 and 8, so the first hit must win to leave it at 0.
      if (!seen[ch]) {
        seen[ch] = true;
        arms[ch] = static_cast<std::uint8_t>(mask);
      }
    }
  }
  return arms;
}();

static_assert(kArmsByChar[0x20] == 0, "a space has no arms");
static_assert(kArmsByChar[0xC5] == 15 && kArmsByChar[0xCE] == 15, "crossings have four arms");
static_assert(kArmsByChar[0xB3] == (kArmUp | kArmDown), "a vertical line joins up and down");

}  // namespace

int ArmsOfChar(std::uint8_t ch) { return kArmsByChar[ch]; }

int ArmsOfCell(const Editor& editor, int column, int row) {
  // Lets JunctionChar ask about neighbours beyond the picture's edge, such as column 0 or 81.
  if (column < 1 || column > kEditCols || row < 1 || row > editor.PictureRows()) return 0;
  return ArmsOfChar(editor.EditWindow().CellAt(column, row).ch);
}

std::uint8_t JunctionChar(const Editor& editor, int column, int row, Direction direction) {
  // Going Right above a 0xB3 gives 2 | 4 = 6, which is 0xDA in style 1.
  int mask = 0;
  if (direction == Direction::Left || (ArmsOfCell(editor, column - 1, row) & kArmRight)) mask |= kArmLeft;
  if (direction == Direction::Right || (ArmsOfCell(editor, column + 1, row) & kArmLeft)) mask |= kArmRight;
  if (direction == Direction::Down || (ArmsOfCell(editor, column, row + 1) & kArmUp)) mask |= kArmDown;
  if (direction == Direction::Up || (ArmsOfCell(editor, column, row - 1) & kArmDown)) mask |= kArmUp;
  // A single arm becomes a full line.
  if (mask == kArmLeft || mask == kArmRight) mask = kArmLeft | kArmRight;
  // Single-arm table entries are spaces, so an unwidened lone arm would draw a blank.
  if (mask == kArmDown || mask == kArmUp) mask = kArmDown | kArmUp;
  int style = editor.LineStyle();
  // Keeps the index in range; kDrawingOff (5) falls back to style 1.
  if (style < 1 || style > 4) style = 1;
  return kJunctionTables[style - 1][mask];
}

void DrawStep(Editor& editor, int column, int row, Direction direction) {
  if (editor.LineStyle() == kDrawingOff) return;
  editor.HideMouse();
  editor.SelectEditWindow();
  const std::uint8_t ch = JunctionChar(editor, column, row, direction);
  editor.EditWindow().WriteString(column, row, std::string_view(reinterpret_cast<const char*>(&ch), 1),
                                  editor.CurrentAttribute());
  editor.ShowMouse();
}

}  // namespace canvaro::core
