// Tests of the stand-in's Printing Manager: sessions, defaults, flattening and documents.
#include "carbon/Printing.h"

#include "carbon/MacMemory.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Takes sessions, page formats and print settings through their life: create, fill with defaults,
// use, release. A new page format can't be flattened until PMSessionDefaultPageFormat has filled
// it, and a document must be begun before it can be ended. The objects are counted by reference,
// so each PMCreate or PMRetain needs its own PMRelease.
class Printing : public ToolboxTest {};

TEST_F(Printing, FormatsTakeDefaultsAndSurviveFlattening) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), kPMNoError);
  PMPageFormat format = nullptr;
  PMCreatePageFormat(&format);
  Handle flat = nullptr;
  EXPECT_EQ(PMFlattenPageFormat(format, &flat), kPMInvalidPageFormat); // no defaults yet
  EXPECT_EQ(PMSessionDefaultPageFormat(session, format), kPMNoError);
  ASSERT_EQ(PMFlattenPageFormat(format, &flat), kPMNoError);
  // The flattened handle has to stand alone: the format it came from is gone before it is read
  // back.
  PMRelease(format);

  PMPageFormat again = nullptr;
  ASSERT_EQ(PMUnflattenPageFormat(flat, &again), kPMNoError);
  PMRect page;
  PMResolution res;
  EXPECT_EQ(PMGetAdjustedPageRect(again, &page), kPMNoError);
  // At 72 dots per inch the page area is 8 by 10 inches: 576 / 72 and 720 / 72.
  EXPECT_EQ(page.right - page.left, 576);
  EXPECT_EQ(page.bottom - page.top, 720);
  EXPECT_EQ(PMGetResolution(again, &res), kPMNoError);
  EXPECT_EQ(res.hRes, 72);
  PMRelease(again);

  // Data that are no flattened page format are refused.
  (*flat)[0] = 'X';
  PMPageFormat bad = nullptr;
  EXPECT_EQ(PMUnflattenPageFormat(flat, &bad), kPMInvalidPageFormat);
  EXPECT_EQ(bad, nullptr);
  DisposeHandle(flat);
  PMRelease(session);
}

TEST_F(Printing, DocumentsOpenAndEndOnce) {
  PMPrintSession session = nullptr;
  PMCreateSession(&session);
  PMPageFormat format = nullptr;
  PMPrintSettings settings = nullptr;
  PMCreatePageFormat(&format);
  PMCreatePrintSettings(&settings);
  EXPECT_EQ(PMSessionEndDocument(session), kPMOutOfScope);
  EXPECT_EQ(PMSessionBeginDocument(session, settings, format), kPMNoError);
  EXPECT_EQ(PMSessionEndDocument(session), kPMNoError);
  EXPECT_EQ(PMSessionError(session), kPMNoError);
  PMRelease(format);
  PMRelease(settings);
  // References go from 1 to 2 here, then to 1 and 0 with the two releases, and only the last ends
  // the session.
  PMRetain(session);
  PMRelease(session);
  EXPECT_EQ(PMSessionError(session), kPMNoError); // one reference left
  PMRelease(session);
  EXPECT_EQ(PMSessionError(session), kPMInvalidPrintSession);
}

TEST_F(Printing, WithoutAPrinterNoSessionOpens) {
  StandinSetPrinterAvailable(false);
  PMPrintSession session = reinterpret_cast<PMPrintSession>(1);
  EXPECT_EQ(PMCreateSession(&session), kPMNoDefaultPrinter);
  EXPECT_EQ(session, nullptr);
}

} // namespace
