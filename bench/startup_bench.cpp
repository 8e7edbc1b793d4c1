// startup_bench PROGRAM [RUNS]
//
// Median time from exec to the window being mapped, and from exec to the page
// script running (the page reports through the bridge). Run under xvfb-run.

#include "x11_probe.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench PROGRAM [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::stoi(argv[2]) : 10;
  const verimora::x11::Connection x;
  std::vector<double> mapped;
  std::vector<double> pageReady;

  for (int run = 0; run < runs; ++run) {
    char* args[] = {argv[1], nullptr};
    pid_t pid = -1;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0) return 1;

    const auto window = verimora::x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
    if (!window) return 1;
    mapped.push_back(millisSince(start));
    while (!verimora::x11::hasProperty(x.get(), *window, "_VERIMORA_PAGE_READY") && millisSince(start) < 60000) {
      std::this_thread::sleep_for(1ms);
    }
    pageReady.push_back(millisSince(start));
    std::printf("run %2d: window mapped %7.1f ms, page script running %7.1f ms\n", run + 1, mapped.back(),
                pageReady.back());

    verimora::x11::sendDeleteWindow(x.get(), *window);
    waitpid(pid, nullptr, 0);
  }
  std::printf("median of %d: exec -> window mapped %.1f ms; exec -> page script running %.1f ms\n", runs,
              median(mapped), median(pageReady));
  return 0;
}
