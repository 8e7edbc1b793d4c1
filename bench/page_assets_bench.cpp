// Stored and content bytes of every embedded page file, and the time to decode
// each (median of many runs).

#include "assets/page_assets.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Sorts a local list of the embedded files by path and prints a row for each with its stored size,
// content size, ratio and median decode time, then a total row summed over the same files.
int main() {
  const auto pages = verimora::PageAssets::embedded();
  auto assets = pages.assets();
  std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });

  std::printf("%-52s %12s %12s %8s %14s\n", "entry", "stored", "content", "ratio", "decode median");
  std::size_t storedTotal = 0;
  std::size_t contentTotal = 0;
  for (const auto& asset : assets) {
    constexpr int kRuns = 51;
    std::vector<double> micros;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const auto bytes = asset.decode();
      const auto end = std::chrono::steady_clock::now();
      // A decode of the wrong length ends the bench with status 1. The clock has already stopped,
      // so the check adds nothing to the time.
      if (bytes.size() != asset.contentSize()) return 1;
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // With 51 runs this puts the 26th smallest time at index 25, the true median; the rest stays
    // only partly ordered.
    std::nth_element(micros.begin(), micros.begin() + kRuns / 2, micros.end());
    storedTotal += asset.compressed().size();
    contentTotal += asset.contentSize();
    std::printf("%-52s %12zu %12zu %7.1f%% %11.1f µs\n", std::string(asset.path()).c_str(), asset.compressed().size(),
                asset.contentSize(),
                100.0 * static_cast<double>(asset.compressed().size()) / static_cast<double>(asset.contentSize()),
                micros[kRuns / 2]);
  }
  std::printf("%-52s %12zu %12zu %7.1f%%\n", "total", storedTotal, contentTotal,
              100.0 * static_cast<double>(storedTotal) / static_cast<double>(contentTotal));
  return 0;
}
