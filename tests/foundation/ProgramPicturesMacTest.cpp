// ProgramPicturesMacTest.cpp - the Mac program's about-box picture, read
// from its resources and unpacked as the about box does.
#include "carbon/Resources.h"
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr ResType kPictureType = 0x494D4147; // 'IMAG'

TEST(ProgramPictures, AboutPictureUnpacksToItsPixels) {
  Handle picture = GetResource(kPictureType, 1001);
  ASSERT_NE(picture, nullptr);
  int32_t size = int32_t(GetResourceSizeOnDisk(picture));
  ASSERT_GT(size, 8);
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(*picture);
  int width = bytes[0] << 8 | bytes[1], height = bytes[2] << 8 | bytes[3];
  EXPECT_EQ(width, 587);
  EXPECT_EQ(height, 298);
  EXPECT_LT(width, 4096);
  int32_t length = size - 4;
  Handle pixels = ExpandDataBytes(nullptr, bytes + 4, &length);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(length, width * height * 4); // 32-bit pixels
  // Big-endian 0x00RRGGBB: every pixel's first byte is 0, and the picture
  // is light at the top-left, where it is not drawn over.
  const uint8_t *p = reinterpret_cast<const uint8_t *>(*pixels);
  for (int32_t k = 0; k < length; k += 4)
    ASSERT_EQ(p[k], 0) << "pixel " << k / 4;
  EXPECT_GT(p[1] + p[2] + p[3], 3 * 200);
  MemFree(pixels);
  ReleaseResource(picture);
}

} // namespace
