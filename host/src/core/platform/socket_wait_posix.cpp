/*
 * Waits with poll on a pipe and, optionally, a socket, so that another thread can end the wait by
 * writing to the pipe. Both public waits go through one helper, which drains the pipe when it
 * reports a wake.
 */
#include "platform/socket_wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace verimora::platform {

struct WakeableWait::Handles {
  int read = -1;
  int write = -1;
};

WakeableWait::WakeableWait() : handles_(std::make_unique<Handles>()) {
  int ends[2];
  // Non-blocking on both ends: the draining loop stops at an empty pipe, and wake() cannot hang on
  // a full one.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  handles_->read = ends[0];
  handles_->write = ends[1];
}

WakeableWait::~WakeableWait() {
  ::close(handles_->read);
  ::close(handles_->write);
}

namespace {

WakeableWait::Outcome waitOn(int wakeRead, int socket, std::chrono::milliseconds limit) {
  pollfd watched[2] = {{wakeRead, POLLIN, 0}, {socket, POLLIN, 0}};
  // With socket -1 only the first entry, the pipe, is polled.
  const int ready = ::poll(watched, socket >= 0 ? 2 : 1, static_cast<int>(limit.count()));
  if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
    char woken[64];
    // Every wake so far ends this one wait; the pipe is emptied.
    while (::read(wakeRead, woken, sizeof woken) > 0) {
    }
    return WakeableWait::Outcome::Woken;
  }
  // Also reached when poll reports a hang-up or error on the socket, so the caller's next read
  // finds out.
  if (ready > 0) return WakeableWait::Outcome::Readable;
  return WakeableWait::Outcome::TimedOut;
}

}  // namespace

WakeableWait::Outcome WakeableWait::waitForSocket(NativeSocket socket, std::chrono::milliseconds limit) {
  return waitOn(handles_->read, socket, limit);
}

WakeableWait::Outcome WakeableWait::waitForWake(std::chrono::milliseconds limit) {
  return waitOn(handles_->read, -1, limit);
}

void WakeableWait::wake() {
  const char byte = 'w';
  // When the pipe is full the byte is dropped without harm, since those already in it end the
  // wait.
  [[maybe_unused]] const auto written = ::write(handles_->write, &byte, 1);
}

}  // namespace verimora::platform
