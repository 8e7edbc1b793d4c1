#pragma once

// Where the desktop program runs its background commands: on one worker, in the order they came, so
// writes reach the database in the order the page sent them and the drawing thread never waits on
// the disk.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace verimora {

// One worker thread that runs posted tasks one at a time, in the order they
// were posted, so work that waits on the disk keeps its order and stays off
// the caller's thread.
class CommandQueue {
 public:
  CommandQueue();
  // Stops: every task already posted still runs before the worker ends.
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Queues `task`; false, and the task dropped unrun, once the queue is closed.
  // A task that throws is abandoned and the worker goes on with the next.
  [[nodiscard]] bool post(std::function<void()> task);

  // Refuses further tasks; those already posted still run.
  void close();

  // Closes, runs what is queued and waits for the worker to end. Must not be
  // called from a task.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
  std::thread worker_;  // last, so it starts once everything it reads exists
};

}  // namespace verimora
