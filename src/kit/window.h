#pragma once
// A kit window: a screen rectangle with an interior and an optional frame,
// created with a colour set. Showing it saves what it covers (frame and
// shadow included); erasing it puts that back exactly, in any order of
// overlapping windows. It keeps its own contents while erased.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cell.h"

namespace canvaro::kit {

class Kit;

struct WindowOptions {
  bool framed = false;         // the frame lies one cell outside the interior
  bool clearWhenShown = true;  // the interior is cleared when first shown
  bool keepContents = true;    // contents survive an erase and a new show
};

class Window {
 public:
  // Creates a window whose interior is screen columns left..right and rows
  // top..bottom (from 1). nullptr when it cannot be created (a frame or
  // interior off the screen, or an injected creation failure).
  static std::unique_ptr<Window> Create(Kit& kit, int left, int top, int right, int bottom,
                                        const ColourSet& colours, WindowOptions options);
  // Disposing erases the window first if it is shown.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Kit& kit() const { return kit_; }
  const ColourSet& colours() const { return colours_; }

  // Interior, in screen coordinates.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }
  int Width() const { return right_ - left_ + 1; }
  int Height() const { return bottom_ - top_ + 1; }
  bool Framed() const { return options_.framed; }

  // ---- Decoration (before Show; a shown window redraws its frame) ----
  void SetFrameChars(const FrameChars& chars);
  // Header text centred on the top frame edge, in its own attribute.
  void SetHeader(std::string_view text, std::uint8_t colour, std::uint8_t mono);
  // See-through shadow two columns right and one row below the frame, in
  // the shadow pair: the characters underneath stay, their attributes change.
  void EnableShadow(bool on);
  // Exploding (show) and imploding (erase) effect, stepDelayMs per step.
  void EnableExplode(bool on, unsigned stepDelayMs);
  // Vertical scroll bar on the right frame edge: a track of `track`
  // characters with one `slider`, in the colour set's scroll-bar and slider
  // pairs. SetScrollPosition places the slider for position pos of 1..count.
  void EnableScrollBar(std::uint8_t slider, std::uint8_t track);
  void SetScrollPosition(int pos, int count);

  // ---- Life cycle ----
  // Shows the window (saving what it covers) and selects it. False when
  // there is no memory for the save-under buffer.
  bool Show();
  // Makes it the current window: console output goes to its interior at its
  // own cursor, and its text attribute becomes the output attribute.
  void Select();
  // Puts back what the window covered. It stays usable and can be shown again.
  void Erase();
  bool IsShown() const { return shown_; }
  // Moves a window (erased and shown again when it is shown).
  void MoveTo(int left, int top);

  // ---- Text attribute, cursor ----
  std::uint8_t TextAttr() const;  // the value for the display type
  void SetTextAttr(std::uint8_t colour, std::uint8_t mono);
  // Hides the text cursor while this window is current.
  void SetCursorHidden(bool hidden);
  bool CursorHidden() const { return cursorHidden_; }
  // The window's own cursor (interior-relative from 1); saved when another
  // window is selected.
  int CursorCol() const;
  int CursorRow() const;

  // ---- Content taller than the interior ----
  // A window may hold more rows than its interior shows: its content, of
  // Width() columns and Rows() rows, of which the interior shows Height()
  // rows from ViewTop() on. Every cell operation below and the console then
  // work on the rows of the content, in view or not, and the kit brings
  // what is in view to the screen (Kit::SyncViews). The content holds at
  // least the interior's rows and at most `maxRows`; it starts with the
  // interior's, blank in the text attribute. Its cells live in `memory`.
  // False when it cannot be had.
  bool EnableContent(int maxRows, std::pmr::memory_resource* memory = std::pmr::get_default_resource());
  bool HasContent() const { return content_ != nullptr; }
  // The window's rows: its content's, or its interior's.
  int Rows() const;
  int MaxRows() const;
  // Cuts rows at the bottom (their cells become blank behind the window)
  // or adds rows there, each cell of them `fill`; clamped to
  // Height()..MaxRows(). The view stays within the rows.
  void SetRows(int rows, Cell fill);
  // Only the number of rows changes, every cell stays as it is (undo puts
  // the cells back itself). Clamped like SetRows.
  void RestoreRows(int rows);
  // The content row on the interior's first row; 1 without content.
  int ViewTop() const;
  // Moves the view, clamped so that it shows Height() rows of the content.
  void SetViewTop(int row);
  // While on, the view follows the window's cursor: whenever the kit shows
  // the screen or waits for a key, a cursor above or below the rows in view
  // moves the view by the fewest rows that bring it in.
  void SetFollowCursor(bool on);
  // Moves the view so that the cursor's row is in it; with the last
  // `rowsOutOfSight` rows of the interior out of the terminal's sight, in
  // the rows before them while the content has rows below.
  void FollowCursor(int rowsOutOfSight = 0);

  // ---- What a command changed in the content ----
  // From BeginChanges on, the content keeps, for each row written, its cells
  // from before the first write, and the number of rows it had: enough to
  // tell what changed and to put it back. Only for a window with content.
  void BeginChanges();
  int RowsAtBegin() const;
  // The rows written since, in the order they were first written.
  const std::vector<int>& ChangedRows() const;
  // The cells of ChangedRows()[i] from before its first write.
  std::span<const Cell> RowBefore(std::size_t i) const;
  // The cells of a content row as they are (rows 1..MaxRows(): rows cut
  // keep their cells until written again).
  std::span<const Cell> ContentRow(int row) const;
  // Puts a whole content row (rows 1..MaxRows()), as undo does.
  void PutContentRow(int row, std::span<const Cell> cells);

  // ---- Cells of the interior by column and row (from 1), clipped to the
  // window's rows; the cursor does not move ----
  void WriteString(int col, int row, std::string_view text, std::uint8_t attr);
  void WriteChars(int col, int row, std::string_view chars);  // attributes stay
  void WriteAttrs(int col, int row, std::string_view attrs);  // characters stay
  // n characters or attributes from (col, row), stopping at the end of the
  // row; empty outside the interior.
  std::string ReadChars(int col, int row, int n) const;
  std::string ReadAttrs(int col, int row, int n) const;
  // The same cells whole, character and attribute, in one pass.
  std::vector<Cell> ReadCells(int col, int row, int n) const;
  // Changes the attribute of n cells from (col, row), going on in the rows
  // below.
  void ChangeAttr(int col, int row, int n, std::uint8_t attr);
  Cell CellAt(int col, int row) const;
  void SetCellAt(int col, int row, Cell cell);
  // Opens room for count cells at (col, row): the cells from there move
  // count columns right and the last count of the row are lost; the room
  // keeps what it held until it is written. Clamped to the row.
  void InsertCells(int col, int row, int count);
  // Takes count cells out at (col, row): the cells after them move left and
  // the row's last count cells become `fill`. Clamped to the row.
  void DeleteCells(int col, int row, int count, Cell fill);

  // Row `to` becomes a copy of row `from`, every cell of the row; nothing
  // happens when either row lies outside the window's rows.
  void CopyRow(int from, int to);

  // Clears the window's rows in its text attribute.
  void Clear();

  // ---- Used by the kit ----
  struct Saved;    // save-under bookkeeping, kit-internal
  struct Content;  // the content of a window taller than its interior
  Saved& saved() { return *saved_; }
  const Saved& saved() const { return *saved_; }
  Content* content() const { return content_.get(); }
  // The screen row (from 1) that shows a content row, or 0 when it is not
  // in view.
  int ScreenRowOf(int row) const;
  // The extent a shown window covers: frame rectangle plus shadow.
  int OuterLeft() const;
  int OuterTop() const;
  int OuterRight() const;
  int OuterBottom() const;
  bool Covers(int col, int row) const;        // frame rectangle
  bool ShadowCovers(int col, int row) const;  // shadow only
  bool Extends(int col, int row) const { return Covers(col, row) || ShadowCovers(col, row); }
  // The frame rectangle (the interior when there is no frame).
  int FrameLeft() const { return options_.framed ? left_ - 1 : left_; }
  int FrameTop() const { return options_.framed ? top_ - 1 : top_; }
  int FrameRight() const { return options_.framed ? right_ + 1 : right_; }
  int FrameBottom() const { return options_.framed ? bottom_ + 1 : bottom_; }
  std::uint8_t ShadowAttr() const;
  void SaveCursor(int col, int row) {
    curCol_ = col;
    curRow_ = row;
  }

 private:
  Window(Kit& kit, int left, int top, int right, int bottom, const ColourSet& colours, WindowOptions options);
  void DrawFrame();
  bool ShowNow(bool effect, bool fresh);
  void EraseNow(bool effect);
  void PaintShown();
  void DrawBox(int left, int top, int right, int bottom);
  int EffectSteps() const;
  void EffectRect(int step, int steps, int& l, int& t, int& r, int& b) const;
  void Explode();
  void Implode();
  void ResetOwn(bool fresh);
  void ClampView();

  Kit& kit_;
  int left_, top_, right_, bottom_;
  ColourSet colours_;
  WindowOptions options_;
  FrameChars frame_ = kDoubleFrame;
  std::string header_;
  std::uint8_t headerColour_ = 0x1F, headerMono_ = 0x70;
  bool shadow_ = false;
  bool explode_ = false;
  unsigned explodeDelay_ = 0;
  bool scrollBar_ = false;
  std::uint8_t slider_ = 0xB2, track_ = 0xB0;
  int scrollPos_ = 1, scrollCount_ = 1;
  std::uint8_t attrColour_, attrMono_;
  bool cursorHidden_ = false;
  int curCol_ = 1, curRow_ = 1;
  bool shown_ = false;
  bool everShown_ = false;
  std::unique_ptr<Saved> saved_;
  std::unique_ptr<Content> content_;
};

// Makes the window that is current when it is made current again when it
// goes out of scope, for code that selects other windows only to write to
// them. With no window current at the start, nothing is selected at the end.
class KeepCurrentWindow {
 public:
  explicit KeepCurrentWindow(const Kit& kit);
  ~KeepCurrentWindow();
  KeepCurrentWindow(const KeepCurrentWindow&) = delete;
  KeepCurrentWindow& operator=(const KeepCurrentWindow&) = delete;

 private:
  Window* window_;
};

}  // namespace canvaro::kit
