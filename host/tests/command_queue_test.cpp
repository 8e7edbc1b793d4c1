/*
 * Posts tasks to a CommandQueue from the test thread and watches which thread runs them, in what
 * order and how many at once. The tasks record what they did in variables of the test body, and
 * promises tell either side when to go on. The first two cases end the queue before they read
 * those records; the third waits for a promise and then stops the queue.
 */
#include "bridge/command_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace verimora {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);

TEST(CommandQueueTest, RunsTasksOneAtATimeInPostingOrderOffTheCallersThread) {
  constexpr int kTasks = 2000;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  int running = 0;
  int mostAtOnce = 0;
  std::mutex guard;  // only to let the test read what the worker wrote
  std::promise<void> done;
  {
    CommandQueue queue;
    for (int i = 0; i < kTasks; ++i) {
      ASSERT_TRUE(queue.post([&, i] {
        {
          const std::lock_guard lock(guard);
          mostAtOnce = std::max(mostAtOnce, ++running);
        }
        // The lock is taken a second time, not held throughout: in the gap an overlapping task
        // could raise running to 2, and mostAtOnce would keep that. Under one lock the tasks would
        // exclude each other and the count would stay 1 for any queue.
        const std::lock_guard lock(guard);
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
        --running;
        if (i == kTasks - 1) done.set_value();
      }));
    }
    ASSERT_EQ(done.get_future().wait_for(kPatience), std::future_status::ready)
        << "the queue did not run its tasks within a minute";
  }
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(ran[i], i) << "task " << i << " ran out of order";
  EXPECT_EQ(mostAtOnce, 1);
  for (const auto id : threads) {
    EXPECT_EQ(id, threads.front()) << "every task runs on the one worker";
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(CommandQueueTest, StoppingRunsEveryTaskAlreadyPostedAndRefusesLaterOnes) {
  constexpr int kQueued = 100;
  std::promise<void> release;
  std::promise<void> started;
  std::vector<int> ran;  // written by the worker only, read after it has ended
  auto queue = std::make_unique<CommandQueue>();
  ASSERT_TRUE(queue->post([&] {
    started.set_value();
    release.get_future().wait();
  }));
  ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready) << "the first task never started";
  // The worker is held inside the first task, so all of these are still waiting when the queue closes.
  for (int i = 0; i < kQueued; ++i) ASSERT_TRUE(queue->post([&ran, i] { ran.push_back(i); }));
  // Closed while the worker still sits in the first task: a new post must be refused, yet the 100
  // accepted before must run once release is set.
  queue->close();
  bool lateRan = false;
  EXPECT_FALSE(queue->post([&lateRan] { lateRan = true; })) << "a closed queue takes no new task";

  release.set_value();
  queue.reset();

  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kQueued)) << "stopping dropped queued tasks";
  for (int i = 0; i < kQueued; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_FALSE(lateRan);
}

TEST(CommandQueueTest, AThrowingTaskDoesNotStopTheWorker) {
  CommandQueue queue;
  std::promise<int> after;
  ASSERT_TRUE(queue.post([] { throw std::runtime_error("disk dolu"); }));
  // An int is no std::exception, so a handler for that type alone would let it leave the thread
  // and end the whole program through std::terminate.
  ASSERT_TRUE(queue.post([] { throw 42; }));
  ASSERT_TRUE(queue.post([&after] { after.set_value(7); }));
  auto result = after.get_future();
  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready) << "the worker died with the throwing tasks";
  EXPECT_EQ(result.get(), 7);

  queue.stop();
  queue.stop();  // stopping twice is harmless
  EXPECT_FALSE(queue.post([] {}));
}

}  // namespace
}  // namespace verimora
