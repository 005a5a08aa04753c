// DateTimeMacTest.cpp - the time zone and file dates of the Mac program.
#include "foundation/DateTime.h"

#include "foundation/Ticks.h"

#include "standin/StandinFiles.h"
#include "tests/support/StandinVolume.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

uint32_t gFakeTicks = 0;
uint32_t fakeTicks() { return gFakeTicks; }

class MacFileTimesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(volume_.ok());
    std::ofstream(volume_.root() / "File") << "x";
    ASSERT_EQ(PathNameToFileSpec(nullptr, "Disk:File", &file_), 1);
    // A fixed zone and a clock that moves only when told to.
    SetTickSource(fakeTicks);
    // The counter is global and is not set back between tests; a step of 1000 is well beyond the
    // 60 ticks for which an offset stays cached.
    gFakeTicks += 1000; // past any offset cached by earlier tests
    StandinSetTimeZoneOffset(3600);
  }
  void TearDown() override {
    // The tick source and the zone outlive the fixture object, so both are put back for whatever
    // test runs next.
    SetTickSource(nullptr);
    StandinUseHostTimeZone();
  }

  StandinVolume volume_;
  FileSpec file_ = {};
};

TEST_F(MacFileTimesTest, TimeDifferenceIsAskedOncePerSecond) {
  int before = StandinCountTimeZoneQueries();
  EXPECT_EQ(VXGetGlobalTimeDifference(), 3600);
  StandinSetTimeZoneOffset(-7200);
  // This tests the edge of the cache: at exactly 60 ticks the old offset still holds, and the 61st
  // tick forces a new query.
  gFakeTicks += 60;
  EXPECT_EQ(VXGetGlobalTimeDifference(), 3600); // still the cached offset
  EXPECT_EQ(StandinCountTimeZoneQueries(), before + 1);
  gFakeTicks += 1;
  EXPECT_EQ(VXGetGlobalTimeDifference(), -7200);
  EXPECT_EQ(StandinCountTimeZoneQueries(), before + 2);
}

TEST_F(MacFileTimesTest, LegacyTimesRoundTrip) {
  // 3652 days are ten years of 365 days plus the leap days of 2004 and 2008.
  const uint32_t k2010Local = 3061152000u + 86400 * 3652; // 2011-01-01 in local time
  FileTimes set = {k2010Local, k2010Local + 60, k2010Local + 120};
  ASSERT_EQ(SetFileTimes(&file_, &set, kFileTimeCreation | kFileTimeModification |
                                           kFileTimeAccess),
            noErr);
  FileTimes got;
  ASSERT_EQ(GetFileTimes(&file_, &got), noErr);
  EXPECT_EQ(got.creation, set.creation);
  EXPECT_EQ(got.modification, set.modification);
  EXPECT_EQ(got.access, set.access);
  // The global form is an hour earlier: the zone is an hour east of GMT.
  FileTimes global;
  ASSERT_EQ(VXGetGlobalFileTimes(&file_, &global), noErr);
  EXPECT_EQ(global.creation, uint32_t(86400 * 3652 - 3600));

  // Only the chosen dates change.
  FileTimes other = {k2010Local + 1000, k2010Local + 2000, 0};
  ASSERT_EQ(SetFileTimes(&file_, &other, kFileTimeModification), noErr);
  ASSERT_EQ(GetFileTimes(&file_, &got), noErr);
  EXPECT_EQ(got.creation, set.creation);
  EXPECT_EQ(got.modification, other.modification);
  // With no date chosen the call has nothing to change and still succeeds.
  EXPECT_EQ(SetFileTimes(&file_, &other, 0), noErr);
}

TEST_F(MacFileTimesTest, AbsentDateStaysAbsent) {
  FileTimes none = {0, 0, 0};
  ASSERT_EQ(SetFileTimes(&file_, &none, kFileTimeCreation), noErr);
  FileTimes got;
  ASSERT_EQ(GetFileTimes(&file_, &got), noErr);
  EXPECT_EQ(got.creation, 0u); // not 0 + the zone's offset
  ASSERT_EQ(VXGetGlobalFileTimes(&file_, &got), noErr);
  EXPECT_EQ(got.creation, 0u);
}

TEST_F(MacFileTimesTest, MissingFileGivesZeroTimes) {
  FileSpec missing;
  ASSERT_EQ(PathNameToFileSpec(nullptr, "Disk:Missing", &missing), 1);
  // Nonzero starting values prove that the failing call itself writes the zeros.
  FileTimes got = {1, 2, 3};
  EXPECT_NE(GetFileTimes(&missing, &got), noErr);
  EXPECT_EQ(got.creation | got.modification | got.access, 0u);
  FileTimes set = {1, 2, 3};
  EXPECT_NE(VXSetGlobalFileTimes(&missing, &set, kFileTimeCreation), noErr);
}

TEST(MacFileMappedMemory, IsNotAvailable) {
  Handle h = reinterpret_cast<Handle>(&gFakeTicks);
  EXPECT_EQ(VXAllocFileMappedMemory(1 << 20, &h), kVXErrUnimplemented);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(VXDestroyFileMappedMemory(nullptr), kVXErrUnimplemented);
}

} // namespace
