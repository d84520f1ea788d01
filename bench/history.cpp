// The cost of the history behind undo and redo: what one command's step
// costs in time (reading the screen before and after, finding the changed
// cells) and in memory, for a change of one cell and of the whole edit
// area, on a whole editor on the headless backend.
//
// Counters: step_bytes is the memory one step keeps; steps_in_budget how
// many such steps the history's budget holds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/command_codes.h"
#include "core/history.h"
#include "headless_editor.h"

namespace {

using namespace canvaro;

// An editor on a blank edit area, ready for commands.
struct BlankEditor : bench::HeadlessEditor {
  BlankEditor() : HeadlessEditor("/nonexistent-canvaro-bench/blank.ans", /*mouse=*/true) {}
};

// One typed character per iteration, each in a cell of its own with a key
// between (so that no two join one run of typing): the whole command as
// the edit loop performs it, step included.
void BM_TypedCharacterStep(benchmark::State& state) {
  BlankEditor h;
  bool exitFlag = false;
  int n = 0;
  const std::size_t before = h.editor.Steps().MemoryUsed();
  for (auto _ : state) {
    h.editor.SelectEditWindow();
    h.kit.GotoXY(1 + n % 80, 1 + n / 80 % 23);
    h.shell.DispatchCommand(core::command::kTypedChar, exitFlag, static_cast<kit::KeyWord>('a' + n % 26));
    h.shell.DispatchCommand(core::command::kHome, exitFlag, 0);
    ++n;
  }
  const std::size_t steps = h.editor.Steps().UndoCount();
  state.counters["step_bytes"] =
      steps > 0 ? static_cast<double>(h.editor.Steps().MemoryUsed() - before) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_TypedCharacterStep)->Iterations(1000);

// The step alone, around a change of one cell or of every cell.
void BM_Step(benchmark::State& state) {
  const bool wholeArea = state.range(0) != 0;
  core::History history;
  core::ScreenState screen{};
  std::uint8_t n = 0;
  for (auto _ : state) {
    history.Begin(screen);
    ++n;
    if (wholeArea)
      for (kit::Cell& cell : screen.cells) cell.ch = n;
    else
      screen.cells[n % screen.cells.size()].attr = n;
    history.End(screen, false);
    benchmark::DoNotOptimize(history.MemoryUsed());
  }
  const double bytes = static_cast<double>(history.MemoryUsed()) / static_cast<double>(history.UndoCount());
  state.counters["step_bytes"] = bytes;
  state.counters["steps_in_budget"] = static_cast<double>(history.Budget()) / bytes;
}
BENCHMARK(BM_Step)->ArgName("whole_area")->Arg(0)->Arg(1)->Iterations(1000);

// Undo and redo of a one-cell change, in turn.
void BM_UndoRedoOneCell(benchmark::State& state) {
  BlankEditor h;
  bool exitFlag = false;
  h.shell.DispatchCommand(core::command::kTypedChar, exitFlag, 'x');
  bool undo = true;
  for (auto _ : state) {
    h.shell.DispatchCommand(undo ? core::command::kUndo : core::command::kRedo, exitFlag, 0);
    undo = !undo;
  }
  if (h.backend.Beeps() != 0) state.SkipWithError("nothing to undo or redo");
}
BENCHMARK(BM_UndoRedoOneCell)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
