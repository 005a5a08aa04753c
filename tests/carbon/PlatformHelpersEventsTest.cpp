// PlatformHelpersEventsTest.cpp - reading many Carbon event parameters in
// one call (BulkGetEventParams) through the shared Carbon Event Manager.
#include "foundation/PlatformHelpers.h"

#include "carbon/core/CarbonCore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets a fresh mouse-down event, sets parameters on it one at a time, then reads them
// back through a single BulkGetEventParams call. That call takes a type and destination for the
// direct object, then pairs of name and destination closed by a 0 name.
class BulkEventParams : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &event_), noErr);
  }
  void TearDown() override { ReleaseEvent(event_); }
  EventRef event_ = nullptr;
};

TEST_F(BulkEventParams, ReadsTheDirectObjectAndEachNamedParameter) {
  // A made-up address, compared but not dereferenced here. It needs more than 32 bits, so a copy
  // cut to four bytes would give 0x34567890 and fail the comparison.
  WindowRef window = reinterpret_cast<WindowRef>(0x1234567890);
  // Point holds v before h, so this is v = 10, h = 20.
  Point where = {10, 20};
  UInt32 modifiers = 0x100;
  ASSERT_EQ(SetEventParameter(event_, kEventParamDirectObject, typeWindowRef, sizeof window,
                              &window),
            noErr);
  ASSERT_EQ(SetEventParameter(event_, kEventParamMouseLocation, typeQDPoint, sizeof where, &where),
            noErr);
  ASSERT_EQ(SetEventParameter(event_, kEventParamKeyModifiers, typeUInt32, sizeof modifiers,
                              &modifiers),
            noErr);
  WindowRef gotWindow = nullptr;
  Point gotWhere = {0, 0};
  UInt32 gotModifiers = 0;
  EXPECT_EQ(BulkGetEventParams(event_, typeWindowRef, &gotWindow, kEventParamMouseLocation,
                               &gotWhere, kEventParamKeyModifiers, &gotModifiers, 0),
            noErr);
  EXPECT_EQ(gotWindow, window) << "a window parameter is pointer-sized";
  EXPECT_EQ(gotWhere.v, 10);
  EXPECT_EQ(gotWhere.h, 20);
  EXPECT_EQ(gotModifiers, 0x100u);
}

TEST_F(BulkEventParams, AMissingParameterIsZeroFilledAndAnswered) {
  UInt32 modifiers = 7;
  ASSERT_EQ(SetEventParameter(event_, kEventParamKeyModifiers, typeUInt32, 4, &modifiers), noErr);
  // Starts nonzero so that the zero fill is visible.
  Point where = {-1, -1};
  UInt32 got = 0;
  // The 0 type and null destination ask for no direct object.
  EXPECT_EQ(BulkGetEventParams(event_, 0, nullptr, kEventParamKeyModifiers, &got,
                               kEventParamMouseLocation, &where, 0),
            eventParameterNotFoundErr);
  EXPECT_EQ(got, 7u);
  EXPECT_EQ(where.v, 0);
  EXPECT_EQ(where.h, 0);

  // With all bits set, a zero fill like the one above would show.
  UInt32 unknown = 0xFFFFFFFF;
  EXPECT_NE(BulkGetEventParams(event_, 0, nullptr, 0x7A7A7A7A /* 'zzzz' */, &unknown, 0), noErr);
  EXPECT_EQ(unknown, 0xFFFFFFFFu) << "a name the table does not know must not be written";
}

} // namespace
