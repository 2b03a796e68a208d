#pragma once
// File work of a folder, run one job at a time in the order queued, away from the frame
// loop. The executor decides who runs the jobs: a thread owned by the worker and made with
// its first job (the game), the queueing thread inside Queue (most tests), or whoever calls
// RunQueued (tests that look at the queue). Jobs never queue jobs.
//
// An awaited job is one whose answer the caller needs in its next frame, as if the work
// had been done inside the request (a read); FlushAwaited waits for those, and so for
// everything queued before them, but not for the plain writes queued after them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace quarrow {

class FolderWorker {
 public:
  enum class Executor { Thread, Inline, Manual };

  explicit FolderWorker(Executor executor);
  // Runs every job still queued, then stops: a clean end loses no file work.
  ~FolderWorker();
  FolderWorker(const FolderWorker&) = delete;
  FolderWorker& operator=(const FolderWorker&) = delete;

  [[nodiscard]] Executor executor() const { return executor_; }
  void Queue(std::function<void()> job, bool awaited = false);
  // Returns once every job queued before the call has run (Manual: runs them here).
  void Flush();
  // Thread: returns once every awaited job queued before the call has run. The other
  // executors leave the queue as it is.
  void FlushAwaited();
  // Manual: runs up to max queued jobs on the calling thread; returns how many ran.
  int RunQueued(int max = std::numeric_limits<int>::max());
  // Jobs queued or running.
  [[nodiscard]] std::size_t Pending() const;

 private:
  void Loop(const std::stop_token& stop);

  const Executor executor_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;  // a job was queued, or the worker is asked to stop
  std::condition_variable idle_;      // the queue ran empty
  struct Job {
    std::function<void()> run;
    bool awaited = false;
  };
  std::deque<Job> jobs_;
  bool running_ = false;
  int awaited_ = 0;      // awaited jobs queued or running
  std::jthread thread_;  // last: it stops and joins before the queue goes away
};

}  // namespace quarrow
