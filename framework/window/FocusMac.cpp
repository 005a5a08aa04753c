// FocusMac.cpp - the Mac program's part of the focus layer: the table of intercepting QuickDraw procedures of lazy pane preparation and its bits procedure, the text and pen state field by field with the theme's drawing state, anti-aliased text, and the hook that fits a window's Quartz context to the pane being drawn.
#include "framework/window/Focus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"

#include "framework/draw/QuartzPorts.h"

#include "carbon/QuickDrawText.h"

namespace {

CQDProcs gInterceptProcs; // the intercepting procedures of lazy ports

// Port text flags that turn on Core Graphics text, on systems after 10.1.
constexpr UInt32 kAntiAliasTextFlags = kQDUseCGTextRendering | kQDUseCGTextMetrics;
constexpr uint16_t kFirstAntiAliasSystem = 0x1020;

CGrafPtr currentPort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port;
}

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

// --- Lazy pane preparation ------------------------------------------------------------------------

void CXInitInterceptProcs() {
  SetStdCProcs(&gInterceptProcs);
  gInterceptProcs.textProc = CXStdText;
  gInterceptProcs.lineProc = CXStdLine;
  gInterceptProcs.rectProc = CXStdRect;
  gInterceptProcs.rRectProc = CXStdRRect;
  gInterceptProcs.ovalProc = CXStdOval;
  gInterceptProcs.arcProc = CXStdArc;
  gInterceptProcs.polyProc = CXStdPoly;
  gInterceptProcs.rgnProc = CXStdRgn;
  gInterceptProcs.bitsProc = CXStdBits;
}

void CXSetInterceptProcs(CQDProcs *procs) { *procs = gInterceptProcs; }

void CXInstallInterceptProcs(CGrafPtr port) { SetPortGrafProcs(port, &gInterceptProcs); }

void CXRemoveInterceptProcs(CGrafPtr port) { SetPortGrafProcs(port, nullptr); }

void CXStdBits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode,
               RgnHandle maskRgn) {
  SetupThePort();
  StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
}

// --- Text and pen state --------------------------------------------------------------------------

void GetWndState(WindState *state) {
  CGrafPtr port = currentPort();
  if (state->themeState)
    (void)DisposeThemeDrawingState(state->themeState);
  state->themeState = nullptr;
  (void)GetThemeDrawingState(&state->themeState);
  state->charExtra = GetPortChExtra(port);
  state->fracPenH = 0; // the ports keep whole-pixel pen locations
  state->penVisibility = GetPortPenVisibility(port);
  state->font = GetPortTextFont(port);
  state->face = GetPortTextFace(port);
  state->antiAliased = CXGetAntiAliasText(port);
  state->size = GetPortTextSize(port);
  state->spaceExtra = GetPortSpExtra(port);
}

void SetWndState(const WindState *state) {
  CGrafPtr port = currentPort();
  if (state->themeState)
    (void)SetThemeDrawingState(state->themeState, false);
  CharExtra(state->charExtra);
  (void)SetPortPenVisibility(port, state->penVisibility);
  TextFont(state->font);
  TextFace(state->face);
  (void)CXSetAntiAliasText(port, state->antiAliased);
  TextSize(state->size);
  SpaceExtra(state->spaceExtra);
}

void FreeWindState(WindState *state) {
  if (state->themeState)
    (void)DisposeThemeDrawingState(state->themeState);
  state->themeState = nullptr;
}

uint8_t CXSetAntiAliasText(CGrafPtr port, uint8_t on) {
  if (_mx.systemVersion < kFirstAntiAliasSystem)
    return 0;
  UInt32 previous = QDSwapPortTextFlags(port, on ? kAntiAliasTextFlags : 0);
  return (previous & kQDUseCGTextRendering) ? 1 : 0;
}

uint8_t CXGetAntiAliasText(CGrafPtr port) {
  if (_mx.systemVersion < kFirstAntiAliasSystem)
    return 0;
  return (QDSwapPortTextFlags(port, kQDDontChangeFlags) & kQDUseCGTextRendering) ? 1 : 0;
}
