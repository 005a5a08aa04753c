// WindowDrawingTest.cpp - a framework document window at a drawing scale, in both programs: its view rectangle and pad in its own units, and update regions invalidated where the scaled pad is drawn.
#include "tests/framework/WindowLayoutFixture.h"

#include "framework/window/Views.h"

#include "framework/draw/Scaling.h"

namespace {

constexpr int32_t kScaleTwo = 0x2000000; // 2.0 in 8.24 fixed point

class SharedWindowDrawing : public windowlayout::WindowLayoutTest {
protected:
  void SetUp() override {
    WindowLayoutTest::SetUp();
    RunEvents();
  }
  void scale(int32_t v, int32_t h) {
    doc_->flags |= kVXWindowScaled;
    doc_->vScale = v;
    doc_->hScale = h;
  }
  // The bounds of the window's pending update after rect (pad coordinates)
  // alone is invalidated.
  Rect invalidated(const Rect &rect) {
    CXValidateEntireWindow(doc_->cxWindow);
    AdjustUpdateRect(doc_, &rect, 1);
    RgnHandle pending = CXGetWindowUpdateRgn(doc_->cxWindow, nullptr);
    Rect bounds;
    GetRegionBounds(pending, &bounds);
    DisposeRgn(pending);
    return bounds;
  }
};

TEST_F(SharedWindowDrawing, AScaledWindowsViewRectAndPadAreInItsOwnUnits) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  Rect32 plain;
  VXLGetViewRect(doc_, &plain, 0);
  static const struct {
    const char *name;
    int32_t v, h;        // the scale
    int32_t divV, divH;  // the view rectangle is the unscaled one divided by these
  } kCases[] = {
      {"twice on both axes", kScaleTwo, kScaleTwo, 2, 2},
      {"twice across only", kVXScaleOne, kScaleTwo, 1, 2},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    scale(c.v, c.h);
    Rect32 view;
    VXLGetViewRect(doc_, &view, 0);
    EXPECT_EQ(view.top, plain.top / c.divV);
    EXPECT_EQ(view.bottom, plain.bottom / c.divV);
    EXPECT_EQ(view.left, plain.left / c.divH);
    EXPECT_EQ(view.right, plain.right / c.divH);
    // The pad keeps the size given; the view's pad is that in device units.
    VXSetPadSize(doc_, 1000, 2000, 0);
    EXPECT_EQ(doc_->padWidth, 1000);
    EXPECT_EQ(doc_->padHeight, 2000);
    const Rect32 &pad = (*doc_->view)->padRect;
    EXPECT_EQ(pad.right, 1000 * (c.h / kVXScaleOne));
    EXPECT_EQ(pad.bottom, 2000 * (c.v / kVXScaleOne));
  }
}

TEST_F(SharedWindowDrawing, AScaledWindowsPadRectangleIsInvalidatedWhereItIsDrawn) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  const Rect rect = {20, 30, 60, 90};
  Rect plain = invalidated(rect);
  EXPECT_EQ(plain.bottom - plain.top, 40);
  EXPECT_EQ(plain.right - plain.left, 60);
  scale(kScaleTwo, kScaleTwo);
  Rect scaled = invalidated(rect);
  // Twice the size, starting twice as far from the pane's pad origin (a
  // region is scaled by mapping a reference rectangle whose far edges are
  // scaled as the last pixel inside and one past it: within a pixel).
  EXPECT_NEAR(scaled.bottom - scaled.top, 80, 1);
  EXPECT_NEAR(scaled.right - scaled.left, 120, 1);
  const Rect &pane = (*mainPane())->rect;
  EXPECT_NEAR(scaled.top - pane.top, 2 * (plain.top - pane.top), 1);
  EXPECT_NEAR(scaled.left - pane.left, 2 * (plain.left - pane.left), 1);
  // A null rectangle means the whole window in window coordinates: not scaled.
  CXValidateEntireWindow(doc_->cxWindow);
  AdjustUpdateRect(doc_, nullptr, 1);
  RgnHandle pending = CXGetWindowUpdateRgn(doc_->cxWindow, nullptr);
  Rect all;
  GetRegionBounds(pending, &all);
  DisposeRgn(pending);
  EXPECT_TRUE(EqualRect(&all, &pane));
}

} // namespace
