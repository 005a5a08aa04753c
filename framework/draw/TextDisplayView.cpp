// TextDisplayView.cpp - the text display view, shared by both programs.
//
// Divisions: the view and its blocks; line starts; scroll state and the
// visible range; the cache; drawing; scrolling; the interface; events.
//
// Rules:
//  1. Line starts hold lineCount + 1 entries; the last is the stream's end.
//  2. The cache holds the stream's bytes cacheStart .. cacheEnd, or nothing.
//  3. topLine lies in 0 .. max(0, lineCount - visibleLines).
#include "framework/draw/TextDisplayView.h"

#include "framework/draw/DrawInterface.h"

#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"
#include "framework/window/Scrolling.h"
#include "framework/window/VXEvents.h"
#include "framework/window/Views.h"

#include "carbon/MacErrors.h"
#include "carbon/Regions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kScanPiece = 2048;       // bytes read at a time while scanning
constexpr int32_t kInitialStartsBytes = 1024;
constexpr int32_t kStartsGrowth = 256;     // entries added when the table is full
constexpr int32_t kCacheMargin = 256;      // bytes kept around the visible lines
constexpr int32_t kCacheGrain = 512;
constexpr int16_t kTextLeft = 4;           // x of every line's start
constexpr int32_t kMaxScrollPixels = 4000; // a scroll moves at most this many pixels
constexpr char kCR = '\r';
constexpr char kLF = '\n';

int16_t gViewCount = 0;        // views installed
Ptr gScanBuffer = nullptr;     // shared by all views; made by the first scan

// --- The view and its blocks ------------------------------------------------------------------------

TextDisplayView *viewOf(VXWindow *window) {
  return window ? reinterpret_cast<TextDisplayView *>(VXGetWindowClassInfo(window, kTextDisplayViewTag))
                : nullptr;
}

// The starts table: entries first, then the starts.
int32_t *startsOf(TextDisplayView *v) { return reinterpret_cast<int32_t *>(*v->lineStarts); }
int32_t lineStartOf(TextDisplayView *v, int32_t line) { return startsOf(v)[1 + line]; }

void destroyTextViewStructures(VXWindow *window) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return;
  if (v->cache)
    MemFree(v->cache);
  if (v->lineStarts)
    MemFree(v->lineStarts);
  if (v->style)
    DestroyTextStyle(v->style);
  VXDestroyWindowClassInfo(window, kTextDisplayViewTag);
  if (--gViewCount <= 0) {
    gViewCount = 0;
    MemFreePtr(gScanBuffer);
    gScanBuffer = nullptr;
  }
}

// --- Line starts ------------------------------------------------------------------------------------

// Appends an entry; false when the table cannot grow.
bool addLineStart(TextDisplayView *v, int32_t offset) {
  int32_t entries = startsOf(v)[0];
  int32_t capacity = SizeOfHandle(v->lineStarts) / 4 - 1;
  if (entries >= capacity && !ResizeHandle(v->lineStarts, (1 + capacity + kStartsGrowth) * 4))
    return false;
  startsOf(v)[1 + entries] = offset;
  startsOf(v)[0] = entries + 1;
  return true;
}

// Rescans from the start of a line (keeping the starts before it); nothing
// when the view has lines and the line lies beyond the last.
VXErrorCode recalcLineStarts(TextDisplayView *v, int32_t fromLine) {
  if (!v->lineStarts) {
    v->lineStarts = AllocHandle(v->pool, kInitialStartsBytes);
    if (!v->lineStarts)
      return memFullErr;
    startsOf(v)[0] = 1;
    startsOf(v)[1] = 0;
    fromLine = 0;
  } else {
    if (v->lineCount > 0 && fromLine > v->lineCount - 1)
      return noErr;
    startsOf(v)[0] = fromLine + 1;
  }
  if (!gScanBuffer && !(gScanBuffer = AllocPtr(nullptr, kScanPiece)))
    return memFullErr;
  int32_t position = lineStartOf(v, fromLine);
  int32_t end = GetStreamEnd(v->stream);
  bool afterCR = false;
  if (position > 0) {
    char previous = 0;
    int32_t one = 1;
    if (SetStreamPosition(v->stream, position - 1) == noErr && StreamRead(v->stream, &previous, &one) == noErr)
      afterCR = previous == kCR;
  }
  VXErrorCode result = noErr;
  while (position < end && result == noErr) {
    int32_t count = std::min(kScanPiece, end - position);
    if (VXErrorCode err = SetStreamPosition(v->stream, position); err != noErr)
      return err;
    if (VXErrorCode err = StreamRead(v->stream, gScanBuffer, &count); err != noErr || count <= 0) {
      result = err != noErr ? err : VXErrorCode(eofErr);
      break;
    }
    for (int32_t i = 0; i < count; ++i) {
      char c = gScanBuffer[i];
      if (afterCR && c == kLF)
        startsOf(v)[startsOf(v)[0]] = position + i + 1; // the LF joins the line it ends
      afterCR = c == kCR;
      if (afterCR && !addLineStart(v, position + i + 1)) {
        result = memFullErr;
        break;
      }
    }
    position += count;
  }
  if (!addLineStart(v, end)) {
    // No room for the end entry: the last start becomes the end.
    startsOf(v)[startsOf(v)[0]] = end;
    startsOf(v)[0] -= 1;
    result = memFullErr;
  }
  v->lineCount = startsOf(v)[0] - 1;
  return result;
}

// --- Scroll state and the visible range -----------------------------------------------------------------

int32_t scrollMaximum(TextDisplayView *v) { return std::max(0, v->lineCount - v->visibleLines); }

int16_t viewHeight(VXWindow *window) {
  Rect r;
  VXGetViewRect(window, &r, 0);
  return int16_t(std::max(0, r.bottom - r.top));
}

int16_t viewWidth(VXWindow *window) {
  Rect r;
  VXGetViewRect(window, &r, 0);
  return int16_t(std::max(0, r.right - r.left));
}

void recalcView(VXWindow *window, TextDisplayView *v) {
  v->visibleLines = int16_t(viewHeight(window) / v->lineHeight);
  int32_t maximum = scrollMaximum(v);
  if (v->scrollBar) {
    FocusGuard keep;
    FocusScrollBars(window->view);
    SetControl32BitMaximum(v->scrollBar, maximum);
    SetControlViewSize(v->scrollBar, v->visibleLines);
    v->topLine = GetControl32BitValue(v->scrollBar);
  }
  v->topLine = std::clamp(v->topLine, 0, maximum);
}

// What of the scroll bar recalcView sets besides its value.
struct BarRange {
  int32_t maximum = 0, viewSize = 0;
  bool operator==(const BarRange &) const = default;
};

BarRange barRange(ControlRef bar) { return BarRange{GetControl32BitMaximum(bar), GetControlViewSize(bar)}; }

// The lines meeting rect (null: the whole view); false when none.
bool getVisibleRange(TextDisplayView *v, const Rect *rect, int32_t *outFirst, int32_t *outLast) {
  int32_t first = v->topLine, last = v->topLine + v->visibleLines; // a partial row below counts
  if (rect) {
    first = v->topLine + std::max(0, int32_t(rect->top)) / v->lineHeight;
    last = v->topLine + std::max(0, rect->bottom - 1) / v->lineHeight;
  }
  last = std::min({last, v->topLine + v->visibleLines, v->lineCount - 1});
  *outFirst = first;
  *outLast = last;
  return first <= last;
}

// --- The cache ---------------------------------------------------------------------------------------

// Holds the bytes of the lines first .. last; false when they cannot be had.
bool bufferRange(TextDisplayView *v, int32_t first, int32_t last) {
  int32_t end = GetStreamEnd(v->stream);
  int32_t wantStart = std::max(0, (lineStartOf(v, first) - kCacheMargin) / kCacheGrain * kCacheGrain);
  int32_t wantEnd = std::min(end, (lineStartOf(v, last + 1) + kCacheMargin) / kCacheGrain * kCacheGrain + kCacheMargin);
  if (v->cache && wantStart >= v->cacheStart && wantEnd <= v->cacheEnd)
    return true;
  int32_t size = wantEnd - wantStart;
  if (!v->cache)
    v->cache = AllocHandle(v->pool, size);
  else if (!ResizeHandle(v->cache, size))
    MemFree(std::exchange(v->cache, nullptr));
  if (!v->cache) {
    v->cacheStart = v->cacheEnd = v->cacheSize = 0;
    return false;
  }
  int32_t count = size;
  if (SetStreamPosition(v->stream, wantStart) != noErr || StreamRead(v->stream, *v->cache, &count) != noErr ||
      count != size) {
    MemFree(std::exchange(v->cache, nullptr));
    v->cacheStart = v->cacheEnd = v->cacheSize = 0;
    return false;
  }
  v->cacheStart = wantStart;
  v->cacheEnd = wantEnd;
  v->cacheSize = size;
  return true;
}

// --- Drawing -------------------------------------------------------------------------------------------

Rect32 rowRect(VXWindow *window, TextDisplayView *v, int32_t firstRow, int32_t rows) {
  return Rect32{firstRow * v->lineHeight, 0, (firstRow + rows) * v->lineHeight,
                std::max<int32_t>(window->padWidth, viewWidth(window))};
}

// Draws the visible lines meeting rect from fromLine on; with erase each
// row is erased first.
void doDrawContent(VXWindow *window, TextDisplayView *v, const Rect *rect, int32_t fromLine, bool erase) {
  int32_t first, last;
  if (!getVisibleRange(v, rect, &first, &last))
    return;
  first = std::max(first, fromLine);
  if (first > last || !bufferRange(v, first, last))
    return;
  VXSetTextStyle(v->style);
  for (int32_t line = first; line <= last; ++line) {
    int32_t s = lineStartOf(v, line), e = lineStartOf(v, line + 1);
    const char *bytes = *v->cache + (s - v->cacheStart);
    int32_t n = e - s;
    if (n >= 2 && bytes[n - 1] == kLF && bytes[n - 2] == kCR)
      n -= 2;
    else if (n >= 1 && bytes[n - 1] == kCR)
      n -= 1;
    if (erase) {
      Rect32 r32 = rowRect(window, v, line - v->topLine, 1);
      Rect r = {int16_t(r32.top), int16_t(r32.left), int16_t(r32.bottom), int16_t(std::min<int32_t>(r32.right, 32767))};
      VXRectDispatch(&r, kVXVerbErase);
    }
    if (n <= 0)
      continue;
    int32_t baseline = (line - v->topLine + 1) * v->lineHeight - v->belowBaseline;
    VXMoveTo(kTextLeft, baseline);
    VXDrawText(bytes, int16_t(std::min<int32_t>(n, 0x7FFF)));
  }
}

// --- Scrolling ---------------------------------------------------------------------------------------

void doScroll(VXWindow *window, TextDisplayView *v, uint8_t part, int32_t value) {
  int32_t maximum = scrollMaximum(v);
  if (maximum <= 0)
    return;
  int32_t top = v->topLine, wanted;
  switch (part) {
  case 0: wanted = top - 1; break;
  case 1: wanted = top + 1; break;
  case 2: wanted = top - v->visibleLines + 1; break;
  case 3: wanted = top + v->visibleLines - 1; break;
  case 5:
    if (window->view)
      CXDidThumbEvent(window->view, 0);
    [[fallthrough]];
  case 4: wanted = v->scrollBar ? GetControl32BitValue(v->scrollBar) : top; break;
  case 14: wanted = value; break;
  default: return;
  }
  wanted = std::clamp(wanted, 0, maximum);
  if (wanted == top && part != 14)
    return;
  if (part != 4 && part != 5 && v->scrollBar) {
    FocusGuard keep; // the bar is drawn in the window, not in the rows
    FocusScrollBars(window->view);
    SetControl32BitValue(v->scrollBar, wanted);
  }
  if (wanted == top)
    return;
  v->topLine = wanted;
  int32_t pixels = std::clamp((top - wanted) * v->lineHeight, -kMaxScrollPixels, kMaxScrollPixels);
  Rect32 rows = rowRect(window, v, 0, v->visibleLines);
  Rect area = {0, 0, int16_t(std::min<int32_t>(rows.bottom, 32767)), int16_t(std::min<int32_t>(rows.right, 32767))};
  RgnHandle exposed = NewRgn();
  VXScrollRect(window, &area, 0, int16_t(pixels), exposed, true);
  DisposeRgn(exposed);
  VXUpdateWindow(window, 0);
}

void invalidateRows(VXWindow *window, TextDisplayView *v, int32_t firstRow, int32_t rows) {
  if (!window->view)
    return;
  Rect32 r = rowRect(window, v, firstRow, rows);
  CXInvalViewRect(window->view, &r);
}

void invalidateAll(VXWindow *window) {
  if (!window->view)
    return;
  Rect32 all = {0, 0, kTextDisplayPadHeight, 32767};
  CXInvalViewRect(window->view, &all);
}

void rebuild(VXWindow *window, TextDisplayView *v) {
  if (v->cache)
    MemFree(std::exchange(v->cache, nullptr));
  v->cacheStart = v->cacheEnd = v->cacheSize = 0;
  v->firstLineToRedraw = kTextNoLineToRedraw;
  v->lineCount = 0;
  (void)recalcLineStarts(v, 0);
  recalcView(window, v);
  invalidateAll(window);
}

} // namespace

// --- The interface ---------------------------------------------------------------------------------------

VXErrorCode InstallTextDisplayView(VXWindow *window, int32_t padWidth, const TextStyle *style, Stream *stream) {
  if (!window || !stream || !style || window->type != kVXWindowOnScreen || !window->view)
    return paramErr;
  VXWindow *previous = VXSetWindow(window);
  Pool pool = GetPtrPool(window);
  auto *v = reinterpret_cast<TextDisplayView *>(AllocPtrClear(pool, int32_t(sizeof(TextDisplayView))));
  TextStyle *own = v ? CreateTextStyle(pool, style) : nullptr;
  if (!v || !own) {
    MemFreePtr(v);
    VXSetWindow(previous);
    return memFullErr;
  }
  v->pool = pool;
  v->stream = stream;
  v->style = own;
  VXSetWindowClassInfo(window, &v->header, kTextDisplayViewTag);
  v->previousHandler = VXSetWindowEventHandler(window, TextDispalyEventHandler);
  ++gViewCount;
  (*window->view)->flags |= kViewOwnVScroll;
  if (ScrollBar bar = GetViewScrollBar(window->view, 0))
    v->scrollBar = (*bar)->control;
  VXSetPadSize(window, padWidth, kTextDisplayPadHeight, 0);
  TextStyleMetrics m{};
  GetStyleMetrics(v->style, &m);
  // A style without metrics would divide by a zero line height.
  v->lineHeight = int16_t(std::max(1, m.ascent + m.descent + m.leading));
  v->belowBaseline = int16_t(m.descent + m.leading);
  v->firstLineToRedraw = kTextNoLineToRedraw;
  VXErrorCode err = recalcLineStarts(v, 0);
  recalcView(window, v);
  VXSetWindow(previous);
  return err;
}

void UninstallTextDisplayView(VXWindow *window) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return;
  (void)VXSetWindowEventHandler(window, v->previousHandler);
  if (window->view)
    (*window->view)->flags &= ~kViewOwnVScroll;
  destroyTextViewStructures(window);
}

VXErrorCode AppendTextDisplayData(VXWindow *window, const void *bytes, int32_t count, uint8_t drawNow) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return paramErr;
  if (count > 0) {
    if (VXErrorCode err = SetStreamPosition(v->stream, GetStreamEnd(v->stream)); err != noErr)
      return err;
    if (VXErrorCode err = StreamWrite(v->stream, bytes, count); err != noErr)
      return err;
  }
  int32_t lastLine = std::max(0, v->lineCount - 1);
  VXErrorCode err = recalcLineStarts(v, lastLine);
  // A line drawn now is revealed next, which sets the bar's value: the bar
  // takes its new range hidden, without being drawn, so that it is drawn once
  // a line with its new range and thumb (a drawing of a native bar is dear).
  bool quietBar = drawNow && v->scrollBar && IsControlVisible(v->scrollBar);
  BarRange barBefore = quietBar ? barRange(v->scrollBar) : BarRange{};
  if (quietBar)
    (void)SetControlVisibility(v->scrollBar, false, false);
  recalcView(window, v);
  if (quietBar)
    (void)SetControlVisibility(v->scrollBar, true, false);
  if (!drawNow) {
    v->firstLineToRedraw = std::min(v->firstLineToRedraw, lastLine);
    return err;
  }
  VXWindow *previous = VXSetWindow(window);
  int32_t from = std::min(lastLine, v->firstLineToRedraw);
  v->firstLineToRedraw = kTextNoLineToRedraw;
  doDrawContent(window, v, nullptr, from, true);
  int32_t valueBefore = v->scrollBar ? GetControl32BitValue(v->scrollBar) : 0;
  RevealTextLine(window, v->lineCount);
  // Setting the value drew the bar with its new range; when the value stays,
  // the range set above without drawing is drawn here.
  if (quietBar && GetControl32BitValue(v->scrollBar) == valueBefore && barBefore != barRange(v->scrollBar)) {
    FocusGuard keep;
    FocusScrollBars(window->view);
    Draw1Control(v->scrollBar);
  }
  VXSetWindow(previous);
  return err;
}

void EmptyTextDisplayView(VXWindow *window) {
  TextDisplayView *v = viewOf(window);
  if (!v || SetStreamEnd(v->stream, 0) != noErr)
    return;
  rebuild(window, v);
  if (v->scrollBar)
    SetControl32BitValue(v->scrollBar, 0);
  v->topLine = 0;
}

void VXRecalcTextView(VXWindow *window) {
  if (TextDisplayView *v = viewOf(window))
    rebuild(window, v);
}

int32_t CountTextLines(VXWindow *window) {
  TextDisplayView *v = viewOf(window);
  return v ? v->lineCount : 0;
}

int32_t VXGetTextViewLineStart(VXWindow *window, int32_t line) {
  TextDisplayView *v = viewOf(window);
  if (!v || line < 0 || line >= v->lineCount)
    return -1;
  return lineStartOf(v, line);
}

void InvalTextViewLine(VXWindow *window, int32_t line) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return;
  if (line < 0) {
    invalidateAll(window);
    return;
  }
  if (line < v->topLine || line > v->topLine + v->visibleLines)
    return;
  invalidateRows(window, v, line - v->topLine, 1);
}

void RevealTextLine(VXWindow *window, int32_t line) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return;
  int32_t target = line - 1;
  if (target >= v->topLine && target <= v->topLine + v->visibleLines - 1)
    return;
  doScroll(window, v, 14, target);
}

// --- Events ---------------------------------------------------------------------------------------------

uint8_t TextDispalyEventHandler(VXWindow *window, VXEvent *event) {
  TextDisplayView *v = viewOf(window);
  if (!v)
    return 0;
  uint8_t handled = v->previousHandler ? v->previousHandler(window, event) : 0;
  if (event->kind == kVXEventDestroy) {
    destroyTextViewStructures(window);
    return handled;
  }
  if (handled)
    return handled;
  v = viewOf(window); // the previous handler may have removed the view
  if (!v)
    return 0;
  switch (event->kind) {
  case kVXEventSize: {
    int16_t oldRows = v->visibleLines;
    int32_t oldTop = v->topLine;
    recalcView(window, v);
    if (v->visibleLines != oldRows) {
      int32_t from = std::min(oldRows, v->visibleLines);
      invalidateRows(window, v, from, kTextDisplayPadHeight / v->lineHeight + 1);
    }
    if (v->topLine != oldTop)
      invalidateAll(window);
    return 1;
  }
  case kVXEventUpdate:
    doDrawContent(window, v, &event->update.rect, 0, false);
    return 1;
  case kVXEventScroll:
    if (event->scroll.axis != 0)
      return 0;
    doScroll(window, v, event->scroll.part, event->scroll.thumbValue);
    return 1;
  case kVXEventScrollTo:
    event->scrollTo.v = 0;
    return 0;
  }
  return 0;
}
