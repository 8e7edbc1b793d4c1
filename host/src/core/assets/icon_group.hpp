#pragma once

// The window's icon, read from the same .ico the Windows build carries and decoded into plain RGBA
// images a window can be given, the size nearest the system's asked for.

#include <cstdint>
#include <span>
#include <vector>

namespace verimora {

// Pixels in R, G, B, A byte order, rows from the top, alpha not premultiplied.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The images of a Windows icon group (.ico) decoded to RGBA. Only uncompressed
// 32-bit DIB entries are read; our icon holds nothing else.
class IconGroup {
 public:
  // Throws std::runtime_error when the data is not a readable icon group.
  static IconGroup parse(std::span<const std::uint8_t> ico);

  const std::vector<RgbaImage>& images() const { return images_; }

  // The square image of `size` pixels, or else the smallest larger one, or else
  // the largest there is.
  const RgbaImage& imageForSize(int size) const;

 private:
  std::vector<RgbaImage> images_;  // ascending by width
};

// Window icon size to use when the system reports `systemSize` (<= 0: none).
inline int windowIconSize(int systemSize) { return systemSize > 0 ? systemSize : 32; }

}  // namespace verimora
