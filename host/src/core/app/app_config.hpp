#pragma once

// What start-up takes from the program itself, gathered and built once: who the product is, how its
// window looks, and the page and icon compiled into it. A damaged embedded table fails the start with
// its reason, never later as a page that cannot be shown.

#include "app/main_window_settings.hpp"
#include "app/product_identity.hpp"
#include "assets/icon_group.hpp"
#include "assets/page_assets.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace verimora {

// Everything compiled into the program that start-up needs, built once.
struct AppConfig {
  ProductIdentity identity = kProductIdentity;
  MainWindowSettings window = kMainWindowSettings;
  PageAssets pages;
  IconGroup icon;
  std::string productPageUrl;
  std::size_t builtOnStackBytes = 0;  // stack of the thread that built it
};

// Builds the configuration on the calling thread. Throws on a damaged embedded table.
AppConfig buildAppConfig();

struct ConfigurationOutcome {
  std::optional<AppConfig> config;
  int exitStatus = 0;   // non-zero when `config` is empty
  std::string message;  // for the standard error stream when it failed
};

// Builds the configuration on a dedicated thread with an 8 MiB stack
// reservation and waits for it.
ConfigurationOutcome buildConfigurationOnWorkerThread();

inline constexpr int kConfigurationFailedStatus = 101;

}  // namespace verimora
