// The converter as a program, from its start to its exit, each run beside
// its reference in the same iterations:
//   BM_ConvertSmallScreen  canvaro-convert SMALL.ANS OUT.ANS, against a
//                          minimal C++ program (the project's compiler and
//                          flags, only the standard library) started with
//                          the same arguments that writes one small file;
//   BM_ConvertToPng        canvaro-convert SMALL.ANS OUT.PNG, against the
//                          ansilove command drawing the same file (the
//                          converter draws the whole 80 x 23 area, the
//                          command only the rows the file has);
//   BM_FullScreenToPng     the same for FULL.ANS, a screen whose every cell
//                          is written: the same picture, cell for cell,
//                          from both.
// Both programs are started the same way (fork, exec, wait for the exit),
// their output to /dev/null. The screen is a small one of this benchmark's
// own: a few coloured rows.
//
// Counters: convert_ms and minimal_ms, png_ms and ansilove_ms, the medians
// of the iterations, and x_minimal and x_ansilove, their ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using canvaro::test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr char kAnsilove[] = "/usr/bin/ansilove";

// Eight rows in four colours, with a blinking cell and box lines.
constexpr char kSmallScreen[] =
    "\x1b[0;1;33;44m Welcome to the board \x1b[0m\r\n"
    "\x1b[31m\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf\r\n"
    "\xb3\x1b[1;32m Files  \x1b[0;31m\xb3\r\n"
    "\xb3\x1b[1;32m Mail   \x1b[0;31m\xb3\r\n"
    "\xb3\x1b[5;36m Chat   \x1b[0;31m\xb3\r\n"
    "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9\r\n"
    "\x1b[0;37mYour choice: \x1b[1;37m_\r\n"
    "\x1b[0m\r\n";

// Every cell of the 80 x 23 area written, a colour to each row, without line
// ends (both programs wrap at column 80); the last cell stays empty, since
// writing it would scroll the picture. Both programs then draw the same
// cells.
std::string FullScreen() {
  std::string screen;
  for (int row = 0; row < 23; ++row) {
    screen += "\x1b[" + std::to_string(30 + row % 8) + ";" + std::to_string(40 + (row / 8) % 8) + "m";
    for (int col = 0; col < (row < 22 ? 80 : 79); ++col) screen += static_cast<char>('A' + (row + col) % 26);
  }
  return screen;
}

double MedianMs(std::vector<Clock::duration> samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return std::chrono::duration<double, std::milli>(*middle).count();
}

// Runs the program with the arguments, its output to /dev/null, and times
// it from the fork to its exit; nothing when it does not exit with 0.
std::optional<Clock::duration> Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const auto end = Clock::now();
  if (!ok) return std::nullopt;
  return end - start;
}

// Times `program` and `reference` alternately and reports their medians
// under the counter names, and their ratio.
void Compare(benchmark::State& state, const std::vector<std::string>& program,
             const std::vector<std::string>& reference, const char* figure, const char* base, const char* ratio) {
  for (const std::string& binary : {program.front(), reference.front()}) {
    if (!std::filesystem::exists(binary)) {
      state.SkipWithError((binary + " is not there").c_str());
      return;
    }
  }
  std::vector<Clock::duration> programTimes, referenceTimes;
  for (auto _ : state) {
    const auto took = Run(program);
    const auto referenceTook = Run(reference);
    if (!took || !referenceTook) {
      state.SkipWithError(((took ? reference : program).front() + " failed").c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*took).count());
    programTimes.push_back(*took);
    referenceTimes.push_back(*referenceTook);
  }
  const double ms = MedianMs(programTimes), referenceMs = MedianMs(referenceTimes);
  state.counters[figure] = ms;
  state.counters[base] = referenceMs;
  state.counters[ratio] = referenceMs > 0 ? ms / referenceMs : 0;
}

// The scratch directory with the two screens in it.
struct Workspace {
  Workspace() {
    std::ofstream(Path("SMALL.ANS"), std::ios::binary) << kSmallScreen;
    std::ofstream(Path("FULL.ANS"), std::ios::binary) << FullScreen();
  }
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  TempDir dir;
};

const std::string kConverter = std::string(CANVARO_BINARY_DIR) + "/app/canvaro-convert";

void BM_ConvertSmallScreen(benchmark::State& state) {
  Workspace w;
  Compare(state, {kConverter, w.Path("SMALL.ANS"), w.Path("OUT.ANS")},
          {std::string(CANVARO_BINARY_DIR) + "/bench/bench-minimal-writer", w.Path("SMALL.ANS"), w.Path("MIN.ANS")},
          "convert_ms", "minimal_ms", "x_minimal");
}
BENCHMARK(BM_ConvertSmallScreen)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConvertToPng(benchmark::State& state) {
  Workspace w;
  Compare(state, {kConverter, w.Path("SMALL.ANS"), w.Path("OUT.PNG")},
          {kAnsilove, "-o", w.Path("REF.PNG"), w.Path("SMALL.ANS")}, "png_ms", "ansilove_ms", "x_ansilove");
}
BENCHMARK(BM_ConvertToPng)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FullScreenToPng(benchmark::State& state) {
  Workspace w;
  Compare(state, {kConverter, w.Path("FULL.ANS"), w.Path("OUT.PNG")},
          {kAnsilove, "-o", w.Path("REF.PNG"), w.Path("FULL.ANS")}, "png_ms", "ansilove_ms", "x_ansilove");
}
BENCHMARK(BM_FullScreenToPng)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
