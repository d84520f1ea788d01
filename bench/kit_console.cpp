// Console output speed: the screen interpreter writes every byte of a loaded
// file through the kit's console.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kit/headless_backend.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "platform/clock.h"

namespace {

using canvaro::kit::ColourSet;
using canvaro::kit::HeadlessBackend;
using canvaro::kit::Kit;
using canvaro::kit::Window;
using canvaro::kit::WindowOptions;

// Builds 65536 bytes in lines of 78 letters and a newline. The letter follows from i, which counts
// the newlines too, so each line starts one letter after the one before: i = 0 gives 'A', i = 79
// gives 'B'. The last line stops after 45 letters, without a newline.
std::string Text() {
  std::string text;
  for (int i = 0; i < 1 << 16; ++i) text.push_back(static_cast<char>(i % 79 == 78 ? '\n' : 'A' + i % 26));
  return text;
}

// Writes through the edit window, alone on the screen or under a box.
void BM_ConsoleWrite(benchmark::State& state) {
  HeadlessBackend backend;
  canvaro::platform::FakeClock clock;
  Kit kit(backend, clock);
  const ColourSet colours{};
  auto edit = Window::Create(kit, 1, 3, 80, 25, colours, WindowOptions{});
  auto box = Window::Create(kit, 10, 10, 60, 12, colours, WindowOptions{true, true, true});
  edit->Show();
  // The box is created in both runs but shown only for a nonzero argument. Select comes after its
  // Show, so that the last window call before the writes goes to edit.
  if (state.range(0) != 0) {
    box->EnableShadow(true);
    box->Show();
    edit->Select();
  }
  const std::string text = Text();
  for (auto _ : state) {
    // Nothing homes the cursor between passes: each one goes on where the last ended.
    kit.Write(text);
    benchmark::DoNotOptimize(kit.WhereX());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ConsoleWrite)->Arg(0)->Arg(1);

void BM_PutChar(benchmark::State& state) {
  HeadlessBackend backend;
  canvaro::platform::FakeClock clock;
  Kit kit(backend, clock);
  const ColourSet colours{};
  auto edit = Window::Create(kit, 1, 3, 80, 25, colours, WindowOptions{});
  edit->Show();
  const std::string text = Text();
  for (auto _ : state) {
    // One call per byte of the same text, so the rate compares directly with BM_ConsoleWrite/0.
    for (char c : text) kit.PutChar(static_cast<std::uint8_t>(c));
    benchmark::DoNotOptimize(kit.WhereX());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PutChar);

}  // namespace

BENCHMARK_MAIN();
