/*
 * Runs a function on a new thread with a chosen stack reservation and blocks until it ends. The
 * task sits on the caller's stack, so the wait must come before the return. False means the body
 * never ran; its own exception is rethrown to the caller.
 */
#include "app/worker_thread.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <exception>

namespace verimora {

namespace {

struct ThreadTask {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

DWORD WINAPI runTask(LPVOID opaque) {
  auto* task = static_cast<ThreadTask*>(opaque);
  try {
    (*task->body)();
  } catch (...) {
    // Kept here because an exception must not leave the thread's entry function.
    task->failure = std::current_exception();
  }
  return 0;
}

}  // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& body) {
  ThreadTask task{&body, nullptr};
  // Reserved, not committed: Windows commits the pages as the stack grows into them.
  HANDLE thread = ::CreateThread(nullptr, stackBytes, runTask, &task, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  if (task.failure) std::rethrow_exception(task.failure);
  return true;
}

std::size_t currentThreadStackBytes() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ::GetCurrentThreadStackLimits(&low, &high);
  // The limits bound the whole reserved range, not just the committed pages.
  return static_cast<std::size_t>(high - low);
}

}  // namespace verimora
