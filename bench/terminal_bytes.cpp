// Bytes the editor writes to its terminal per key press (an undo included,
// and the view scrolled and paged over the corpus's tall screens):
// the real canvaro binary runs in a pseudo-terminal, and for each key the
// output it causes is read and counted. A key that changes one cell must cost a few dozen
// bytes (the cell, the position on the status row, the cursor), never a
// repaint of the screen.
//
// The counters to read are bytes_per_key (the mean), min_bytes and
// max_bytes, and beside them the reference measured in the same process:
// repaint_bytes, what a full repaint of the same screen costs (the editor
// redraws everything when told the terminal's size changed), and
// x_repaint, the mean key's share of it. The time per iteration includes
// waiting for the output to settle and means little.

#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/corpus.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace {

namespace test = canvaro::test;

// The editor beside the sample board, in a pseudo-terminal of 80 x `rows`
// (25 unless given), on `file` or, without one, a blank edit area; run
// through the tests' pseudo-terminal harness, whose record of every byte
// received gives the counts.
class EditorProcess {
 public:
  explicit EditorProcess(const std::string& file = "", int rows = 25) {
    const std::string program = test::BinaryPath("app/canvaro");
    if (!std::filesystem::exists(program)) return;
    test::PtyOptions options;
    options.program = program;
    // A copy of the screen: the editor keeps its lock file beside what it
    // opens, and the corpus is shared.
    options.args = {file.empty() ? dir_ + "/blank.ans" : temp_.Copy(file)};
    options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
    options.cwd = dir_;
    options.rows = rows;
    process_ = std::make_unique<test::PtyProcess>(options);
    // The first screen; then the pointer moved to the last cell, out of the
    // way of what the keys change.
    Drain(500);
    Send("\x1b[<35;80;25M");
    Drain(100);
  }

  bool Running() const { return process_ != nullptr; }

  // The bytes of a full repaint: a SIGWINCH with the size unchanged makes
  // the editor draw every cell again.
  std::size_t Repaint() {
    process_->SendSignal(SIGWINCH);
    return Drain(30);
  }

  void Send(std::string_view bytes) { process_->Send(bytes); }
  // The status row as the terminal shows it.
  std::string StatusRow() const { return process_->RowText(2); }

  // Reads what the editor writes until it has been quiet for `quietMs`
  // (after the first bytes, or from the start when none come); returns the
  // number of bytes.
  std::size_t Drain(int quietMs) {
    const std::size_t before = process_->Received().size();
    process_->WaitSettled(std::chrono::milliseconds(quietMs));
    return process_->Received().size() - before;
  }

 private:
  const test::TempDir temp_;
  const std::string& dir_ = temp_.path();
  std::unique_ptr<test::PtyProcess> process_;
};

// Sends the keys in turn, one per iteration, and counts the bytes each one
// causes.
// `setup` goes first, uncounted.
void MeasureKeys(benchmark::State& state, const std::vector<std::string>& keys, std::string_view setup = "",
                 int rows = 25) {
  EditorProcess editor("", rows);
  if (!editor.Running()) {
    state.SkipWithError("app/canvaro is not built");
    return;
  }
  for (char c : setup) {
    editor.Send(std::string_view(&c, 1));
    editor.Drain(5);
  }
  editor.Drain(100);
  std::size_t total = 0, least = SIZE_MAX, most = 0, i = 0;
  for (auto _ : state) {
    editor.Send(keys[i++ % keys.size()]);
    const std::size_t bytes = editor.Drain(30);
    total += bytes;
    least = std::min(least, bytes);
    most = std::max(most, bytes);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_per_key"] = static_cast<double>(total) / n;
  state.counters["min_bytes"] = static_cast<double>(least);
  state.counters["max_bytes"] = static_cast<double>(most);
  const std::size_t repaint = editor.Repaint();
  state.counters["repaint_bytes"] = static_cast<double>(repaint);
  state.counters["x_repaint"] = repaint > 0 ? static_cast<double>(total) / n / static_cast<double>(repaint) : 0;
}

// Typed letters in overwrite mode along the first rows.
void BM_TypedCharacter(benchmark::State& state) { MeasureKeys(state, {"a", "b", "c", "d"}); }
BENCHMARK(BM_TypedCharacter)->Iterations(200)->Unit(benchmark::kMillisecond);

// The same on a terminal of 80 x 24 (the status row on top).
void BM_TypedCharacterAt24Rows(benchmark::State& state) { MeasureKeys(state, {"a", "b", "c", "d"}, "", 24); }
BENCHMARK(BM_TypedCharacterAt24Rows)->Iterations(200)->Unit(benchmark::kMillisecond);

// A marking prompt shown and cancelled (Alt-Z, then Esc after its delay):
// on 25 rows the title row's text changes; on 24 rows the terminal also
// moves between showing rows 2..25 and rows 1..24.
void BM_MarkingPromptAndBack(benchmark::State& state) {
  MeasureKeys(state, {"\x1bz", "\x1b"}, "", static_cast<int>(state.range(0)));
}
BENCHMARK(BM_MarkingPromptAndBack)->ArgName("rows")->Arg(25)->Arg(24)->Iterations(60)->Unit(benchmark::kMillisecond);

// Cursor moves round a square (right, down, left, up): the cursor and the
// position on the status row change, no cell of the picture.
void BM_CursorMove(benchmark::State& state) { MeasureKeys(state, {"\x1b[C", "\x1b[B", "\x1b[D", "\x1b[A"}); }
BENCHMARK(BM_CursorMove)->Iterations(200)->Unit(benchmark::kMillisecond);

// Letters typed in insert mode into a row full of text: the rest of the
// row moves one cell right, so every cell after the cursor changes.
void BM_InsertIntoAFullRow(benchmark::State& state) {
  std::string setup;
  for (int i = 0; i < 79; ++i) setup.push_back(static_cast<char>('a' + i % 26));
  // Enter, Up: back to column 1 of the full row; Ins: insert mode.
  MeasureKeys(state, {"x"}, setup + "\r\x1b[A\x1b[2~");
}
BENCHMARK(BM_InsertIntoAFullRow)->Iterations(60)->Unit(benchmark::kMillisecond);

// Undo of a one-cell change: a letter typed at column 1 (uncounted), then
// Alt-Backspace (counted), which puts the cell and the cursor back and
// takes the "*" of unsaved changes off the title row.
void BM_UndoOfOneCell(benchmark::State& state) {
  EditorProcess editor;
  if (!editor.Running()) {
    state.SkipWithError("app/canvaro is not built");
    return;
  }
  std::size_t total = 0, most = 0;
  for (auto _ : state) {
    editor.Send("x");
    editor.Drain(30);
    editor.Send("\x1b\x7f");
    const std::size_t bytes = editor.Drain(30);
    total += bytes;
    most = std::max(most, bytes);
  }
  // Per undo key, beside a full repaint as the other keys are.
  const double perUndo = static_cast<double>(total) / static_cast<double>(state.iterations());
  const std::size_t repaint = editor.Repaint();
  state.counters["bytes_per_key"] = perUndo;
  state.counters["max_bytes"] = static_cast<double>(most);
  state.counters["repaint_bytes"] = static_cast<double>(repaint);
  state.counters["x_repaint"] = repaint > 0 ? perUndo / static_cast<double>(repaint) : 0;
}
BENCHMARK(BM_UndoOfOneCell)->Iterations(100)->Unit(benchmark::kMillisecond);

// The reference itself: full repaints of a blank edit area (0) and of the
// largest corpus screen (1).
void BM_FullRepaint(benchmark::State& state) {
  if (state.range(0) != 0 && !canvaro::test::CorpusDir()) {
    state.SkipWithError(canvaro::test::CorpusMissing().c_str());
    return;
  }
  EditorProcess editor(state.range(0) != 0 ? canvaro::test::CorpusFile("icy/Members01.ans") : "");
  if (!editor.Running()) {
    state.SkipWithError("app/canvaro is not built");
    return;
  }
  std::size_t total = 0;
  for (auto _ : state) total += editor.Repaint();
  state.counters["repaint_bytes"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRepaint)->ArgName("corpus")->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// The view scrolled by one row and moved by a page over each tall corpus
// screen (one of more than 23 rows), beside a full repaint of the same
// screen at the same place: the row scrolls as the terminal's own rows
// move, and only the row that comes in is drawn. Figures: the medians over
// the tall screens of a move's bytes (bytes_per_key), of the repaint
// there (repaint_bytes) and of a move's share of it (x_repaint).
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The picture row on the status row ("(  1, 59)" gives 59); 0 when unread.
int StatusPictureRow(const std::string& status) {
  const std::size_t comma = status.find(',');
  if (comma == std::string::npos) return 0;
  return std::atoi(status.c_str() + comma + 1);
}

enum class ViewMove { Row, Page };

void MeasureViewMoves(benchmark::State& state, ViewMove what) {
  if (!canvaro::test::CorpusDir()) {
    state.SkipWithError(canvaro::test::CorpusMissing().c_str());
    return;
  }
  constexpr const char* kDown = "\x1b[B";
  constexpr const char* kPgDn = "\x1b[6~";
  constexpr const char* kCtrlPgUp = "\x1b[5;5~";
  constexpr const char* kCtrlPgDn = "\x1b[6;5~";
  std::vector<double> moves, repaints, shares;
  for (auto _ : state) {
    moves.clear();
    repaints.clear();
    shares.clear();
    for (const std::string& file : canvaro::test::CorpusScreens()) {
      EditorProcess editor(file);
      if (!editor.Running()) {
        state.SkipWithError("app/canvaro is not built");
        return;
      }
      editor.Send(kCtrlPgDn);
      editor.Drain(50);
      const int rows = StatusPictureRow(editor.StatusRow());
      if (rows <= 23) continue;
      // From the view's last row: each Down scrolls one row, each PgDn moves
      // the view a page (while there is one).
      editor.Send(kCtrlPgUp);
      editor.Drain(50);
      editor.Send(kPgDn);
      editor.Drain(50);
      std::vector<double> bytes;
      for (int cursor = 23; cursor < rows && bytes.size() < 12;) {
        editor.Send(what == ViewMove::Row ? kDown : kPgDn);
        bytes.push_back(static_cast<double>(editor.Drain(30)));
        cursor = what == ViewMove::Row ? cursor + 1 : std::min(cursor + 23, rows);
      }
      const double repaint = static_cast<double>(editor.Repaint());
      moves.push_back(Median(bytes));
      repaints.push_back(repaint);
      shares.push_back(Median(bytes) / repaint);
    }
  }
  if (moves.empty()) {
    state.SkipWithError("no corpus screen is taller than 23 rows");
    return;
  }
  state.counters["tall_screens"] = static_cast<double>(moves.size());
  state.counters["bytes_per_key"] = Median(moves);
  state.counters["repaint_bytes"] = Median(repaints);
  state.counters["x_repaint"] = Median(shares);
}

// Down at the view's last row: one row of scroll (at most 1/8 of a repaint).
void BM_ViewScrollByARow(benchmark::State& state) { MeasureViewMoves(state, ViewMove::Row); }
BENCHMARK(BM_ViewScrollByARow)->Iterations(1)->Unit(benchmark::kMillisecond);

// PgDn at the view's last row: a page (no more than a repaint).
void BM_ViewMoveByAPage(benchmark::State& state) { MeasureViewMoves(state, ViewMove::Page); }
BENCHMARK(BM_ViewMoveByAPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
