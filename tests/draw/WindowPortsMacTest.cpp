// WindowPortsMacTest.cpp - the ports of off-screen and printing windows: alive for the focus while the window is, their content rectangles, the teardown that gives back the Quartz port and the image, the print document a printing window ends, and the print font it replaces.
#include "DrawFixture.h"
#include "PrintingReset.h"

#include "framework/draw/PrintSession.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"

#include "carbon/Fonts.h"
#include "carbon/MacMemory.h"
#include "carbon/QuickDrawText.h"

namespace {

class WindowPorts : public DrawTest {
protected:
  void TearDown() override {
    ResetPrinting(record);
    DrawTest::TearDown();
  }
  VXWindow *openPrintingWindow() {
    EXPECT_EQ(VXOpenPrinter(), noErr);
    EXPECT_EQ(AnimatePrintRecord(&record), noErr);
    EXPECT_EQ(PMSessionBeginDocument(VXGetPrintSession(), record.printSettings, record.pageFormat),
              noErr);
    return CreateWindowRecord(gGenPool, kVXWindowPrinting, 0, 0, &record);
  }
  VXPrintRecord record = {};
};

TEST_F(WindowPorts, ARestoredFocusFindsAnOffScreenWindowsPortWhileTheWindowLives) {
  CGrafPtr own = window->port;
  EXPECT_NE(CXLivePortSerial(own), 0u);
  CXFocusState saved;
  CXGetFocus(&saved);
  SetPort(_vx.scratchPort);
  CXSetFocus(&saved, kCXFocusFreeClip);
  GrafPtr now = nullptr;
  GetPort(&now);
  EXPECT_EQ(now, own);

  // A second window goes; its port is forgotten before it is disposed of.
  VXPixelImage *other = VXCreatePixelImageEx(nullptr, 40, 30, 32, 1, 0);
  ASSERT_NE(other, nullptr);
  VXWindow *second = VXCreateOffScreenWindow(other, 0, nullptr);
  ASSERT_NE(second, nullptr);
  CGrafPtr secondPort = second->port;
  ASSERT_NE(second->quartzPort, nullptr);
  ASSERT_NE(QZGetContext(second->quartzPort), nullptr);
  VXSetWindow(second);
  CXGetFocus(&saved);
  VXDestroyWindow(second);
  EXPECT_EQ(CXLivePortSerial(secondPort), 0u);
  EXPECT_EQ(QZLivePort(), nullptr); // its Quartz port went with it
  CXSetFocus(&saved, kCXFocusFreeClip);
  GetPort(&now);
  EXPECT_EQ(now, _vx.scratchPort); // the dead port falls back
  // The image was only lent: it can be shown again and drawn into.
  EXPECT_EQ(other->window, nullptr);
  EXPECT_EQ(VXSetWindowImage(window, other), image);
  VXSetWindow(window);
  StandinFillPixels(window->port, kWhite);
  const Rect dot = {5, 5, 10, 10};
  PaintRect(&dot);
  EXPECT_EQ(StandinPixel(window->port, 7, 7), kBlack);
  EXPECT_EQ(VXSetWindowImage(window, image), other);
  VXDestroyPixelImage(other);
}

TEST_F(WindowPorts, ContentRectanglesOfOffScreenAndPrintingWindows) {
  Rect content;
  VXGetContentRect(window, &content);
  const Rect whole = {0, 0, kHeight, kWidth};
  EXPECT_TRUE(EqualRect(&content, &whole));
  VXWindow *printing = openPrintingWindow();
  ASSERT_NE(printing, nullptr);
  EXPECT_NE(CXLivePortSerial(printing->port), 0u);
  VXGetContentRect(printing, &content);
  // The stand-in's letter page less its margins.
  const Rect page = {0, 0, 792 - 72, 612 - 36};
  EXPECT_TRUE(EqualRect(&content, &page));
  VXDestroyWindow(printing);
  EXPECT_NE(CXLivePortSerial(_vx.scratchPort), 0u); // the scratch port outlives it
  CXUnregisterPort(_vx.scratchPort);
}

TEST_F(WindowPorts, APrintingWindowEndsItsDocumentWhenItGoes) {
  VXWindow *printing = openPrintingWindow();
  ASSERT_NE(printing, nullptr);
  VXDestroyWindow(printing);
  EXPECT_EQ(PMSessionEndDocument(VXGetPrintSession()), kPMOutOfScope); // already ended
  CXUnregisterPort(_vx.scratchPort);
}

TEST_F(WindowPorts, APrintingFontThatIsNotThereIsReplacedAndTheRecordSaysSo) {
  VXWindow *printing = openPrintingWindow();
  ASSERT_NE(printing, nullptr);
  VXSetWindow(printing);
  int16_t fallback = VXGetDefaultFontFamily(nullptr);
  static const struct {
    const char *name;
    int16_t family;
    bool replaced;
  } kCases[] = {
      {"the substitution family", fallback, false},
      {"a family that is not installed", 9999, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    record.fontSubstituted = 0;
    TextFont(c.family);
    VXValidatePrintFont();
    EXPECT_EQ(GetPortTextFont(printing->port), c.replaced ? fallback : c.family);
    EXPECT_EQ(record.fontSubstituted, c.replaced ? 1 : 0);
  }
  VXSetWindow(window);
  VXDestroyWindow(printing);
  CXUnregisterPort(_vx.scratchPort);
}

} // namespace
