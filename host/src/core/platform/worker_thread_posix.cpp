/*
 * Runs a function on a new thread with a chosen stack size and waits for it to end. The task lives
 * on the caller's stack, which is valid because the caller joins before leaving. An exception is
 * carried back and thrown again in the calling thread.
 */
#include "app/worker_thread.hpp"

#include <pthread.h>
#include <exception>

namespace verimora {

namespace {

struct ThreadTask {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void* runTask(void* opaque) {
  auto* task = static_cast<ThreadTask*>(opaque);
  try {
    (*task->body)();
  } catch (...) {
    // An exception leaving the thread's start function would end the process.
    task->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  // Linux maps the whole stack up front but commits pages only when touched,
  // which is the reservation the configuration needs.
  const bool sized = ::pthread_attr_setstacksize(&attributes, stackBytes) == 0;
  ThreadTask task{&body, nullptr};
  pthread_t thread;
  // If the size was refused no thread is started, and false tells the caller that the body never
  // ran.
  const bool started = sized && ::pthread_create(&thread, &attributes, runTask, &task) == 0;
  ::pthread_attr_destroy(&attributes);
  if (!started) return false;
  ::pthread_join(thread, nullptr);
  if (task.failure) std::rethrow_exception(task.failure);
  return true;
}

std::size_t currentThreadStackBytes() {
  pthread_attr_t attributes;
  // Zero means that the size could not be read.
  if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return 0;
  std::size_t size = 0;
  ::pthread_attr_getstacksize(&attributes, &size);
  ::pthread_attr_destroy(&attributes);
  return size;
}

}  // namespace verimora
