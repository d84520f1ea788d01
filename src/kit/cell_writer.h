#pragma once
// The cell writer: the bytes that take a terminal from what it shows to the
// cells the kit wants shown. It keeps a record of the terminal's cells, its
// attribute and its cursor, so that one changed cell costs one cursor move,
// at most one attribute change and its glyph. It only appends bytes to a
// string: no terminal is needed to run it.

#include <array>
#include <cstdint>
#include <string>

#include "kit/backend.h"
#include "kit/terminal_caps.h"

namespace canvaro::kit {

inline constexpr int kScreenCells = kScreenWidth * kScreenHeight;

// What the kit last asked to show.
struct WantedScreen {
  std::array<Cell, kScreenCells> cells{};
  bool topRowPlain = false;
  bool iceColours = false;
  int cursorCol = 1, cursorRow = 1;
  CursorShape cursorShape = CursorShape::Normal;
  bool pointerVisible = false;
  int pointerCol = 1, pointerRow = 1;
  Cell pointer{};
  // Rows of the last screen drawn that moved (a view scrolled).
  ScrollHint scroll;
};

class CellWriter {
 public:
  // Writes with the terminal's capabilities to `out`; both outlive it.
  CellWriter(const TerminalCaps& caps, std::string& out);

  // The terminal's size in columns and rows.
  void SetSize(int cols, int rows) {
    termCols = cols;
    termRows = rows;
  }
  // Appends what differs between the screen and what the terminal shows
  // (the whole screen the first time and after Forget or Redraw), then
  // places the cursor.
  void Render(const WantedScreen& screen);
  // The terminal was taken again: nothing of what it shows is known.
  void Forget() {
    shownValid = false;
    noticeShown = false;
    termAttr = -1;
    atRow = atCol = -1;
    shownStyle = -1;
    shownVisible = -1;
  }
  // The terminal changed its size: everything is drawn again.
  void Redraw() {
    shownValid = false;
    noticeShown = false;
  }
  // Whether the terminal is too small for the screen and shows the notice.
  bool Small(bool topRowPlain) const { return ViewOf(topRowPlain).notice; }
  // How the terminal at its size shows a screen whose top row is plain or
  // not.
  TerminalView ViewOf(bool topRowPlain) const { return ViewFor(termCols, termRows, topRowPlain); }
  // How the terminal shows the screen as last drawn.
  const TerminalView& View() const { return view; }

 private:
  int FgColour(std::uint8_t attr) const;
  int BgColour(std::uint8_t attr, bool iceColours) const;
  bool BrightBackground(bool iceColours) const { return iceColours && caps.colours >= 16; }
  std::string AttrSetup(std::uint8_t attr, bool iceColours) const;
  void ShiftRows(int delta);
  bool ScrollRows(const ScrollHint& scroll);
  void MoveTo(int row, int col);
  void SetAttr(std::uint8_t attr);
  void AppendGlyph(Cell cell);
  void DrawCell(int row, int col, Cell cell);
  void PlaceCursor(const WantedScreen& screen);

  const TerminalCaps& caps;
  std::string& out;
  // Full attribute set-ups, with bit 7 as blinking and as a bright
  // background (iCE colours).
  std::array<std::string, 256> attrSequences;
  std::array<std::string, 256> iceAttrSequences;

  int termCols = kScreenWidth, termRows = kScreenHeight;
  bool ice = false;  // the iCE colours of the screen being drawn

  // What the terminal shows: its rows from the top, and which screen rows
  // they are.
  std::array<Cell, kScreenCells> shown{};
  std::array<bool, kScreenHeight> rowStale{};  // a row to draw whole
  TerminalView view;
  bool shownIce = false;
  bool shownValid = false;
  bool noticeShown = false;
  int termAttr = -1;           // -1: unknown
  int atRow = -1, atCol = -1;  // cursor position, 0-based; -1: unknown
  int shownStyle = -1;         // DECSCUSR number in effect; -1: unknown
  int shownVisible = -1;       // cursor visibility; -1: unknown
};

}  // namespace canvaro::kit
