// PixelImagesMacTest.cpp - pixel images: row bytes checked in 32 bits, shared tables and devices, bits copied within the size, and images moving between off-screen windows.
#include "DrawFixture.h"

#include <vector>

namespace {

using PixelImages = DrawTest;

TEST(PixelImageRows, RowBytesAndSizes) {
  // Rows are padded to whole multiples of 4 bytes: 587 pixels of 4 bytes make 2348 as they are,
  // while 100 one-bit pixels need 13 bytes and take 16.
  EXPECT_EQ(VXCalcPixelRowBytes(587, 32), 2348);
  EXPECT_EQ(VXCalcPixelRowBytes(100, 1), 16);
  EXPECT_EQ(VXCalcPixelRowBytes(20000, 32), 80000); // no 16-bit wrap
  int32_t rowBytes = 0;
  // The size is row bytes times height, 2348 * 298 = 699704, and the row bytes come back through
  // the last argument.
  EXPECT_EQ(CalcMacImageSize(587, 298, 32, &rowBytes), 699704);
  EXPECT_EQ(rowBytes, 2348);
}

TEST_F(PixelImages, TooWideImagesCannotBeMade) {
  VXPixelImage *picture = VXCreatePixelImageEx(nullptr, 587, 298, 32, 1, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->rowBytes, 2348);
  EXPECT_EQ(picture->size, 699704);
  // The top two bits of a PixMap's rowBytes are flags, so the mask keeps the 14 bits that hold the
  // width of a row.
  EXPECT_EQ((*picture->pixmap)->rowBytes & 0x3FFF, 2348);
  EXPECT_EQ((*picture->pixmap)->bounds.right, 587);
  VXDestroyPixelImage(picture);
  // 4096 * 4 is the first row length that no longer fits in 14 bits; the 4095 pixels tried below
  // give 16380 and still fit.
  EXPECT_EQ(VXCreatePixelImageEx(nullptr, 4096, 10, 32, 1, 0), nullptr); // row bytes 16384
  // Cut to 16 bits, 80000 would become 14464 and pass the limit, so this width shows that the
  // check runs on the full value.
  EXPECT_EQ(VXCreatePixelImageEx(nullptr, 20000, 10, 32, 1, 0), nullptr); // 80000, not 14464
  EXPECT_EQ(VXCreatePixelImageEx(nullptr, 0, 10, 32, 1, 0), nullptr);
  VXPixelImage *narrow = VXCreatePixelImageEx(nullptr, 4095, 2, 32, 1, 0);
  EXPECT_NE(narrow, nullptr);
  VXDestroyPixelImage(narrow);
}

TEST_F(PixelImages, ImagesOfADepthShareOneTableAndDevice) {
  VXPixelImage *a = VXCreatePixelImageEx(nullptr, 10, 10, 8, 1, 0);
  VXPixelImage *b = VXCreatePixelImageEx(nullptr, 20, 5, 8, 1, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ((*a->pixmap)->pmTable, (*b->pixmap)->pmTable);
  EXPECT_TRUE(a->flags & kVXImageSharedTable);
  ASSERT_NE(a->device, nullptr);
  EXPECT_EQ(a->device, b->device);
  EXPECT_EQ((**a->device).gdType, clutType);
  // Same depth and size as the first image, but the fifth argument is 0 instead of 1, which is
  // enough to get another device.
  VXPixelImage *grey = VXCreatePixelImageEx(nullptr, 10, 10, 8, 0, 0);
  EXPECT_NE(grey->device, a->device);
  VXPixelImage *mono = VXCreatePixelImage(nullptr, 10, 10, 1);
  EXPECT_EQ(mono->depth, 1);
  VXPixelImage *screen = VXCreatePixelImage(nullptr, 10, 10, 0);
  EXPECT_EQ(screen->depth, 32); // the main screen's depth
  for (VXPixelImage *i : {a, b, grey, mono, screen})
    VXDestroyPixelImage(i);
}

TEST_F(PixelImages, BitsAreCopiedWithinTheSize) {
  VXPixelImage *picture = VXCreatePixelImageEx(nullptr, 2, 2, 32, 1, 0);
  ASSERT_NE(picture, nullptr);
  // The image holds 2 rows of 8 bytes, 16 in all, so the buffer has 17 bytes and the oversized
  // call still reads memory it owns.
  std::vector<uint8_t> data(size_t(picture->size) + 1, 0xAB);
  VXSetPixelImageBits(picture, data.data(), picture->size + 1); // one byte too many
  // A copy that is too long is refused whole rather than cut to fit, so the first byte is still
  // the zero of a new image.
  EXPECT_EQ(reinterpret_cast<uint8_t *>(*picture->bits)[0], 0);
  VXSetPixelImageBits(picture, data.data(), 4); // a shorter copy keeps the size
  EXPECT_EQ(picture->size, 16);
  EXPECT_EQ(reinterpret_cast<uint8_t *>(*picture->bits)[3], 0xAB);
  EXPECT_EQ(reinterpret_cast<uint8_t *>(*picture->bits)[4], 0);
  VXDestroyPixelImage(picture);
}

TEST_F(PixelImages, AnImageShownElsewhereLeavesTheDefaultImage) {
  EXPECT_EQ(VXGetWindowImage(window), image);
  EXPECT_EQ(image->window, window);
  VXPixelImage *second = VXCreatePixelImageEx(nullptr, 30, 30, 32, 1, 0);
  VXWindow *other = VXCreateOffScreenWindow(second, 0, nullptr);
  ASSERT_NE(other, nullptr);
  // The call returns the image the window showed before. An image belongs to one window at a time,
  // so the first window falls back to the default image and second is left without a window.
  EXPECT_EQ(VXSetWindowImage(other, image), second); // taken from the first window
  EXPECT_EQ(image->window, other);
  EXPECT_EQ(VXGetWindowImage(window), VXDefaultPixelImage());
  EXPECT_EQ(second->window, nullptr);
  EXPECT_EQ(VXSetWindowImage(window, image), VXDefaultPixelImage()); // and back
  EXPECT_EQ(VXGetWindowImage(other), VXDefaultPixelImage());
  // VXRectDispatch takes no window and draws into the current one, so the window must be made
  // current before painting.
  VXSetWindow(window);
  Rect r = {0, 0, 10, 10};
  VXRectDispatch(&r, kVXVerbPaint); // the window draws into its image again
  // The mask drops the top byte of the 32-bit pixel, which carries no colour, and leaves black as
  // 0.
  EXPECT_EQ(reinterpret_cast<uint32_t *>(*image->bits)[0] & 0xFFFFFF, 0u);
  VXDestroyWindow(other);
  // No window has shown second since the first swap, so it is destroyed on its own.
  VXDestroyPixelImage(second);
  EXPECT_EQ(VXGetWindowImage(nullptr), nullptr);
}

} // namespace
