// Tests of the stand-in's Quartz and ATSUI drawing on Cairo: lines, rectangles, arcs and text on a port's pixels, the port's clip, rotated text; each leaves a PNG picture.
#include "carbon/ATSUI.h"
#include "carbon/Quartz.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// A 120 x 80 port, current, with a Quartz context flipped to run top-down
// as the framework's Quartz ports use it.
class QuartzDrawing : public PortPictureTest {
protected:
  QuartzDrawing() : PortPictureTest("Quartz") {}
  void SetUp() override {
    PortPictureTest::SetUp();
    open(120, 80);
  }
  void TearDown() override {
    endContext();
    PortPictureTest::TearDown();
  }
  CGContextRef begin() {
    EXPECT_EQ(QDBeginCGContext(port_, &cg_), 0);
    CGContextTranslateCTM(cg_, 0, 80);
    CGContextScaleCTM(cg_, 1, -1);
    return cg_;
  }
  void endContext() {
    if (cg_)
      QDEndCGContext(port_, &cg_);
  }
  CGContextRef cg_ = nullptr;
};

TEST_F(QuartzDrawing, LinesRectanglesAndArcsPaintThePortsPixels) {
  CGContextRef c = begin();
  // A line one pixel wide on pixel centres: row 10 from column 5 to 34.
  CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
  CGContextSetLineWidth(c, 1);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 5, 10.5);
  CGContextAddLineToPoint(c, 35, 10.5);
  CGContextStrokePath(c);
  // A filled rectangle and a framed one.
  CGContextSetRGBFillColor(c, 0, 0, 1, 1);
  CGContextFillRect(c, CGRectMake(10, 20, 20, 10));
  CGContextSetRGBStrokeColor(c, 0, 0.5, 0, 1);
  CGContextStrokeRect(c, CGRectMake(40.5, 20.5, 19, 9));
  // A disc, and a quarter wedge from 12 o'clock to 3 o'clock (y runs down).
  CGContextSetRGBFillColor(c, 0, 0, 0, 1);
  CGContextBeginPath(c);
  CGContextAddArc(c, 90, 25, 10, 0, 2 * M_PI, 0);
  CGContextFillPath(c);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 30, 60);
  CGContextAddArc(c, 30, 60, 15, -M_PI / 2, 0, 0);
  CGContextClosePath(c);
  CGContextFillPath(c);
  endContext();

  EXPECT_EQ(pixel(20, 10), 0xFF0000u);
  EXPECT_EQ(pixel(20, 9), kWhite);
  EXPECT_EQ(pixel(20, 11), kWhite);
  EXPECT_EQ(pixel(4, 10), kWhite);
  EXPECT_EQ(pixel(15, 25), 0x0000FFu);
  EXPECT_EQ(pixel(31, 25), kWhite);
  EXPECT_EQ(pixel(40, 25), 0x008000u); // the frame's left side
  EXPECT_EQ(pixel(50, 25), kWhite);    // inside it
  EXPECT_EQ(pixel(90, 25), 0u);
  EXPECT_EQ(pixel(90, 37), kWhite);
  EXPECT_EQ(pixel(36, 54), 0u);    // up and right of the centre: in the quarter
  EXPECT_EQ(pixel(24, 54), kWhite); // up and left: not
  EXPECT_EQ(pixel(36, 66), kWhite); // down and right: not
}

TEST_F(QuartzDrawing, ThePortsClipLimitsTheContext) {
  Rect clip{0, 0, 40, 60};
  ClipRect(&clip);
  CGContextRef c = begin();
  CGContextSetRGBFillColor(c, 0, 0, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 120, 80));
  // A clip of the context's own adds to it, and goes with its state.
  CGContextSaveGState(c);
  CGContextClipToRect(c, CGRectMake(0, 50, 10, 10));
  CGContextSetRGBFillColor(c, 1, 0, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 120, 80));
  CGContextRestoreGState(c);
  endContext();
  EXPECT_EQ(marked(Rect{0, 0, 80, 120}), 40 * 60);
  EXPECT_EQ(pixel(59, 39), 0u);
  EXPECT_EQ(pixel(60, 39), kWhite);
  EXPECT_EQ(pixel(5, 55), kWhite); // outside the port's clip
  EXPECT_EQ(pixel(5, 35), 0u);
}

// ATSUI text of one style in a layout, drawn with or without a context.
class TextLayout {
public:
  TextLayout(const char *text, ATSUFontID font, Fixed size) {
    for (const char *p = text; *p; ++p)
      chars_.push_back(UniChar(UInt8(*p)));
    ATSUCreateStyle(&style_);
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
    ByteCount sizes[] = {sizeof font, sizeof size};
    ATSUAttributeValuePtr values[] = {&font, &size};
    EXPECT_EQ(ATSUSetAttributes(style_, 2, tags, sizes, values), 0);
    ATSUCreateTextLayout(&layout_);
    ATSUSetTextPointerLocation(layout_, chars_.data(), 0, chars_.size(), chars_.size());
    ATSUSetRunStyle(layout_, style_, 0, chars_.size());
  }
  ~TextLayout() {
    ATSUDisposeTextLayout(layout_);
    ATSUDisposeStyle(style_);
  }
  void setControl(ATSUAttributeTag tag, ByteCount size, void *value) {
    ATSUAttributeValuePtr values[] = {value};
    EXPECT_EQ(ATSUSetLayoutControls(layout_, 1, &tag, &size, values), 0);
  }
  Fixed width() {
    ATSUTextMeasurement before, after, ascent, descent;
    EXPECT_EQ(ATSUGetUnjustifiedBounds(layout_, kATSUFromTextBeginning, kATSUToTextEnd, &before,
                                       &after, &ascent, &descent),
              0);
    return after;
  }
  ATSUTextLayout get() const { return layout_; }

private:
  std::vector<UniChar> chars_;
  ATSUStyle style_ = nullptr;
  ATSUTextLayout layout_ = nullptr;
};

constexpr ATSUFontID kSans = ATSUFontID(2) << 16;

TEST_F(QuartzDrawing, TextAtThePenOfAContextAdvancesIt) {
  CGContextRef c = begin();
  TextLayout text("Quartz", kSans, 16 << 16);
  CGContextRef context = c;
  text.setControl(kATSUCGContextTag, sizeof context, &context);
  // The framework draws text upright again: y runs up from the pen.
  CGContextTranslateCTM(c, 10, 40);
  CGContextScaleCTM(c, 1, -1);
  CGContextSetTextPosition(c, 0, 0);
  EXPECT_EQ(ATSUDrawText(text.get(), kATSUFromTextBeginning, kATSUToTextEnd, 0, 0), 0);
  CGPoint advance = CGContextGetTextPosition(c);
  endContext();
  double width = text.width() / 65536.0;
  EXPECT_NEAR(advance.x, width, 0.01);
  EXPECT_EQ(advance.y, 0);
  // Ink above the baseline at row 40 over the measured width, none below
  // the descent and none beyond the width.
  int ink = marked(Rect{24, 10, 44, SInt16(10 + std::ceil(width))});
  EXPECT_GT(ink, 60);
  EXPECT_EQ(marked(Rect{0, 0, 80, 120}), ink);
  EXPECT_GT(marked(Rect{26, 10, 40, 20}), 0); // the Q
}

TEST_F(QuartzDrawing, RotatedTextRunsUpThePort) {
  TextLayout text("Rotated", kSans, 14 << 16);
  Fixed ninety = 90 << 16;
  text.setControl(kATSULineRotationTag, sizeof ninety, &ninety);
  MoveTo(60, 70);
  EXPECT_EQ(ATSUDrawText(text.get(), kATSUFromTextBeginning, kATSUToTextEnd,
                         kATSUUseGrafPortPenLoc, kATSUUseGrafPortPenLoc),
            0);
  int width = int(std::lround(text.width() / 65536.0));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 60);
  EXPECT_EQ(pen.v, 70 - width);
  // Turned a quarter counter-clockwise: the glyphs stand left of the pen's
  // column, above the pen; nothing lies right of the baseline's column.
  int ink = marked(Rect{SInt16(70 - width), 45, 71, 61});
  EXPECT_GT(ink, 60);
  EXPECT_EQ(marked(Rect{0, 0, 80, 120}), ink + marked(Rect{SInt16(70 - width), 61, 71, 65}));
  EXPECT_EQ(marked(Rect{0, 0, 80, 44}), 0);
  EXPECT_EQ(marked(Rect{0, 66, 80, 120}), 0);
  Rect image;
  EXPECT_EQ(ATSUMeasureTextImage(text.get(), kATSUFromTextBeginning, kATSUToTextEnd, 0, 0, &image),
            0);
  EXPECT_EQ(image.bottom, 0);
  EXPECT_EQ(image.top, -width);
  EXPECT_LT(image.left, -10); // the ascent, to the left
}

} // namespace
