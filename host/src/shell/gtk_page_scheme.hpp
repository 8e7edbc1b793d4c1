#pragma once

#include "assets/page_assets.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace verimora::gtk {

// The page origin is verimora://app; the start page is its index.html.
inline constexpr const char* kPageScheme = "verimora";
inline constexpr const char* kStartPageUri = "verimora://app/index.html";
// The start page loaded again after its web process ended; the mark lets the page say so.
inline constexpr const char* kReloadedPageUri = "verimora://app/index.html#yeniden-yuklendi";
inline constexpr std::string_view kPageOrigin = "verimora://app/";

// Answers every verimora:// request of `context` from `pages`, which must
// outlive the context. Marks the scheme secure and CORS-enabled.
void registerPageScheme(WebKitWebContext* context, const PageAssets& pages);

}  // namespace verimora::gtk
