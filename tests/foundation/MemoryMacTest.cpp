// MemoryMacTest.cpp - the wrappers over the Memory Manager's own handles,
// and the Memory Manager's locking, purging and handle checks under them.
#include "foundation/Memory.h"

#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies, resizes, locks and purges Memory Manager handles and checks the status after each step,
// either from the return value or from MemError right after the call. macContents reads as many
// bytes as the handle's size, so embedded zeros count, and it reads through the handle, so it
// cannot take a null one.
std::string macContents(MacHandle h) { return std::string(*h, size_t(MacGetHandleSize(h))); }

TEST(MemoryMac, CopiesAndAppends) {
  MacHandle h = nullptr;
  ASSERT_EQ(MacPtrToHand("abc", &h, 3), noErr);
  EXPECT_EQ(macContents(h), "abc");
  ASSERT_EQ(MacPtrAndHand("de", h, 2), noErr);
  EXPECT_EQ(macContents(h), "abcde");

  MacHandle copy = h;
  // MacHandToHand replaces the handle in its argument: copy goes in as an alias of h and comes out
  // as a separate handle, so the later change to "xy" leaves h at "abcde".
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

TEST(MemoryMac, LockedHandlesStayInPlace) {
  int live = StandinLiveMacHandles();
  MacHandle h = nullptr;
  ASSERT_EQ(MacPtrToHand("abcd", &h, 4), noErr);
  MacHLock(h);
  Ptr data = *h;
  MacSetHandleSize(h, 2);
  EXPECT_EQ(MemError(), noErr);
  MacSetHandleSize(h, 4); // back within its block
  EXPECT_EQ(MemError(), noErr);
  MacSetHandleSize(h, 1 << 16); // would have to move
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h, data);
  EXPECT_EQ(macContents(h), "abcd");
  EmptyHandle(h);
  EXPECT_EQ(MemError(), memPurErr);
  HPurge(h);
  StandinPurgeMemory(); // locked: never purged
  EXPECT_EQ(macContents(h), "abcd");

  MacHUnlock(h);
  MacSetHandleSize(h, 1 << 16);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(std::string(*h, 4), "abcd");
  // The purgeable mark set while the handle was locked still holds, so this purge empties it.
  StandinPurgeMemory();
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(MacGetHandleSize(h), 0);
  MacHandle copy = h;
  // A purged handle is still live but has no data: its size is 0, and copying it fails and leaves
  // the argument alone. ReallocateHandle gives it a new block, and it must still be disposed of.
  EXPECT_EQ(MacHandToHand(&copy), nilHandleErr);
  EXPECT_EQ(copy, h);
  ReallocateHandle(h, 3);
  EXPECT_EQ(MacGetHandleSize(h), 3);
  MacDisposeHandle(h);
  EXPECT_EQ(StandinLiveMacHandles(), live);
}

TEST(MemoryMac, ForeignAndNullHandlesAreRefused) {
  Ptr data = nullptr;
  // It has the shape of a handle, a pointer to a pointer, but the Memory Manager never made it.
  Handle foreign = &data;
  Handle framework = AllocHandle(nullptr, 4);
  for (Handle bad : {foreign, framework}) {
    SCOPED_TRACE(bad == foreign ? "foreign" : "framework handle");
    EXPECT_EQ(MacGetHandleSize(bad), 0);
    EXPECT_EQ(MemError(), memWZErr);
    MacSetHandleSize(bad, 8);
    EXPECT_EQ(MemError(), memWZErr);
    MacHLock(bad);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(MacPtrAndHand("x", bad, 1), memWZErr);
  }
  // Still 4 bytes: the refused resize to 8 changed nothing.
  EXPECT_EQ(SizeOfHandle(framework), 4);
  MemFree(framework);
  EXPECT_EQ(MacGetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
}

} // namespace
