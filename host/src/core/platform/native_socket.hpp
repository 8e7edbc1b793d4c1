#pragma once

#include <cstdint>

namespace verimora::platform {

// A socket as the system names it: a descriptor on POSIX, a SOCKET (a handle-sized number) on Windows.
#if defined(_WIN32)
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

}  // namespace verimora::platform
