/*
 * Turns the bytes of an .ico into RGBA images sorted by width. IconGroup::parse() walks the
 * directory, and decodeDib() checks each image it names and converts the pixels, both reading
 * through a bounds-checked Reader. A single bad entry throws and no group is returned.
 * imageForSize() relies on the sorting done at the end of parse().
 */
#include "assets/icon_group.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace verimora {

namespace {

// Reads little-endian numbers, throwing when a byte lies past the end. at() hands out a raw
// pointer without that check, so its callers must have checked the range first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t u8(std::size_t at) const { return byteAt(at); }
  // Low byte first: the bytes 0x2C, 0x01 give 0x2C | 0x01 << 8 = 300.
  std::uint32_t u16(std::size_t at) const { return byteAt(at) | byteAt(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::size_t size() const { return bytes_.size(); }
  const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }

 private:
  std::uint32_t byteAt(std::size_t at) const {
    if (at >= bytes_.size()) throw std::runtime_error("simge verisi beklenenden kısa");
    return bytes_[at];
  }
  std::span<const std::uint8_t> bytes_;
};

RgbaImage decodeDib(const Reader& ico, std::size_t offset, std::size_t length, int size) {
  constexpr std::size_t kHeaderBytes = 40;
  if (offset + length > ico.size() || length < kHeaderBytes) {
    throw std::runtime_error("simge görüntüsü dosyanın dışında");
  }
  if (ico.u32(offset) != kHeaderBytes || ico.u16(offset + 14) != 32 || ico.u32(offset + 16) != 0) {
    throw std::runtime_error("simge görüntüsü 32 bit sıkıştırılmamış DIB değil");
  }
  const auto width = static_cast<int>(ico.u32(offset + 4));
  const auto doubledHeight = static_cast<int>(ico.u32(offset + 8));
  // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon must
  // say 64 here.
  if (width != size || doubledHeight != 2 * size) {
    throw std::runtime_error("simge görüntüsünün boyutu dizinle uyuşmuyor");
  }
  const std::size_t rowBytes = static_cast<std::size_t>(size) * 4;
  // Mask rows hold one bit per pixel, padded to a multiple of four bytes: 48 pixels give (48 + 31)
  // / 32 = 2 words, so 8 bytes rather than 6.
  const std::size_t maskRowBytes = (static_cast<std::size_t>(size) + 31) / 32 * 4;
  const std::size_t pixelsAt = offset + kHeaderBytes;
  const std::size_t maskAt = pixelsAt + rowBytes * size;
  // Covers both the pixels and the mask, which is what makes the unchecked at() calls below stay
  // inside the data. Extra bytes after the mask are accepted.
  if (maskAt + maskRowBytes * size > offset + length) {
    throw std::runtime_error("simge görüntüsü eksik");
  }

  RgbaImage image{size, size, std::vector<std::uint8_t>(rowBytes * size)};
  bool anyAlpha = false;
  for (int y = 0; y < size; ++y) {
    // DIB rows run bottom-up.
    const std::uint8_t* source = ico.at(pixelsAt + rowBytes * (size - 1 - y));
    std::uint8_t* target = image.pixels.data() + rowBytes * y;
    for (int x = 0; x < size; ++x) {
      // The file stores blue, green, red, alpha; swapping the first and third bytes gives the RGBA
      // order that RgbaImage promises.
      target[4 * x + 0] = source[4 * x + 2];
      target[4 * x + 1] = source[4 * x + 1];
      target[4 * x + 2] = source[4 * x + 0];
      target[4 * x + 3] = source[4 * x + 3];
      anyAlpha = anyAlpha || source[4 * x + 3] != 0;
    }
  }
  if (!anyAlpha) {
    // Old-style icon: transparency lives only in the 1-bit mask.
    for (int y = 0; y < size; ++y) {
      const std::uint8_t* mask = ico.at(maskAt + maskRowBytes * (size - 1 - y));
      for (int x = 0; x < size; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by
        // 7 - 2 = 5. A set bit means transparent.
        const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        image.pixels[rowBytes * y + 4 * x + 3] = transparent ? 0 : 255;
      }
    }
  }
  return image;
}

}  // namespace

IconGroup IconGroup::parse(std::span<const std::uint8_t> bytes) {
  const Reader ico(bytes);
  if (ico.u16(0) != 0 || ico.u16(2) != 1) throw std::runtime_error("simge grubu değil");
  const auto count = ico.u16(4);
  if (count == 0) throw std::runtime_error("simge grubunda görüntü yok");

  IconGroup group;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Directory entries of 16 bytes follow a 6-byte header, so entry 2 starts at byte 38.
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    // One byte cannot hold 256, so the format writes that size as 0.
    const int width = ico.u8(entry) == 0 ? 256 : static_cast<int>(ico.u8(entry));
    const int height = ico.u8(entry + 1) == 0 ? 256 : static_cast<int>(ico.u8(entry + 1));
    if (width != height) throw std::runtime_error("simge görüntüsü kare değil");
    group.images_.push_back(decodeDib(ico, ico.u32(entry + 12), ico.u32(entry + 8), width));
  }
  std::sort(group.images_.begin(), group.images_.end(),
            [](const RgbaImage& a, const RgbaImage& b) { return a.width < b.width; });
  return group;
}

// Takes the first match in ascending order. With widths 16, 32 and 48, a request for 20 gives 32
// and one for 64 falls back to 48. The fallback needs a non-empty group, which parse() ensures by
// refusing a count of zero.
const RgbaImage& IconGroup::imageForSize(int size) const {
  for (const auto& image : images_) {
    if (image.width >= size) return image;
  }
  return images_.back();
}

}  // namespace verimora
