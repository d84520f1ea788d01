// The worker thread runs jobs in the order they were posted, off the
// calling thread, with the program's ending signals left to the main
// thread; Wait returns once all have run.

#include "platform/background_worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace canvaro::platform {
namespace {

TEST(BackgroundWorker, JobsRunInOrderOnAThreadOfTheirOwn) {
  BackgroundWorker worker;
  ASSERT_TRUE(worker.Threaded());
  std::vector<int> order;
  std::thread::id ranOn;
  bool termBlocked = false;
  for (int i = 0; i < 100; ++i) {
    worker.Post([&, i] {
      order.push_back(i);
      ranOn = std::this_thread::get_id();
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      termBlocked = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
    });
  }
  worker.Wait();
  EXPECT_FALSE(worker.Busy());
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(termBlocked) << "termination and hang-up reach the main thread";
}

// A job under way keeps the worker busy; the caller never waits for it
// unless it asks to.
TEST(BackgroundWorker, BusyWhileAJobRuns) {
  BackgroundWorker worker;
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  std::atomic<bool> done{false};
  worker.Post([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return go; });
    done = true;
  });
  EXPECT_TRUE(worker.Busy());
  EXPECT_FALSE(done);
  {
    const std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  worker.Wait();
  EXPECT_TRUE(done);
  EXPECT_FALSE(worker.Busy());
}

// The jobs posted before the end all run.
TEST(BackgroundWorker, EveryJobRunsBeforeTheEnd) {
  std::atomic<int> ran{0};
  {
    BackgroundWorker worker;
    for (int i = 0; i < 50; ++i) worker.Post([&] { ++ran; });
  }
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace canvaro::platform
