#pragma once
// A thread of the program's own that runs jobs one after another, off the
// edit loop, so that slow work (writing and flushing a file) never keeps a
// key waiting. The signals that end the program are blocked on it: they
// reach the main thread, whose input wait acts on them. A job must touch
// nothing but what it was given (the editor's memory may be swapped out
// while a job runs). When no thread can be started, each job runs at once
// where it is posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace canvaro::platform {

class BackgroundWorker {
 public:
  using Job = std::function<void()>;

  BackgroundWorker();
  // Runs every job posted, then ends the thread.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // The job runs after those posted before it.
  void Post(Job job);
  // Whether a job is waiting or running.
  bool Busy() const;
  // Returns once every job posted so far has run.
  void Wait();
  // Whether the jobs run on a thread of their own.
  bool Threaded() const { return thread_.joinable(); }

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool running_ = false;  // a job is under way
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace canvaro::platform
