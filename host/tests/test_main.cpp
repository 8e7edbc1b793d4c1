// The unit tests' entry: the process takes its locale from the environment as GTK does in the
// program, so that the suite run under LC_ALL=tr_TR.UTF-8 tests the host under a Turkish locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // A locale asked for by name and missing would leave the suite in "C", passing without testing it.
    if (const char* asked = std::getenv("LC_ALL"); asked != nullptr && *asked != '\0') {
      std::fprintf(stderr, "The locale LC_ALL=%s is not installed (scripts/setup generates tr_TR.UTF-8).\n", asked);
      return EXIT_FAILURE;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
