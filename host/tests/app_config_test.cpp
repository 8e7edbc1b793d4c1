/*
 * Checks how the program's configuration is built and what it holds. The thread tests run small
 * bodies through runOnThreadWithStack to show its stack size, how it passes on exceptions and when
 * it refuses to start, then build the real configuration on its worker thread. The remaining tests
 * pin the fixed window and identity values and the icon image picked for the size a system asks
 * for.
 */
#include "app/app_config.hpp"
#include "app/build_config.hpp"
#include "app/worker_thread.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace verimora {
namespace {

TEST(ConfigurationThreadTest, RunsOnItsOwnThreadWithTheReservedStack) {
  const struct { std::size_t reserved; } cases[] = {{kConfigurationStackBytes}, {24u * 1024u * 1024u}};
  for (const auto& c : cases) {
    std::thread::id ranOn;
    std::size_t stackBytes = 0;
    // The body fills both locals by reference, so the checks below rely on the call returning
    // after the thread has finished.
    ASSERT_TRUE(runOnThreadWithStack(c.reserved, [&] {
      ranOn = std::this_thread::get_id();
      stackBytes = currentThreadStackBytes();
    }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // glibc may hand out a larger cached stack, never a smaller one; 24 MiB is
    // beyond any default, so it shows the reservation is really applied.
    EXPECT_GE(stackBytes, c.reserved);
  }
  EXPECT_EQ(kConfigurationStackBytes, 8'388'608u);
}

// An exception that left a thread's own function would end the program, so it has to be caught
// there and thrown again in the caller.
TEST(ConfigurationThreadTest, FailuresReachTheCaller) {
  EXPECT_THROW(runOnThreadWithStack(kConfigurationStackBytes, [] { throw std::runtime_error("bozuk"); }),
               std::runtime_error);
#if !defined(_WIN32)
  bool ran = false;
  // Below PTHREAD_STACK_MIN no thread can be made, and the body must not run. Windows rounds any
  // size up to what a thread needs.
  EXPECT_FALSE(runOnThreadWithStack(16, [&ran] { ran = true; }));
  EXPECT_FALSE(ran);
#endif
}

TEST(ConfigurationThreadTest, ProgramConfigurationIsBuiltOnTheLargeStack) {
  const auto outcome = buildConfigurationOnWorkerThread();
  // Stops here on failure, since the lines below dereference the optional.
  ASSERT_TRUE(outcome.config.has_value()) << outcome.message;
  EXPECT_EQ(outcome.exitStatus, 0);
  const AppConfig& config = *outcome.config;
  EXPECT_GE(config.builtOnStackBytes, kConfigurationStackBytes);
  EXPECT_NE(config.pages.find("/index.html"), nullptr);
  EXPECT_TRUE(config.productPageUrl.starts_with("https://"));
}

TEST(ProductIdentityTest, WindowAndIdentityValues) {
  const auto& settings = kMainWindowSettings;
  EXPECT_EQ(settings.title, "Verimora PRO Demo");
  EXPECT_EQ(settings.startPage, "index.html");
  EXPECT_EQ(settings.width, 1440);
  EXPECT_EQ(settings.height, 900);
  EXPECT_EQ(settings.minWidth, 900);
  EXPECT_EQ(settings.minHeight, 700);
  EXPECT_FALSE(settings.developerTools);
  EXPECT_FALSE(settings.zoomShortcuts);
  EXPECT_EQ(settings.pageLanguage, "tr-TR");
  EXPECT_EQ(kProductIdentity.productName, settings.title);
  EXPECT_EQ(kProductIdentity.version, build_config::kVersion);
  EXPECT_EQ(kProductIdentity.identifier, "com.verimora.pro.demo");
}

TEST(WindowIconTest, EmbeddedIconGroupHoldsTheSixSizesAsRgba) {
  const AppConfig config = buildAppConfig();
  std::vector<int> sizes;
  for (const auto& image : config.icon.images()) {
    sizes.push_back(image.width);
    EXPECT_EQ(image.width, image.height);
    // Four bytes a pixel: the 16 pixel image holds 1,024 bytes, the 256 pixel one 262,144.
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height * 4));
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));

  // 0 and -1 are no usable sizes and fall back to 32; 40 takes the next larger image, 48; 512 is
  // beyond them all and takes the largest, 256.
  const struct {
    int systemSize;
    int chosen;
  } cases[] = {{32, 32}, {0, 32}, {-1, 32}, {16, 16}, {40, 48}, {512, 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(config.icon.imageForSize(windowIconSize(c.systemSize)).width, c.chosen) << c.systemSize;
  }
}

}  // namespace
}  // namespace verimora
