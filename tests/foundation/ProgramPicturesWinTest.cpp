// ProgramPicturesWinTest.cpp - the Windows program's about-box picture,
// read from its resources and unpacked as the about box does.
#include "foundation/Memory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ProgramPictures, AboutPictureUnpacksToItsDibRows) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1001), "IMAG");
  ASSERT_NE(found, nullptr);
  DWORD size = SizeofResource(module, found);
  const uint8_t *bytes = static_cast<const uint8_t *>(LockResource(LoadResource(module, found)));
  ASSERT_NE(bytes, nullptr);
  ASSERT_GT(size, 8u);
  EXPECT_EQ(bytes[0] << 8 | bytes[1], 587); // big-endian in both programs
  EXPECT_EQ(bytes[2] << 8 | bytes[3], 298);
  int32_t length = int32_t(size) - 4;
  Handle pixels = ExpandDataBytes(nullptr, bytes + 4, &length);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(length, 525672); // 298 rows of 1764 bytes (587 x 3, padded to 4)
  const uint8_t *p = reinterpret_cast<const uint8_t *>(*pixels);
  for (int row = 0; row < 298; ++row)
    for (int k = 1761; k < 1764; ++k)
      ASSERT_EQ(p[1764 * row + k], 0) << "row " << row << " padding";
  EXPECT_GT(p[0] + p[1] + p[2], 3 * 200); // light at the top-left
  MemFree(pixels);
}

} // namespace
