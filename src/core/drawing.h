#pragma once
// Drawing mode: the arrow keys draw box lines that join the lines already
// touching each cell, in one of four line styles.

#include <cstdint>

namespace canvaro::core {

class Editor;

// Arm mask bits: which sides of a cell a line character connects to.
inline constexpr int kArmLeft = 1;
inline constexpr int kArmRight = 2;
inline constexpr int kArmDown = 4;
inline constexpr int kArmUp = 8;

// Directions of a drawing step.
enum class Direction { Left = 1, Right = 2, Down = 3, Up = 4 };

// Junction tables of line styles 1..4, indexed by arm mask 0..15.
inline constexpr std::uint8_t kJunctionTables[4][16] = {
    {0x20, 0x20, 0x20, 0xC4, 0x20, 0xBF, 0xDA, 0xC2, 0x20, 0xD9, 0xC0, 0xC1, 0xB3, 0xB4, 0xC3, 0xC5},
    {0x20, 0x20, 0x20, 0xCD, 0x20, 0xBB, 0xC9, 0xCB, 0x20, 0xBC, 0xC8, 0xCA, 0xBA, 0xB9, 0xCC, 0xCE},
    {0x20, 0x20, 0x20, 0xCD, 0x20, 0xB8, 0xD5, 0xD1, 0x20, 0xBE, 0xD4, 0xCF, 0xB3, 0xB5, 0xC6, 0xD8},
    {0x20, 0x20, 0x20, 0xC4, 0x20, 0xB7, 0xD6, 0xD2, 0x20, 0xBD, 0xD3, 0xD0, 0xBA, 0xB6, 0xC7, 0xD7},
};

// The arm mask a character stands for: its first position in the tables
// of styles 1, 2, 3, 4 (in that order); 0 for any other character.
int ArmsOfChar(std::uint8_t ch);

// The arms of the edit-area cell at (column, row); outside the edit area a
// space (no arms).
int ArmsOfCell(const Editor& editor, int column, int row);

// The line character that joins the direction of travel with the lines
// touching the cell from its neighbours, in the editor's line style.
std::uint8_t JunctionChar(const Editor& editor, int column, int row, Direction direction);

// Draws the cell the cursor is leaving (nothing when drawing is off).
void DrawStep(Editor& editor, int column, int row, Direction direction);

}  // namespace canvaro::core
