/*
 * Checks the pages built into the program and the rules by which a path finds one. Most tests load
 * the real set through PageAssets::embedded(), so they also judge the page build that produced it:
 * its file names, kinds and sizes. The last test feeds small hand-made tables instead, to reach
 * the errors that a good build does not show.
 */
#include "assets/page_assets.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace verimora {
namespace {

TEST(PageAssetsTest, EveryEmbeddedEntryDecodesToItsRecordedSize) {
  const auto pages = PageAssets::embedded();
  ASSERT_FALSE(pages.assets().empty());
  for (const auto& asset : pages.assets()) {
    SCOPED_TRACE(std::string(asset.path()));
    EXPECT_EQ(asset.decode().size(), asset.contentSize());
    EXPECT_TRUE(asset.path().starts_with("/"));
  }
}

// Apart from the start page, a file must lie directly in /assets/ and end in a dash, eight hash
// characters and a listed extension. A new kind of file in the page build fails here until the
// pattern names it.
TEST(PageAssetsTest, BuiltFilesAreTheStartPageAndHashedAssets) {
  const auto pages = PageAssets::embedded();
  const std::regex hashedAsset(R"(/assets/[A-Za-z0-9_.-]+-[A-Za-z0-9_-]{8}\.(js|css|png|jpg|svg|woff2))");
  std::multiset<std::string> kinds;
  for (const auto& asset : pages.assets()) {
    const std::string path(asset.path());
    if (path == "/index.html") continue;
    EXPECT_TRUE(std::regex_match(path, hashedAsset)) << path;
    kinds.insert(path.substr(path.rfind('.')));
  }
  // Exactly one script and one style sheet: a page build split into several chunks fails here.
  EXPECT_EQ(kinds.count(".js"), 1u);
  EXPECT_EQ(kinds.count(".css"), 1u);
  EXPECT_GE(kinds.count(".png"), 1u);
}

TEST(PageAssetsTest, RootAndEmptyPathServeTheStartPage) {
  const auto pages = PageAssets::embedded();
  const PageAsset* index = pages.find("/index.html");
  ASSERT_NE(index, nullptr);
  const auto bytes = index->decode();
  // Both short forms must give the same bytes as /index.html, not merely some HTML page.
  for (const char* path : {"/", ""}) {
    const PageAsset* asset = pages.find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->decode(), bytes) << path;
    EXPECT_EQ(asset->contentType(), "text/html") << path;
  }
  const std::string html(bytes.begin(), bytes.end());
  EXPECT_NE(html.find("./assets/"), std::string::npos) << "assets must be referenced relative to the start page";
}

// Paths are matched as they stand: a missing leading slash, other letter case, a query, or a
// doubled or trailing slash finds nothing. A caller has to strip the query before it looks a path
// up.
TEST(PageAssetsTest, LookupIsExact) {
  const auto pages = PageAssets::embedded();
  for (const char* path : {"/nope.html", "index.html", "/INDEX.HTML", "/index.html?x=1", "/index.html/", "//index.html",
                           "/assets", "/assets/"}) {
    EXPECT_EQ(pages.find(path), nullptr) << path;
  }
}

// The extension is matched in lower case and only in the last part of the path, so the dot in
// /assets.v2/noextension gives no type. Whatever is not recognised falls back to
// application/octet-stream.
TEST(PageAssetsTest, ContentTypesFollowTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-AbC_12-9.js", "text/javascript"},
      {"/assets/index-AbC_12-9.css", "text/css"},
      {"/assets/verimora-logo-AbC_12-9.png", "image/png"},
      {"/assets/splash-stock-hd-AbC_12-9.jpg", "image/jpeg"},
      {"/assets/noextension", "application/octet-stream"},
      {"/assets.v2/noextension", "application/octet-stream"},
      {"/assets/file.JS", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeForPath(c.path), c.type) << c.path;

  const auto pages = PageAssets::embedded();
  // An embedded file with the fallback type means that its extension is still unknown to
  // contentTypeForPath.
  for (const auto& asset : pages.assets()) {
    EXPECT_NE(asset.contentType(), "application/octet-stream") << asset.path();
  }
}

TEST(PageAssetsTest, DamagedOrDuplicateEntriesAreRefused) {
  static const unsigned char kJunk[] = {1, 2, 3, 4, 5};
  // Five bytes that do not decode to the recorded 100. Building the table still succeeds; the
  // damage shows only when the entry is decoded.
  static const PageAssetData kDamaged[] = {{"/index.html", kJunk, sizeof kJunk, 100}};
  const PageAssets damaged(kDamaged);
  EXPECT_THROW(damaged.find("/")->decode(), std::runtime_error);

  static const PageAssetData kTwice[] = {{"/a.js", kJunk, sizeof kJunk, 1}, {"/a.js", kJunk, sizeof kJunk, 1}};
  // The braces matter: with parentheses the statement would declare a variable named kTwice
  // instead of building the table, and nothing would be thrown.
  EXPECT_THROW(PageAssets{kTwice}, std::invalid_argument);
}

}  // namespace
}  // namespace verimora
