#pragma once
// The text-window kit: an 80 x 25 screen of cells, framed windows that put
// back what they covered, a console that writes at the cursor of the current
// output window, cursor shapes, screen-buffer save and restore, the mouse
// pointer and key input. Everything above the kit reaches the screen only
// through it; the backend (terminal or headless) only shows the cells.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/cell.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace canvaro::platform {
class Clock;
}

namespace canvaro::kit {

// A saved screen rectangle (see Kit::SaveRect).
class ScreenBuffer {
 public:
  int left = 1, top = 1, right = 1, bottom = 1;  // screen coordinates from 1
  std::vector<Cell> cells;                       // row-major
};

// The bytes the console's Write acts on instead of storing them: BEL, BS,
// LF and CR.
constexpr bool IsConsoleControl(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x0A || byte == 0x0D;
}

// Work the program does while it waits for a key (the recovery file kept
// current): asked how long it may wait, and run when that time has passed
// with no key.
class IdleTask {
 public:
  virtual ~IdleTask() = default;
  // Milliseconds to wait for a key before OnIdle; 0 runs it at once, a
  // negative number waits for the key alone.
  virtual int IdleWaitMs() = 0;
  virtual void OnIdle() = 0;
};

class Kit {
 public:
  // The backend and the clock must outlive the kit. The clock times the
  // exploding and imploding window effect.
  Kit(Backend& backend, platform::Clock& clock);
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  Backend& backend() { return backend_; }
  platform::Clock& clock() { return clock_; }

  // ---- Display type and colours ----
  bool ColourDisplay() const;
  // The attribute of a pair for this display type.
  std::uint8_t PickAttr(const ColourPair& pair) const;
  std::uint8_t PickAttr(std::uint8_t colour, std::uint8_t mono) const;

  // ---- Raw screen ----
  int ScreenWidth() const { return kScreenWidth; }
  int ScreenHeight() const { return kScreenHeight; }
  // Cell at screen column col, row row (from 1). Reads never see the mouse
  // pointer. Out-of-range reads give a space in attribute 0x07. The rows in
  // view of windows with content are brought up to date first.
  Cell ScreenCell(int col, int row) const;
  // Brings the screen up to date with the content of every shown window
  // taller than its interior: the cells written since, or all of the view
  // when it moved. The screen is the windows' cells as they stand, so this
  // changes nothing a caller can tell from them.
  void SyncViews() const;
  // Writes one screen cell directly (below every window's bookkeeping; only
  // the kit itself and the screen-buffer restore use it).
  void PutScreenCell(int col, int row, Cell cell);

  // Saves a screen rectangle in a new buffer; nullptr when it cannot be
  // had (also under an injected creation failure).
  std::unique_ptr<ScreenBuffer> SaveRect(int left, int top, int right, int bottom);
  // Puts a saved rectangle back (the caller frees it by dropping it).
  void RestoreRect(const ScreenBuffer& buffer);

  // ---- The console: output at the cursor of the current output window ----
  // The output window is the interior of the current (selected) window, or
  // a screen rectangle set with SetOutputWindow. Columns and rows are
  // relative to it, from 1.
  void SetOutputWindow(int left, int top, int right, int bottom);
  int OutLeft() const { return outLeft_; }
  int OutTop() const { return outTop_; }
  int OutRight() const { return outLeft_ + outWidth_ - 1; }
  int OutBottom() const { return outTop_ + outHeight_ - 1; }
  int OutWidth() const { return outWidth_; }
  int OutHeight() const { return outHeight_; }

  // Writes bytes at the cursor in the output attribute: BEL (0x07) beeps
  // without moving; BS (0x08) moves left, not past column 1; CR (0x0D) to
  // column 1; LF (0x0A) one row down, scrolling on the last row; every
  // other byte is stored as a character and the cursor advances, wrapping
  // after the last column and scrolling the window up one row below the
  // last row (the new row blank in the output attribute).
  void Write(std::string_view bytes);
  void WriteByte(std::uint8_t byte);
  // Stores the byte as a character at the cursor, whatever its value, and
  // advances as above (the interpreter's write of printable bytes). Inline:
  // while the output window is not covered it is a store and a compare.
  void PutChar(std::uint8_t byte) {
    if (!outDirect_) {
      PutCharCovered(byte);
      return;
    }
    cursorCells_[curX_ - 1] = Cell{byte, textAttr_};
    cursorChanged_[curX_ - 1] = true;
    *outAnyChanged_ = true;
    if (++curX_ > outWidth_) WrapLine();
  }
  // PutChar for each of the bytes. Inline: a run that ends within the
  // cursor's row of an uncovered output window is one loop of stores.
  void PutChars(const std::uint8_t* bytes, std::size_t count) {
    const auto room = static_cast<std::size_t>(outWidth_ - curX_ + 1);
    if (!outDirect_ || count > room) {
      PutCharsWrapping(bytes, count);
      return;
    }
    const std::uint8_t attr = textAttr_;
    Cell* cells = cursorCells_ + (curX_ - 1);
    bool* changed = cursorChanged_ + (curX_ - 1);
    for (std::size_t i = 0; i < count; ++i) {
      cells[i] = Cell{bytes[i], attr};
      changed[i] = true;
    }
    *outAnyChanged_ = true;
    curX_ += static_cast<int>(count);
    if (count == room) WrapLine();
  }
  // PutChar `count` times for one byte.
  void PutRepeated(std::uint8_t byte, std::size_t count);
  // The cursor's row of an uncovered output window, for a caller that
  // stores characters straight into it between its other operations (the
  // screen interpreter): its cells from column 1 and their changed flags,
  // which the caller sets for each cell it stores. Both are nullptr while
  // the output window is covered or erased (its cells then live in several
  // places). Until EndRowStores nothing else of the kit that writes cells or
  // moves the cursor is called.
  struct RowStores {
    Cell* cells = nullptr;
    bool* changed = nullptr;
  };
  RowStores BeginRowStores() {
    if (!outDirect_) return {};
    *outAnyChanged_ = true;
    return {cursorCells_, cursorChanged_};
  }
  // The column the cursor moved to in the row; one past the last column
  // wraps as PutChar does.
  void EndRowStores(int column) {
    curX_ = column;
    if (column > outWidth_) WrapLine();
  }
  void Beep();

  // Goes to column col, row row of the output window; ignored entirely when
  // either lies outside it.
  void GotoXY(int col, int row);
  int WhereX() const { return curX_; }
  int WhereY() const { return curY_; }
  // Every cell of the output window blank (space in the output attribute),
  // cursor to (1, 1).
  void ClrScr();
  // From the cursor to the end of its row, blank; the cursor stays.
  void ClrEol();
  // Scrolls the rectangle (output-window coordinates, clipped to the output
  // window) up or down by n rows; the rows that come free are blank in the
  // output attribute. n = 0 or n >= height blanks the whole rectangle.
  void ScrollUp(int left, int top, int right, int bottom, int n);
  void ScrollDown(int left, int top, int right, int bottom, int n);
  // Fills the rectangle (output-window coordinates, clipped) with the
  // character in the output attribute; the cursor does not move.
  void Fill(int left, int top, int right, int bottom, std::uint8_t ch);
  // Opens room for count cells at (col, row) of the output window, filled
  // with `fill`: the cells from there move right and the row's last count
  // are lost. Clamped to the row; nothing happens outside the window.
  void InsertCells(int col, int row, int count, Cell fill);
  // Takes count cells out at (col, row): the cells after them move left and
  // the row's last count cells become `fill`. Clamped like InsertCells.
  void DeleteCells(int col, int row, int count, Cell fill);
  // Cell of the output window (coordinates relative to it); a space in
  // attribute 0x07 outside it.
  Cell OutCell(int col, int row) const;
  void PutOutCell(int col, int row, Cell cell);
  // Attribute of the cell under the cursor.
  std::uint8_t AttrUnderCursor() const;

  std::uint8_t TextAttr() const { return textAttr_; }
  void SetTextAttr(std::uint8_t attr) { textAttr_ = attr; }

  // ---- Cursor shape ----
  // The shape as set last (Hidden included); what the terminal shows is
  // Hidden while the current window hides its cursor.
  CursorShape GetCursorShape() const { return cursorShape_; }
  void SetCursorShape(CursorShape shape);
  CursorShape VisibleCursorShape() const;

  // ---- Windows ----
  // The current (selected) window, or nullptr.
  Window* Current() const { return current_; }
  // The window whose interior is the output window, or nullptr after
  // SetOutputWindow made a plain screen rectangle the output window.
  Window* OutputWindow() const { return outWindow_; }

  // ---- Keys ----
  // Shows the screen (when no input is waiting) and waits for the next key
  // or mouse button, consumed whole. Mouse motion only moves the pointer.
  // Mouse buttons are returned only when `mouseButtons` is true; otherwise
  // they are skipped.
  KeyWord WaitKey(bool mouseButtons = false);
  // Shows the screen now (what WaitKey does before it waits).
  void Present();
  bool KeyWaiting();
  // The idle work WaitKey does while no key is waiting (nullptr: none).
  void SetIdleTask(IdleTask* task) { idle_ = task; }
  // Takes a key press or mouse button if one is waiting, without waiting
  // (mouse motion on the way only moves the pointer); true when it did.
  bool TakeKey() { return PollKey(true).has_value(); }
  // The same, giving the key; mouse buttons only when `mouseButtons` is
  // true (otherwise they are skipped). While the terminal shows its
  // too-small notice, keys go to the notice handler, as in WaitKey.
  std::optional<KeyWord> PollKey(bool mouseButtons = false);

  // ---- Mouse ----
  bool MousePresent() const;
  // Each idempotent.
  void ShowMouse();
  void HideMouse();
  bool MouseVisible() const { return mouseVisible_; }

  // ---- What the terminal shows beyond the cells ----
  // iCE colours: bit 7 of an attribute is shown as a bright background
  // instead of blinking.
  void SetIceColours(bool on) { iceColours_ = on; }
  bool IceColours() const { return iceColours_; }
  // The terminal's own title.
  void SetTerminalTitle(std::string_view title) { backend_.SetTitle(title); }
  // Screen row 1 shows only what a terminal one row short may leave out
  // (the plain title row) while the window `owner` is shown and no window
  // above it reaches row 1; nullptr: row 1 holds something to be seen.
  void SetPlainTopRow(const Window* owner) { plainTopRowOwner_ = owner; }
  const Window* PlainTopRowOwner() const { return plainTopRowOwner_; }
  bool TopRowPlain() const;
  // How many of the window's interior rows, from its bottom up, the
  // terminal leaves out of sight now (on 80 x 24 the last screen row while
  // the top row is not plain).
  int RowsOutOfSight(const Window& w) const;
  // While the terminal shows only its too-small notice, every key goes to
  // this handler instead of to the program (mouse events are dropped); by
  // default such keys do nothing.
  void SetNoticeKeys(std::function<void(KeyWord)> handler) { noticeKeys_ = std::move(handler); }
  void SetMousePointer(std::uint8_t ch, std::uint8_t attr);
  Cell MousePointer() const { return pointer_; }
  // Pointer position in screen columns and rows from 1.
  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }
  // Removing the event handler switches mouse reporting off; reinstalling
  // switches it on again.
  void RemoveMouseHandler();
  void InstallMouseHandler();
  bool MouseHandlerInstalled() const { return mouseHandler_; }

  // ---- Multitasker shadow buffer: has no meaning here; does nothing. ----
  void UseShadowBuffer() {}

  // ---- Creation failures, for tests ----
  // After `successes` more successful creations (windows, pick lists,
  // entry fields, screen buffers, directory lists), the next one fails;
  // the ones after it succeed again. A negative count cancels.
  void FailCreationAfter(int successes);
  // Called by every creating operation: false means "fail this one".
  bool AllowCreation();

  // ---- Used by Window (not for other callers) ----
  void RegisterShown(Window* w);
  void UnregisterShown(Window* w);
  void SelectWindow(Window* w);
  void ForgetWindow(Window* w);
  // Writes a cell that belongs to window w (frame or interior) at a screen
  // position, going into the save-under buffer of a covering window when w
  // is covered there.
  void PutWindowCell(Window* w, int col, int row, Cell cell);
  Cell GetWindowCell(const Window* w, int col, int row) const;
  // Puts back what a shown window covered (its save-under), into the
  // screen or into the save-under of the windows above it.
  void RestoreUnder(const Window* w);
  const std::vector<Window*>& ShownWindows() const { return shown_; }
  // A window with content changed its rows or its view.
  void ContentResized(Window* w);
  // The change log of a window's content began again: the console's cursor
  // row, written without a look at the log, joins it at once.
  void ContentLogBegun(Window* w);
  // Moves a shown window's rows on the screen by n (positive: up) as its
  // view moved, when nothing covers them, and tells the backend so.
  bool ScrollShownRows(const Window* w, int n);

 private:
  // The idle task's work until a key is waiting or it has none left.
  void RunIdle();
  std::optional<KeyWord> TakeEvent(bool mouseButtons);
  void PutCharCovered(std::uint8_t byte);
  void PutCharsWrapping(const std::uint8_t* bytes, std::size_t count);
  void WrapLine();
  void LineFeed();
  void ScrollOutUp();
  // Rectangles in output-window coordinates from here on.
  void ScrollRect(int left, int top, int right, int bottom, int n, bool up);
  bool ClipToOut(int& left, int& top, int& right, int& bottom) const;
  // Points the console at its output window: the screen, a window's
  // content, or (covered) the window's cells wherever they live.
  void SetOutTarget();
  void UpdateOutPath();
  void BuildOutSlots();
  // A cell of the output window, through the window bookkeeping when the
  // output window is covered or erased.
  Cell OutGet(int col, int row) const;
  void OutPut(int col, int row, Cell cell);
  // Output-window rows top..bottom are about to be written.
  void TouchOutRows(int top, int bottom) {
    if (outContent_ != nullptr)
      for (int row = top; row <= bottom; ++row) TouchContentRow(row);
  }
  void TouchContentRow(int row);
  // Fills whole rows of an output window that is written straight.
  void FillRows(int top, int bottom, Cell cell);
  // Stores v as what lies below shown_[from] at a screen position, passing
  // it up through see-through shadows to the screen.
  void Propagate(std::size_t from, int col, int row, Cell v);
  std::size_t ShownIndex(const Window* w) const;
  static constexpr int Index(int col, int row) { return (row - 1) * kScreenWidth + (col - 1); }
  void SetCell(int col, int row, Cell cell) {  // screen, 1-based
    screen_[Index(col, row)] = cell;
    dirty_[Index(col, row)] = true;
  }
  void SetOutRect(int left, int top, int width, int height);
  // Keeps the cursor's row pointers in step with the cursor row and the
  // output window.
  void SyncCursor();
  // Brings one shown window's view to the screen.
  void SyncWindow(Window* w);
  void FollowCursors();

  Backend& backend_;
  platform::Clock& clock_;
  bool colour_;
  // The screen shows the windows' cells; for a window with content, what
  // SyncViews last brought from it.
  mutable Cell screen_[kScreenWidth * kScreenHeight];  // row-major
  mutable bool dirty_[kScreenWidth * kScreenHeight];

  // The output window: its interior's first cell on the screen, its size,
  // and, while output goes straight to its cells (outDirect_), where they
  // are: cell (col, row) at outCells_[(row - 1) * outStride_ + col - 1],
  // its changed flag at the same place of outChanged_, and *outAnyChanged_
  // set with every store.
  int outLeft_ = 1, outTop_ = 1;
  int outWidth_ = kScreenWidth, outHeight_ = kScreenHeight;
  Cell* outCells_ = screen_;
  bool* outChanged_ = dirty_;
  int outStride_ = kScreenWidth;
  bool* outAnyChanged_ = &screenChanged_;
  bool screenChanged_ = false;
  // The content of the output window, when it has one.
  Window::Content* outContent_ = nullptr;
  int curX_ = 1, curY_ = 1;
  // The cursor's row from column 1: cursorCells_[curX_ - 1] is the cell
  // under the cursor.
  Cell* cursorCells_ = screen_;
  bool* cursorChanged_ = dirty_;
  std::uint8_t textAttr_ = 0x07;
  CursorShape cursorShape_ = CursorShape::Normal;
  // A move of screen rows since the last Present, for the backend; spoilt
  // when rows of another region or width moved too.
  ScrollHint scrollHint_;
  bool scrollHintSpoilt_ = false;

  Window* current_ = nullptr;
  Window* outWindow_ = nullptr;
  // True when console output may go straight to the screen: the output
  // window is a plain rectangle, or a shown window nothing lies over.
  bool outDirect_ = true;
  // While it is not: where each cell of the output window lives (the
  // screen, a covering window's save-under, or the erased window's own
  // cells), row-major. A cell seen through a shadow above it needs the full
  // bookkeeping instead (viaShadow).
  struct OutSlot {
    Cell* cell = nullptr;
    bool* dirty = nullptr;  // the screen's flag when the cell is on the screen
    bool viaShadow = false;
  };
  std::vector<OutSlot> outSlots_;
  std::vector<Window*> shown_;  // z-order, bottom first

  bool mouseVisible_ = false;
  // The pointer keeps out of the way of typing: hidden on a key, shown
  // again when the mouse moves.
  bool pointerHiddenByKey_ = false;
  bool iceColours_ = false;
  const Window* plainTopRowOwner_ = nullptr;
  std::function<void(KeyWord)> noticeKeys_;
  IdleTask* idle_ = nullptr;
  bool mouseHandler_ = true;
  Cell pointer_{0x04, 0x4F};
  int mouseX_ = 1, mouseY_ = 1;

  int failAfter_ = -1;
};

}  // namespace canvaro::kit
