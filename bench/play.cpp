// Playing a screen at a caller's line speed in real time, as
// canvaro-convert --bps N INPUT - streams it: the same screen (the
// animation fixture, 836 bytes of cursor moves and redraws) at 2400 and at
// 9600 bps in every iteration, on the real clock, each frame's text made
// and dropped. The line carries bps / 10 bytes a second, so the two times
// should be 4:1.
//
// Counters: play_2400_ms and play_9600_ms, the medians of the iterations,
// and x_9600, their ratio (4 when the pacing neither drifts nor floods).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "converter/caller_stream.h"
#include "platform/clock.h"

namespace {

using canvaro::converter::CallerStreamPlayer;
using canvaro::converter::LineTime;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Screen() {
  std::ifstream in(std::string(CANVARO_SOURCE_DIR) + "/tests/fixtures/play_animation.ans", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One play at the speed on the real clock, in milliseconds.
double PlayMs(const std::vector<std::uint8_t>& screen, unsigned bps, std::size_t& bytes) {
  canvaro::platform::RealClock clock;
  CallerStreamPlayer player = canvaro::converter::RealTimePlayer(clock);
  player.frame = [&bytes](LineTime, std::string_view text) { bytes += text.size(); };
  const Clock::time_point start = Clock::now();
  canvaro::converter::PlayCallerStream(screen, canvaro::screenfiles::ScreenReading::Ansi, bps, player);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_PlayAtLineSpeed(benchmark::State& state) {
  const std::vector<std::uint8_t> screen = Screen();
  if (screen.empty()) {
    state.SkipWithError("tests/fixtures/play_animation.ans not found");
    return;
  }
  std::vector<double> slow, fast;
  std::size_t bytes = 0;
  for (auto _ : state) {
    slow.push_back(PlayMs(screen, 2400, bytes));
    fast.push_back(PlayMs(screen, 9600, bytes));
  }
  state.counters["play_2400_ms"] = Median(slow);
  state.counters["play_9600_ms"] = Median(fast);
  state.counters["x_9600"] = Median(slow) / Median(fast);
  state.counters["frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(2 * slow.size());
  state.SetLabel(std::to_string(screen.size()) + " bytes");
}
BENCHMARK(BM_PlayAtLineSpeed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
