// PrintSessionMacTest.cpp - the print session's depth, print records made live and flat again, and the printable page.
#include "tests/draw/PrintingReset.h"

#include "framework/draw/PrintSession.h"

#include "carbon/MacMemory.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

namespace {

class PrintSessionTest : public ::testing::Test {
protected:
  void SetUp() override { StandinResetToolbox(); }
  void TearDown() override {
    ResetPrinting(record);
    StandinResetToolbox();
  }
  VXPrintRecord record = {};
};

TEST_F(PrintSessionTest, NestedOpeningKeepsTheSessionUntilTheLastClose) {
  EXPECT_EQ(VXClosePrinter(), noErr); // depth 0: nothing
  ASSERT_EQ(VXOpenPrinter(), noErr);
  ASSERT_EQ(VXOpenPrinter(), noErr);
  EXPECT_EQ(VXPrintOpenDepth(), 2);
  ASSERT_EQ(AnimatePrintRecord(&record), noErr);
  EXPECT_TRUE(record.live);
  EXPECT_EQ(AnimatePrintRecord(&record), noErr); // already live
  EXPECT_EQ(VXClosePrinter(), noErr);
  EXPECT_TRUE(record.live); // the session stays
  EXPECT_EQ(VXClosePrinter(), noErr);
  EXPECT_EQ(VXPrintOpenDepth(), 0);
  EXPECT_FALSE(record.live); // ended by the last close, its data flattened
  EXPECT_EQ(record.pageFormat, nullptr);
  EXPECT_NE(record.flatPageFormat, nullptr);
  EXPECT_NE(record.flatPrintSettings, nullptr);
}

TEST_F(PrintSessionTest, MetricsFromTheSessionDefaults) {
  VXPrintMetrics metrics;
  ASSERT_EQ(VXGetPrintingMetrics(&record, &metrics), 1);
  // The stand-in's letter page, inset 18 points at the sides and 36 at the
  // top and bottom, at 72 dpi.
  EXPECT_EQ(metrics.pageWidth, 612 - 36);
  EXPECT_EQ(metrics.pageHeight, 792 - 72);
  EXPECT_EQ(metrics.hResolution, 72);
  EXPECT_EQ(metrics.vResolution, 72);
  EXPECT_EQ(VXPrintOpenDepth(), 0);
  EXPECT_FALSE(record.live);
  EXPECT_NE(record.flatPageFormat, nullptr); // kept for the next session
  ASSERT_EQ(VXGetPrintingMetrics(&record, &metrics), 1); // made live from the handles
  EXPECT_EQ(metrics.pageWidth, 612 - 36);
}

TEST_F(PrintSessionTest, NoPrinterGivesZeroMetrics) {
  StandinSetPrinterAvailable(false);
  VXPrintMetrics metrics = {1, 2, 3, 4};
  EXPECT_EQ(VXGetPrintingMetrics(&record, &metrics), 0);
  EXPECT_EQ(metrics.pageWidth, 0);
  EXPECT_EQ(metrics.vResolution, 0);
  EXPECT_EQ(VXPrintOpenDepth(), 0);
  EXPECT_FALSE(record.live);
}

// A record that cannot be flattened when the session closes is not left
// live over the released session: every live record is released first.
TEST_F(PrintSessionTest, AFailedFlattenAtCloseReleasesEveryLiveRecord) {
  VXPrintRecord other = {};
  ASSERT_EQ(VXOpenPrinter(), noErr);
  ASSERT_EQ(AnimatePrintRecord(&other), noErr);
  ASSERT_EQ(AnimatePrintRecord(&record), noErr);
  // A page format without the session's defaults cannot be flattened.
  ASSERT_EQ(PMRelease(record.pageFormat), noErr);
  ASSERT_EQ(PMCreatePageFormat(&record.pageFormat), noErr);
  EXPECT_NE(VXClosePrinter(), noErr);
  for (VXPrintRecord *r : {&record, &other}) {
    EXPECT_FALSE(r->live);
    EXPECT_EQ(r->pageFormat, nullptr);
    EXPECT_EQ(r->printSettings, nullptr);
  }
  EXPECT_EQ(VXPrintOpenDepth(), 0);
  ASSERT_EQ(VXOpenPrinter(), noErr); // a new session opens
  EXPECT_EQ(AnimatePrintRecord(&record), noErr);
}

} // namespace
