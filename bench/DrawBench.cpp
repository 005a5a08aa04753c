// DrawBench - drawing through the framework's procedure table against Cairo called directly, in one run.
//
// Into a 640 x 480 off-screen framework window over a 32-bit pixel image:
// 10,000 rectangles each filled and framed, and 10,000 short text runs,
// all through the window's table of drawing procedures (which paint the
// stand-in's pixels). The same drawing is then done by calling Cairo
// directly on an image surface of that size, with the same fonts. Each way
// runs a few times and the best time counts. Prints the times and the
// table-to-Cairo ratios; the goal is within 3x.
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include "carbon/QuickDrawText.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kShapes = 10000;
constexpr int kTexts = 10000;
constexpr int kRuns = 3;
constexpr const char *kText = "Tolvane 42";
constexpr int kTextLength = 10;

using Clock = std::chrono::steady_clock;

// The same pseudo-random rectangles for both ways.
struct Box {
  int top, left, bottom, right;
  uint32_t rgb;
};

Box boxAt(int i) {
  uint32_t x = uint32_t(i) * 2654435761u;
  int left = int(x % (kWidth - 60)), top = int((x >> 10) % (kHeight - 60));
  int width = 4 + int((x >> 20) % 56), height = 4 + int((x >> 26) % 56);
  return Box{top, left, top + height, left + width, (x >> 8) & 0xFFFFFF};
}

Point textAt(int i) {
  uint32_t x = uint32_t(i) * 2246822519u;
  return Point{int16_t(14 + (x >> 4) % (kHeight - 20)), int16_t((x >> 16) % (kWidth - 80))};
}

template <class F> double best(F run) {
  double fastest = 1e9;
  for (int k = 0; k < kRuns; ++k) {
    Clock::time_point start = Clock::now();
    run();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

void tableRects() {
  for (int i = 0; i < kShapes; ++i) {
    Box b = boxAt(i);
    Rect r = {int16_t(b.top), int16_t(b.left), int16_t(b.bottom), int16_t(b.right)};
    VXSetForeColor(b.rgb);
    VXRectDispatch(&r, kVXVerbPaint);
    VXSetForeColor(kVXColorBlack);
    VXRectDispatch(&r, kVXVerbFrame);
  }
}

void tableTexts() {
  for (int i = 0; i < kTexts; ++i) {
    Point p = textAt(i);
    VXMoveTo(p.h, p.v);
    VXDrawText(kText, kTextLength);
  }
}

void cairoRects(cairo_t *cr) {
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < kShapes; ++i) {
    Box b = boxAt(i);
    cairo_set_source_rgb(cr, (b.rgb >> 16) / 255.0, ((b.rgb >> 8) & 0xFF) / 255.0,
                         (b.rgb & 0xFF) / 255.0);
    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, b.left + 0.5, b.top + 0.5, b.right - b.left - 1, b.bottom - b.top - 1);
    cairo_stroke(cr);
  }
}

void cairoTexts(cairo_t *cr, int16_t size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int i = 0; i < kTexts; ++i) {
    Point p = textAt(i);
    cairo_move_to(cr, p.h, p.v);
    cairo_show_text(cr, kText);
  }
}

} // namespace

int main() {
  InitMemoryManager(0, -1);
  _vx.scratchPort = CreateNewPort();
  VXSetStdGrafProcs(&_vx.stdGrafProcs);
  VXInitGraf();
  VXInitPixelImages();
  TextStyle *style = VXInitStyles();
  VXPixelImage *image = VXCreatePixelImageEx(nullptr, kWidth, kHeight, 32, 1, 0);
  VXWindow *window = image ? VXCreateOffScreenWindow(image, 0, nullptr) : nullptr;
  if (!window || !style) {
    std::fprintf(stderr, "cannot make the window\n");
    return 1;
  }
  VXSetWindow(window);
  VXSetTextStyle(style);
  int16_t size = style->size;

  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);

  double tableRectTime = best(tableRects);
  double cairoRectTime = best([&] { cairoRects(cr); });
  double tableTextTime = best(tableTexts);
  double cairoTextTime = best([&] { cairoTexts(cr, size); });

  std::printf("%d rectangles filled and framed in %d x %d:\n", kShapes, kWidth, kHeight);
  std::printf("  procedure table %8.2f ms   direct Cairo %8.2f ms   ratio %.2f\n",
              tableRectTime * 1000, cairoRectTime * 1000, tableRectTime / cairoRectTime);
  std::printf("%d text runs of %d characters at %d points:\n", kTexts, kTextLength, size);
  std::printf("  procedure table %8.2f ms   direct Cairo %8.2f ms   ratio %.2f\n",
              tableTextTime * 1000, cairoTextTime * 1000, tableTextTime / cairoTextTime);
  std::printf("goal: within 3x of direct Cairo\n");

  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
