#pragma once
// What libvterm shows, read as a PC screen: the colours of a cell as PC
// colour numbers, and the cursor.

#include <vterm.h>

#include <array>

namespace canvaro::test {

// The PC colour of a terminal colour (ANSI numbers 0..15; the mapping of
// the first eight is its own inverse), -1 for the terminal's default
// colour, -2 for any other.
inline int PcColourOf(const VTermColor& c, bool foreground) {
  constexpr std::array<int, 8> kAnsiForPc{0, 4, 2, 6, 1, 5, 3, 7};
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -2;
  return kAnsiForPc[c.indexed.idx & 7] + (c.indexed.idx & 8);
}

// The cursor's column and row, from 1.
inline VTermPos CursorOf(VTerm* vt) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return VTermPos{pos.row + 1, pos.col + 1};
}

}  // namespace canvaro::test
