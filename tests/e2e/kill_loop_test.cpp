// kill -9 at random moments of a session that types a character every
// 100 ms: whatever the moment, the recovery file left loads, and holds every
// character typed until 1.5 s before the kill (by this harness's clock),
// once the next start has put in place what the killed editor had written.
// The suite runs a short loop; CANVARO_KILL_RUNS sets how many runs (300 for
// the full check), CANVARO_KILL_LANES how many sessions run side by side.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/recovery_offer.h"
#include "e2e/recovery_session.h"
#include "platform/dos.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

namespace canvaro::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultRuns = 24;
constexpr auto kTypingInterval = 100ms;
constexpr auto kMayBeLost = 1500ms;
// The kill comes at a random moment of this much typing (at most 60
// characters, so that they stay on one row).
constexpr auto kLatestKill = 5500ms;

int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

struct RunOutcome {
  bool ok = true;
  std::string failure;
  int mustHold = 0;  // characters typed 1.5 s or more before the kill
  int held = 0;      // characters the recovery file holds
  int typed = 0;
};

RunOutcome OneRun(unsigned seed) {
  RunOutcome out;
  auto fail = [&](const std::string& why) {
    out.ok = false;
    out.failure = why;
    return out;
  };
  std::mt19937 random(seed);
  const auto killAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(
      0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kLatestKill).count()))(random));
  TempDir dir;
  RecoverySession s(dir.path());
  if (!s.Start("pic.ans")) return fail("the editor did not start:\n" + s.p().ScreenText());

  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<Clock::time_point> typedAt;
  const Clock::time_point start = Clock::now();
  const Clock::time_point killAt = start + killAfter;
  Clock::time_point next = start;
  std::string typed;
  while (Clock::now() < killAt && typed.size() < letters.size()) {
    if (Clock::now() >= next) {
      const char c = letters[typed.size()];
      typedAt.push_back(Clock::now());
      s.p().Send(std::string(1, c));
      typed += c;
      next += kTypingInterval;
      // Each character is on the screen before the next is typed.
      if (!s.p().WaitForRowText(3, typed, 5s)) return fail("not shown: " + typed + "\n" + s.p().ScreenText());
    }
    const auto wait = std::min(next, killAt) - Clock::now();
    if (wait > 0ms) std::this_thread::sleep_for(wait);
  }
  const Clock::time_point killedAt = Clock::now();
  if (const std::optional<ExitStatus> end = s.Kill(); !end || *end != ExitStatus::Signal(SIGKILL))
    return fail("the editor did not end by the kill");

  out.typed = static_cast<int>(typed.size());
  for (const Clock::time_point at : typedAt)
    if (at + kMayBeLost <= killedAt) ++out.mustHold;
  // What the next start on the file does first: a write the killed editor
  // had made whole but was still flushing takes its place, and what else
  // it left goes.
  platform::Dos dos;
  const commands::RecoveryFindings findings = commands::FindRecoveryFiles(dos, s.Path("pic.ans"), std::nullopt);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().ends_with(".tmp") || entry.path().filename().string().ends_with(".lock"))
      return fail("left behind after the next start: " + entry.path().filename().string());
  const std::string path = s.Path("pic.ans.save");
  if (findings.offered.size() != (s.Exists("pic.ans.save") ? 1u : 0u))
    return fail("the next start offers " + std::to_string(findings.offered.size()) + " recovery files");
  if (!s.Exists("pic.ans.save")) {
    if (out.mustHold > 0) return fail("no recovery file, " + std::to_string(out.mustHold) + " characters lost");
    return out;
  }
  const std::optional<std::string> text = RecoveryFileText(path);
  if (!text) return fail("the recovery file does not load");
  const std::string row = text->substr(0, text->find('\n'));
  out.held = static_cast<int>(row.size());
  if (typed.compare(0, row.size(), row) != 0) return fail("the file holds \"" + row + "\", typed \"" + typed + "\"");
  if (out.held < out.mustHold)
    return fail("holds " + std::to_string(out.held) + " characters of " + std::to_string(out.mustHold) +
                " typed 1.5 s before the kill");
  return out;
}

TEST(KillLoop, EveryKillLeavesAFileWithAllButTheLastSecondAndAHalf) {
  NoCoreFiles();
  const int runs = Setting("CANVARO_KILL_RUNS", kDefaultRuns);
  const int lanes = std::min(runs, Setting("CANVARO_KILL_LANES", 8));
  const unsigned seed = static_cast<unsigned>(Setting("CANVARO_KILL_SEED", static_cast<int>(getpid())));
  std::mutex mutex;
  std::vector<RunOutcome> outcomes;
  int nextRun = 0;
  std::vector<std::thread> threads;
  for (int lane = 0; lane < lanes; ++lane) {
    threads.emplace_back([&] {
      for (;;) {
        int run = 0;
        {
          const std::lock_guard<std::mutex> lock(mutex);
          if (nextRun >= runs) return;
          run = nextRun++;
        }
        RunOutcome outcome = OneRun(seed + static_cast<unsigned>(run));
        const std::lock_guard<std::mutex> lock(mutex);
        outcomes.push_back(std::move(outcome));
      }
    });
  }
  for (std::thread& t : threads) t.join();

  int failed = 0, withFile = 0, typed = 0, lostAtMost = 0;
  for (const RunOutcome& o : outcomes) {
    if (!o.ok) {
      ++failed;
      ADD_FAILURE() << o.failure;
    }
    if (o.held > 0) ++withFile;
    typed += o.typed;
    lostAtMost = std::max(lostAtMost, o.typed - o.held);
  }
  EXPECT_EQ(failed, 0);
  std::printf("kill loop: %d runs (seed %u), %d failed, %d left a recovery file, %d characters typed, at most %d "
              "lost in a run (%.1f s of typing)\n",
              runs, seed, failed, withFile, typed, lostAtMost,
              lostAtMost * std::chrono::duration<double>(kTypingInterval).count());
}

}  // namespace
}  // namespace canvaro::test
