#pragma once
// A terminal of today in memory (libvterm, 80 columns, UTF-8) that bytes
// are fed to, read back as PC cells: what a stream or a recording shows
// once replayed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cell.h"

struct VTerm;
struct VTermScreen;

namespace canvaro::test {

class ReplayTerminal {
 public:
  explicit ReplayTerminal(int rows = 25);
  ~ReplayTerminal();
  ReplayTerminal(const ReplayTerminal&) = delete;
  ReplayTerminal& operator=(const ReplayTerminal&) = delete;

  void Feed(std::string_view bytes);

  // The glyph shown at a cell (columns and rows from 1), a space for an
  // empty cell.
  char32_t Glyph(int col, int row) const;
  // The first cell (screen rows `firstRow`.. of the PC screen shown from
  // the terminal's first row) where the terminal does not show `cells`
  // (row-major, 80 to a row) as a PC text screen shows them: the CP437
  // glyph, the foreground and background colour, blink (with iCE colours a
  // bright background instead). A blank cell's foreground does not count.
  // Empty when every cell matches.
  std::string FirstDifference(const std::vector<kit::Cell>& cells, bool ice, int firstRow = 1) const;
  int CursorCol() const;
  int CursorRow() const;
  int Rows() const { return rows_; }

 private:
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace canvaro::test
