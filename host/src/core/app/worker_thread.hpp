#pragma once

// A thread whose stack size the program chooses, for start-up work that must not depend on what the
// system gives the main thread. The caller waits for it, and a failure reaches the caller as if the
// work had run on its own thread.

#include <cstddef>
#include <functional>

namespace verimora {

// Stack reserved for the thread that builds the configuration: 8 MiB.
inline constexpr std::size_t kConfigurationStackBytes = 8u * 1024u * 1024u;

// Runs `body` on a new thread whose stack is reserved at `stackBytes` and
// waits for it. Returns false, without running `body`, when the thread cannot
// be created. An exception thrown by `body` is rethrown on the caller's thread.
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& body);

// Stack size the calling thread was created with, or 0 when it cannot be read.
std::size_t currentThreadStackBytes();

}  // namespace verimora
