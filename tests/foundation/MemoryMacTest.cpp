// MemoryMacTest.cpp - the wrappers over the Memory Manager's own handles.
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string macContents(MacHandle h) { return std::string(*h, size_t(MacGetHandleSize(h))); }

TEST(MemoryMac, CopiesAndAppends) {
  MacHandle h = nullptr;
  ASSERT_EQ(MacPtrToHand("abc", &h, 3), noErr);
  EXPECT_EQ(macContents(h), "abc");
  ASSERT_EQ(MacPtrAndHand("de", h, 2), noErr);
  EXPECT_EQ(macContents(h), "abcde");

  MacHandle copy = h;
  ASSERT_EQ(MacHandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  ASSERT_EQ(MacPtrToXHand("xy", copy, 2), noErr);
  EXPECT_EQ(macContents(copy), "xy");
  EXPECT_EQ(macContents(h), "abcde");

  MacSetHandleSize(h, 1);
  EXPECT_EQ(macContents(h), "a");
  EXPECT_EQ(MacPtrToHand(nullptr, &h, 4), kStatusParam);
  MacDisposeHandle(h);
  MacDisposeHandle(copy);

  MacHandle clear = MacNewHandleClear(4);
  EXPECT_EQ(macContents(clear), std::string(4, '\0'));
  MacDisposeHandle(clear);
}

} // namespace
