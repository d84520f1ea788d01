#include "core/history.h"

#include <algorithm>
#include <span>
#include <utility>

#include "kit/window.h"

namespace canvaro::core {

namespace {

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

// The rows a command wrote, with their cells from before its first write.
// A row past the picture both before and after the command (a load's rows
// beyond the file's) was blank then and is blank now: it changed nothing.
void AddChangedRows(const kit::Window& picture, std::map<int, std::vector<kit::Cell>>& rows) {
  const std::vector<int>& changed = picture.ChangedRows();
  const int lastRow = std::max(picture.RowsAtBegin(), picture.Rows());
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i] > lastRow || rows.contains(changed[i])) continue;
    const std::span<const kit::Cell> before = picture.RowBefore(i);
    rows.emplace(changed[i], std::vector<kit::Cell>(before.begin(), before.end()));
  }
}

}  // namespace

ScreenState CaptureScreen(const Editor& editor) {
  const kit::Window& edit = editor.EditWindow();
  return ScreenState{EditCell{edit.CursorCol(), edit.CursorRow()},
                     ScreenRecord{editor.Sauce(), editor.IceColours(), editor.CurrentFileName()}};
}

History::Step History::MakeStep(const kit::Window& picture, const RowsBefore& rowsBefore, int rowCountBefore,
                                const ScreenState& before, const ScreenState& after) {
  Step step;
  step.cursorBefore = before.cursor;
  step.cursorAfter = after.cursor;
  step.rows = rowCountBefore;
  const auto width = static_cast<std::size_t>(picture.Width());
  // Rows past the picture on both sides of the step hold nothing of it.
  const int lastRow = std::max(rowCountBefore, picture.Rows());
  std::vector<CellRun> rowRuns;
  for (const auto& [row, old] : rowsBefore) {
    if (row > lastRow) continue;
    const std::span<const kit::Cell> now = picture.ContentRow(row);
    const auto first = static_cast<std::uint32_t>(static_cast<std::size_t>(row - 1) * width);
    rowRuns.clear();
    std::size_t changedCells = 0;
    for (std::size_t i = 0; i < width;) {
      if (old[i] == now[i]) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < width && old[i] != now[i]) ++i;
      rowRuns.push_back(CellRun{first + static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start)});
      changedCells += i - start;
    }
    if (rowRuns.empty()) continue;
    // Scattered changes can cost more in runs than the whole row: then the
    // step keeps the whole row as one run.
    if (rowRuns.size() * sizeof(CellRun) + changedCells * sizeof(kit::Cell) >
        sizeof(CellRun) + width * sizeof(kit::Cell)) {
      rowRuns.assign(1, CellRun{first, static_cast<std::uint32_t>(width)});
    }
    for (const CellRun& run : rowRuns) {
      step.runs.push_back(run);
      const std::size_t offset = run.start - first;
      step.cells.insert(step.cells.end(), old.begin() + static_cast<std::ptrdiff_t>(offset),
                        old.begin() + static_cast<std::ptrdiff_t>(offset + run.length));
    }
  }
  constexpr std::size_t kRowCost = sizeof(CellRun) + kEditCols * sizeof(kit::Cell);
  static_assert(1000 * (sizeof(Step) + kEditRows * kRowCost) <= kDefaultBudget,
                "1,000 steps of one screen's rows fit in the budget");
  static_assert(25 * (sizeof(Step) + kMaxPictureRows * kRowCost) <= kDefaultBudget,
                "25 steps of every row of the tallest picture fit in the budget");
  if (!(before.record == after.record)) step.record = std::make_unique<ScreenRecord>(before.record);
  step.runs.shrink_to_fit();
  step.cells.shrink_to_fit();
  step.bytes = Footprint(step);
  return step;
}

std::size_t History::Footprint(const Step& step) {
  std::size_t bytes = sizeof(Step) + step.runs.capacity() * sizeof(CellRun) +
                      step.cells.capacity() * sizeof(kit::Cell);
  if (step.record) bytes += RecordBytes(*step.record);
  return bytes;
}

void History::Begin(kit::Window& picture, const ScreenState& before) {
  inCommand_ = true;
  movedInCommand_ = false;
  savedInCommand_ = false;
  before_ = before;
  picture.BeginChanges();
}

void History::End(const kit::Window& picture, const ScreenState& after, bool typedChar) {
  inCommand_ = false;
  if (!before_) return;
  const ScreenState before = std::move(*before_);
  before_.reset();

  if (movedInCommand_) {
    typing_.reset();
  } else {
    // A typed character joins the run when it lands where the run goes on.
    const bool joins = typedChar && typing_ && before.cursor == typing_->next &&
                       (typing_->stepId == 0 || (!undo_.empty() && undo_.back().id == typing_->stepId));
    if (!joins) typing_.reset();
    // A run's step is made again from the run's start: the rows it wrote
    // keep their cells from then.
    RowsBefore rows;
    if (joins) {
      AddChangedRows(picture, typing_->rows);
    } else {
      AddChangedRows(picture, rows);
    }
    const RowsBefore& from = joins ? typing_->rows : rows;
    const int rowCount = joins ? typing_->rowCount : picture.RowsAtBegin();
    Step step = MakeStep(picture, from, rowCount, joins ? typing_->start : before, after);
    const bool changed = !step.runs.empty() || step.record != nullptr || step.rows != picture.Rows();
    if (joins && typing_->stepId != 0) {
      // The run's step grows: it is made again from the run's start.
      used_ -= undo_.back().bytes;
      const std::uint64_t idBefore = undo_.back().idBefore;
      undo_.pop_back();
      if (changed) {
        step.idBefore = idBefore;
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
        if (!typing_) typing_ = TypingRun{0, {}, before, picture.RowsAtBegin(), std::move(rows)};
        typing_->next = after.cursor;
        // Until the run changes a cell it has no step of its own.
        typing_->stepId = changed ? undo_.back().id : 0;
      } else {
        typing_.reset();
      }
    }
  }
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

void History::Swap(Editor& editor, Step& step) {
  kit::Window& picture = editor.EditWindow();
  const auto width = static_cast<std::uint32_t>(picture.Width());
  // The cells first, with every row they lie in within the picture; then
  // the picture takes the other side's rows.
  const int rows = step.rows;
  step.rows = picture.Rows();
  picture.RestoreRows(std::max(rows, step.rows));
  std::size_t k = 0;
  for (const CellRun& run : step.runs) {
    for (std::uint32_t i = run.start; i < run.start + run.length; ++i, ++k) {
      const int col = static_cast<int>(i % width) + 1;
      const int row = static_cast<int>(i / width) + 1;
      const kit::Cell now = picture.CellAt(col, row);
      picture.SetCellAt(col, row, step.cells[k]);
      step.cells[k] = now;
    }
  }
  picture.RestoreRows(rows);
  if (step.record) {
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
