// MemoryTest.cpp - pointer blocks, handles, editing, searching, unpacking and
// the allocation-failure seam.
#include "foundation/Memory.h"

#include "foundation/Signal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes pointer blocks and handles through allocation, resizing, locking, editing, searching and
// unpacking, then repeats much of it with allocations made to fail. Handles are usually built with
// handleOf, changed by a call and read back with contents. That reader gives an empty string for
// zero-size and invalid handles alike, so tests that need the difference also ask IsZeroSizeHandle
// or SizeOfHandle. SetAllocFailure is global state that must be switched off again, and
// CountLiveAllocations before and after a step shows leaks.
std::string contents(Handle h) {
  int32_t len = SizeOfHandle(h);
  return len > 0 ? std::string(*h, size_t(len)) : std::string();
}

Handle handleOf(const std::string &text) {
  return AllocHandleWithData(nullptr, text.data(), int32_t(text.size()));
}

// The destructor also runs when a failed ASSERT leaves the test early, so an armed failure does
// not reach the next test.
struct FailureOff {
  ~FailureOff() { SetAllocFailure(0, false); }
};

// A block of a big-endian unpacked length followed by a zlib stream.
std::vector<uint8_t> packedBlock(const std::string &text, uint32_t statedLength) {
  // compressBound gives the worst-case size for the buffer; compress then overwrites packedLen
  // with the real one, and the resize below trims the block to it.
  uLongf packedLen = compressBound(uLong(text.size()));
  std::vector<uint8_t> block(4 + packedLen);
  EXPECT_EQ(compress(block.data() + 4, &packedLen, reinterpret_cast<const Bytef *>(text.data()),
                     uLong(text.size())),
            Z_OK);
  block.resize(4 + packedLen);
  // The stated length is separate from the text so that a test can state a wrong one. A length of
  // 3003, 0x0BBB, is stored as the bytes 00 00 0B BB.
  block[0] = uint8_t(statedLength >> 24);
  block[1] = uint8_t(statedLength >> 16);
  block[2] = uint8_t(statedLength >> 8);
  block[3] = uint8_t(statedLength);
  return block;
}

TEST(Memory, PointerBlocksKeepTheirExactLength) {
  InitMemoryManager(0, 0);
  // SizeOfPtr must report the length asked for, not a rounded one, so the values sit on and around
  // 8 and 256. Length 0 still gives a real block.
  for (int32_t len : {0, 1, 7, 8, 255, 256, 257, 4000, 70000}) {
    SCOPED_TRACE(len);
    Ptr p = AllocPtr(nullptr, len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SizeOfPtr(p), len);
    EXPECT_EQ(GetPtrPool(p), gGenPool);
    MemFreePtr(p);
  }
  Ptr clear = AllocPtrClear(nullptr, 100);
  EXPECT_EQ(std::string(clear, 100), std::string(100, '\0'));
  Ptr copy = AllocPtrWithData(nullptr, "abc", 3);
  EXPECT_EQ(std::string(copy, 3), "abc");
  MemFreePtr(clear);
  MemFreePtr(copy);
  EXPECT_EQ(AllocPtr(nullptr, -1), nullptr);
  EXPECT_EQ(SizeOfPtr(nullptr), 0);
  MemFreePtr(nullptr);
}

TEST(Memory, FixedSizeBlocksComeFromTheirPool) {
  Pool pool = CreatePool(4096);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(AllocFSPtr(pool), nullptr); // no block size yet
  EXPECT_EQ(MemPoolSetBlockSizeFS(pool, 24), 1);
  EXPECT_EQ(MemPoolSetBlockSizeFS(nullptr, 24), 0);
  FSPtr block = AllocFSPtrClear(pool);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(SizeOfPtr(block), 24);
  EXPECT_EQ(GetPtrPool(block), pool);
  EXPECT_EQ(std::string(static_cast<char *>(block), 24), std::string(24, '\0'));
  // The pool goes first on purpose: the block stays allocated, reports no pool and must still be
  // freed by itself.
  DisposePool(pool);
  EXPECT_EQ(GetPtrPool(block), nullptr); // the block outlives its pool
  MemFreePtr(block);
}

TEST(Memory, ZeroSizeHandles) {
  Handle h = AllocHandle(nullptr, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SizeOfHandle(h), 0);
  EXPECT_TRUE(IsZeroSizeHandle(h));
  Handle self;
  // A zero-size handle still has readable data behind it: a placeholder made of the handle's own
  // value followed by a four-byte tag. SizeOfHandle reports 0 all the same.
  std::memcpy(&self, *h, sizeof self);
  EXPECT_EQ(self, h);
  uint32_t tag;
  std::memcpy(&tag, *h + sizeof(Handle), sizeof tag);
  EXPECT_EQ(tag, kZeroSizeHandleTag);

  ASSERT_TRUE(ResizeHandleEx(h, 3));
  EXPECT_FALSE(IsZeroSizeHandle(h));
  // Growing from zero size drops the placeholder: the three new bytes hold the 0xEB fill and none
  // of the old handle value or tag.
  EXPECT_EQ(contents(h), "\xEB\xEB\xEB");

  ASSERT_TRUE(ResizeHandle(h, 0));
  EXPECT_TRUE(IsZeroSizeHandle(h));
  EXPECT_EQ(SizeOfHandle(h), 0);

  // The clone must be a zero-size handle in its own right, not a handle with a copy of the
  // placeholder as its content.
  Handle clone = CloneHandle(nullptr, h);
  EXPECT_TRUE(IsZeroSizeHandle(clone));
  MemFree(clone);
  MemFree(h);
}

TEST(Memory, EightByteHandlesNeverReadAsZeroSize) {
  Handle plain = AllocHandle(nullptr, 8);
  Handle clear = AllocHandleClear(nullptr, 8);
  EXPECT_EQ(contents(plain), std::string(8, '\xEB'));
  EXPECT_EQ(contents(clear), std::string(8, '\0'));
  EXPECT_FALSE(IsZeroSizeHandle(plain));
  EXPECT_EQ(SizeOfHandle(plain), 8);

  // The placeholder's bytes written by hand into a live handle of the same
  // size do not make it a zero-size handle.
  Handle fake = AllocHandle(nullptr, int32_t(sizeof(Handle) + 4));
  std::memcpy(*fake, &fake, sizeof fake);
  std::memcpy(*fake + sizeof(Handle), &kZeroSizeHandleTag, 4);
  EXPECT_FALSE(IsZeroSizeHandle(fake));
  EXPECT_EQ(SizeOfHandle(fake), int32_t(sizeof(Handle) + 4));
  MemFree(plain);
  MemFree(clear);
  MemFree(fake);
}

TEST(Memory, InvalidHandlesAreRecognised) {
  // Invalid handles answer -1, which keeps them apart from zero-size handles, which answer 0. For
  // pointer blocks, null gives 0 instead.
  EXPECT_EQ(SizeOfHandle(nullptr), -1);
  Handle h = AllocHandle(nullptr, 4);
  MemFree(h);
  EXPECT_EQ(SizeOfHandle(h), -1); // stale
  char notAHandle[32] = {};
  EXPECT_EQ(SizeOfHandle(reinterpret_cast<Handle>(notAHandle)), -1);
  EXPECT_FALSE(IsZeroSizeHandle(h));
  EXPECT_EQ(ResizeHandleEx(h, 10), 0);
  EXPECT_EQ(CloneHandle(nullptr, h), nullptr);
  MemFree(h); // a second free does nothing
  MemFree(nullptr);
}

TEST(Memory, ResizeKeepsContentsAndLockedHandlesStayPut) {
  Handle h = handleOf("hello");
  ASSERT_TRUE(ResizeHandleEx(h, 100000));
  EXPECT_EQ(std::string(*h, 5), "hello");
  ASSERT_TRUE(ResizeHandleEx(h, 2));
  EXPECT_EQ(contents(h), "he");

  {
    HandleLockGuard lock(h);
    EXPECT_EQ(MemLockCount(h), 1u);
    Ptr where = *h;
    // 1 << 22 is 4194304 bytes, more than the block can take in place. A refused resize keeps both
    // the address and the contents, so pointers taken under the lock stay good.
    EXPECT_EQ(ResizeHandleEx(h, 1 << 22), 0); // would have to move
    EXPECT_EQ(*h, where);
    EXPECT_EQ(contents(h), "he");
    EXPECT_TRUE(ResizeHandleEx(h, 1)); // shrinking stays in place
    EXPECT_EQ(*h, where);
    EXPECT_TRUE(ResizeHandleEx(h, 2)); // and may grow back into its block
    EXPECT_EQ(*h, where);
  }
  EXPECT_EQ(MemLockCount(h), 0u);
  // The same size that was refused under the lock now succeeds, which shows that the lock was the
  // reason.
  EXPECT_TRUE(ResizeHandleEx(h, 1 << 22));
  EXPECT_EQ(ResizeHandleEx(h, -1), 0);
  MemFree(h);

  // This handle has no lock at all; the flag given at allocation alone forbids the move.
  Handle fixed = AllocHandleEx(nullptr, 4, kAllocHandle | kAllocNotMovable);
  EXPECT_EQ(ResizeHandleEx(fixed, 1 << 22), 0);
  MemFree(fixed);
}

TEST(Memory, LockCounts) {
  Handle h = AllocHandle(nullptr, 1);
  MemLock(h);
  MemLock(h);
  EXPECT_EQ(MemLockCount(h), 2u);
  SetHandleLocked(h, true); // already locked: no further lock
  EXPECT_EQ(MemLockCount(h), 2u);
  SetHandleLocked(h, false); // undoes every lock
  EXPECT_EQ(MemLockCount(h), 0u);
  // An unlock with no lock held leaves the count at 0 rather than wrapping round.
  MemUnlock(h);
  EXPECT_EQ(MemLockCount(h), 0u);
  {
    MemLock(h);
    HandleLockGuard keep(h); // was locked: leaves it locked
  }
  EXPECT_EQ(MemLockCount(h), 1u);
  MemFree(h);
}

TEST(Memory, MungeHandle) {
  struct Case {
    const char *name;
    std::string data;
    int32_t offset;
    const char *pattern;
    // With a pattern this is the pattern's length; without one it is the number of bytes to
    // replace at the offset, and -1 means up to the end.
    int32_t count;
    // Null and an empty string differ: null changes nothing and reports where the pattern is,
    // while "" with length 0 deletes the bytes.
    const char *repl; // null: find only
    int32_t replLen;
    // The position just after the replacement, or the position of the hit when only finding, or -1
    // on failure. In "xxabcxx" the pattern starts at 2, so find only gives 2 and replacing it with
    // "Z" gives 2 + 1 = 3.
    int32_t result;
    std::string after;
  } const cases[] = {
      {"replace found pattern", "xxabcxx", 0, "abc", 3, "Z", 1, 3, "xxZxx"},
      {"find only", "xxabcxx", 0, "abc", 3, nullptr, 0, 2, "xxabcxx"},
      {"search starts at offset", "abcabc", 1, "abc", 3, "Q", 1, 4, "abcQ"},
      {"pattern absent", "xxabcxx", 0, "abd", 3, "Z", 1, -1, "xxabcxx"},
      {"grow in the middle", "abcd", 1, nullptr, 2, "XYZW", 4, 5, "aXYZWd"},
      {"count to the end", "abcd", 1, nullptr, -1, "Z", 1, 2, "aZ"},
      {"insert at the end", "ab", 2, nullptr, 0, "cd", 2, 4, "abcd"},
      {"replace everything by nothing", "abcd", 0, nullptr, 4, "", 0, 0, ""},
      {"offset beyond the end", "ab", 3, nullptr, 0, "c", 1, -1, "ab"},
      {"negative offset", "ab", -1, nullptr, 0, "c", 1, -1, "ab"},
      {"count beyond the end", "abcd", 2, nullptr, 3, "c", 1, -1, "abcd"},
      {"into a zero-size handle", "", 0, nullptr, 0, "new", 3, 3, "new"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Handle h = handleOf(c.data);
    EXPECT_EQ(MungeHandle(h, c.offset, c.pattern, c.count, c.repl, c.replLen), c.result);
    EXPECT_EQ(contents(h), c.after);
    EXPECT_EQ(IsZeroSizeHandle(h), c.after.empty());
    MemFree(h);
  }

  Handle h = handleOf("abcdef");
  // kMungeZeros asks for zero bytes instead of copied data. The two bytes "bc" become three zeros,
  // so the result is 1 + 3 = 4 and the handle grows from six bytes to seven.
  EXPECT_EQ(MungeHandle(h, 1, nullptr, 2, kMungeZeros, 3), 4);
  EXPECT_EQ(contents(h), std::string("a\0\0\0def", 7));
  MemFree(h);
}

TEST(Memory, EditingHelpers) {
  Handle h = handleOf("abcde");
  // A count of -1 deletes to the end. The result is the offset where the deletion happened, so 0
  // would be a success and only a negative value is a failure.
  EXPECT_EQ(DeleteFromHandle(h, 2, -1), 2);
  EXPECT_EQ(contents(h), "ab");
  EXPECT_EQ(DeleteFromHandle(h, 3, 1), -1);
  EXPECT_EQ(InsertInHandle(h, 1, "XY", 2), 3);
  EXPECT_EQ(contents(h), "aXYb");
  EXPECT_EQ(InsertInHandle(h, -1, nullptr, 2), 6); // zeros at the end
  EXPECT_EQ(contents(h), std::string("aXYb\0\0", 6));
  // Replaces everything from offset 1 to the end with one byte, giving 1 + 1 = 2.
  EXPECT_EQ(SpliceHandleData(h, 1, -1, "-", 1), 2);
  EXPECT_EQ(contents(h), "a-");
  // AppendHandle and SetHandleContent answer 1 or 0 for success or failure, unlike the calls
  // above, which answer a position. Null data with a length adds zero bytes; null with length 0
  // succeeds and changes nothing.
  EXPECT_EQ(AppendHandle(h, "!", 1), 1);
  EXPECT_EQ(AppendHandle(h, nullptr, 0), 1);
  EXPECT_EQ(AppendHandle(h, nullptr, 1), 1);
  EXPECT_EQ(contents(h), std::string("a-!\0", 4));
  EXPECT_EQ(SetHandleContent(h, "xyz", 3), 1);
  EXPECT_EQ(contents(h), "xyz");
  EXPECT_EQ(SetHandleContent(h, nullptr, 2), 1);
  EXPECT_EQ(contents(h), std::string(2, '\0'));
  EXPECT_EQ(SetHandleContent(h, nullptr, 0), 1);
  EXPECT_TRUE(IsZeroSizeHandle(h));
  // From the handle's own bytes: they are kept even when the data moves.
  EXPECT_EQ(SetHandleContent(h, "0123456789", 10), 1);
  EXPECT_EQ(SetHandleContent(h, *h + 6, 3), 1);
  EXPECT_EQ(contents(h), "678");
  EXPECT_EQ(SetHandleContent(h, *h + 1, 5), 0); // runs past the data
  EXPECT_EQ(contents(h), "678");
  MemFree(h);
  EXPECT_EQ(AppendHandle(h, "x", 1), 0); // freed handle
}

TEST(Memory, QMemSearchFindsTheFirstHit) {
  // Long buffers take the skip-table path, short ones the plain scan; both
  // must agree.
  std::string longBuffer(600, '.');
  // The letters fill positions 100 to 103, so "bab" is found at 101, inside a run that begins with
  // a different letter. "xyz" fills 590 to 592, so "yz." matches at 591 with the dot after it.
  longBuffer.replace(100, 4, "abab");
  longBuffer.replace(590, 3, "xyz");
  struct Case {
    const char *name;
    std::string pattern, buffer;
    int32_t expected;
  } const cases[] = {
      {"empty pattern", "", "abc", 0},
      {"pattern longer than buffer", "abcd", "abc", -1},
      {"short hit", "bc", "abcbc", 1},
      {"short miss", "bd", "abcbc", -1},
      {"long buffer, overlapping prefix", "bab", longBuffer, 101},
      {"long buffer, near the end", "xyz", longBuffer, 590},
      {"long buffer, at the very end", std::string(".."), std::string(600, '.') + "..", 0},
      {"long buffer, last bytes", "yz.", longBuffer, 591},
      {"long buffer, miss", "abc", longBuffer, -1},
      {"long buffer, repeated last byte", "a.a", std::string(599, '.') + "a.a", 599},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QMemSearch(c.pattern.data(), int32_t(c.pattern.size()), c.buffer.data(),
                         int32_t(c.buffer.size())),
              c.expected);
  }
}

TEST(Memory, QMemFindOverlayPosReusesTheTail) {
  struct Case {
    const char *pattern;
    // The place in "abcd" where the pattern can be laid over matching bytes. "cdef" fits at 2
    // because "cd" is already there and only "ef" is new; "bc" is there whole at 1, so it is
    // exact; "xy" shares nothing and goes at the end, 4.
    int32_t expected;
    bool exact;
  } const cases[] = {{"cdef", 2, false}, {"bc", 1, true}, {"xy", 4, false}, {"", 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    // Starts as the opposite of the expected answer, so a call that never sets the flag fails the
    // test.
    bool exact = !c.exact;
    EXPECT_EQ(QMemFindOverlayPos(c.pattern, int32_t(std::strlen(c.pattern)), "abcd", 4, &exact),
              c.expected);
    EXPECT_EQ(exact, c.exact);
  }
}

TEST(Memory, ExpandDataBytes) {
  std::string text(3000, 'q');
  text += "end";
  std::vector<uint8_t> good = packedBlock(text, uint32_t(text.size()));
  // The length goes both ways: the packed size in, the unpacked size out. It must be set again
  // before each call.
  int32_t len = int32_t(good.size());
  Handle h = ExpandDataBytes(nullptr, good.data(), &len);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(len, int32_t(text.size()));
  EXPECT_EQ(contents(h), text);
  MemFree(h);

  // Empty content is a success and yields a zero-size handle, so a null result means failure and
  // nothing else.
  std::vector<uint8_t> empty = packedBlock("", 0);
  len = int32_t(empty.size());
  h = ExpandDataBytes(nullptr, empty.data(), &len);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(IsZeroSizeHandle(h));
  MemFree(h);

  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() / 2] ^= 0x55;
  // Keeps the four-byte length word and the first 16 bytes of the stream, so the stated length is
  // right but the data ends early.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 20);
  struct Case {
    const char *name;
    std::vector<uint8_t> block;
    // -1 means the block's real size, which is why the negative length case uses -5. Of the two
    // huge stated lengths, 0x7FFFFFF0 still fits in int32_t and 0x90000000 does not.
    int32_t blockLen;
  } const cases[] = {
      {"stated length too short", packedBlock(text, uint32_t(text.size() - 1)), -1},
      {"stated length too long", packedBlock(text, uint32_t(text.size() + 1)), -1},
      {"absurd stated length", packedBlock("ab", 0x7FFFFFF0u), -1},
      {"stated length beyond 31 bits", packedBlock("ab", 0x90000000u), -1},
      {"damaged stream", damaged, -1},
      {"truncated stream", truncated, -1},
      {"shorter than the length word", {0, 0, 0}, 3},
      {"negative block length", good, -5},
  };
  int64_t live = CountLiveAllocations();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    len = c.blockLen == -1 ? int32_t(c.block.size()) : c.blockLen;
    EXPECT_EQ(ExpandDataBytes(nullptr, c.block.data(), &len), nullptr);
    // A failure also sets the length to 0, so the caller is not left with the packed size.
    EXPECT_EQ(len, 0);
  }
  EXPECT_EQ(CountLiveAllocations(), live);

  FailureOff off;
  SetAllocFailure(1, false);
  len = int32_t(good.size());
  EXPECT_EQ(ExpandDataBytes(nullptr, good.data(), &len), nullptr);
  EXPECT_EQ(len, 0);
}

TEST(Memory, AllocFailureSeam) {
  FailureOff off;
  // The count names the allocation that fails: the first passes, the second is refused and the
  // third passes again.
  SetAllocFailure(2, false);
  Ptr first = AllocPtr(nullptr, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(AllocPtr(nullptr, 1), nullptr);
  Ptr third = AllocPtr(nullptr, 1);
  EXPECT_NE(third, nullptr); // once only
  SetAllocFailure(1, true);
  EXPECT_EQ(AllocPtr(nullptr, 1), nullptr);
  EXPECT_EQ(AllocHandle(nullptr, 1), nullptr);
  SetAllocFailure(0, false);
  Handle h = AllocHandle(nullptr, 1);
  EXPECT_NE(h, nullptr);
  MemFreePtr(first);
  MemFreePtr(third);
  MemFree(h);
}

// Each editing call either succeeds or fails with the handle unchanged, and
// nothing leaks, whichever allocation fails.
TEST(Memory, EditingFailsCleanlyAtEveryAllocation) {
  FailureOff off;
  // 40 bytes with the pattern at 20 to 22, which is why the expected munge result joins the parts
  // before 20 and from 23 on.
  const std::string original = std::string(20, 'o') + "PAT" + std::string(17, 'o');
  const std::string inserted(5000, 'i');
  struct Case {
    const char *name;
    // Takes lambdas without captures, so the data is passed in. Each turns its call's own kind of
    // result, a position or 1, into plain success or failure.
    bool (*edit)(Handle h, const std::string &data);
    std::string expected;
  } const cases[] = {
      {"insert",
       [](Handle h, const std::string &data) {
         return InsertInHandle(h, 10, data.data(), int32_t(data.size())) >= 0;
       },
       original.substr(0, 10) + inserted + original.substr(10)},
      {"munge with pattern",
       [](Handle h, const std::string &data) {
         return MungeHandle(h, 0, "PAT", 3, data.data(), int32_t(data.size())) >= 0;
       },
       original.substr(0, 20) + inserted + original.substr(23)},
      {"append",
       [](Handle h, const std::string &data) {
         return AppendHandle(h, data.data(), int32_t(data.size())) == 1;
       },
       original + inserted},
      {"clone and splice",
       [](Handle h, const std::string &data) {
         Handle copy = CloneHandle(nullptr, h);
         if (!copy)
           return false;
         // The splice works on the copy, and h is written only if that succeeded, so a failure in
         // the splice cannot touch h. The copy is freed either way.
         bool ok = SpliceHandleData(copy, 0, -1, data.data(), int32_t(data.size())) >= 0 &&
                   SetHandleContent(h, *copy, SizeOfHandle(copy)) == 1;
         MemFree(copy);
         return ok;
       },
       inserted},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // n selects which allocation inside the edit fails and rises until the edit gets through. An
    // edit that needs two allocations would fail at n = 1 and n = 2 and succeed at n = 3, which
    // ends the loop.
    for (int32_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      int64_t live = CountLiveAllocations();
      Handle h = handleOf(original);
      ASSERT_NE(h, nullptr);
      std::string before = contents(h);
      // Armed only after the handle and its saved contents exist, so the count starts with the
      // edit's own allocations, and switched off before the checks.
      SetAllocFailure(n, false);
      bool ok = c.edit(h, inserted);
      SetAllocFailure(0, false);
      EXPECT_EQ(contents(h), ok ? c.expected : before);
      MemFree(h);
      EXPECT_EQ(CountLiveAllocations(), live);
      if (ok)
        break;
      // Ends the test if the edit still fails at n = 10; otherwise the loop would never stop.
      ASSERT_LT(n, 10);
    }
  }
}

TEST(Memory, HandleAllocationFailsCleanly) {
  FailureOff off;
  // Enough handles that new handle records are needed too: whichever
  // allocation fails, exactly one handle is refused and nothing leaks.
  for (int32_t n : {1, 2, 3, 500, 1500, 2999}) {
    SCOPED_TRACE(n);
    int64_t live = CountLiveAllocations();
    std::vector<Handle> handles;
    SetAllocFailure(n, false);
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
      // Every third handle is zero-size, so both kinds take their turn at the failing allocation:
      // 1000 of them against 2000 handles of 16 bytes.
      Handle h = AllocHandle(nullptr, i % 3 == 0 ? 0 : 16);
      if (h)
        handles.push_back(h);
      else
        ++refused;
    }
    SetAllocFailure(0, false);
    EXPECT_EQ(refused, 1);
    for (Handle h : handles)
      MemFree(h);
    EXPECT_EQ(CountLiveAllocations(), live);
  }
}

TEST(Memory, TryAllocSignalsNoMemory) {
  FailureOff off;
  Ptr block = static_cast<Ptr>(TryAlloc(nullptr, 10, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(SizeOfPtr(block), 10);
  MemFreePtr(block);
  Handle h = static_cast<Handle>(TryAlloc(nullptr, 4, kTryAllocHandle | kTryAllocZeroFill));
  EXPECT_EQ(contents(h), std::string(4, '\0'));
  MemFree(h);

  SetAllocFailure(1, false);
  EXPECT_EQ(TryAlloc(nullptr, 10, 0), nullptr); // no catch: null comes back

  bool reached = false;
  SetAllocFailure(1, false);
  // Under CatchSignals a failed TryAlloc does not return. Control leaves the lambda at once, so
  // reached stays false and the error code becomes the result of CatchSignals.
  VXErrorCode err = CatchSignals([&] {
    (void)TryAlloc(nullptr, 10, kTryAllocHandle);
    reached = true;
  });
  EXPECT_EQ(err, kStatusNoMemory);
  EXPECT_FALSE(reached);
}

} // namespace
