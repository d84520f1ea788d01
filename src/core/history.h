#pragma once
// The history of changes behind undo and redo, and the knowledge of whether
// the picture differs from what was last loaded or saved.
//
// Every command that changes the screen (the cells or the number of rows of
// the picture, the screen's SAUCE record or iCE flag, or, for a load, the
// current file name) becomes one step; a run of typed characters along a
// row is one step. A step keeps only what the command changed: the runs of
// changed cells of the rows it wrote (the picture keeps, for each row a
// command writes, its cells from before) and, when they changed, the
// picture's rows and the rest of the screen's state, each as it stands on
// the other side of the step. Undo and redo swap those with what the
// screen holds, so a step costs the same memory whichever way it was last
// taken, and a command costs what it changed, not the size of the picture.
//
// The steps live in the ordinary heap, not in the program's image: a shell
// swaps the image out and back, and the history stays where it is.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/editor.h"
#include "kit/cell.h"
#include "screenfiles/sauce.h"

namespace canvaro::kit {
class Window;
}

namespace canvaro::core {

// The screen's state beyond its cells that a step restores.
struct ScreenRecord {
  std::optional<screenfiles::SauceRecord> sauce;
  bool iceColours = false;
  std::string fileName;
  friend bool operator==(const ScreenRecord&, const ScreenRecord&) = default;
};

// The screen's state at one moment apart from the picture's cells and rows:
// the cursor and the screen record.
struct ScreenState {
  EditCell cursor;
  ScreenRecord record;
};

// Reads the editor's screen state.
ScreenState CaptureScreen(const Editor& editor);

class History {
 public:
  // The memory all steps may take together, undo and redo alike; the oldest
  // steps go first when it is reached. A step keeps at most the rows its
  // command wrote, a row's changes costing at most the whole row, so at
  // least 1,000 steps that change one screen's rows, or 25 that change every
  // row of the tallest picture, always fit; a step that also changes the
  // screen's record takes that record's size more.
  static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

  explicit History(std::size_t budget = kDefaultBudget) : budget_(budget) {}

  // Around one command on the picture (a window with content): the state
  // before it, which starts the picture's change log, then the state after
  // it, and whether the command was a typed character. A command that
  // changed nothing leaves no step; a change drops the steps that could be
  // redone. A typed character one column right of the last one typed, in the
  // same row, with no other command between them, joins that character's
  // step.
  void Begin(kit::Window& picture, const ScreenState& before);
  void End(const kit::Window& picture, const ScreenState& after, bool typedChar);
  bool InCommand() const { return inCommand_; }
  // The screen state before the command under way (none outside a
  // command); the picture's cells then are the editor's to tell
  // (Editor::PictureCellsBeforeCommand).
  const ScreenState* Before() const { return before_ ? &*before_ : nullptr; }

  // Takes back the last step, or does again the last step taken back, on the
  // editor's screen: its cells, rows, cursor and screen record. False when
  // there is nothing to take back or to do again. Used inside a command, the
  // command itself records no step.
  bool Undo(Editor& editor);
  bool Redo(Editor& editor);

  // The screen now matches a file (a save, a load). Inside a command it is
  // the state at the command's end that matches.
  void MarkSaved();
  // Whether the screen differs from the state last marked saved; undoing or
  // redoing back to that state counts as unchanged.
  bool Changed() const { return CurrentId() != savedId_; }
  // The screen state the history stands at: every change, undo and redo
  // gives another number, and coming back to a state gives its number back.
  std::uint64_t StateId() const { return CurrentId(); }

  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }
  // The memory the steps take now, and the most they may take.
  std::size_t MemoryUsed() const { return used_; }
  std::size_t Budget() const { return budget_; }

 private:
  // Cells of the other side of a step, for one run of changed cells.
  struct CellRun {
    std::uint32_t start = 0;  // index into the picture's cells, row-major
    std::uint32_t length = 0;
  };
  struct Step {
    std::uint64_t id = 0;        // the state after the step
    std::uint64_t idBefore = 0;  // the state before it
    EditCell cursorBefore, cursorAfter;
    int rows = 0;  // the picture's rows on the other side
    std::vector<CellRun> runs;
    std::vector<kit::Cell> cells;          // the runs' cells, in order
    std::unique_ptr<ScreenRecord> record;  // only when it changed
    std::size_t bytes = 0;                 // memory the step takes
  };
  // Rows as they were before a command or a run of typing, by row.
  using RowsBefore = std::map<int, std::vector<kit::Cell>>;

  static Step MakeStep(const kit::Window& picture, const RowsBefore& rowsBefore, int rowCountBefore,
                       const ScreenState& before, const ScreenState& after);
  static std::size_t Footprint(const Step& step);
  // Swaps the step's cells, rows and record with the editor's screen.
  static void Swap(Editor& editor, Step& step);
  // Swaps a step taken off one list and puts the cursor where that side of
  // the step had it.
  void Retake(Editor& editor, Step& step, EditCell cursor);
  std::uint64_t CurrentId() const { return undo_.empty() ? bottomId_ : undo_.back().id; }
  void Push(Step step);
  void DropRedo();
  void KeepToBudget();

  std::size_t budget_;
  std::size_t used_ = 0;
  std::deque<Step> undo_;    // oldest first
  std::vector<Step> redo_;   // the next to redo last
  std::uint64_t nextId_ = 1;
  std::uint64_t bottomId_ = 0;  // the state before the oldest step kept
  std::uint64_t savedId_ = 0;

  // The command under way.
  bool inCommand_ = false;
  bool movedInCommand_ = false;  // an undo or redo ran inside it
  bool savedInCommand_ = false;
  std::optional<ScreenState> before_;

  // The run of typing the last step belongs to, while it may grow.
  struct TypingRun {
    std::uint64_t stepId = 0;  // 0 while the run has changed nothing yet
    EditCell next;             // where the next character must be typed
    ScreenState start;         // the screen before the run's first character
    int rowCount = 0;          // the picture's rows then
    RowsBefore rows;           // the rows the run wrote, as they were then
  };
  std::optional<TypingRun> typing_;
};

}  // namespace canvaro::core
