#pragma once

// Waiting for a socket to have something to read, or for another thread to cut the wait short. One
// implementation file per system (socket_wait_posix.cpp: poll and a pipe; socket_wait_windows.cpp:
// WSAEventSelect and an event).

#include "platform/native_socket.hpp"

#include <chrono>
#include <memory>

namespace verimora::platform {

class WakeableWait {
 public:
  enum class Outcome { Readable, Woken, TimedOut };

  // Throws std::system_error when the system gives nothing to wake a wait with.
  WakeableWait();
  ~WakeableWait();
  WakeableWait(const WakeableWait&) = delete;
  WakeableWait& operator=(const WakeableWait&) = delete;

  // Waits up to `limit` for `socket` to be readable (or closed), or for wake(). Woken wins when both
  // happened; each wake() ends one wait, however many came before it.
  Outcome waitForSocket(NativeSocket socket, std::chrono::milliseconds limit);
  // Waits up to `limit` for wake() alone.
  Outcome waitForWake(std::chrono::milliseconds limit);
  // Ends the current or the next wait; safe from any thread.
  void wake();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace verimora::platform
