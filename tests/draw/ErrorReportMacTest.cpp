// ErrorReportMacTest.cpp - error reports and messages in the Mac program's note alert.
#include "framework/draw/ErrorReport.h"

#include "framework/window/Framework.h"

#include "standin/StandinTest.h"

#include <gtest/gtest.h>

namespace {

class ErrorReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    StandinResetToolbox();
    _vx.scratchPort = CreateNewPort();
  }
  void TearDown() override {
    // One test disposes the port itself and leaves null here, so the check prevents a second
    // DisposePort.
    if (_vx.scratchPort)
      DisposePort(_vx.scratchPort);
    _vx.scratchPort = nullptr;
    StandinResetToolbox();
  }
};

TEST_F(ErrorReportTest, ShowsTheTextOrTheNumber) {
  // A code without a text shows its number after "#", sign included.
  static const struct {
    VXErrorCode code;
    const char *message;
  } kCases[] = {
      {kStatusNotFound, "Error:  File not found."},
      {kVXErrUnimplemented, "Error:  #10005"},
      {-36, "Error:  #-36"},
      {kVXErrTimedOut, "Error:  Communications operation has timed out."},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.code);
    // Alerts pile up across the cases, so each is measured against the count before it.
    size_t before = StandinAlertsShown().size();
    EXPECT_EQ(VXErrorReport(c.code), noErr);
    ASSERT_EQ(StandinAlertsShown().size(), before + 1);
    const StandinAlertRecord &alert = StandinAlertsShown().back();
    EXPECT_EQ(alert.type, kAlertNoteAlert);
    EXPECT_EQ(alert.error, c.message);
    EXPECT_EQ(alert.defaultText, "OK");
    EXPECT_EQ(alert.cancelText, "");
  }
}

TEST_F(ErrorReportTest, SuccessAndCancelShowNothing) {
  EXPECT_EQ(VXErrorReport(noErr), noErr);
  EXPECT_EQ(VXErrorReport(kStatusCancelled), noErr);
  EXPECT_TRUE(StandinAlertsShown().empty());
}

TEST_F(ErrorReportTest, NothingIsShownBeforeTheDrawingIsSetUp) {
  DisposePort(_vx.scratchPort);
  _vx.scratchPort = nullptr;
  EXPECT_EQ(VXDisplayMessage("too early"), noErr);
  EXPECT_TRUE(StandinAlertsShown().empty());
}

} // namespace
