/*
 * Looks up the files compiled into the program by path, names their media type and decompresses
 * them on request. PageAssets builds an index over a generated table once, and find() then returns
 * a PageAsset that still points into that table. Nothing is decompressed until decode() is called,
 * and each call does the work again.
 */
#include "assets/page_assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <stdexcept>
#include <utility>

namespace verimora {

namespace generated {
extern const PageAssetData kPageEntries[];
extern const std::size_t kPageEntriesCount;
}  // namespace generated

namespace {

std::string_view normalisePath(std::string_view path) {
  if (path.empty() || path == "/") return "/index.html";
  return path;
}

}  // namespace

std::string_view contentTypeForPath(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},  // RFC 9239
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  // A dot counts only after the last slash, so "/v1.2/readme" has no extension and falls through
  // to the general binary type. The comparison is case-sensitive: ".PNG" is not matched.
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto extension = path.substr(dot);
    for (const auto& [suffix, type] : kTypes) {
      if (extension == suffix) return type;
    }
  }
  return "application/octet-stream";
}

std::vector<std::uint8_t> brotliDecode(std::span<const unsigned char> compressed, std::size_t expectedSize) {
  std::vector<std::uint8_t> out(expectedSize);
  // Goes in as the room available and comes back as the bytes written. A stream that expands
  // further fails for lack of room; one that ends early is caught by the size comparison.
  std::size_t decodedSize = expectedSize;
  const auto result = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decodedSize, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != expectedSize) {
    throw std::runtime_error("sayfa deposundaki kayıt açılamadı (bozuk Brotli verisi)");
  }
  return out;
}

std::string_view PageAsset::contentType() const { return contentTypeForPath(path()); }

std::vector<std::uint8_t> PageAsset::decode() const { return brotliDecode(compressed(), contentSize()); }

// Copies neither paths nor contents: the index keys and the assets point into `entries`, so that
// table must outlive this object. The index stores positions instead of addresses, so it stays
// right when the object is copied or moved. A repeated path throws, as one of the two files could
// never be found.
PageAssets::PageAssets(std::span<const PageAssetData> entries) {
  assets_.reserve(entries.size());
  for (const auto& entry : entries) {
    const auto [it, inserted] = index_.emplace(entry.path, assets_.size());
    if (!inserted) {
      throw std::invalid_argument("sayfa deposunda yinelenen yol: " + std::string(entry.path));
    }
    assets_.emplace_back(entry);
  }
}

PageAssets PageAssets::embedded() { return PageAssets({generated::kPageEntries, generated::kPageEntriesCount}); }

// The pointer leads into `assets_`, so it is good only as long as this PageAssets lives.
const PageAsset* PageAssets::find(std::string_view path) const {
  const auto it = index_.find(normalisePath(path));
  return it == index_.end() ? nullptr : &assets_[it->second];
}

}  // namespace verimora
