// Peak memory of an editing session: the real canvaro binary in an 80 x 25
// pseudo-terminal loads the largest corpus screen (or a picture of 999
// rows), has a line typed over it, an area marked and moved, the picture
// saved whole under a new name, and is left with Alt-X. Just before the exit key the peak resident set (VmHWM
// in /proc/<pid>/status) is read. The reference, measured in the same
// iterations, is kit-demo's peak: the kit and the terminal backend with a
// window on the screen and nothing of the editor.
//
// Counters: peak_kib, kit_demo_kib and x_kit_demo (their ratio), each the
// largest seen over the iterations. The time per iteration means little.

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "support/corpus.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace {

using canvaro::test::TempDir;
using canvaro::test::BinaryPath;
using canvaro::test::ExitStatus;
using canvaro::test::PtyOptions;
using canvaro::test::PtyProcess;

// Keys as xterm sends them.
constexpr const char* kRight = "\x1b[C";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kEnter = "\r";
constexpr const char* kAltM = "\x1bm";
constexpr const char* kAltS = "\x1bs";
constexpr const char* kAltX = "\x1bx";
constexpr const char* kCtrlY = "\x19";
constexpr const char* kCtrlQ = "\x11";
constexpr const char* kCtrlPgDn = "\x1b[6;5~";
constexpr const char* kCtrlPgUp = "\x1b[5;5~";

// A screen of 999 rows: each a coloured line of text, as a long bulletin.
std::string TallScreen() {
  std::string bytes;
  for (int row = 1; row <= 999; ++row) {
    bytes += "\x1b[" + std::to_string(30 + row % 8) + ";" + std::to_string(40 + (row / 8) % 8) + "m";
    bytes += "Row " + std::to_string(row) + " of a long bulletin: " + std::string(static_cast<std::size_t>(row % 40), '*');
    bytes += "\r\n";
  }
  return bytes;
}

std::string Times(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

// A kibibyte figure from /proc/<pid>/status ("VmHWM:  1234 kB").
std::optional<double> StatusKib(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    double kib = 0;
    if (std::sscanf(line.c_str() + field.size() + 1, "%lf", &kib) == 1) return kib;
  }
  return std::nullopt;
}

// What went wrong in a session, with the screen as the terminal showed it.
struct Failure {
  std::string what;
};

std::string Fault(const PtyProcess& p, const std::string& what) { return what + "\n" + p.ScreenText(); }

// One editing session in `dir` on the screen `file`; the peak resident set
// in KiB, or the step that failed. A tall picture is also edited on its
// last row and saved whole with A.
std::variant<double, Failure> EditingSession(const std::string& dir, const std::string& file, bool tall) {
  PtyOptions options;
  options.program = BinaryPath("app/canvaro");
  // A copy of the screen in the session's directory: the editor keeps its
  // lock file beside what it opens, and the corpus is shared.
  const std::string screen = dir + "/" + std::filesystem::path(file).filename().string();
  if (screen != file)
    std::filesystem::copy_file(file, screen, std::filesystem::copy_options::overwrite_existing);
  options.args = {screen};
  options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
  options.cwd = dir;
  PtyProcess p(options);
  if (!p.WaitForRowText(1, "Press Alt-H for Help")) return Failure{Fault(p, "no title row")};
  // The mouse pointer on the last edit cell, out of the way.
  p.Send("\x1b[<35;80;25M");
  p.WaitSettled();

  // A line typed over the top of the picture.
  p.Send("Peak memory of an editing session");
  if (!p.WaitForRowText(2, "( 34,  1)")) return Failure{Fault(p, "the typing did not arrive")};

  // Rows 1..4, columns 1..20 moved 10 columns right and 5 rows down.
  p.Send(std::string(kHome) + kAltM);
  if (!p.WaitForText("Move to upper left corner and press enter")) return Failure{Fault(p, "no move")};
  p.Send(std::string(kEnter) + Times(kRight, 19) + Times(kDown, 3) + kEnter);
  p.WaitSettled();
  p.Send(Times(kRight, 10) + Times(kDown, 5) + kEnter);
  // The start of the typed line now on edit row 6 (screen row 8).
  if (!p.WaitForRowText(8, "Peak memory of an ed")) return Failure{Fault(p, "the area did not move")};
  p.WaitSettled();

  if (tall) {
    p.Send(std::string(kHome) + kCtrlPgDn + "The last row" + kCtrlPgUp);
    if (!p.WaitForRowText(2, "( 13,  1)")) return Failure{Fault(p, "the last row was not edited")};
  }

  // The whole picture saved as a new file, with no start action.
  p.Send(kAltS);
  if (!p.WaitForText("FileName: ")) return Failure{Fault(p, "no save prompt")};
  p.Send(std::string(kCtrlY) + "session.ans" + kEnter);
  if (!p.WaitForText("Move to upper left corner and press enter")) return Failure{Fault(p, "no save area")};
  p.Send(tall ? std::string("A") : std::string(kPgUp) + kHome + kEnter + kPgDn + kEnd + kEnter);
  if (!p.WaitForText("[ Action ]")) return Failure{Fault(p, "no action menu")};
  p.Send(kEnter);
  if (!p.WaitUntil([&] { return std::filesystem::exists(dir + "/session.ans"); }))
    return Failure{Fault(p, "nothing saved")};
  p.WaitSettled();

  const std::optional<double> peak = StatusKib(p.Pid(), "VmHWM");
  p.Send(kAltX);
  if (!p.WaitForText("[ Exit Canvaro ]")) return Failure{Fault(p, "no exit question")};
  p.Send("y");
  if (p.WaitExit() != ExitStatus::Code(0)) return Failure{Fault(p, "the editor did not end with code 0")};
  if (!peak) return Failure{"no VmHWM in /proc"};
  return *peak;
}

// kit-demo started, a few keys echoed, then Ctrl-Q; its peak resident set
// just before the Ctrl-Q.
std::variant<double, Failure> KitDemoSession() {
  PtyOptions options;
  options.program = BinaryPath("app/kit-demo");
  PtyProcess p(options);
  if (!p.WaitForText("Ready")) return Failure{Fault(p, "kit-demo did not start")};
  p.Send("abc\x14");
  p.WaitSettled();
  const std::optional<double> peak = StatusKib(p.Pid(), "VmHWM");
  p.Send(kCtrlQ);
  if (p.WaitExit() != ExitStatus::Code(0)) return Failure{Fault(p, "kit-demo did not end with code 0")};
  if (!peak) return Failure{"no VmHWM in /proc"};
  return *peak;
}

// The session on the largest corpus screen (rows 0) or on a picture of 999
// rows of its own (rows 999).
void BM_EditingSessionPeak(benchmark::State& state) {
  const bool tall = state.range(0) == 999;
  if (!std::filesystem::exists(BinaryPath("app/canvaro")) || !std::filesystem::exists(BinaryPath("app/kit-demo"))) {
    state.SkipWithError("app/canvaro and app/kit-demo are not built");
    return;
  }
  if (!tall && !canvaro::test::CorpusDir()) {
    state.SkipWithError(canvaro::test::CorpusMissing().c_str());
    return;
  }
  double editor = 0, reference = 0;
  for (auto _ : state) {
    TempDir dir;
    const std::string file = tall ? dir.Write("tall.ans", TallScreen()) : canvaro::test::CorpusFile("icy/Members01.ans");
    const auto session = EditingSession(dir.path(), file, tall);
    if (const Failure* f = std::get_if<Failure>(&session)) {
      state.SkipWithError(f->what.c_str());
      return;
    }
    const auto demo = KitDemoSession();
    if (const Failure* f = std::get_if<Failure>(&demo)) {
      state.SkipWithError(f->what.c_str());
      return;
    }
    editor = std::max(editor, std::get<double>(session));
    reference = std::max(reference, std::get<double>(demo));
  }
  state.counters["peak_kib"] = editor;
  state.counters["kit_demo_kib"] = reference;
  state.counters["x_kit_demo"] = reference > 0 ? editor / reference : 0;
}
BENCHMARK(BM_EditingSessionPeak)->ArgName("rows")->Arg(0)->Arg(999)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
