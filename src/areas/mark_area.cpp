/*
 * Lets the user mark a rectangle of the picture by picking its upper left and then its lower right
 * corner, and returns it with inclusive edges, or empty after a cancel. MarkArea binds some
 * temporary keys, runs the first-corner loop and, unless that step was cancelled or ended by a
 * shortcut, the second-corner loop. The edit window's cursor is the shared state: both loops move
 * it and the corners are read back from it. The highlight lives in the picture's own attributes,
 * so each toggle that shows it has to be undone by one over the same cells.
 */
#include "areas/mark_area.h"

#include <algorithm>
#include <string>

#include "core/attributes.h"
#include "core/command_codes.h"
#include "environment/file_helpers.h"
#include "kit/command_processor.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace canvaro::areas {
namespace {

using core::CursorMove;

// The commands marking reads from the editor's command processor: the
// kit's navigation codes, and the editor's Tab and Shift-Tab.
namespace code {
using namespace kit::cmd;
inline constexpr std::uint8_t kTab = core::command::kTab;
inline constexpr std::uint8_t kBackTab = core::command::kShiftTab;
inline constexpr std::uint8_t kFirstRow = core::command::kFirstRow;
inline constexpr std::uint8_t kLastRow = core::command::kLastRow;
inline constexpr std::uint8_t kLastArea = core::command::kLastArea;
inline constexpr std::uint8_t kWheelUp = core::command::kWheelUp;
inline constexpr std::uint8_t kWheelDown = core::command::kWheelDown;
}  // namespace code

// The cursor moves of the two corner steps. At the first corner Left and
// Right wrap within the row; at the second they stop at the first corner's
// column and at column 80, and Home, PgUp and Ctrl-PgUp do nothing.
struct CornerMove {
  std::uint8_t code;
  CursorMove move;
  // False for moves the second step ignores; ChooseSecondCorner tests it after the lookup, so both
  // steps can share one table.
  bool atSecondCorner;
};
constexpr CornerMove kCornerMoves[] = {
    {code::kHome, CursorMove::RowStart, false},   {code::kEnd, CursorMove::RowEnd, true},
    {code::kLeft, CursorMove::Left, true},        {code::kRight, CursorMove::Right, true},
    {code::kUp, CursorMove::Up, true},            {code::kDown, CursorMove::Down, true},
    {code::kPgUp, CursorMove::PageUp, false},     {code::kPgDn, CursorMove::PageDown, true},
    {code::kFirstRow, CursorMove::FirstRow, false}, {code::kLastRow, CursorMove::LastRow, true},
    {code::kTab, CursorMove::NextTab, true},      {code::kBackTab, CursorMove::PreviousTab, true},
};

// Null means the command is no cursor move; the callers then try it as a wheel turn.
const CornerMove* FindMove(std::uint8_t command) {
  for (const CornerMove& m : kCornerMoves)
    if (m.code == command) return &m;
  return nullptr;
}

constexpr char kFirstPrompt[] = "Move to upper left corner and press enter";
constexpr char kSecondPrompt[] = "Move to lower right corner and press enter";
constexpr std::size_t kFirstPromptWidth = 78;
constexpr std::size_t kSecondPromptWidth = 77;

// The temporary bindings of marking.
constexpr kit::KeyWord kSpaceKey = kit::key::kSpace;
constexpr kit::KeyWord kUpperL = 'L';
constexpr kit::KeyWord kLowerL = 'l';
constexpr kit::KeyWord kUpperA = 'A';
constexpr kit::KeyWord kLowerA = 'a';

using Position = core::EditCell;

// Selects the edit window first, so that the position read is the one within it, and leaves it
// selected.
Position Cursor(core::Editor& editor) {
  editor.SelectEditWindow();
  return {editor.kit.WhereX(), editor.kit.WhereY()};
}

bool InPicture(const core::Editor& editor, Position p) {
  return p.col >= 1 && p.col <= core::kEditCols && p.row >= 1 && p.row <= editor.PictureRows();
}

void GoTo(core::Editor& editor, Position p) {
  editor.SelectEditWindow();
  editor.kit.GotoXY(p.col, p.row);
}

// Keeps the cursor at or right of the first corner's column and at or
// below its row, so that the marked area is never turned inside out.
void Confine(core::Editor& editor, Position corner) {
  // The two axes are clamped separately: with the corner at column 10, row 5, a cursor at column
  // 8, row 7 goes to column 10, row 7.
  const Position p = Cursor(editor);
  GoTo(editor, {std::max(p.col, corner.col), std::max(p.row, corner.row)});
}

// Left and Right are checked before the move because MoveCursor wraps them within the row. From
// column 80, Right would land on column 1 and Confine would then pull it to the corner's column,
// collapsing the width instead of stopping at the edge.
void SecondCornerMove(core::Editor& editor, const CornerMove& m, Position corner) {
  const Position p = Cursor(editor);
  if (m.move == CursorMove::Left && p.col <= corner.col) return;
  if (m.move == CursorMove::Right && p.col >= core::kEditCols) return;
  editor.MoveCursor(m.move);
  Confine(editor, corner);
}

// The cursor must already be confined to the corner; equal positions give an area of one cell.
core::Area Spanned(Position corner, Position cursor) { return {corner.col, corner.row, cursor.col, cursor.row}; }

// The bindings are gone again whichever way marking ends.
class MarkingKeys {
 public:
  explicit MarkingKeys(kit::CommandProcessor& commands) : commands_(commands) {
    commands_.Bind(kSpaceKey, code::kSelect);
    commands_.Bind(kUpperL, code::kLastArea);
    commands_.Bind(kLowerL, code::kLastArea);
    commands_.Bind(kUpperA, kWholePictureCommand);
    commands_.Bind(kLowerA, kWholePictureCommand);
  }
  // Space stays bound until here, so it accepts the second corner too. The letters are unbound
  // again even if MarkArea has already done it; after a shortcut this is the first time.
  ~MarkingKeys() {
    UnbindFirstCornerKeys();
    commands_.Unbind(kSpaceKey);
  }
  // A copy's destructor would remove the bindings while marking still needs them.
  MarkingKeys(const MarkingKeys&) = delete;
  MarkingKeys& operator=(const MarkingKeys&) = delete;
  // L, l, A and a are plain characters again.
  void UnbindFirstCornerKeys() {
    for (kit::KeyWord key : {kUpperL, kLowerL, kUpperA, kLowerA}) commands_.Unbind(key);
  }

 private:
  kit::CommandProcessor& commands_;
};

enum class FirstCorner { Accepted, Cancelled, LastArea, WholePicture };

// The wheel moves the view three rows; the cursor stays in view.
bool WheelTurned(core::Editor& editor, std::uint8_t command) {
  // The result tells the second step that the view was scrolled and the cursor may need confining
  // again.
  if (command != code::kWheelUp && command != code::kWheelDown) return false;
  editor.ScrollView(command == code::kWheelUp ? -core::command::kWheelRows : core::command::kWheelRows);
  return true;
}

FirstCorner ChooseFirstCorner(core::Editor& editor) {
  for (;;) {
    editor.RefreshPosition();
    const kit::Command command = editor.Commands().GetNext();
    switch (command.code) {
      case code::kSelect:
        return FirstCorner::Accepted;
      case code::kQuit:
        return FirstCorner::Cancelled;
      case code::kLastArea:
        return FirstCorner::LastArea;
      case kWholePictureCommand:
        return FirstCorner::WholePicture;
      case code::kMouseSelect: {
        const Position click = editor.MouseCell();
        const Position p = Cursor(editor);
        // A click elsewhere in the picture only moves the cursor; a click on the cursor's own cell
        // accepts it.
        if (click.col == p.col && click.row == p.row) return FirstCorner::Accepted;
        if (InPicture(editor, click)) GoTo(editor, click);
        break;
      }
      default:
        if (const CornerMove* m = FindMove(command.code))
          editor.MoveCursor(m->move);
        else
          WheelTurned(editor, command.code);
        break;  // any other command is ignored
    }
  }
}

// Runs the second-corner step with the highlight shown; true when accepted.
bool ChooseSecondCorner(core::Editor& editor, Position corner) {
  ToggleHighlight(editor, Spanned(corner, corner));
  bool accepted = false;
  bool done = false;
  while (!done) {
    editor.RefreshPosition();
    const kit::Command command = editor.Commands().GetNext();
    // The highlight comes off before the cursor moves, while the span is still the one it was
    // drawn with. Toggling after the move would leave reversed cells behind.
    ToggleHighlight(editor, Spanned(corner, Cursor(editor)));
    switch (command.code) {
      case code::kSelect:
        accepted = done = true;
        break;
      case code::kQuit:
        done = true;
        break;
      case code::kMouseSelect: {
        const Position click = editor.MouseCell();
        const Position p = Cursor(editor);
        if (click.col == p.col && click.row == p.row) {
          accepted = done = true;
        } else if (InPicture(editor, click)) {
          GoTo(editor, click);
          Confine(editor, corner);
        }
        break;
      }
      default:
        if (const CornerMove* m = FindMove(command.code); m != nullptr && m->atSecondCorner)
          SecondCornerMove(editor, *m, corner);
        else if (WheelTurned(editor, command.code))
          Confine(editor, corner);
        break;
    }
    // Runs after the final command too, which is why one more toggle follows the loop to leave the
    // attributes as they were.
    ToggleHighlight(editor, Spanned(corner, Cursor(editor)));
  }
  ToggleHighlight(editor, Spanned(corner, Cursor(editor)));
  return accepted;
}

}  // namespace

void ToggleHighlight(core::Editor& editor, const core::Area& area) {
  if (area.bottom < area.top) return;
  editor.HideMouse();
  kit::Window& window = editor.EditWindow();
  const int width = area.right - area.left + 1;
  for (int row = area.top; row <= area.bottom; ++row) {
    // Only attributes are read and written back, one byte per cell, so the characters stay
    // untouched. Columns 3 to 7 give a width of 5.
    std::string attrs = window.ReadAttrs(area.left, row, width);
    for (char& a : attrs) a = static_cast<char>(core::ReverseAttribute(static_cast<std::uint8_t>(a)));
    window.WriteAttrs(area.left, row, attrs);
  }
  editor.ShowMouse();
}

std::optional<core::Area> MarkArea(core::Editor& editor) {
  MarkingKeys keys(editor.Commands());
  editor.WriteTitlePrompt(environment::PadRight(kFirstPrompt, ' ', kFirstPromptWidth));

  const FirstCorner first = ChooseFirstCorner(editor);
  // Both shortcuts skip the second corner and do not call SetLastArea.
  if (first == FirstCorner::LastArea || first == FirstCorner::WholePicture) {
    editor.RestoreTitleRow();
    return first == FirstCorner::LastArea ? editor.LastArea() : editor.WholePicture();
  }
  keys.UnbindFirstCornerKeys();

  std::optional<core::Area> result;
  if (first == FirstCorner::Accepted) {
    const Position corner = Cursor(editor);
    editor.WriteTitlePrompt(environment::PadRight(kSecondPrompt, ' ', kSecondPromptWidth));
    if (ChooseSecondCorner(editor, corner)) {
      // The cursor is still where the second step left it: corner 10, 5 and cursor 20, 8 give 11
      // columns by 4 rows. A cancel leaves the result empty and the earlier last area in place.
      result = Spanned(corner, Cursor(editor));
      editor.SetLastArea(*result);
    }
  }
  editor.RestoreTitleRow();
  return result;
}

}  // namespace canvaro::areas
