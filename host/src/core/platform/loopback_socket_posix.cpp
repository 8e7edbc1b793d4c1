/*
 * Sets the reuse option on a listening socket and explains a failed bind by repeating it on a
 * socket of its own. That probe never listens and is closed before the answer is chosen, so it
 * does not keep the port.
 */
#include "platform/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace verimora::platform {

void prepareListeningSocket(NativeSocket socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string loopbackBindFailure(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return std::system_category().message(errno);
  prepareListeningSocket(probe);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Ports travel in network byte order: 8080 is 0x1F90 and is stored as the bytes 1F 90.
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Kept because close may overwrite errno.
  const int error = errno;
  ::close(probe);
  // Whoever held the port may have released it since the caller's own attempt.
  if (bound == 0) return "port şimdi boş görünüyor; yeniden deneyin";
  if (error == EADDRINUSE) return "bu port başka bir programda kullanımda";
  if (error == EACCES) return "bu portu kullanma izni yok";
  return std::system_category().message(error);
}

}  // namespace verimora::platform
