// PixelImagesWinTest.cpp - the Windows program's pixel images: GDI bitmaps and DIB sections, the standard colour tables, and BMP data read field by field, with the sizes and kinds it refuses.
#include "framework/draw/PixelImages.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"

#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// --- A tiny BMP writer ---------------------------------------------------------------------

struct BMPSpec {
  // A spec left as declared describes a 1 x 1 picture, 24 bits deep and uncompressed, but with no
  // stored rows, so a test sets the fields its case is about and supplies the rows itself.
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  // Used twice by makeBMP: it is the size written into the header and also the number of header
  // bytes put out, so 12 cuts the header short and 108 lengthens it.
  uint32_t headerSize = 40;
  // Written for both axes. 3780 pixels per metre x 0.0254 metres per inch = 96.01, which reads
  // back as 96 dots per inch.
  int32_t pelsPerMeter = 3780;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint8_t> rows;      // as stored, rows padded to 4 bytes
  // When false, the data starts at the information header, without the 14 bytes that begin with
  // BM.
  bool fileHeader = true;
};

// Lays out the file header, information header, palette and rows in that order. Nothing is checked
// against anything else: rows may be too short for the stated size and the fields may contradict
// each other, which is what the tests of refused and short data rely on.
std::vector<uint8_t> makeBMP(const BMPSpec &s) {
  std::vector<uint8_t> out;
  if (s.fileHeader) {
    out.resize(14);
    out[0] = 'B';
    out[1] = 'M';
    // Offset of the pixel data from the start of the file. With a 40-byte header and two palette
    // entries it is 14 + 40 + 8 = 62. The other fields of the file header stay zero.
    WriteLE32(&out[10], uint32_t(14 + s.headerSize + 4 * s.palette.size()));
  }
  // The fields of a 40-byte header, then as many bytes as the header's
  // size says (zeros past 40, a cut header below it).
  std::vector<uint8_t> header(std::max<size_t>(s.headerSize, 40));
  uint8_t *h = header.data();
  WriteLE32(h, s.headerSize);
  WriteLE32(h + 4, uint32_t(s.width));
  // The cast keeps the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and still
  // means two rows stored top-down.
  WriteLE32(h + 8, uint32_t(s.height));
  WriteLE16(h + 12, s.planes);
  WriteLE16(h + 14, s.bitCount);
  WriteLE32(h + 16, s.compression);
  WriteLE32(h + 24, uint32_t(s.pelsPerMeter));
  WriteLE32(h + 28, uint32_t(s.pelsPerMeter));
  WriteLE32(h + 32, uint32_t(s.palette.size()));
  // The buffer has at least 40 bytes, so the fixed offsets above are in range even for a 12-byte
  // header; the cut to the stated size happens here.
  out.insert(out.end(), header.begin(), header.begin() + s.headerSize);
  for (uint32_t c : s.palette) {
    // A palette entry is stored blue first with a zero fourth byte: 0x112233 becomes 33 22 11 00.
    const uint8_t quad[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    out.insert(out.end(), quad, quad + 4);
  }
  out.insert(out.end(), s.rows.begin(), s.rows.end());
  return out;
}

// Reads BMP bytes through a handle stream.
VXErrorCode readImage(const std::vector<uint8_t> &bytes, bool withFileHeader, VXPixelImage **image,
                      Point *resolution = nullptr) {
  Handle h = AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size()));
  Stream *stream = nullptr;
  EXPECT_EQ(CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(h), &stream), noErr);
  const VXErrorCode err = VXReadPixelImage(stream, withFileHeader, 0, resolution, image);
  // The stream goes before the handle because it was opened on that handle's data. The error code
  // is already held in err, so the clean-up cannot change what is returned.
  DisposeStream(stream);
  MemFree(h);
  return err;
}

// Returns a copy of the image's rows, padding included, so a test finds row n at n x row bytes.
// The block from VXGetPixelImageBits belongs to the caller and is freed here once copied.
std::vector<uint8_t> bitsOf(const VXPixelImage *image) {
  Ptr bits = VXGetPixelImageBits(nullptr, image);
  EXPECT_NE(bits, nullptr);
  const size_t size = size_t(VXPixelImageRowBytes(image)) * size_t(image->height);
  std::vector<uint8_t> out(reinterpret_cast<uint8_t *>(bits), reinterpret_cast<uint8_t *>(bits) + size);
  MemFreePtr(bits);
  return out;
}

// --- Reading BMP data ----------------------------------------------------------------------

TEST(WindowsBMP, BottomUpRowsAreReadTopRowFirst) {
  BMPSpec s;
  s.width = 3;
  s.height = 2;
  // Stored bottom-up: the file's first row is the picture's last. Pixels
  // are blue, green, red; each row is 9 bytes padded to 12.
  s.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,  // bottom row
            11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}; // top row
  VXPixelImage *image = nullptr;
  Point resolution = {0, 0};
  ASSERT_EQ(readImage(makeBMP(s), true, &image, &resolution), noErr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->depth, 24);
  EXPECT_EQ(VXPixelImageRowBytes(image), 12);
  const std::vector<uint8_t> bits = bitsOf(image);
  // The comparison stops at 9 bytes because the 3 bytes of padding in the image's rows are not
  // part of the picture. The second row therefore starts at 12, not 9.
  EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + 9),
            (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 12, bits.begin() + 21),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(resolution.v, 96); // 3780 pixels per metre
  EXPECT_EQ(resolution.h, 96);
  VXDestroyPixelImage(image);
}

// BMP rows are padded to 4 bytes, those of a monochrome bitmap to 2. At 16 pixels the stored rows
// have to be packed closer together; at 17 the 3 bytes needed come to 4 under either rule.
TEST(WindowsBMP, MonochromeRowsTakeTheImagesTwoByteLayout) {
  struct Case {
    const char *name;
    int32_t width;
    int32_t imageRowBytes;
  } const cases[] = {
      {"16 pixels: 4-byte rows in the file, 2 in the image", 16, 2},
      {"17 pixels: 4-byte rows in both", 17, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BMPSpec s;
    s.width = c.width;
    s.height = -2; // top-down
    s.bitCount = 1;
    s.palette = {0x000000, 0xFFFFFF}; // black ink on white: kept as it is
    // Two stored rows of 4 bytes, the same for both widths. At 16 pixels the bytes 80 00 are
    // padding; at 17 the top bit of 80 is a pixel.
    s.rows = {0xA5, 0x5A, 0x80, 0x00, 0x0F, 0xF0, 0x80, 0x00};
    VXPixelImage *image = nullptr;
    ASSERT_EQ(readImage(makeBMP(s), true, &image), noErr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 1);
    EXPECT_EQ(image->bits, nullptr); // a monochrome bitmap, not a section
    ASSERT_EQ(VXPixelImageRowBytes(image), c.imageRowBytes);
    const std::vector<uint8_t> bits = bitsOf(image);
    EXPECT_EQ(bits[0], 0xA5);
    EXPECT_EQ(bits[1], 0x5A);
    // The second row is looked up by the image's own row bytes. If the file's rows were copied
    // unchanged at 16 pixels, the byte here would be 0x80 rather than 0x0F.
    EXPECT_EQ(bits[size_t(c.imageRowBytes)], 0x0F);
    EXPECT_EQ(bits[size_t(c.imageRowBytes) + 1], 0xF0);
    // The other seven bits of this byte are padding, so the mask leaves them out of the
    // comparison.
    if (c.imageRowBytes == 4) {
      EXPECT_EQ(bits[2] & 0x80, 0x80); // the seventeenth pixel
    }
    VXDestroyPixelImage(image);
  }
}

TEST(WindowsBMP, WhiteOnBlackMonochromeIsInvertedOnceImagesAreSetUp) {
  BMPSpec s;
  s.width = 8;
  s.height = 1;
  s.bitCount = 1;
  s.palette = {0xFFFFFF, 0x000000}; // bit 0 white, bit 1 black
  s.rows = {0xF0, 0, 0, 0};
  // Has to come before the read, since the inversion is expected once images are set up. The
  // stored 0xF0 is four black pixels, then four white; with set bits meaning white, the same
  // picture is 0x0F.
  VXInitPixelImages();
  VXPixelImage *image = nullptr;
  ASSERT_EQ(readImage(makeBMP(s), true, &image), noErr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(bitsOf(image)[0], 0x0F); // a monochrome bitmap's set bits are white
  VXDestroyPixelImage(image);
}

// The palette starts at 14 + 108 = 122. If it were read straight after the first 40 header bytes,
// the zeros there would be taken for colours and entry 1 would come out black.
TEST(WindowsBMP, ALongerInformationHeaderIsSkippedBeforeThePalette) {
  BMPSpec s;
  s.headerSize = 108; // 68 bytes past the 40 that are read
  s.width = 2;
  s.height = 1;
  s.bitCount = 8;
  s.palette = {0x112233, 0x445566};
  s.rows = {1, 0, 0, 0};
  VXPixelImage *image = nullptr;
  ASSERT_EQ(readImage(makeBMP(s), true, &image), noErr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(bitsOf(image)[0], 1);
  // GetDIBColorTable reads the table of the section selected into a device context, so a memory
  // context is made for it. The old object is selected back before the context is deleted, which
  // leaves the bitmap free to be destroyed with its image.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(image->bitmap));
  RGBQUAD colours[2] = {};
  EXPECT_EQ(GetDIBColorTable(dc, 0, 2, colours), 2u);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(colours[1].rgbRed, 0x44);
  EXPECT_EQ(colours[1].rgbBlue, 0x66);
  VXDestroyPixelImage(image);
}

// Starts from a 1 x 1 picture of 24 bits, whose row is 3 bytes padded to 4, and spoils one thing
// per case. The oversized cases still carry just that one row, yet the wrong file type is expected
// and not the end of file.
TEST(WindowsBMP, RefusedDataGivesTheWrongFileTypeAndNoImage) {
  auto base = [] {
    BMPSpec s;
    s.width = 1;
    s.height = 1;
    s.rows = {0, 0, 0, 0};
    return s;
  };
  struct Case {
    const char *name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(BMPSpec &);
    bool breakMagic;
  } const cases[] = {
      {"run-length compression", [](BMPSpec &s) { s.compression = 1; }, false},
      {"two planes", [](BMPSpec &s) { s.planes = 2; }, false},
      {"no BM", [](BMPSpec &) {}, true},
      {"width over 32767", [](BMPSpec &s) { s.width = 32768; }, false},
      {"height over 32767", [](BMPSpec &s) { s.height = 40000; }, false},
      {"top-down height over 32767", [](BMPSpec &s) { s.height = -32768; }, false},
      {"width 0", [](BMPSpec &s) { s.width = 0; }, false},
      {"negative width", [](BMPSpec &s) { s.width = -5; }, false},
      {"height 0", [](BMPSpec &s) { s.height = 0; }, false},
      {"16 bits per pixel", [](BMPSpec &s) { s.bitCount = 16; }, false},
      {"2 bits per pixel", [](BMPSpec &s) { s.bitCount = 2; }, false},
      {"0 bits per pixel", [](BMPSpec &s) { s.bitCount = 0; }, false},
      // 131068 bytes a row x 32767 rows: 4.3 GB, more than a 32-bit count.
      {"rows x row bytes overflow", [](BMPSpec &s) { s.width = 32767; s.height = 32767; s.bitCount = 32; }, false},
      {"a short information header", [](BMPSpec &s) { s.headerSize = 12; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BMPSpec s = base();
    c.change(s);
    std::vector<uint8_t> bytes = makeBMP(s);
    // The spec has no field for the BM mark, so this case changes the finished bytes.
    if (c.breakMagic)
      bytes[0] = 'X';
    // Starts as a non-null value that is never dereferenced, so the null check below shows that
    // the reader itself cleared the result.
    VXPixelImage *image = reinterpret_cast<VXPixelImage *>(1);
    EXPECT_EQ(readImage(bytes, true, &image), kVXErrWrongFileType);
    EXPECT_EQ(image, nullptr);
  }
}

TEST(WindowsBMP, ShortDataGivesTheReadErrorAndNoImage) {
  BMPSpec s;
  s.width = 4;
  s.height = 4;
  // One row is 4 x 3 = 12 bytes and there are four. The 20 bytes given end 8 bytes into the second
  // row, after the headers have been accepted.
  s.rows = std::vector<uint8_t>(20, 7); // 48 bytes are needed
  // Taken before both failing reads and compared after them, so a stream, handle or half-made
  // image left behind by either one shows up as a difference.
  const int64_t before = CountLiveAllocations();
  VXPixelImage *image = nullptr;
  EXPECT_EQ(readImage(makeBMP(s), true, &image), kStatusEndOfFile);
  EXPECT_EQ(image, nullptr);
  std::vector<uint8_t> header = makeBMP(s);
  // 14 bytes of file header and 16 of the 40 information header bytes remain.
  header.resize(30); // ends inside the information header
  EXPECT_EQ(readImage(header, true, &image), kStatusEndOfFile);
  EXPECT_EQ(CountLiveAllocations(), before);
}

TEST(WindowsBMP, TheProgramsTickTilesLoadFromItsBitmapResource) {
  VXPixelImage *tiles = VXLoadPixelImageResource(8000);
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->width, 45); // five 9 x 9 tiles
  EXPECT_EQ(tiles->height, 9);
  EXPECT_EQ(tiles->depth, 1);
  VXDestroyPixelImage(tiles);
  EXPECT_EQ(VXLoadPixelImageResource(8999), nullptr);
}

// --- Making images -------------------------------------------------------------------------

TEST(WindowsPixelImages, DepthZeroIsTheScreensWithThirtyTwoTakenAsTwentyFour) {
  VXPixelImage *image = VXCreatePixelImageEx(nullptr, 10, 10, 0, 0);
  ASSERT_NE(image, nullptr);
  HDC screen = GetDC(nullptr);
  // The expected depth is taken from the screen at run time, so the test does not depend on the
  // display mode. The screen's context is shared and has to be released, not deleted.
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(image->depth, bits == 32 ? 24 : bits);
  EXPECT_NE(image->bits, nullptr);
  // A new image is white.
  EXPECT_EQ(bitsOf(image)[0], 0xFF);
  VXDestroyPixelImage(image);
}

// In the standard 256-colour table the cube starts at 16, with red counting by 36, green by 6 and
// blue by 1, in steps of 0x33. Entry 16 + 180 + 12 + 1 = 209 is therefore red 5, green 2, blue 1:
// 0xFF6633. The grey tables run downwards from white, so entry 1 of 16 is 255 - 17 = 0xEE.
TEST(WindowsPixelImages, ColourTablesAreTheStandardOnesOrAGreyRampFromWhite) {
  struct Case {
    const char *name;
    int16_t depth;
    uint8_t standard;
    int entry;
    uint32_t rgb;
  } const cases[] = {
      {"4-bit standard: red third", 4, 1, 2, 0xFF0000},
      {"4-bit standard: dark teal", 4, 1, 14, 0x008080},
      {"8-bit standard: the 16 first", 8, 1, 5, 0xFFFF00},
      {"8-bit standard: the cube", 8, 1, 16 + 36 * 5 + 6 * 2 + 1, 0xFF6633},
      {"8-bit standard: the grey ramp last", 8, 1, 255, 0xEEEEEE},
      {"4-bit grey: steps of 17", 4, 0, 1, 0xEEEEEE},
      {"8-bit grey: white first", 8, 0, 0, 0xFFFFFF},
      {"8-bit grey: steps of 1", 8, 0, 1, 0xFEFEFE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VXPixelImage *image = VXCreatePixelImageEx(nullptr, 4, 4, c.depth, c.standard);
    ASSERT_NE(image, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(image->bitmap));
    RGBQUAD quad = {};
    EXPECT_EQ(GetDIBColorTable(dc, UINT(c.entry), 1, &quad), 1u);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Puts the channels together by name as 0x00RRGGBB, because RGBQUAD holds them blue first.
    EXPECT_EQ(uint32_t(quad.rgbRed) << 16 | uint32_t(quad.rgbGreen) << 8 | quad.rgbBlue, c.rgb);
    VXDestroyPixelImage(image);
  }
  EXPECT_EQ(gVXStdColorTable16[0], 0xFFFFFFu);
  EXPECT_EQ(gVXStdColorTable256[15], gVXStdColorTable16[15]);
}

TEST(WindowsPixelImages, BitsAreCopiedWithinTheImageOnly) {
  VXPixelImage *mono = VXCreatePixelImageEx(nullptr, 16, 2, 1, 0);
  VXPixelImage *colour = VXCreatePixelImageEx(nullptr, 2, 2, 24, 0);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(colour, nullptr);
  const uint8_t pattern[16] = {0x12, 0x34, 0x56, 0x78, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // Two rows of 2 bytes make 4. A count of 5 is refused as a whole, not cut to 4, so the first
  // byte is still the white of a new image.
  VXSetPixelImageBits(mono, pattern, 5); // 4 bytes in all: refused
  EXPECT_EQ(bitsOf(mono)[0], 0xFF);
  VXSetPixelImageBits(mono, pattern, 4);
  EXPECT_EQ(bitsOf(mono), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
  // A count below the image's size is accepted and copies that many bytes. The image has 2 rows of
  // 8 bytes; byte 3 stays 0xFF although the pattern holds 0x78 there.
  VXSetPixelImageBits(colour, pattern, 3); // the first pixel; the rest stays white
  const std::vector<uint8_t> bits = bitsOf(colour);
  EXPECT_EQ(bits[0], 0x12);
  EXPECT_EQ(bits[3], 0xFF);
  EXPECT_EQ(VXCreatePixelImageEx(nullptr, 10, 10, 2, 0), nullptr); // no 2-bit images
  EXPECT_EQ(VXCreatePixelImageEx(nullptr, 0, 10, 8, 0), nullptr);
  VXDestroyPixelImage(mono);
  VXDestroyPixelImage(colour);
}

} // namespace
