/*
 * Turns the screen states before and after a command into a step holding the old cells, and moves
 * such steps between an undo list and a redo list. Begin keeps the state before, End compares it
 * with the state after and pushes a step, or remakes the last one while a run of typing goes on.
 * Undo and Redo take a step off one list, swap its contents with the screen and put it on the
 * other. Each new step gets a fresh id, so the newest undo step's id names the present state, and
 * comparing it with the saved id tells whether the picture changed.
 */
#include "core/history.h"

#include <utility>

namespace canvaro::core {

namespace {

// Positions count from 1 and indexes from 0: column 1 of row 2 is 80, and column 80 of row 23 is
// 1839, the last cell.
constexpr std::size_t CellIndex(int col, int row) {
  return static_cast<std::size_t>((row - 1) * kEditCols + (col - 1));
}

// Capacities are counted rather than lengths, because the budget is about memory held, not text
// stored.
std::size_t RecordBytes(const ScreenRecord& record) {
  std::size_t bytes = sizeof(ScreenRecord) + record.fileName.capacity();
  if (record.sauce) {
    bytes += record.sauce->comments.capacity() * sizeof(std::string);
    for (const std::string& line : record.sauce->comments) bytes += line.capacity();
  }
  return bytes;
}

}  // namespace

ScreenState CaptureScreen(const Editor& editor) {
  ScreenState state;
  const kit::Window& edit = editor.EditWindow();
  for (int row = 1; row <= kEditRows; ++row)
    for (int col = 1; col <= kEditCols; ++col) state.cells[CellIndex(col, row)] = edit.CellAt(col, row);
  state.cursor = EditCell{edit.CursorCol(), edit.CursorRow()};
  state.record = ScreenRecord{editor.Sauce(), editor.IceColours(), editor.CurrentFileName()};
  return state;
}

// Keeps the cells of the state before, since that is what an undo must put back. If only indexes
// 5, 6 and 9 differ, the runs are {5, 2} and {9, 1}, with three cells stored one after another.
History::Step History::MakeStep(const ScreenState& before, const ScreenState& after) {
  Step step;
  step.cursorBefore = before.cursor;
  step.cursorAfter = after.cursor;
  std::size_t i = 0;
  while (i < before.cells.size()) {
    if (before.cells[i] == after.cells[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < before.cells.size() && before.cells[i] != after.cells[i]) ++i;
    step.runs.push_back(CellRun{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(i - start)});
    step.cells.insert(step.cells.end(), before.cells.begin() + static_cast<std::ptrdiff_t>(start),
                      before.cells.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Scattered changes can cost more in runs than the whole area: then the
  // step keeps the whole area as one run.
  static_assert(1000 * (sizeof(Step) + sizeof(CellRun) + kEditCells * sizeof(kit::Cell)) <= kDefaultBudget,
                "1,000 steps of cells fit in the budget");
  if (step.runs.size() * sizeof(CellRun) + step.cells.size() * sizeof(kit::Cell) >
      sizeof(CellRun) + kEditCells * sizeof(kit::Cell)) {
    step.runs.assign(1, CellRun{0, static_cast<std::uint16_t>(kEditCells)});
    step.cells.assign(before.cells.begin(), before.cells.end());
  }
  if (!(before.record == after.record)) step.record = std::make_unique<ScreenRecord>(before.record);
  step.runs.shrink_to_fit();
  step.cells.shrink_to_fit();
  // Measured after the spare capacity is given back, as Footprint counts capacity.
  step.bytes = Footprint(step);
  return step;
}

std::size_t History::Footprint(const Step& step) {
  std::size_t bytes = sizeof(Step) + step.runs.capacity() * sizeof(CellRun) +
                      step.cells.capacity() * sizeof(kit::Cell);
  if (step.record) bytes += RecordBytes(*step.record);
  return bytes;
}

void History::Begin(const ScreenState& before) {
  inCommand_ = true;
  movedInCommand_ = false;
  savedInCommand_ = false;
  before_ = before;
}

void History::End(const ScreenState& after, bool typedChar) {
  inCommand_ = false;
  // Without a Begin there is no state to compare with, so nothing is recorded.
  if (!before_) return;
  const ScreenState before = std::move(*before_);
  before_.reset();

  // Undo or Redo has already moved a step between the lists; recording the difference as well
  // would add a second step for it and drop the redo list.
  if (movedInCommand_) {
    typing_.reset();
  } else {
    // A typed character joins the run when it lands where the run goes on.
    const bool joins = typedChar && typing_ && before.cursor == typing_->next &&
                       (typing_->stepId == 0 || (!undo_.empty() && undo_.back().id == typing_->stepId));
    if (!joins) typing_.reset();
    const ScreenState& from = joins ? typing_->start : before;
    Step step = MakeStep(from, after);
    const bool changed = !step.runs.empty() || step.record != nullptr;
    if (joins && typing_->stepId != 0) {
      // The run's step grows: it is made again from the run's start.
      used_ -= undo_.back().bytes;
      // No DropRedo is needed here: the run's first step emptied the redo list, and an Undo since
      // then would have ended the run.
      const std::uint64_t idBefore = undo_.back().idBefore;
      undo_.pop_back();
      if (changed) {
        step.idBefore = idBefore;
        // The grown step needs a new id: if the picture was saved in the middle of the run,
        // keeping the old one would make it still count as saved.
        step.id = nextId_++;
        Push(std::move(step));
      }
    } else if (changed) {
      DropRedo();
      step.idBefore = CurrentId();
      step.id = nextId_++;
      Push(std::move(step));
    }
    if (typedChar) {
      // The run goes on while each character moves the cursor one column
      // right in its row.
      const bool movedRight = after.cursor.row == before.cursor.row && after.cursor.col == before.cursor.col + 1;
      if (movedRight) {
        // The run starts even if its first character changed nothing. A space typed on a blank
        // cell leaves stepId 0; an "A" typed next joins it, and undoing that step returns the
        // cursor to before the space.
        if (!typing_) typing_ = TypingRun{0, {}, before};
        typing_->next = after.cursor;
        // Until the run changes a cell it has no step of its own.
        typing_->stepId = changed ? undo_.back().id : 0;
      } else {
        typing_.reset();
      }
    }
  }
  // Done last, once the command's step has its id: a load that goes from state 4 to state 5 must
  // save 5, not the 4 that MarkSaved saw.
  if (savedInCommand_) savedId_ = CurrentId();
}

void History::Push(Step step) {
  used_ += step.bytes;
  undo_.push_back(std::move(step));
  KeepToBudget();
}

void History::DropRedo() {
  for (const Step& step : redo_) used_ -= step.bytes;
  redo_.clear();
}

void History::KeepToBudget() {
  // The newest step always stays, even alone over the budget.
  while (used_ > budget_ && undo_.size() > 1) {
    used_ -= undo_.front().bytes;
    // The state after the dropped step is the one before the oldest step left. With steps 1, 2 and
    // 3, dropping 1 makes this 1, so undoing the rest still compares correctly with the saved id.
    bottomId_ = undo_.front().id;
    undo_.pop_front();
  }
  while (used_ > budget_ && !redo_.empty()) {
    // The front of the redo list is the step furthest from being redone, so dropping it leaves the
    // nearer ones usable.
    used_ -= redo_.front().bytes;
    redo_.erase(redo_.begin());
  }
}

// Exchanging the contents makes the step its own inverse, so the same code serves both undo and
// redo.
void History::Swap(Editor& editor, Step& step) {
  kit::Window& edit = editor.EditWindow();
  std::size_t k = 0;
  for (const CellRun& run : step.runs) {
    for (std::size_t i = run.start; i < run.start + run.length; ++i, ++k) {
      // The reverse of CellIndex: index 165 is column 6 of row 3.
      const int col = static_cast<int>(i % kEditCols) + 1;
      const int row = static_cast<int>(i / kEditCols) + 1;
      const kit::Cell now = edit.CellAt(col, row);
      edit.SetCellAt(col, row, step.cells[k]);
      step.cells[k] = now;
    }
  }
  if (step.record) {
    // Read before the setters below run, as they overwrite the values the step must take over.
    ScreenRecord now{editor.Sauce(), editor.IceColours(), editor.CurrentFileName()};
    editor.SetSauce(std::move(step.record->sauce));
    if (step.record->iceColours != editor.IceColours()) editor.SetIceColours(step.record->iceColours);
    editor.SetCurrentFileName(std::move(step.record->fileName));
    *step.record = std::move(now);
  }
}

void History::Retake(Editor& editor, Step& step, EditCell cursor) {
  if (inCommand_) movedInCommand_ = true;
  // The old size comes off before the swap and the new one goes on after it, because the exchanged
  // record can hold longer or shorter strings.
  used_ -= step.bytes;
  Swap(editor, step);
  editor.SelectEditWindow();
  editor.kit.GotoXY(cursor.col, cursor.row);
  step.bytes = Footprint(step);
  used_ += step.bytes;
}

bool History::Undo(Editor& editor) {
  // Ends the run even when there is nothing to undo, so the next typed character starts a step of
  // its own.
  typing_.reset();
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  Retake(editor, step, step.cursorBefore);
  redo_.push_back(std::move(step));
  // The swapped record may have made the step larger, so the budget is checked again.
  KeepToBudget();
  return true;
}

bool History::Redo(Editor& editor) {
  typing_.reset();
  if (redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  Retake(editor, step, step.cursorAfter);
  // The step returns with its id unchanged, so redoing to the saved state makes Changed false
  // again.
  undo_.push_back(std::move(step));
  KeepToBudget();
  return true;
}

void History::MarkSaved() {
  savedId_ = CurrentId();
  if (inCommand_) savedInCommand_ = true;
}

}  // namespace canvaro::core
