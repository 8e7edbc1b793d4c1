#pragma once

// Checks of the programs that run outside GoogleTest: each one printed as it
// happens, so a failure in a long run reads in order.

#include <cstdio>
#include <string>

namespace verimora {

class CheckList {
 public:
  // Prints `what` as passed or failed; returns `ok` so a caller can stop early.
  bool operator()(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures_;
    return ok;
  }

  // Prints the closing line and gives the exit status.
  int finish(const char* name) const {
    std::printf("%s %s\n", name, failures_ == 0 ? "passed" : "FAILED");
    return failures_ == 0 ? 0 : 1;
  }

 private:
  int failures_ = 0;
};

}  // namespace verimora
