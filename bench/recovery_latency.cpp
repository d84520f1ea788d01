// Key-to-screen time with the recovery file kept current, against the same
// session without it, in the same run: the whole edit loop runs as the
// program runs it (commands, undo steps, the keeper's bookkeeping and
// snapshots, the kit's frame), fed by a typist thread one key every 2 ms,
// while the keeper's worker thread encodes, writes, flushes and renames the
// recovery file (on the disk of the temporary directory) about every second. A
// key's time runs from the moment it is handed to the backend to the
// frame that shows it. The two sessions alternate in blocks so that other
// work on the machine falls on both alike.
//
// Counters: median_us and p99_us with recovery writes, median_off_us and
// p99_off_us without, x_median and x_p99 their ratios; writes is how many
// recovery file writes were made meanwhile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "commands/recovery_file.h"
#include "core/editor.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/speaker.h"
#include "shell/application.h"
#include "shell/command_shell.h"
#include "support/temp_dir.h"

namespace {

using namespace canvaro;
using Clock = std::chrono::steady_clock;

constexpr int kKeysPerBlock = 1500;
constexpr int kBlocks = 4;  // per mode, alternating
constexpr auto kKeyInterval = std::chrono::milliseconds(2);

// A backend fed by another thread: each key is stamped when it is handed
// over, and a frame presented after the key was taken records its time.
class PacedBackend final : public kit::Backend {
 public:
  void Push(kit::KeyWord key) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({key, Clock::now()});
    }
    changed_.notify_all();
  }
  std::vector<double> TakeTimes() { return std::exchange(micros_, {}); }

  bool ColourDisplay() const override { return true; }
  bool MousePresent() const override { return false; }
  bool ShowingNotice() const override { return false; }
  void Present(const kit::Frame&) override {
    const Clock::time_point now = Clock::now();
    for (const Clock::time_point at : taken_) micros_.push_back(std::chrono::duration<double, std::micro>(now - at).count());
    taken_.clear();
  }
  bool InputWaiting() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty();
  }
  bool WaitForInput(int timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); });
  }
  kit::InputEvent NextEvent() override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty(); });
    const Queued next = queue_.front();
    queue_.pop_front();
    taken_.push_back(next.at);
    return kit::InputEvent{kit::InputEvent::Kind::Key, next.key, 0, 0};
  }
  void Beep() override {}
  void SetMouseReporting(bool) override {}
  void Suspend() override {}
  void Resume() override {}
  void SetTitle(std::string_view) override {}

 private:
  struct Queued {
    kit::KeyWord key;
    Clock::time_point at;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
  std::vector<Clock::time_point> taken_;  // keys taken since the last frame
  std::vector<double> micros_;
};

// One session of typing: letters along the rows, a new row now and then, a
// block of keys handed in at the pace of a fast typist, then Alt-X and y.
std::vector<double> TypeBlock(bool recovery, int block, std::uint64_t& writes) {
  test::TempDir dir;
  PacedBackend backend;
  platform::RealClock clock;
  kit::Kit kit(backend, clock);
  platform::Dos dos;
  dos.SetArgs({dir.Path("typed.ans")});
  platform::SilentSpeaker speaker;
  core::Editor editor(kit, dos, clock, speaker);
  platform::Dos workerDos;
  std::optional<commands::RecoveryKeeper> keeper;
  if (recovery) keeper.emplace(editor, workerDos);
  shell::CommandShell shell(editor, keeper ? &*keeper : nullptr);
  shell::StartUnits(editor);
  shell.Startup();

  std::thread typist([&] {
    Clock::time_point next = Clock::now();
    for (int i = 0; i < kKeysPerBlock; ++i) {
      const bool newRow = i % 70 == 69;
      backend.Push(newRow ? kit::key::kEnter : static_cast<kit::KeyWord>('a' + (i + block) % 26));
      next += kKeyInterval;
      std::this_thread::sleep_until(next);
    }
    backend.Push(kit::key::Alt('X'));
    backend.Push('y');
  });
  shell.EditLoop();
  typist.join();
  if (keeper) writes += keeper->WritesDone();
  shell.Shutdown();
  std::vector<double> times = backend.TakeTimes();
  // The exit question's frames are not typing.
  if (times.size() > static_cast<std::size_t>(kKeysPerBlock)) times.resize(kKeysPerBlock);
  return times;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[at];
}

void BM_KeyToScreen(benchmark::State& state) {
  std::vector<double> on, off;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    for (int block = 0; block < kBlocks; ++block) {
      for (const bool recovery : {block % 2 == 0, block % 2 != 0}) {
        std::vector<double> times = TypeBlock(recovery, block, writes);
        (recovery ? on : off).insert((recovery ? on : off).end(), times.begin(), times.end());
      }
    }
  }
  const double medianOn = Percentile(on, 0.5), medianOff = Percentile(off, 0.5);
  const double p99On = Percentile(on, 0.99), p99Off = Percentile(off, 0.99);
  state.counters["median_us"] = medianOn;
  state.counters["median_off_us"] = medianOff;
  state.counters["x_median"] = medianOff > 0 ? medianOn / medianOff : 0;
  state.counters["p99_us"] = p99On;
  state.counters["p99_off_us"] = p99Off;
  state.counters["x_p99"] = p99Off > 0 ? p99On / p99Off : 0;
  state.counters["max_us"] = Percentile(on, 1.0);
  state.counters["max_off_us"] = Percentile(off, 1.0);
  state.counters["keys"] = static_cast<double>(on.size() + off.size());
  state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_KeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
