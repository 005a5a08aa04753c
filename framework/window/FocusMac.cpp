// FocusMac.cpp - the Mac program's part of the focus layer: the hook that fits a window's Quartz context to the pane being drawn.
#include "framework/window/Focus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"

#include "framework/draw/QuartzPorts.h"

namespace {

// Quartz clips to at most this many rectangles of a region.
constexpr size_t kMaxClipRects = 32;

struct ClipRects {
  CGRect rects[kMaxClipRects]; // the rectangles gathered so far
  size_t count;                // how many
};

OSStatus gatherRect(UInt16 message, RgnHandle, const Rect *rect, void *refCon) {
  auto *clip = static_cast<ClipRects *>(refCon);
  if (message == kQDRegionToRectsMsgParse && clip->count < kMaxClipRects)
    clip->rects[clip->count++] = CGRectMake(rect->left, rect->top, rect->right - rect->left,
                                            rect->bottom - rect->top);
  return noErr;
}

CXWindow *windowOfQuartzPort(QZPort *qz) {
  for (CXWindow *window = _mx.windowList; window; window = window->next)
    if (window->quartzPort == qz)
      return window;
  return nullptr;
}

} // namespace

void CXQuartzContextHook(QZPort *qz, CGContextRef context, int16_t code) {
  CXWindow *window = windowOfQuartzPort(qz);
  if (!window)
    return;
  if (code == kQZHookEnding) {
    SetPortGrafProcs(window->port, const_cast<CQDProcs *>(window->savedProcs));
    return;
  }
  window->savedProcs = GetPortGrafProcs(window->port);
  Panel panel = window->currentPanel;
  View view = panel && !((*panel)->flags & kPanelHidden) ? (*panel)->view : nullptr;
  Pane pane = view ? GetThePaneList(view, (*view)->altView) : nullptr;
  ClipRects clip = {};
  if (pane) {
    window->preparedPanel = panel;
    RgnHandle region = GetScratchRgn();
    RectRgn(region, &(*pane)->rect);
    if (window->extraClip)
      SectRgn(region, window->extraClip, region);
    if ((*view)->flags & kViewObscured)
      SectRgn(region, (*panel)->visRgn, region);
    if ((*view)->extraClip) {
      // The view's extra clip is in pad coordinates.
      RgnHandle extra = GetScratchRgn();
      CopyRgn((*view)->extraClip, extra);
      OffsetRgn(extra, int16_t(-(*pane)->originH), int16_t(-(*pane)->originV));
      SectRgn(region, extra, region);
      ReleaseScratchRgn(extra);
    }
    (void)QDRegionToRects(region, kQDParseRegionFromTopLeft, gatherRect, &clip);
    ReleaseScratchRgn(region);
    qz->originV = (*pane)->originV; // applied by the back end once the hook returns
    qz->originH = (*pane)->originH;
  }
  if (clip.count)
    CGContextClipToRects(context, clip.rects, clip.count);
  else
    CGContextClipToRect(context, CGRectMake(0, 0, 0, 0));
  CXInstallInterceptProcs(window->port); // QuickDraw drawing prepares the port again
}
