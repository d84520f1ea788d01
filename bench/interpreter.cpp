// Screen interpreter speed on the real screens of the corpus, concatenated,
// beside two references fed the same bytes in the same run:
//   - libvterm, a terminal emulator, into an 80 x 23 screen;
//   - a minimal loop that only stores printable bytes into an 80 x 23 ring
//     of the kit's cells and skips escape sequences (a bound no real
//     interpreter reaches).
// Read bytes_per_second. Canvaro's interpreter keeps every rule of its
// state tables (wrap and scroll, Avatar codes, SGR, insert mode checks).
// On a shared machine compare the loader with the minimal loop over several
// repetitions run in turn on one processor, for example
//   taskset -c 3 bench_interpreter --benchmark_filter='Loader|Minimal'
//     --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//
// BM_LoadToTerminal times a whole load of the largest corpus screen in the
// real canvaro binary in a pseudo-terminal: from the Enter that accepts the
// name to the last byte of the new picture arriving at the terminal.

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "core/colour_schemes.h"
#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "screenfiles/interpreter.h"
#include "screenfiles/load.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace canvaro;
using bench::CorpusFiles;

const std::vector<std::uint8_t>& CorpusBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> all;
    for (const fs::path& file : CorpusFiles()) {
      std::ifstream in(file, std::ios::binary);
      all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }();
  return bytes;
}

// A kit with the edit window (80 x 23 on screen rows 3..25) and the
// interpreter writing into it: into the window's own rows, or (rows > 0)
// into a picture of that many rows behind it, as the editor's loads write.
struct EditScreen {
  explicit EditScreen(int rows = 0) {
    window = kit::Window::Create(kit, 1, 3, 80, 25, core::kDialogColours,
                                 kit::WindowOptions{.framed = false, .clearWhenShown = true, .keepContents = true});
    if (rows > 0) {
      window->EnableContent(999);
      window->SetRows(rows, kit::Cell{' ', 0x03});
    }
    window->Show();
    kit.SetTextAttr(0x03);
    kit.ClrScr();
  }
  kit::HeadlessBackend backend;
  platform::FakeClock clock;
  kit::Kit kit{backend, clock};
  platform::SilentSpeaker speaker;
  screenfiles::Interpreter interpreter{kit, speaker};
  std::unique_ptr<kit::Window> window;
};

void SetBytes(benchmark::State& state, std::size_t perIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(perIteration));
}

void BM_CanvaroInterpreter(benchmark::State& state) {
  const auto& bytes = CorpusBytes();
  EditScreen screen;
  for (auto _ : state) {
    screen.interpreter.Interpret(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(screen.kit.WhereX());
  }
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_CanvaroInterpreter);

// The same bytes through the loader's path: 512-byte blocks, the loader's
// rules (LF on row 23 dropped, backquote as ESC, both outside argument
// bytes; bare line ends) and the look for SAUCE metadata at the end; read
// as a .ANS file (0x16 and 0x19 are characters) and as a .AVT file (Avatar
// codes act).
void BM_CanvaroLoader(benchmark::State& state, screenfiles::ScreenReading reading) {
  const auto& bytes = CorpusBytes();
  EditScreen screen;
  for (auto _ : state) {
    screenfiles::LoadScreenBytes(screen.interpreter, bytes, reading);
    benchmark::DoNotOptimize(screen.kit.WhereX());
  }
  SetBytes(state, bytes.size());
}
BENCHMARK_CAPTURE(BM_CanvaroLoader, ans, screenfiles::ScreenReading::Ansi);
BENCHMARK_CAPTURE(BM_CanvaroLoader, avt, screenfiles::ScreenReading::Avatar);

// The loader's path into a picture of 23 rows and into one of 999, as the
// editor loads: each pass from the top of the picture (the bytes grow it
// down to where they end). The two should run alike: growing costs
// nothing.
void BM_CanvaroLoaderIntoPicture(benchmark::State& state) {
  const auto& bytes = CorpusBytes();
  EditScreen screen(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    screen.kit.GotoXY(1, 1);
    screen.interpreter.BeginLoad();
    screenfiles::LoadScreenBytes(screen.interpreter, bytes, screenfiles::ScreenReading::Ansi);
    benchmark::DoNotOptimize(screen.kit.WhereX());
  }
  state.counters["rows_stored"] = screen.interpreter.LowestStoredRow();
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_CanvaroLoaderIntoPicture)->ArgName("rows")->Arg(23)->Arg(999);

void BM_Libvterm(benchmark::State& state) {
  const auto& bytes = CorpusBytes();
  VTerm* vt = vterm_new(23, 80);
  vterm_set_utf8(vt, 0);  // the screens are 8-bit code page bytes
  VTermScreen* vscreen = vterm_obtain_screen(vt);
  vterm_screen_reset(vscreen, 1);
  for (auto _ : state) {
    vterm_input_write(vt, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    benchmark::ClobberMemory();
  }
  vterm_free(vt);
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_Libvterm);

void BM_MinimalLoop(benchmark::State& state) {
  const auto& bytes = CorpusBytes();
  std::array<kit::Cell, 80 * 23> ring{};
  std::size_t at = 0;
  bool escape = false;
  for (auto _ : state) {
    for (const std::uint8_t b : bytes) {
      if (escape) {
        escape = !(b >= 0x40 && b <= 0x7E && b != '[');
        continue;
      }
      if (b == 0x1B) {
        escape = true;
        continue;
      }
      if (b < 0x20) continue;
      ring[at] = kit::Cell{b, 0x07};
      if (++at == ring.size()) at = 0;
    }
    benchmark::DoNotOptimize(ring.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_MinimalLoop);

// ---- A load in the real program ----

// The editor beside the sample board in a pseudo-terminal of 80 x 25, run
// through the tests' pseudo-terminal harness, on a blank edit area in a
// directory of its own.
class EditorProcess {
 public:
  explicit EditorProcess(const fs::path& screen) {
    const std::string program = test::BinaryPath("app/canvaro");
    if (!fs::exists(program)) return;
    // The screen is offered under a short lower-case name; the prompt's
    // capitals find it ignoring case.
    fs::create_symlink(screen, dir_.Path("big.ans"));
    test::PtyOptions options;
    options.program = program;
    options.args = {dir_.Path("blank.ans")};
    options.env = {std::string("NBX=") + CANVARO_SOURCE_DIR + "/examples/board", "TASK="};
    options.cwd = dir_.path();
    process_ = std::make_unique<test::PtyProcess>(options);
    Drain(500);
  }

  bool Running() const { return process_ != nullptr; }

  void Send(std::string_view bytes) { process_->Send(bytes); }

  // Reads until the program has been quiet for `quietMs`; returns when the
  // last byte arrived.
  std::chrono::steady_clock::time_point Drain(int quietMs) {
    auto last = std::chrono::steady_clock::now();
    std::size_t seen = process_->Received().size();
    while (process_->WaitUntil([&] { return process_->Received().size() > seen; },
                               std::chrono::milliseconds(quietMs))) {
      last = std::chrono::steady_clock::now();
      seen = process_->Received().size();
    }
    return last;
  }

 private:
  const test::TempDir dir_;
  std::unique_ptr<test::PtyProcess> process_;
};

void BM_LoadToTerminal(benchmark::State& state) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) {
    state.SkipWithError(test::CorpusMissing().c_str());
    return;
  }
  const auto largest = std::max_element(files.begin(), files.end(),
                                        [](const fs::path& a, const fs::path& b) { return fs::file_size(a) < fs::file_size(b); });
  EditorProcess editor(*largest);
  if (!editor.Running()) {
    state.SkipWithError("app/canvaro is not built");
    return;
  }
  for (auto _ : state) {
    editor.Send("\x1bl");  // Alt-L: the prompt with the default mask
    editor.Drain(60);
    editor.Send("\x19" "BIG.ANS");  // Ctrl-Y clears the field
    editor.Drain(60);
    const auto start = std::chrono::steady_clock::now();
    editor.Send("\r");
    const auto last = editor.Drain(300);
    state.SetIterationTime(std::chrono::duration<double>(last - start).count());
  }
  state.SetLabel(largest->filename().string() + ", " + std::to_string(fs::file_size(*largest)) + " bytes");
}
BENCHMARK(BM_LoadToTerminal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
