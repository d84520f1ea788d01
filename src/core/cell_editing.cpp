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

// The last tab stop: Tab from column 72 and beyond goes here.
constexpr int kLastTabStop = 79;

// Where a move takes the cursor from column x, row y.
constexpr EditPosition MoveTarget(CursorMove move, int x, int y) {
  switch (move) {
    case CursorMove::NextRow:
      return {1, std::min(y + 1, kEditRows)};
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
      return {x, std::min(y + 1, kEditRows)};
    case CursorMove::Top:
      return {x, 1};
    case CursorMove::Bottom:
      return {x, kEditRows};
    case CursorMove::NextTab:
      return {x < 72 ? ((x + 8) & ~7) : kLastTabStop, y};
    case CursorMove::PreviousTab:
      return {x <= 8 ? 1 : ((x - 1) & ~7), y};
  }
  return {x, y};
}

static_assert(MoveTarget(CursorMove::NextTab, 1, 1).col == 8);
static_assert(MoveTarget(CursorMove::NextTab, 71, 1).col == 72);
static_assert(MoveTarget(CursorMove::NextTab, 72, 1).col == 79);
static_assert(MoveTarget(CursorMove::PreviousTab, 9, 1).col == 8);
static_assert(MoveTarget(CursorMove::PreviousTab, 80, 1).col == 72);

// Bytes the console acts on instead of storing them.
constexpr bool ConsoleActs(char c) { return kit::IsConsoleControl(static_cast<std::uint8_t>(c)); }

}  // namespace

// Writes text at the cursor through the console, except that a character
// stored in the edit area's last cell (80, 23) leaves the cursor there
// instead of wrapping and scrolling the picture: the next one replaces it.
// A line feed there still scrolls, as the console does. With `controls`
// Store, the bytes the console would act on are stored like any other.
void Editor::WriteAtCursor(std::string_view text, ControlBytes controls) {
  for (const char c : text) {
    const bool acts = controls == ControlBytes::Act && ConsoleActs(c);
    if (!acts && kit.WhereX() == kEditCols && kit.WhereY() == kEditRows) {
      editWindow_->SetCellAt(kEditCols, kEditRows, kit::Cell{static_cast<std::uint8_t>(c), CurrentAttribute()});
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
  for (int r = kEditRows; r > y; --r) w.CopyRow(r - 1, r);
  w.WriteString(1, y, kBlankRow, CurrentAttribute());
  ShowMouse();
}

void Editor::DeleteLine() {
  HideMouse();
  SelectEditWindow();
  const int y = kit.WhereY();
  kit::Window& w = *editWindow_;
  for (int r = y; r < kEditRows; ++r) w.CopyRow(r + 1, r);
  // The last row keeps its attributes; only its characters become spaces.
  w.WriteChars(1, kEditRows, kBlankRow);
  ShowMouse();
}

void Editor::Backspace() {
  HideMouse();
  SelectEditWindow();
  if (eraseLastCell_ && kit.WhereX() == kEditCols && kit.WhereY() == kEditRows) {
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

void Editor::MoveCursor(CursorMove move) {
  SelectEditWindow();
  const EditPosition to = MoveTarget(move, kit.WhereX(), kit.WhereY());
  kit.GotoXY(to.col, to.row);
}

void Editor::SwitchTypingMode() {
  typingMode_ = typingMode_ == TypingMode::Insert ? TypingMode::Overwrite : TypingMode::Insert;
  RefreshTypingMode();
}

}  // namespace canvaro::core
