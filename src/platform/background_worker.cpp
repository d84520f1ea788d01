#include "platform/background_worker.h"

#include <signal.h>

#include <system_error>

namespace canvaro::platform {
namespace {

// The signals the thread leaves to the main thread: every one that is sent
// to the process rather than caused by the thread itself.
sigset_t ProcessSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&set, own);
  return set;
}

}  // namespace

BackgroundWorker::BackgroundWorker() {
  // The new thread inherits the mask in force while it is created.
  const sigset_t blocked = ProcessSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: Post runs each job at once.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

BackgroundWorker::~BackgroundWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWorker::Post(Job job) {
  if (!thread_.joinable()) {
    job();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

bool BackgroundWorker::Busy() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return running_ || !jobs_.empty();
}

void BackgroundWorker::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !running_ && jobs_.empty(); });
}

void BackgroundWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // ending, and nothing left to do
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A job tells its own failures; one that could not even do that
      // must not take the program down with it.
    }
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace canvaro::platform
