// WindowDrawingMacTest.cpp - a framework document window with the stand-in's drawing layer: the flush of a forced update, and the Quartz context of a Quartz window fitted to its pane and ended by the focus layer.
#include "tests/framework/WindowLayoutFixture.h"

#include "framework/window/Views.h"

#include "framework/draw/QuartzPorts.h"

namespace {

class WindowDrawing : public windowlayout::WindowLayoutTest {
protected:
  void SetUp() override {
    WindowLayoutTest::SetUp();
    RunEvents();
  }
};

TEST_F(WindowDrawing, AForcedUpdateFlushesTheDirtyPortBuffer) {
  CGrafPtr port = doc_->cxWindow->port;
  RgnHandle dirty = NewRgn();
  const Rect r = {10, 10, 50, 50};
  RectRgn(dirty, &r);
  ASSERT_EQ(QDAddRegionToDirtyRegion(port, dirty), 0);
  DisposeRgn(dirty);
  ASSERT_TRUE(QDIsPortBufferDirty(port));
  StandinClearDrawLog();
  VXUpdateWindow(doc_, 1);
  EXPECT_FALSE(QDIsPortBufferDirty(port));
  int flushes = 0;
  for (const StandinDrawCall &call : StandinDrawLog())
    flushes += call.name == "QDFlushPortBuffer";
  EXPECT_EQ(flushes, 1);
  // A clean buffer is left alone.
  StandinClearDrawLog();
  VXUpdateWindow(doc_, 1);
  for (const StandinDrawCall &call : StandinDrawLog())
    EXPECT_NE(call.name, "QDFlushPortBuffer");
}

TEST_F(WindowDrawing, AQuartzWindowsContextIsFittedToThePaneAndEndedByTheFocus) {
  VXWindow *quartz = OpenDocument(Rect{120, 120, 420, 520}, 0x37 | kVXCreateQuartz);
  ASSERT_TRUE(quartz);
  QZPort *qz = quartz->cxWindow->quartzPort;
  ASSERT_NE(qz, nullptr);
  EXPECT_EQ(qz->hook, &CXQuartzContextHook);
  VXSetPadSize(quartz, 1000, 2000, 0);
  Point32 origin = {64, 32};
  CXSendScrollMessageToView(quartz->view, kCXMsgScrollTo, 0, &origin, 0);
  Pane pane = (*quartz->view)->mainPane;
  ASSERT_EQ((*pane)->originV, 64 - (*pane)->rect.top);
  FocusPads(quartz->cxWindow);
  SetPanel(quartz->panel);
  ASSERT_NE(QZGetContext(qz), nullptr);
  EXPECT_EQ(QZLivePort(), qz);
  // The hook gave the context the pane's scroll origin.
  EXPECT_EQ(qz->originV, (*pane)->originV);
  EXPECT_EQ(qz->originH, (*pane)->originH);
  // QuickDraw taking the port back ends the live context.
  CXPortReset(quartz->cxWindow);
  EXPECT_EQ(QZLiveContext(), nullptr);
  EXPECT_EQ(QZLivePort(), nullptr);
}

} // namespace
