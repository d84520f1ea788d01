// Editing the cells of the edit area: text at the cursor in both typing
// modes, deleting cells, inserting and deleting rows, Backspace and the
// cursor moves. Rows are read and written as runs: the characters of a run
// as one string and its attributes as another.

#include <algorithm>
#include <string>

#include "core/editor.h"

namespace canvaro::core {

namespace {

const std::string kBlankRow(kEditCols, ' ');

struct EditPosition {
  int col, row;
};

// What a move needs to know besides the cursor: the picture's rows and the
// rows in view.
struct MoveBounds {
  int rows;     // the picture's last row
  int viewTop;  // the view's first row
  int viewRows; // rows in view
  constexpr int ViewBottom() const { return viewTop + viewRows - 1; }
};

// The last tab stop: Tab from column 72 and beyond goes here.
constexpr int kLastTabStop = 79;

// Where a move takes the cursor from column x, row y; PgUp and PgDn at the
// view's edge go one view further, the view then following the cursor.
constexpr EditPosition MoveTarget(CursorMove move, int x, int y, MoveBounds b) {
  switch (move) {
    case CursorMove::NextRow:
      return {1, std::min(y + 1, b.rows)};
    case CursorMove::RowStart:
      return {1, y};
    case CursorMove::RowEnd:
      return {kEditCols, y};
    case CursorMove::Left:
      return {x == 1 ? kEditCols : x - 1, y};
    case CursorMove::Right:
      return {x == kEditCols ? 1 : x + 1, y};
    case CursorMove::Up:
      return {x, std::max(y - 1, 1)};
    case CursorMove::Down:
      return {x, std::min(y + 1, b.rows)};
    case CursorMove::PageUp:
      return {x, y == b.viewTop ? std::max(y - b.viewRows, 1) : b.viewTop};
    case CursorMove::PageDown:
      return {x, y == b.ViewBottom() ? std::min(y + b.viewRows, b.rows) : b.ViewBottom()};
    case CursorMove::FirstRow:
      return {x, 1};
    case CursorMove::LastRow:
      return {x, b.rows};
    case CursorMove::NextTab:
      return {x < 72 ? ((x + 8) & ~7) : kLastTabStop, y};
    case CursorMove::PreviousTab:
      return {x <= 8 ? 1 : ((x - 1) & ~7), y};
  }
  return {x, y};
}

constexpr MoveBounds kOneScreen{kEditRows, 1, kEditRows};
static_assert(MoveTarget(CursorMove::NextTab, 1, 1, kOneScreen).col == 8);
static_assert(MoveTarget(CursorMove::NextTab, 71, 1, kOneScreen).col == 72);
static_assert(MoveTarget(CursorMove::NextTab, 72, 1, kOneScreen).col == 79);
static_assert(MoveTarget(CursorMove::PreviousTab, 9, 1, kOneScreen).col == 8);
static_assert(MoveTarget(CursorMove::PreviousTab, 80, 1, kOneScreen).col == 72);
// On a picture that fits, PgUp and PgDn go to rows 1 and 23 and stay there.
static_assert(MoveTarget(CursorMove::PageDown, 5, 7, kOneScreen).row == 23);
static_assert(MoveTarget(CursorMove::PageDown, 5, 23, kOneScreen).row == 23);
static_assert(MoveTarget(CursorMove::PageUp, 5, 1, kOneScreen).row == 1);
// On a taller one they go a view further from the view's edge.
static_assert(MoveTarget(CursorMove::PageDown, 5, 23, MoveBounds{100, 1, 23}).row == 46);
static_assert(MoveTarget(CursorMove::PageDown, 5, 90, MoveBounds{100, 78, 23}).row == 100);
static_assert(MoveTarget(CursorMove::PageUp, 5, 30, MoveBounds{100, 30, 23}).row == 7);

// Bytes the console acts on instead of storing them.
constexpr bool ConsoleActs(char c) { return kit::IsConsoleControl(static_cast<std::uint8_t>(c)); }

}  // namespace

// Writes text at the cursor through the console, except that a character
// stored in the picture's last cell (column 80 of its last row) leaves the
// cursor there instead of wrapping and scrolling the picture: the next one
// replaces it. A line feed there still scrolls the whole picture, as the
// console does. With `controls` Store, the bytes the console would act on
// are stored like any other.
void Editor::WriteAtCursor(std::string_view text, ControlBytes controls) {
  for (const char c : text) {
    const bool acts = controls == ControlBytes::Act && ConsoleActs(c);
    if (!acts && kit.WhereX() == kEditCols && kit.WhereY() == PictureRows()) {
      editWindow_->SetCellAt(kEditCols, PictureRows(), kit::Cell{static_cast<std::uint8_t>(c), CurrentAttribute()});
      lastCellStored_ = true;
    } else {
      if (acts)
        kit.Write(std::string_view(&c, 1));
      else
        kit.PutChar(static_cast<std::uint8_t>(c));
      lastCellStored_ = false;
    }
  }
}

void Editor::PutText(std::string_view text) { PutTextAs(text, ControlBytes::Act); }

void Editor::PutCharacters(std::string_view text) { PutTextAs(text, ControlBytes::Store); }

void Editor::PutTextAs(std::string_view text, ControlBytes controls) {
  HideMouse();
  SelectEditWindow();
  if (typingMode_ == TypingMode::Insert)
    InsertTextAs(text, controls);
  else
    WriteAtCursor(text, controls);
  ShowMouse();
}

void Editor::InsertText(std::string_view text) { InsertTextAs(text, ControlBytes::Act); }

void Editor::InsertTextAs(std::string_view text, ControlBytes controls) {
  SelectEditWindow();
  // A text of nothing but bytes the console acts on (bell, backspace, line
  // feed, carriage return) stores nothing, so no room is opened for it:
  // opening room would leave a copy of the cell under the cursor.
  if (controls == ControlBytes::Act && std::all_of(text.begin(), text.end(), ConsoleActs)) {
    kit.Write(text);
    return;
  }
  const int x = kit.WhereX();
  const int y = kit.WhereY();
  const int n = std::min(static_cast<int>(text.size()), kEditCols + 1 - x);
  // The cells from the cursor to column 80 - n move n columns right; the
  // last n cells of the row are lost.
  editWindow_->InsertCells(x, y, n);
  WriteAtCursor(text.substr(0, static_cast<std::size_t>(n)), controls);
}

void Editor::DeleteChar() {
  HideMouse();
  SelectEditWindow();
  editWindow_->DeleteCells(kit.WhereX(), kit.WhereY(), 1, kit::Cell{' ', CurrentAttribute()});
  ShowMouse();
}

void Editor::InsertLine() {
  HideMouse();
  SelectEditWindow();
  const int y = kit.WhereY();
  kit::Window& w = *editWindow_;
  for (int r = PictureRows(); r > y; --r) w.CopyRow(r - 1, r);
  w.WriteString(1, y, kBlankRow, CurrentAttribute());
  ShowMouse();
}

void Editor::DeleteLine() {
  HideMouse();
  SelectEditWindow();
  const int y = kit.WhereY();
  kit::Window& w = *editWindow_;
  for (int r = y; r < PictureRows(); ++r) w.CopyRow(r + 1, r);
  // The last row keeps its attributes; only its characters become spaces.
  w.WriteChars(1, PictureRows(), kBlankRow);
  ShowMouse();
}

void Editor::Backspace() {
  HideMouse();
  SelectEditWindow();
  if (eraseLastCell_ && kit.WhereX() == kEditCols && kit.WhereY() == PictureRows()) {
    // Right after a character was stored in the last cell, where the
    // cursor stayed: that character is the one to erase.
    DeleteChar();
  } else if (typingMode_ == TypingMode::Insert) {
    kit.Write("\b");
    DeleteChar();
  } else {
    // At column 1 the space goes into column 1 and the cursor stays there.
    kit.Write("\b \b");
  }
  ShowMouse();
}

// The rows of the view the terminal shows: on 80 x 24 while the title row
// holds a prompt, a message or a window, the view's last row is out of
// sight, and a view over a taller picture keeps the cursor above it (a
// picture that fits has no rows to bring it into sight).
int Editor::ViewRowsInSight() const {
  if (PictureRows() <= kEditRows) return kEditRows;
  return std::max(1, kEditRows - kit.RowsOutOfSight(*editWindow_));
}

void Editor::MoveCursor(CursorMove move) {
  SelectEditWindow();
  const MoveBounds bounds{PictureRows(), editWindow_->ViewTop(), ViewRowsInSight()};
  const EditPosition to = MoveTarget(move, kit.WhereX(), kit.WhereY(), bounds);
  // A page from the view's edge moves the view a page too.
  if ((move == CursorMove::PageUp || move == CursorMove::PageDown) && to.row != kit.WhereY() &&
      (to.row < bounds.viewTop || to.row > bounds.ViewBottom()))
    editWindow_->SetViewTop(bounds.viewTop + (to.row - kit.WhereY()));
  kit.GotoXY(to.col, to.row);
}

void Editor::ScrollView(int rows) {
  SelectEditWindow();
  editWindow_->SetViewTop(editWindow_->ViewTop() + rows);
  const int top = editWindow_->ViewTop();
  kit.GotoXY(kit.WhereX(), std::clamp(kit.WhereY(), top, top + ViewRowsInSight() - 1));
}

void Editor::SwitchTypingMode() {
  typingMode_ = typingMode_ == TypingMode::Insert ? TypingMode::Overwrite : TypingMode::Insert;
  RefreshTypingMode();
}

}  // namespace canvaro::core
