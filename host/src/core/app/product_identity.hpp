#pragma once

// One source for the product's names and version: whatever names the product reads them from here,
// so no two places ever disagree. The version is the project version set in CMakeLists.txt.

#include <string_view>

#include "app/build_config.hpp"

namespace verimora {

// Fixed values that name the product everywhere: window title, version resource,
// desktop entry and the page's `app_info` answer.
struct ProductIdentity {
  std::string_view productName = "Verimora PRO Demo";
  std::string_view version = build_config::kVersion;
  std::string_view identifier = "com.verimora.pro.demo";
  std::string_view packageName = "verimora-pro";
  std::string_view author = "Verimora";
  std::string_view description = "Verimora PRO üretim, verimlilik ve kârlılık masaüstü uygulaması";
};

inline constexpr ProductIdentity kProductIdentity{};

}  // namespace verimora
