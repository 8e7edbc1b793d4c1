/*
 * Claims the port exclusively for a listening socket and finds the reason for a failed bind by
 * trying it again on a short-lived probe. Winsock must already be started with WSAStartup;
 * otherwise creating the probe fails and the text of that error is returned.
 */
#include "platform/loopback_socket.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <system_error>

namespace verimora::platform {

namespace {

// Winsock's own messages, which FormatMessage gives for its codes as for any system error.
std::string socketErrorText(int code) { return std::system_category().message(code); }

}  // namespace

void prepareListeningSocket(NativeSocket socket) {
  BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

std::string loopbackBindFailure(int port) {
  // WSASocketW can make the socket non-inheritable from the start, so a child started meanwhile
  // cannot keep the probe, and with it the port, open.
  const SOCKET probe = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (probe == INVALID_SOCKET) return socketErrorText(::WSAGetLastError());
  prepareListeningSocket(probe);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Read before closesocket, which can replace the thread's last Winsock error.
  const int error = ::WSAGetLastError();
  ::closesocket(probe);
  if (bound == 0) return "port şimdi boş görünüyor; yeniden deneyin";
  if (error == WSAEADDRINUSE) return "bu port başka bir programda kullanımda";
  if (error == WSAEACCES) return "bu portu kullanma izni yok";
  return socketErrorText(error);
}

}  // namespace verimora::platform
