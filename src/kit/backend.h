#pragma once
// The interface between the kit and the thing that shows its screen and
// delivers keys: the terminal (ncurses) or the headless backend for tests.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/cell.h"
#include "kit/keys.h"

namespace canvaro::kit {

// One input event. A key or mouse button arrives as a key word; a mouse
// motion report only moves the pointer. Positions are screen columns and
// rows from 1.
struct InputEvent {
  enum class Kind { Key, MouseMove };
  Kind kind = Kind::Key;
  KeyWord key = 0;
  int mouseCol = 0;  // valid for mouse buttons and motion
  int mouseRow = 0;

  // Mouse motion, a mouse button or the wheel: an event with a position.
  bool IsMouse() const {
    return kind == Kind::MouseMove || key == kit::key::kMouseLeft || key == kit::key::kMouseRight ||
           key == kit::key::kMouseWheelUp || key == kit::key::kMouseWheelDown;
  }
};

// Screen rows top..bottom moved up by n rows (down when n is negative)
// since the last frame, with the cells of a window whose view scrolled: a
// terminal that can scroll a region may move its rows instead of drawing
// them again. n = 0: nothing moved.
struct ScrollHint {
  int top = 0, bottom = 0, n = 0;
  friend bool operator==(const ScrollHint&, const ScrollHint&) = default;
};

// What the backend is asked to show: the kit's cells, the text cursor and
// the mouse text pointer. `dirty` marks cells changed since the last call
// (the backend may ignore it and diff for itself).
struct Frame {
  const Cell* cells = nullptr;  // kScreenWidth * kScreenHeight, row-major
  const bool* dirty = nullptr;  // same layout
  int cursorCol = 1;            // screen position from 1
  int cursorRow = 1;
  CursorShape cursorShape = CursorShape::Normal;
  bool pointerVisible = false;  // draw the mouse text pointer
  int pointerCol = 1;
  int pointerRow = 1;
  Cell pointer{0x04, 0x4F};
  // iCE colours: bit 7 of an attribute is shown as a bright background
  // instead of blinking.
  bool iceColours = false;
  // Screen row 1 holds only the plain title row, which a terminal one row
  // short of the screen may leave out.
  bool topRowPlain = false;
  ScrollHint scroll;
};

// How a terminal of a given size shows the 80 x 25 screen. At 80 x 25 or
// larger every row, from the terminal's top-left corner. At exactly 24
// rows the terminal shows screen rows 2..25 (the status row and the edit
// area), or rows 1..24 while screen row 1 holds anything but the plain
// title row (a prompt, a message, a window reaching it). Anything smaller
// shows only a notice.
struct TerminalView {
  bool notice = false;       // too small: only the notice is shown
  int firstRow = 1;          // the screen row on the terminal's top row
  int rows = kScreenHeight;  // screen rows shown

  bool Shows(int screenRow) const { return !notice && screenRow >= firstRow && screenRow < firstRow + rows; }
  // Terminal row (from 1) to screen row and back.
  int ScreenRow(int terminalRow) const { return terminalRow + firstRow - 1; }
  int TerminalRow(int screenRow) const { return screenRow - firstRow + 1; }
};

inline constexpr int kSmallestRows = kScreenHeight - 1;

constexpr TerminalView ViewFor(int cols, int rows, bool topRowPlain) {
  TerminalView view;
  if (cols < kScreenWidth || rows < kSmallestRows) {
    view.notice = true;
  } else if (rows < kScreenHeight) {
    view.rows = kSmallestRows;
    view.firstRow = topRowPlain ? 2 : 1;
  }
  return view;
}

// The one line a terminal too small for the screen shows.
inline constexpr char kSmallTerminalNotice[] = "Canvaro needs at least 80 columns and 24 rows";

class Backend {
 public:
  virtual ~Backend() = default;

  // Display type: true for a colour display, false for monochrome.
  virtual bool ColourDisplay() const = 0;
  // Whether a mouse is present (the terminal reports mouse support).
  virtual bool MousePresent() const = 0;

  // Shows the frame. Called by the kit before it waits for input, and only
  // when no input is already waiting.
  virtual void Present(const Frame& frame) = 0;

  // True while the terminal is too small and shows only its notice: the
  // kit then keeps keys from the program (see Kit::SetNoticeKeys).
  virtual bool ShowingNotice() const = 0;

  // True when an input event can be read without waiting.
  virtual bool InputWaiting() = 0;
  // Waits at most `timeoutMs` for an input event; true when one is waiting
  // (a pending termination counts, as for InputWaiting). The headless
  // backend does not wait: with an empty queue it throws
  // HeadlessInputExhausted, as NextEvent does.
  virtual bool WaitForInput(int timeoutMs) = 0;
  // Waits for the next input event. The headless backend throws
  // HeadlessInputExhausted when its queue is empty instead of blocking.
  virtual InputEvent NextEvent() = 0;

  virtual void Beep() = 0;

  // Mouse reporting on or off (removing and reinstalling the mouse event
  // handler).
  virtual void SetMouseReporting(bool on) = 0;

  // Hands the terminal to a child process in its normal mode, and takes it
  // back afterwards (the shell command). The next Present redraws in full.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // The terminal's own title (the window or tab title), as UTF-8.
  virtual void SetTitle(std::string_view title) = 0;

  // How the terminal, at its size now, shows a frame whose top row is
  // plain or not. A backend that is no terminal of a size of its own shows
  // every row.
  virtual TerminalView ViewOf(bool topRowPlain) const { return ViewFor(kScreenWidth, kScreenHeight, topRowPlain); }
};

}  // namespace canvaro::kit
