// DirSpecsTest.cpp - what both programs' directory specs share: the empty
// spec and the text stored after the first word.
#include "foundation/DirSpecs.h"

#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the spec layout without any real folder: a 4-byte word followed by a terminated text.
// FailureOff turns simulated allocation failure off when a test ends, even if an ASSERT leaves it
// early, so later tests can allocate.
struct FailureOff {
  ~FailureOff() { SetAllocFailure(0, false); }
};

TEST(DirSpecs, EmptySpecIsAZeroWordAndAnEmptyText) {
  DirSpec spec = CreateDirSpec(nullptr);
  ASSERT_NE(spec, nullptr);
  ASSERT_EQ(SizeOfHandle(spec), 5);
  EXPECT_EQ(std::string(*spec, 5), std::string(5, '\0'));
  MemFree(spec);

  FailureOff off;
  SetAllocFailure(1, true);
  EXPECT_EQ(CreateDirSpec(nullptr), nullptr);
}

TEST(DirSpecs, SetDirSpecPathKeepsTheWordAndReplacesTheRest) {
  FailureOff off;
  DirSpec spec = CreateDirSpec(nullptr);
  ASSERT_NE(spec, nullptr);
  std::memcpy(*spec, "WORD", 4);
  ASSERT_EQ(SetDirSpecPath(spec, "A long text that grows the spec"), noErr);
  // The shorter text comes second so that the handle has to shrink to 10 bytes, with no tail of
  // the long text left.
  ASSERT_EQ(SetDirSpecPath(spec, "Other"), noErr);
  EXPECT_EQ(SizeOfHandle(spec), 4 + 6);
  EXPECT_EQ(std::string(*spec, 4), "WORD");
  EXPECT_STREQ(*spec + 4, "Other");

  SetAllocFailure(1, true);
  // 5000 characters cannot fit in the 10-byte handle, so growing it runs into the failure.
  EXPECT_EQ(SetDirSpecPath(spec, std::string(5000, 'x').c_str()), kStatusNoMemory);
  SetAllocFailure(0, false);
  EXPECT_STREQ(*spec + 4, "Other"); // unchanged

  EXPECT_EQ(SetDirSpecPath(spec, nullptr), kStatusParam);
  EXPECT_EQ(SetDirSpecPath(nullptr, "x"), kStatusParam);
  EXPECT_STREQ(*spec + 4, "Other");
  MemFree(spec);
}

} // namespace
