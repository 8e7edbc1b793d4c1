#pragma once

// The page files compiled into the program, Brotli-compressed by the build, and how a path finds
// one. Both programs serve the page from this table alone, so the user sees exactly the page built
// with this host. Read-only once built: any thread may look files up.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verimora {

// One compressed file as the build step lays it out in the generated table.
struct PageAssetData {
  const char* path;                 // begins with "/"
  const unsigned char* compressed;  // Brotli stream
  std::size_t compressedSize;
  std::size_t contentSize;  // bytes after decompression
};

// A read-only view of one embedded file.
class PageAsset {
 public:
  explicit PageAsset(const PageAssetData& data) : data_(&data) {}

  std::string_view path() const { return data_->path; }
  std::span<const unsigned char> compressed() const { return {data_->compressed, data_->compressedSize}; }
  std::size_t contentSize() const { return data_->contentSize; }
  std::string_view contentType() const;

  // Decompresses into a fresh buffer; throws std::runtime_error on a damaged entry.
  std::vector<std::uint8_t> decode() const;

 private:
  const PageAssetData* data_;
};

// Immutable path → asset table over a generated entry list. Safe to share
// between threads once built.
class PageAssets {
 public:
  explicit PageAssets(std::span<const PageAssetData> entries);

  // The page files compiled into this program.
  static PageAssets embedded();

  // Exact lookup; "" and "/" mean "/index.html". Returns nullptr when no entry matches.
  const PageAsset* find(std::string_view path) const;

  const std::vector<PageAsset>& assets() const { return assets_; }

 private:
  std::vector<PageAsset> assets_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Media type for a path, chosen by its extension.
std::string_view contentTypeForPath(std::string_view path);

// Brotli-decodes `compressed`, which must expand to exactly `expectedSize` bytes.
std::vector<std::uint8_t> brotliDecode(std::span<const unsigned char> compressed, std::size_t expectedSize);

}  // namespace verimora
