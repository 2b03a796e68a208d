#include "platform/FolderWorker.h"

#include "platform/Threads.h"

namespace quarrow {

FolderWorker::FolderWorker(Executor executor) : executor_(executor) {}

FolderWorker::~FolderWorker() {
  if (thread_.joinable()) {
    thread_.request_stop();  // the loop leaves only once the queue is empty
    wake_.notify_all();
    thread_.join();
  }
  RunQueued();
}

void FolderWorker::Queue(std::function<void()> job, bool awaited) {
  if (executor_ == Executor::Inline) {
    job();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), awaited});
    awaited_ += awaited ? 1 : 0;
  }
  if (executor_ == Executor::Thread && !thread_.joinable()) {
    // Made with the first job, not with the worker: a thread cannot be made while another
    // thread is inside the dynamic loader (SDL loads beside the start-up), and the first
    // job comes later in the start.
    thread_ = std::jthread([this](const std::stop_token& stop) { Loop(stop); });
    StartAwayFromCaller(thread_.native_handle());  // it reads the cloud folder while the game starts
  }
  wake_.notify_one();
}

void FolderWorker::Flush() {
  if (executor_ != Executor::Thread) {
    RunQueued();
    return;
  }
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void FolderWorker::FlushAwaited() {
  if (executor_ != Executor::Thread) {
    return;
  }
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return awaited_ == 0; });
}

int FolderWorker::RunQueued(int max) {
  int ran = 0;
  while (ran < max) {
    Job job;
    {
      const std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        break;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.run();
    {
      const std::lock_guard lock(mutex_);
      awaited_ -= job.awaited ? 1 : 0;
    }
    ++ran;
  }
  return ran;
}

std::size_t FolderWorker::Pending() const {
  const std::lock_guard lock(mutex_);
  return jobs_.size() + (running_ ? 1 : 0);
}

void FolderWorker::Loop(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
    if (jobs_.empty()) {
      break;  // asked to stop, and nothing is left to run
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    lock.unlock();
    job.run();
    job.run = nullptr;  // what the job holds goes before the queue counts as idle
    lock.lock();
    running_ = false;
    awaited_ -= job.awaited ? 1 : 0;
    if (jobs_.empty() || (job.awaited && awaited_ == 0)) {
      idle_.notify_all();
    }
  }
}

}  // namespace quarrow
