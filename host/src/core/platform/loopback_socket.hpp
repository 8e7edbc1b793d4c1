#pragma once

// The page server's listening socket, where the two systems differ: which option keeps a second
// server off the port, and why a bind failed. One implementation file per system
// (loopback_socket_posix.cpp, loopback_socket_windows.cpp).

#include "platform/native_socket.hpp"

#include <string>

namespace verimora::platform {

// Lets a restart bind while the last run's connections linger, yet refuses the port to a second
// server while this one listens (POSIX: SO_REUSEADDR; Windows: SO_EXCLUSIVEADDRUSE, since its
// SO_REUSEADDR would let another socket take the port).
void prepareListeningSocket(NativeSocket socket);

// Why 127.0.0.1:port cannot be bound, in Turkish, found with a bind of its own with the same options.
std::string loopbackBindFailure(int port);

}  // namespace verimora::platform
