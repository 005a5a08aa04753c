// WindowLayoutFixture.h - a framework document window of client rectangle (100, 100, 400, 500), shown and active, for the window layout tests of both programs.
#pragma once

#include "tests/framework/FrameworkFixture.h"
#include "tests/framework/PanelFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"
#include "framework/window/Scrolling.h"

#include <string>

namespace windowlayout {

inline std::string describe(const Rect &r) {
  return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) +
         ", " + std::to_string(r.right) + ")";
}

inline int countEvents(uint8_t kind) {
  int n = 0;
  for (const SeenEvent &e : gSeen)
    n += e.kind == kind;
  return n;
}

class WindowLayoutTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    doc_ = OpenDocument(Rect{100, 100, 400, 500});
    ASSERT_TRUE(doc_);
    docId_ = doc_->id;
    gSeen.clear();
  }
  WindowRef windowRef() const { return doc_->cxWindow->window; }
  Pane mainPane() const { return (*doc_->view)->mainPane; }
  void scrollToTop() {
    Point32 origin = {0, 0};
    CXSendScrollMessageToView(doc_->view, kCXMsgScrollTo, 0, &origin, 0);
  }
  // The width of the bar strips.
  static int16_t bar() { return panelfixture::barWidth(); }

  VXWindow *doc_ = nullptr;
  int32_t docId_ = 0;
};

} // namespace windowlayout
