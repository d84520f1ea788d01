// The cost of the history behind undo and redo: what one command's step
// costs in time (the rows the command wrote, the changed cells found in
// them) and in memory, for a change of one cell and of a whole screen or
// picture, on a whole editor on the headless backend; a typed character on
// a picture of one screen and of 999 rows.
//
// Counters: step_bytes is the memory one step keeps; steps_in_budget how
// many such steps the history's budget holds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/command_codes.h"
#include "core/history.h"
#include "headless_editor.h"
#include "kit/window.h"

namespace {

using namespace canvaro;

// An editor on a blank edit area, ready for commands.
struct BlankEditor : bench::HeadlessEditor {
  BlankEditor() : HeadlessEditor("/nonexistent-canvaro-bench/blank.ans", /*mouse=*/true) {}
};

// One typed character per iteration, each in a cell of its own with a key
// between (so that no two join one run of typing): the whole command as
// the edit loop performs it, step included, on a picture of `rows` rows
// (the characters go to its first screen).
void BM_TypedCharacterStep(benchmark::State& state) {
  BlankEditor h;
  h.editor.SetPictureRows(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_TypedCharacterStep)->ArgName("rows")->Arg(23)->Arg(999)->Iterations(1000);

// The step alone, around a change of one cell or of every cell of a
// picture of `rows` rows.
void BM_Step(benchmark::State& state) {
  const bool wholePicture = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  const std::unique_ptr<kit::Window> picture =
      kit::Window::Create(kit, 1, 3, 80, 25, kit::ColourSet{}, kit::WindowOptions{});
  picture->EnableContent(core::kMaxPictureRows);
  picture->SetRows(rows, kit::Cell{});
  core::History history;
  const core::ScreenState screen{};
  std::uint8_t n = 0;
  for (auto _ : state) {
    history.Begin(*picture, screen);
    ++n;
    if (wholePicture) {
      for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= core::kEditCols; ++col) picture->SetCellAt(col, row, kit::Cell{n, 0x07});
    } else {
      picture->SetCellAt(1 + n % core::kEditCols, 1 + n % rows, kit::Cell{'x', n});
    }
    history.End(*picture, screen, false);
    benchmark::DoNotOptimize(history.MemoryUsed());
  }
  const double bytes = static_cast<double>(history.MemoryUsed()) / static_cast<double>(history.UndoCount());
  state.counters["step_bytes"] = bytes;
  state.counters["steps_in_budget"] = static_cast<double>(history.Budget()) / bytes;
}
BENCHMARK(BM_Step)
    ->ArgNames({"whole_picture", "rows"})
    ->Args({0, 23})
    ->Args({1, 23})
    ->Args({0, 999})
    ->Args({1, 999})
    ->Iterations(100);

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
