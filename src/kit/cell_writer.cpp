#include "kit/cell_writer.h"

#include <algorithm>
#include <cstdlib>

#include "kit/cp437.h"

namespace canvaro::kit {

namespace {

// The terminal's ANSI colour number for each PC colour number.
constexpr std::array<int, 8> kAnsiForPc{0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR numbers for the cursor shapes. Fat (a half block on the PC) has
// no equal on a terminal: it is shown as a blinking block, the nearest shape
// that still differs from the steady block.
int CursorStyle(CursorShape shape) {
  switch (shape) {
    case CursorShape::Block: return 2;
    case CursorShape::Fat: return 1;
    default: return 4;  // normal: underline
  }
}

// Two control sequences one after the other; two plain SGR sequences
// ("ESC [ params m") become one with both parameter lists.
std::string JoinedGraphics(const std::string& first, const std::string& second) {
  const auto plainSgr = [](const std::string& seq) {
    return seq.size() > 3 && seq.starts_with("\x1b[") && seq.back() == 'm' &&
           std::all_of(seq.begin() + 2, seq.end() - 1, [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
  };
  if (!plainSgr(first) || !plainSgr(second)) return first + second;
  return first.substr(0, first.size() - 1) + ";" + second.substr(2);
}

}  // namespace

CellWriter::CellWriter(const TerminalCaps& terminalCaps, std::string& bytes) : caps(terminalCaps), out(bytes) {
  for (int a = 0; a < 256; ++a) {
    attrSequences[static_cast<std::size_t>(a)] = AttrSetup(static_cast<std::uint8_t>(a), false);
    iceAttrSequences[static_cast<std::size_t>(a)] = AttrSetup(static_cast<std::uint8_t>(a), true);
  }
}

// The terminal's colour numbers for an attribute's foreground (the bright
// half on a terminal with 16 colours; on one with 8 it is bold instead) and
// background (with iCE colours on a terminal with 16, bit 7 is its bright
// half; on one with 8 it stays blink, which consoles such as Linux's show as
// a bright background).
int CellWriter::FgColour(std::uint8_t attr) const {
  const int pc = attr & 0x07;
  const int base = caps.ansiColours ? kAnsiForPc[static_cast<std::size_t>(pc)] : pc;
  return (attr & 0x08) && caps.colours >= 16 ? base + 8 : base;
}

int CellWriter::BgColour(std::uint8_t attr, bool iceColours) const {
  const int pc = (attr >> 4) & 0x07;
  const int base = caps.ansiColours ? kAnsiForPc[static_cast<std::size_t>(pc)] : pc;
  return (attr & 0x80) && BrightBackground(iceColours) ? base + 8 : base;
}

// The sequence that sets a PC attribute from any state: reset, then the
// modes, then the colours.
std::string CellWriter::AttrSetup(std::uint8_t attr, bool iceColours) const {
  std::string s = caps.sgr0;
  if (caps.colour) {
    if ((attr & 0x80) && !BrightBackground(iceColours)) s += caps.blink;
    if ((attr & 0x08) && caps.colours < 16) s += caps.bold;
    s += Param1(caps.setFg, FgColour(attr));
    s += Param1(caps.setBg, BgColour(attr, iceColours));
  } else {
    // A monochrome display: white-on-black text, reverse (0x70), underline
    // (foreground 1), bright and blinking.
    if ((attr & 0x77) == 0x70)
      s += caps.reverse;
    else if ((attr & 0x07) == 0x01)
      s += caps.underline;
    if (attr & 0x08) s += caps.bold;
    if (attr & 0x80) s += caps.blink;
  }
  return s;
}

void CellWriter::MoveTo(int row, int col) {
  if (row == atRow && col == atCol) return;
  // Back over the cell just written (the cursor put back after a change)
  // costs one byte instead of a whole cursor address.
  if (row == atRow && col + 1 == atCol && !caps.cursorLeft.empty())
    out += caps.cursorLeft;
  else
    out += Param2(caps.cup, row, col);
  atRow = row;
  atCol = col;
}

void CellWriter::SetAttr(std::uint8_t attr) {
  if (termAttr == attr) return;
  // The attribute bits shown as modes (blink, bold) rather than colours.
  const std::uint8_t modeMask = !caps.colour ? 0xFF : caps.colours >= 16 ? (ice ? 0x00 : 0x80) : 0x88;
  if (termAttr >= 0 && caps.colour && (termAttr & modeMask) == (attr & modeMask)) {
    // Only the colours change: no reset needed.
    const auto old = static_cast<std::uint8_t>(termAttr);
    const std::string fg = FgColour(attr) != FgColour(old) ? Param1(caps.setFg, FgColour(attr)) : std::string();
    const std::string bg =
        BgColour(attr, ice) != BgColour(old, ice) ? Param1(caps.setBg, BgColour(attr, ice)) : std::string();
    out += JoinedGraphics(fg, bg);
  } else {
    out += ice ? iceAttrSequences[attr] : attrSequences[attr];
  }
  termAttr = attr;
}

void CellWriter::AppendGlyph(Cell cell) {
  // On a monochrome display black on black shows nothing.
  const bool invisible = !caps.colour && (cell.attr & 0x77) == 0;
  AppendUtf8(out, invisible ? U' ' : Cp437Glyph(cell.ch));
}

// Draws a cell at a terminal position (0-based).
void CellWriter::DrawCell(int row, int col, Cell cell) {
  const bool lastCell = row == termRows - 1 && col == termCols - 1;
  if (lastCell && caps.autoMargins && !caps.pendingWrap && caps.autoMarginsOff.empty()) return;  // it would scroll
  // A short run of unchanged cells in the attribute in effect costs less
  // written again than a cursor move over it.
  constexpr int kShortGap = 3;
  if (atRow == row && atCol >= 0 && atCol < col && col - atCol <= kShortGap) {
    const auto* gap = &shown[static_cast<std::size_t>(row * kScreenWidth + atCol)];
    const int length = col - atCol;
    if (std::all_of(gap, gap + length, [&](const Cell& c) { return c.attr == termAttr; })) {
      for (int k = 0; k < length; ++k) AppendGlyph(gap[k]);
      atCol = col;
    }
  }
  MoveTo(row, col);
  SetAttr(cell.attr);
  if (lastCell && caps.autoMargins && !caps.pendingWrap) out += caps.autoMarginsOff;
  AppendGlyph(cell);
  if (lastCell && caps.autoMargins && !caps.pendingWrap) out += caps.autoMarginsOn;
  if (col + 1 < termCols)
    atCol = col + 1;
  else
    atRow = atCol = -1;  // at the margin: where the cursor is depends on the terminal
}

void CellWriter::PlaceCursor(const WantedScreen& screen) {
  // A cursor on a screen row the terminal leaves out is not shown.
  const int visible = screen.cursorShape == CursorShape::Hidden || !view.Shows(screen.cursorRow) ? 0 : 1;
  if (visible != shownVisible) {
    out += visible ? caps.showCursor : caps.hideCursor;
    shownVisible = visible;
    if (visible) shownStyle = -1;  // some terminals reset the style with it
  }
  if (visible && !caps.setStyle.empty()) {
    const int style = CursorStyle(screen.cursorShape);
    if (style != shownStyle) {
      out += Param1(caps.setStyle, style);
      shownStyle = style;
    }
  }
  if (!view.Shows(screen.cursorRow)) return;
  const int row = view.TerminalRow(std::clamp(screen.cursorRow, 1, kScreenHeight)) - 1;
  const int col = std::clamp(screen.cursorCol, 1, kScreenWidth) - 1;
  MoveTo(row, col);
}

// The terminal's rows show other screen rows now (a terminal one row short
// of the screen showing row 1 or not): its lines are scrolled by one, so
// only the row that comes in is drawn.
void CellWriter::ShiftRows(int delta) {
  const std::string& scroll = delta > 0 ? caps.scrollUp : caps.scrollDown;
  if (scroll.empty() || (delta != 1 && delta != -1)) {
    shownValid = false;
    return;
  }
  const int rows = view.rows;
  auto rowAt = [&](int t) { return shown.begin() + t * kScreenWidth; };
  if (delta > 0) {
    MoveTo(termRows - 1, 0);
    out += scroll;
    std::copy(rowAt(1), rowAt(rows), rowAt(0));
    rowStale[static_cast<std::size_t>(rows - 1)] = true;
  } else {
    MoveTo(0, 0);
    out += scroll;
    std::copy_backward(rowAt(0), rowAt(rows - 1), rowAt(rows));
    rowStale[0] = true;
  }
}

// Screen rows that moved since the last frame (a view scrolled by fewer
// rows than it shows) are moved on the terminal as well, so that only the
// rows that come in are drawn: the rows between margins set around them
// scroll, or, where the terminal has no margins but the rows reach its last
// one, rows are deleted or inserted at their top. False when the terminal
// can do neither; the rows are then drawn.
bool CellWriter::ScrollRows(const ScrollHint& scroll) {
  // The terminal rows (0-based) that show the region.
  const int first = std::max(scroll.top, view.firstRow);
  const int last = std::min(scroll.bottom, view.firstRow + view.rows - 1);
  const int top = view.TerminalRow(first) - 1;
  const int bottom = view.TerminalRow(last) - 1;
  const int n = scroll.n;
  const int height = bottom - top + 1;
  if (n == 0 || std::abs(n) >= height) return false;
  const bool margins = !caps.scrollRegion.empty() && !caps.scrollUp.empty() && !caps.scrollDown.empty();
  const bool lines = bottom == termRows - 1 && !caps.insertLine.empty() && !caps.deleteLine.empty();
  if (!margins && !lines) return false;
  const int count = std::abs(n);
  if (margins) {
    out += Param2(caps.scrollRegion, top, bottom);
    atRow = atCol = -1;  // setting the margins homes the cursor on many terminals
    MoveTo(n > 0 ? bottom : top, 0);
    for (int i = 0; i < count; ++i) out += n > 0 ? caps.scrollUp : caps.scrollDown;
    out += Param2(caps.scrollRegion, 0, termRows - 1);
    atRow = atCol = -1;
  } else {
    MoveTo(top, 0);
    for (int i = 0; i < count; ++i) out += n > 0 ? caps.deleteLine : caps.insertLine;
  }
  auto rowAt = [&](int t) { return shown.begin() + t * kScreenWidth; };
  if (n > 0) {
    std::copy(rowAt(top + n), rowAt(bottom + 1), rowAt(top));
    for (int t = bottom - n + 1; t <= bottom; ++t) rowStale[static_cast<std::size_t>(t)] = true;
  } else {
    std::copy_backward(rowAt(top), rowAt(bottom + 1 - count), rowAt(bottom + 1));
    for (int t = top; t < top + count; ++t) rowStale[static_cast<std::size_t>(t)] = true;
  }
  return true;
}

// Draws what differs between the kit's cells (with the mouse pointer over
// them) and what the terminal shows.
void CellWriter::Render(const WantedScreen& screen) {
  ice = screen.iceColours;
  const TerminalView next = ViewFor(termCols, termRows, screen.topRowPlain);
  if (next.notice) {
    if (!noticeShown) {
      out += caps.sgr0;
      out += caps.clear;
      out += Param2(caps.cup, 0, 0);
      out += std::string_view(kSmallTerminalNotice).substr(0, static_cast<std::size_t>(termCols));
      noticeShown = true;
      shownValid = false;
      termAttr = -1;
      atRow = atCol = -1;
    }
    return;
  }
  noticeShown = false;
  if (shownValid && next.rows == view.rows && next.firstRow != view.firstRow) ShiftRows(next.firstRow - view.firstRow);
  if (next.rows != view.rows) shownValid = false;
  view = next;
  if (shownValid) ScrollRows(screen.scroll);
  const bool full = !shownValid;
  if (full) {
    out += caps.sgr0;
    out += caps.clear;
    termAttr = -1;
    atRow = atCol = -1;
  }
  // Bit 7 changes its meaning: the cells with it are drawn again.
  const bool iceChanged = ice != shownIce;
  if (iceChanged) termAttr = -1;
  shownIce = ice;
  const int pointerIndex =
      screen.pointerVisible ? (screen.pointerRow - 1) * kScreenWidth + (screen.pointerCol - 1) : -1;
  for (int row = 0; row < view.rows; ++row) {
    const int first = (view.ScreenRow(row + 1) - 1) * kScreenWidth;
    const bool stale = rowStale[static_cast<std::size_t>(row)];
    for (int col = 0; col < kScreenWidth; ++col) {
      const int i = first + col;
      const Cell want = i == pointerIndex ? screen.pointer : screen.cells[static_cast<std::size_t>(i)];
      Cell& have = shown[static_cast<std::size_t>(row * kScreenWidth + col)];
      if (full || stale || want != have || (iceChanged && ((want.attr | have.attr) & 0x80))) {
        DrawCell(row, col, want);
        have = want;
      }
    }
  }
  rowStale.fill(false);
  shownValid = true;
  PlaceCursor(screen);
}

}  // namespace canvaro::kit
