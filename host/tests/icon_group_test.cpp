/*
 * Builds 2 × 2 icon files in memory, byte by byte, and checks what IconGroup::parse makes of them.
 * The helpers append little-endian numbers, twoByTwoIcon puts them together into a one-image file,
 * and each test changes the pixels, the mask or single bytes of it. A good file must give top-down
 * RGBA pixels, and a damaged one must throw std::runtime_error.
 */
#include "assets/icon_group.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace verimora {
namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// The low half goes first, so 0x00010002 is written as 02 00 01 00.
void put32(std::vector<std::uint8_t>& out, unsigned value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// A one-image 2 × 2 icon: BGRA rows bottom-up, then the 1-bit mask.
std::vector<std::uint8_t> twoByTwoIcon(const std::vector<std::uint8_t>& bottomUpBgra,
                                       const std::vector<std::uint8_t>& maskRows = {0, 0, 0, 0, 0, 0, 0, 0}) {
  std::vector<std::uint8_t> ico;
  put16(ico, 0);
  put16(ico, 1);
  put16(ico, 1);
  // The header's 40 bytes plus pixels and mask: 40 + 16 + 8 = 64 for a full 2 × 2 image.
  const unsigned imageBytes = 40 + static_cast<unsigned>(bottomUpBgra.size() + maskRows.size());
  ico.insert(ico.end(), {2, 2, 0, 0});
  put16(ico, 1);
  put16(ico, 32);
  put32(ico, imageBytes);
  // The image starts after the 6-byte group header and its one 16-byte entry, 6 + 16 = 22.
  put32(ico, 22);
  put32(ico, 40);
  put32(ico, 2);
  // An icon's DIB height counts the colour rows and the mask rows together, so a 2-pixel-high
  // image says 4.
  put32(ico, 4);
  put16(ico, 1);
  put16(ico, 32);
  // Six zero fields fill the header up to its 40 bytes, as 16 are already written.
  for (int i = 0; i < 6; ++i) put32(ico, 0);
  ico.insert(ico.end(), bottomUpBgra.begin(), bottomUpBgra.end());
  ico.insert(ico.end(), maskRows.begin(), maskRows.end());
  return ico;
}

TEST(IconGroupTest, DibPixelsBecomeTopDownRgba) {
  // Bottom row: blue, green; top row: red, half-transparent white.
  const auto ico = twoByTwoIcon({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  const auto group = IconGroup::parse(ico);
  const auto& image = group.imageForSize(2);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 128,  //
                                                     0, 0, 255, 255, 0, 255, 0, 255}));
}

// The mask's top bit is the leftmost pixel, so 0x80 in the first row marks bottom-left. That is
// the third pixel top-down, with its alpha at index 2 × 4 + 3 = 11.
TEST(IconGroupTest, WithoutAlphaTheMaskGivesTransparency) {
  // All alpha bytes zero; mask rows (bottom-up, 4 bytes each): bottom-left transparent.
  const auto ico = twoByTwoIcon({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, {0x80, 0, 0, 0, 0, 0, 0, 0});
  const auto group = IconGroup::parse(ico);
  const auto& image = group.imageForSize(2);
  EXPECT_EQ(image.pixels[3], 255);
  EXPECT_EQ(image.pixels[7], 255);
  EXPECT_EQ(image.pixels[11], 0);  // bottom-left
  EXPECT_EQ(image.pixels[15], 255);
}

TEST(IconGroupTest, UnreadableDataIsRefused) {
  auto truncated = twoByTwoIcon(std::vector<std::uint8_t>(16, 9));
  // Five of the eight mask bytes go; the pixels are still complete.
  truncated.resize(truncated.size() - 5);
  auto notIcon = twoByTwoIcon(std::vector<std::uint8_t>(16, 9));
  notIcon[2] = 2;  // a cursor group
  auto pngEntry = twoByTwoIcon(std::vector<std::uint8_t>(16, 9));
  pngEntry[22] = 0x89;  // PNG signature where the DIB header should be
  const std::vector<std::vector<std::uint8_t>> cases{{}, truncated, notIcon, pngEntry};
  for (const auto& bytes : cases) EXPECT_THROW(IconGroup::parse(bytes), std::runtime_error);
}

}  // namespace
}  // namespace verimora
