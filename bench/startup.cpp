// Start-up to the first frame: the real canvaro binary starts in an 80 x 25
// pseudo-terminal beside the sample board, and the clock runs until its
// title row is on the terminal as libvterm reads it back. The reference,
// measured in the same iterations, is the same pseudo-terminal starting
// /bin/true and reporting its exit: the part of the time that any program
// started this way costs.
//
// Counters: start_ms (the editor) and true_ms (the reference), each the
// median of the iterations so that a busy machine's outliers weigh little,
// and x_true, their ratio. The benchmark's own time is the editor's mean.

#include <benchmark/benchmark.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace {

using canvaro::test::TempDir;
using canvaro::test::BinaryPath;
using canvaro::test::PtyOptions;
using canvaro::test::PtyProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Press Alt-H for Help";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double MedianMs(std::vector<Clock::duration> samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return Seconds(*middle) * 1000;
}

// The reference: /bin/true on a new 80 x 25 pseudo-terminal, from the fork
// to its exit status; nothing on failure.
std::optional<Clock::duration> TrueInPty() {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1, slave = -1;
  const auto start = Clock::now();
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return std::nullopt;
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(127);
    execv(program, argv);
    _exit(127);
  }
  close(slave);
  int status = 0;
  const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const auto end = Clock::now();
  close(master);
  if (!ok) return std::nullopt;
  return end - start;
}

// The editor opening `file` (a path; a name that does not exist yet gives
// a blank edit area), timed until its title row shows, then the reference.
void MeasureStart(benchmark::State& state, const std::string& file) {
  const std::string program = BinaryPath("app/canvaro");
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("app/canvaro is not built");
    return;
  }
  TempDir dir;
  PtyOptions options;
  options.program = program;
  // A copy of the screen: the editor keeps its lock file beside what it
  // opens, and the corpus is shared.
  options.args = {file.empty() ? dir.path() + "/blank.ans" : dir.Copy(file)};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = dir.path();

  std::vector<Clock::duration> editor, reference;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      PtyProcess p(options);
      if (!p.WaitForRowText(1, kTitle)) {
        state.SkipWithError("the title row did not appear");
        return;
      }
      const auto shown = Clock::now() - start;
      state.SetIterationTime(Seconds(shown));
      editor.push_back(shown);
    }  // the editor is killed here, outside the time
    const auto truth = TrueInPty();
    if (!truth) {
      state.SkipWithError("/bin/true did not run in a pseudo-terminal");
      return;
    }
    reference.push_back(*truth);
  }
  const double start = MedianMs(editor), truth = MedianMs(reference);
  state.counters["start_ms"] = start;
  state.counters["true_ms"] = truth;
  state.counters["x_true"] = truth > 0 ? start / truth : 0;
}

// The largest screen of the corpus.
void BM_StartWithCorpusScreen(benchmark::State& state) {
  if (!canvaro::test::CorpusDir()) {
    state.SkipWithError(canvaro::test::CorpusMissing().c_str());
    return;
  }
  MeasureStart(state, canvaro::test::CorpusFile("icy/Members01.ans"));
}
BENCHMARK(BM_StartWithCorpusScreen)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new file: a blank edit area.
void BM_StartWithNewFile(benchmark::State& state) { MeasureStart(state, ""); }
BENCHMARK(BM_StartWithNewFile)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
