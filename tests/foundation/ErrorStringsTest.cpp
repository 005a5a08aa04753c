// ErrorStringsTest.cpp - the texts of status codes, in both programs.
#include "foundation/ErrorStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up status codes and checks both results of the call: the caller's buffer when a text
// exists, and null with an emptied buffer when none does. Where the two programs use different
// codes for one text, VX_WINDOWS picks the code. The last test goes through the whole table.
TEST(ErrorStrings, GivesTheTextOfEachCodeThatHasOne) {
  static const struct {
    VXErrorCode code;
    const char *text;
  } kCases[] = {
      {kStatusNotFound, "File not found."},
      {kStatusAccessDenied, "Access to file was denied."},
      {kStatusEndOfFile, "Read past end of file."},
      {kStatusNoMemory, "Not enough memory available."},
      {kStatusParam, "Illegal parameter."},
      {kVXErrWrongFileType, "Wrong file type."},
      {kVXErrDamagedFile, "File is damaged or contains invalid data."},
      {kVXErrTimedOut, "Communications operation has timed out."},
      {kVXErrNoData, "Communications socket has no data available."},
      {0x20002C95, "Invalid SSL handshake protocol."},
      {VX_WINDOWS ? 33 : -46, "Volume is Read Only."},
      {VX_WINDOWS ? 4104 : -30870, "No printer selected."},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.code);
    // Old contents in the buffer show that the lookup really overwrites it.
    char text[kErrorStringSize] = "stale";
    EXPECT_EQ(VXGetErrorString(c.code, text), text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(ErrorStrings, GivesNoTextForSuccessCancelAndUnknownCodes) {
  // 0x20002C96 lies one past a code that has a text, so a match on nearby codes would show up
  // here.
  static const VXErrorCode kCodes[] = {noErr, kStatusCancelled, kVXErrUnimplemented, -36,
                                       0x20002C96, 12345};
  for (VXErrorCode code : kCodes) {
    SCOPED_TRACE(code);
    char text[kErrorStringSize] = "stale";
    EXPECT_EQ(VXGetErrorString(code, text), nullptr);
    EXPECT_STREQ(text, "");
  }
}

TEST(ErrorStrings, EveryPlatformCodeOfTheTableHasAText) {
  for (int32_t i = 0; i < gErrorStringCount; ++i) {
    SCOPED_TRACE(gErrorStringTable[i].code);
    char text[kErrorStringSize];
    // Only the result is tested, so the buffer can start uninitialised.
    EXPECT_NE(VXGetErrorString(gErrorStringTable[i].code, text), nullptr);
  }
}

} // namespace
