#include "platform/socket_wait.hpp"

// Before windows.h, which would otherwise bring the older winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <system_error>

namespace verimora::platform {

struct WakeableWait::Handles {
  HANDLE wake = nullptr;    // auto-reset: one wake ends one wait
  HANDLE socket = nullptr;  // signalled by the socket's network events while selected
};

WakeableWait::WakeableWait() : handles_(std::make_unique<Handles>()) {
  handles_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  handles_->socket = WSACreateEvent();
  if (handles_->wake == nullptr || handles_->socket == WSA_INVALID_EVENT) {
    const auto error = static_cast<int>(GetLastError());
    if (handles_->wake != nullptr) CloseHandle(handles_->wake);
    if (handles_->socket != WSA_INVALID_EVENT) WSACloseEvent(handles_->socket);
    throw std::system_error(error, std::system_category(), "CreateEvent");
  }
}

WakeableWait::~WakeableWait() {
  CloseHandle(handles_->wake);
  WSACloseEvent(handles_->socket);
}

WakeableWait::Outcome WakeableWait::waitForSocket(NativeSocket socket, std::chrono::milliseconds limit) {
  const auto raw = static_cast<SOCKET>(socket);
  // Signalled at once when data is waiting already; the selection is dropped again afterwards, so
  // the socket's owner (the database client) reads it as before.
  WSAResetEvent(handles_->socket);
  if (WSAEventSelect(raw, handles_->socket, FD_READ | FD_CLOSE) != 0) return Outcome::Readable;
  const HANDLE events[2] = {handles_->wake, handles_->socket};
  const DWORD woke = WaitForMultipleObjects(2, events, FALSE, static_cast<DWORD>(limit.count()));
  // The socket stays non-blocking, as the database client keeps its sockets anyway.
  WSAEventSelect(raw, nullptr, 0);
  if (woke == WAIT_OBJECT_0) return Outcome::Woken;
  if (woke == WAIT_OBJECT_0 + 1) return Outcome::Readable;
  return Outcome::TimedOut;
}

WakeableWait::Outcome WakeableWait::waitForWake(std::chrono::milliseconds limit) {
  return WaitForSingleObject(handles_->wake, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0 ? Outcome::Woken
                                                                                                 : Outcome::TimedOut;
}

void WakeableWait::wake() { SetEvent(handles_->wake); }

}  // namespace verimora::platform
