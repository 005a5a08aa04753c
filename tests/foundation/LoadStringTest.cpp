// LoadStringTest.cpp - VXLoadString over the program's own error texts, in
// both programs: the Mac program's 'STR#' 8000 and the Windows program's
// string table entries 8000-8038.
#include "foundation/StringBlocks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads each error text by list number and one-based index, then asks for entries that do not
// exist and expects an empty string. Both tests are driven by tables and compare the pointer
// VXLoadString returns. The platform matters only for index 0, whose expected answer depends on
// VX_WINDOWS.
constexpr int16_t kErrorTexts = 8000;

TEST(LoadString, ReadsEveryErrorText) {
  // Order carries the meaning here: entry k - 1 is the text for index k, so a line added in the
  // middle shifts all later ones.
  static const char *const kTexts[] = {
      "Invalid volume or drive specification.",
      "Access to file was denied.",
      "Read past end of file.",
      "Negative file position.",
      "Invalid directory specification.",
      "File not found.",
      "File already exists.",
      "File is not open.",
      "File is already open.",
      "File is in use.",
      "Disk or volume is full.",
      "Illegal parameter.",
      "Not enough memory available.",
      "File is too old.",
      "File was created using a newer version of the software.",
      "Wrong file type.",
      "Path name too long.",
      "No associated application.",
      "File is damaged or contains invalid data.",
      "Bad file signature.",
      "File leader is missing.",
      "Unrecognizable printer information.",
      "Print driver is not open.",
      "No printer selected.",
      "Communications socket is not valid.",
      "Communications socket is not in the required state.",
      "Writing to closed communications socket.",
      "Communications operation has timed out.",
      "Communications socket has no data available.",
      "Communications socket has been closed from the other side.",
      "Unable to reset connected communications socket.",
      "The TCP/IP address is not valid.",
      "Communications sub-system already open.",
      "Received more data from socket than buffer can accomodate.",
      "Proxy server returned a failure status code.",
      "Proxy server returned a success status code, but contains unexpected fields.",
      "Invalid SSL record header.",
      "Invalid SSL handshake protocol.",
      "Volume is Read Only.",
  };
  // There are 39 texts, so k runs from 1 to 39. On Windows, index 1 is string table entry 8000 and
  // index 39 is entry 8038.
  for (int k = 1; k <= int(std::size(kTexts)); ++k) {
    SCOPED_TRACE(k);
    char text[256];
    EXPECT_STREQ(VXLoadString(kErrorTexts, int16_t(k), text), kTexts[k - 1]);
  }
}

TEST(LoadString, MissingTextsAreEmpty) {
  // Index 0 names the single text 8000: no such resource on the Mac; on
  // Windows it is string table entry 8000 itself, the list's first item.
  const char *const kIndexZero = VX_WINDOWS ? "Invalid volume or drive specification." : "";
  static const struct {
    const char *name;
    int16_t id;
    // Index 40 is the first one past the list. The last two rows guard the arithmetic on Windows,
    // where entry = id + index - 1: 32767 with 2 gives 32768, beyond int16_t, and -1 with 5 gives
    // 3, a plausible entry number.
    int16_t index;
  } kCases[] = {
      {"item past the end", kErrorTexts, 40},
      {"far past the end", kErrorTexts, 32767},
      {"missing list", 8100, 1},
      {"list number at the top", 32767, 2},
      {"negative list number", -1, 5},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand so that a call which returned the buffer without writing to it would show
    // "stale" instead of an empty string.
    char text[256] = "stale";
    EXPECT_STREQ(VXLoadString(c.id, c.index, text), "");
  }
  char text[256] = "stale";
  EXPECT_STREQ(VXLoadString(kErrorTexts, 0, text), kIndexZero);
}

} // namespace
