// DisplayListMacTest.cpp - the display-list recorder byte for byte through the real procedure table: state records only when they change, short and long forms, texts, fonts and a failing stream.
#include "DrawFixture.h"

#include "framework/draw/DisplayList.h"

#include "foundation/Streams.h"

#include "carbon/Fonts.h"
#include "carbon/QuickDrawText.h"

#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Attaches a recorder to the test window, writing to a handle in memory. A test draws through the
// usual calls, then compares the records that take() hands over.
class DisplayList : public DrawTest {
protected:
  void SetUp() override {
    DrawTest::SetUp();
    // Starts empty and grows as the stream is written, so its block may move; bytes() dereferences
    // the handle anew each time.
    data = AllocHandle(nullptr, 0);
    ASSERT_EQ(CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(data), &state.stream), noErr);
    state.port = port;
    // The last values are the port's now, so that only changes are written.
    RGBColor rgb;
    RGBColorToColor(GetPortForeColor(port, &rgb), &state.lastForeColor);
    RGBColorToColor(GetPortBackColor(port, &rgb), &state.lastBackColor);
    VXPenState pen;
    VXGetPenState(&pen);
    state.lastPattern = pen.pattern;
    state.lastDrawMode = pen.mode;
    state.lastTextMode = uint8_t(GetPortTextMode(port));
    state.lastFont = GetPortTextFont(port);
    state.lastSize = GetPortTextSize(port);
    state.lastFace = int16_t(GetPortTextFace(port));
    state.lastPenSize = 1;
    GetPen(&state.lastPosition);
    // Attached last, when the state is complete, because drawing is recorded from here on.
    window->displayList = &state;
  }
  void TearDown() override {
    // Detached first, so that nothing can be recorded into a stream or handle that is being
    // released.
    window->displayList = nullptr;
    DisposeStream(state.stream);
    MemFree(data);
    DrawTest::TearDown();
  }
  Bytes bytes() const {
    int32_t n = GetStreamEnd(state.stream);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(*data);
    return Bytes(p, p + n);
  }
  // Empties the stream but leaves the last values in state, so the next records still show only
  // what changed since.
  Bytes take() {
    Bytes b = bytes();
    (void)SetStreamPosition(state.stream, 0);
    (void)SetStreamEnd(state.stream, 0);
    return b;
  }

  Handle data = nullptr;
  DLRecordState state = {};
};

TEST_F(DisplayList, ShapesInTheirShortestForm) {
  // In the second byte the low four bits are the verb, 0x10 marks a corner in single bytes and
  // 0x20 a size in single bytes. Coordinates go vertical first.
  static const struct {
    const char *name;
    Rect rect;
    VXVerb verb;
    // Corner bytes are signed and size bytes unsigned: from -5, -127 to 250, 128 gives 0xFB, 0x81
    // and the size 255 by 255. Without the short size, the bottom-right corner follows in 16-bit
    // values, low byte first, so 300 is 0x2C, 0x01.
    Bytes expected;
  } kCases[] = {
      {"short corner and size", {10, 20, 30, 60}, kVXVerbPaint, {5, 0x31, 10, 20, 20, 40}},
      {"long corner", {200, 20, 230, 60}, kVXVerbPaint, {5, 0x21, 200, 0, 20, 0, 30, 40}},
      {"empty: the bottom-right", {10, 20, 10, 60}, kVXVerbErase, {5, 0x12, 10, 20, 10, 0, 60, 0}},
      {"negative corner", {-5, -127, 250, 128}, kVXVerbInvert,
       {5, 0x33, 0xFB, 0x81, 255, 255}},
      {"long size", {0, 0, 300, 10}, kVXVerbFrame, {5, 0x10, 0, 0, 0x2C, 0x01, 10, 0}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    VXRectDispatch(&c.rect, c.verb);
    EXPECT_EQ(take(), c.expected);
  }
  EXPECT_EQ(inkIn(Rect{0, 0, kHeight, kWidth}), 0); // nothing is drawn while recording
}

TEST_F(DisplayList, OnlyChangedStateIsWritten) {
  VXSetForeColor(0x00123456);
  VXSetDrawMode(2);
  Rect r = {10, 20, 30, 60};
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(take(), (Bytes{1, 0, 0x56, 0x34, 0x12, 0, // fore colour, little-endian
                           16, 2,                     // draw mode
                           5, 0x31, 10, 20, 20, 40}));
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(take(), (Bytes{5, 0x31, 10, 20, 20, 40})); // nothing changed since
  // The width stays pending through the erase and is written with the frame, the first verb here
  // that needs it.
  VXSetPenWidth(300);
  VXRectDispatch(&r, kVXVerbErase); // erase records the colours only
  EXPECT_EQ(take(), (Bytes{5, 0x32, 10, 20, 20, 40}));
  VXRectDispatch(&r, kVXVerbFrame); // frame adds the pen size
  EXPECT_EQ(take(), (Bytes{6, 0, 0x2C, 0x01, 5, 0x30, 10, 20, 20, 40}));
}

TEST_F(DisplayList, LinesMoveThePenAndTakeRelativeFormsInRange) {
  VXMoveTo(10, 10);
  // The line is stored as an offset from the pen, down before across: 15 - 10 = 5, then 20 - 10 =
  // 10.
  VXLineTo(20, 15);
  EXPECT_EQ(take(), (Bytes{8, 0, 10, 10, 24, 0, 5, 10}));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 20); // the real pen moves as drawing would
  // The step across is 280, too far for one byte, so the end point is written in full.
  VXLineTo(300, 15);
  EXPECT_EQ(take(), (Bytes{18, 0, 15, 0, 0x2C, 0x01}));
  VXCurrentGrafProcs()->roundLine(300, 20, kVXNoEndCap);
  EXPECT_EQ(take(), (Bytes{56, 2, 5, 0}));
  // The next step, 1 across and 0 down, would fit the relative form; the option rules it out.
  state.options |= kDLAbsoluteOnly;
  VXLineTo(301, 20);
  EXPECT_EQ(take(), (Bytes{18, 0, 20, 0, 0x2D, 0x01}));
}

TEST_F(DisplayList, TextAtThePenThenAbsolute) {
  // Puts the pen where the recorder believes it is, so the text record needs no coordinates.
  VXMoveTo(state.lastPosition.h, state.lastPosition.v);
  VXDrawText("Hello", 5);
  // The count, 5, leaves out the closing NUL, which brings the record to an even 8 bytes. "Hi"
  // below gets none, as its 8 bytes are even already.
  EXPECT_EQ(take(), (Bytes{134, 5, 'H', 'e', 'l', 'l', 'o', 0}));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, state.lastPosition.h + TextWidth("Hello", 0, 5));
  VXDrawText("Hi", 2); // the position was lost with the text: absolute form
  Bytes b = take();
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(b[0], 150);
  EXPECT_EQ(b[1], 2 + 4);
  EXPECT_EQ(b[4] | b[5] << 8, pen.h);
  EXPECT_EQ(b[6], 'H');
  // Tells the recorder that the pen position is known again; otherwise the next text would take
  // the absolute form too.
  state.positionLost = 0;
  GetPen(&state.lastPosition);
  VXMove(3, -2);
  VXDrawText("abc", -1); // moved within range: relative form, NUL-terminated text
  EXPECT_EQ(take(), (Bytes{166, 3 + 2, 0xFE, 3, 'a', 'b', 'c', 0}));
  VXDrawText("", 0);
  EXPECT_TRUE(bytes().empty());
}

TEST_F(DisplayList, FontsByNameAndSizes) {
  TextStyle *mono = GetTempDefaultStyle(kStyleMonoMedium);
  VXSetTextStyle(mono);
  TextSize(300);
  VXMoveTo(state.lastPosition.h, state.lastPosition.v);
  VXDrawText("x", 1);
  Str255 name;
  ASSERT_EQ(FMGetFontFamilyName(mono->family, name), noErr);
  // The name is a Pascal string with its length in name[0]. The size byte counts the name with its
  // NULs, rounded to even: a length of 5 gives 6, and 6 gives 8.
  Bytes expected = {19, uint8_t((name[0] + 2) & ~1)};
  expected.insert(expected.end(), name + 1, name + 1 + name[0]);
  expected.push_back(0);
  if (!(name[0] & 1))
    expected.push_back(0); // a second NUL keeps the record even
  for (uint8_t b : Bytes{22, 0, 0x2C, 0x01, 134, 1, 'x', 0})
    expected.push_back(b);
  EXPECT_EQ(take(), expected);
  TextFace(bold);
  VXDrawText("y", 1);
  Bytes b = take();
  ASSERT_GE(b.size(), 4u);
  // Only the face record in front is compared, since the text after it carries a position that
  // depends on the font.
  EXPECT_EQ(b[0], 40);
  EXPECT_EQ(b[2], bold);
}

TEST_F(DisplayList, PolygonsAndRegionsAndPixels) {
  // A Point holds v before h, so the pen ends at v = 300 after the frame.
  const Point points[] = {{1, 2}, {300, 4}};
  VXPolyDispatch(points, 2, kVXVerbFrame);
  EXPECT_EQ(take(), (Bytes{4, 0, 2, 0, 1, 0, 2, 0, 0x2C, 0x01, 4, 0}));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.v, 300);
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 0, 0, 50, 50);
  // Neither regions nor pixel images leave a record, and neither reaches the window while
  // recording.
  VXRgnDispatch(rgn, kVXVerbPaint);
  VXDrawPixels(image, nullptr, &gLargeClipRect, srcCopy);
  EXPECT_TRUE(bytes().empty());
  EXPECT_EQ(inkIn(Rect{0, 0, 50, 50}), 0);
  DisposeRgn(rgn);
}

TEST_F(DisplayList, AfterAFailedWriteNothingMoreIsWritten) {
  Rect r = {10, 20, 30, 60};
  // The empty handle must grow to take the record, so failing the allocation makes the stream's
  // write fail.
  SetAllocFailure(1, true);
  VXRectDispatch(&r, kVXVerbPaint);
  SetAllocFailure(0, false);
  EXPECT_NE(state.firstError, noErr);
  // Measured after the failure, so the test does not depend on whether part of the record was
  // written. Allocation works again by now, so it is the stored error that must hold back the
  // later calls.
  size_t kept = bytes().size();
  VXSetForeColor(0x00ABCDEF);
  VXRectDispatch(&r, kVXVerbPaint);
  VXDrawText("more", 4);
  EXPECT_EQ(bytes().size(), kept);
}

} // namespace
