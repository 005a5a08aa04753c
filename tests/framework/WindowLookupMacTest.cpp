// WindowLookupMacTest.cpp - utility and overlay windows on the stand-in (the Windows program makes neither): their types, and an overlay window leading to the CX window it names.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/WindowLookup.h"

#include "carbon/MacErrors.h"

namespace {

using WindowLookupMacTest = FrameworkWindowsTest;

TEST_F(WindowLookupMacTest, UtilityWindowsFloatAndOverlayWindowsHaveNoType) {
  WindowRef utility = ForeignWindow(kUtilityWindowClass);
  EXPECT_EQ(CXGetWindowType(utility), kCXTypeFloating);
  DisposeWindow(utility);
  WindowRef overlay = ForeignWindow(kOverlayWindowClass);
  EXPECT_EQ(CXGetWindowType(overlay), 0);
  DisposeWindow(overlay);
}

TEST_F(WindowLookupMacTest, AnOverlayWindowLeadsToTheCXWindowItNames) {
  VXWindow *doc = OpenDocument();
  ASSERT_NE(doc, nullptr);
  WindowRef overlay = ForeignWindow(kOverlayWindowClass);
  EXPECT_EQ(GetCXWindowFromWindow(overlay), nullptr);
  CXWindow *cx = doc->cxWindow;
  ASSERT_EQ(SetWindowProperty(overlay, kCXOverlayCreator, kCXOverlayTag, sizeof cx, &cx), noErr);
  EXPECT_EQ(GetCXWindowFromWindow(overlay), cx);
  EXPECT_EQ(GetCXWindowFromPort(GetWindowPort(overlay)), cx);
  EXPECT_EQ(GetCXWindowFromPort(cx->port), cx);
  EXPECT_EQ(GetCXWindowFromPort(nullptr), nullptr);
  // Only overlay windows are looked up by the property.
  WindowRef plain = ForeignWindow(kPlainWindowClass);
  ASSERT_EQ(SetWindowProperty(plain, kCXOverlayCreator, kCXOverlayTag, sizeof cx, &cx), noErr);
  EXPECT_EQ(GetCXWindowFromWindow(plain), nullptr);
  DisposeWindow(plain);
  DisposeWindow(overlay);
}

} // namespace
