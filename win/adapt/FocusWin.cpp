// FocusWin.cpp - the Windows program's part of the focus layer: lazy pane preparation through the layer's drawing-procedure table, and the text and pen state saved as the layer's port drawing-state block.
//
// The layer's table has fifteen slots, the 32-bit variants among them; each
// intercepting procedure prepares the port for the current pane and then
// calls the layer's standard procedure of its slot. Preparing gives the
// port its standard table again, so that drawing goes straight through
// until the pane changes.
#include "framework/window/Focus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

namespace {

static_assert(sizeof(VDRDrawState) == sizeof(WindState::drawState));

// Each slot: prepare, then the standard procedure.
void interceptText(SInt16 count, const void *text, Point numer, Point denom) {
  SetupThePort();
  StdText(count, text, numer, denom);
}
void interceptLine32(SInt32 h, SInt32 v) {
  SetupThePort();
  VDRStdLine32(h, v);
}
void interceptLine(Point pt) {
  SetupThePort();
  StdLine(pt);
}
void interceptRect32(GrafVerb verb, const Rect32 *r) {
  SetupThePort();
  VDRStdRect32(verb, r);
}
void interceptRect(GrafVerb verb, const Rect *r) {
  SetupThePort();
  StdRect(verb, r);
}
void interceptRRect32(GrafVerb verb, const Rect32 *r, SInt32 ovalW, SInt32 ovalH) {
  SetupThePort();
  VDRStdRRect32(verb, r, ovalW, ovalH);
}
void interceptRRect(GrafVerb verb, const Rect *r, SInt16 ovalW, SInt16 ovalH) {
  SetupThePort();
  StdRRect(verb, r, ovalW, ovalH);
}
void interceptOval32(GrafVerb verb, const Rect32 *r) {
  SetupThePort();
  VDRStdOval32(verb, r);
}
void interceptOval(GrafVerb verb, const Rect *r) {
  SetupThePort();
  StdOval(verb, r);
}
void interceptArc32(GrafVerb verb, const Rect32 *r, SInt16 start, SInt16 arc) {
  SetupThePort();
  VDRStdArc32(verb, r, start, arc);
}
void interceptArc(GrafVerb verb, const Rect *r, SInt16 start, SInt16 arc) {
  SetupThePort();
  StdArc(verb, r, start, arc);
}
void interceptPoly32(GrafVerb verb, const Point32 *points, SInt32 count) {
  SetupThePort();
  VDRStdPoly32(verb, points, count);
}
void interceptPoly(GrafVerb verb, PolyHandle poly) {
  SetupThePort();
  StdPoly(verb, poly);
}
void interceptRgn(GrafVerb verb, RgnHandle rgn) {
  SetupThePort();
  StdRgn(verb, rgn);
}
void interceptBits(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask) {
  SetupThePort();
  VDRStdBits(bitmap, src, dst, mode, mask);
}

const VDRGrafProcs kInterceptProcs = {
    interceptText,    // text
    interceptLine32,  // line32
    interceptLine,    // line
    interceptRect32,  // rect32
    interceptRect,    // rect
    interceptRRect32, // rrect32
    interceptRRect,   // rrect
    interceptOval32,  // oval32
    interceptOval,    // oval
    interceptArc32,   // arc32
    interceptArc,     // arc
    interceptPoly32,  // poly32
    interceptPoly,    // poly
    interceptRgn,     // rgn
    interceptBits,    // bits
    nullptr,          // prepare
};

} // namespace

// --- Lazy pane preparation ------------------------------------------------------------------------

void CXInitInterceptProcs() {} // the table is constant

// The QuickDraw table of the Mac program has no use here: the ports take
// the layer's table (CXInstallInterceptProcs).
void CXSetInterceptProcs(CQDProcs *procs) { std::memset(procs, 0, sizeof *procs); }

void CXInstallInterceptProcs(CGrafPtr port) { VDRSetPortProcs(port, &kInterceptProcs); }

void CXRemoveInterceptProcs(CGrafPtr port) { VDRSetPortProcs(port, nullptr); }

// Windows ports have no Quartz context.
void CXQuartzContextHook(QZPort *, CGContextRef, int16_t) {}

// --- Text and pen state --------------------------------------------------------------------------

void GetWndState(WindState *state) {
  VDRDrawState block;
  std::memset(&block, 0, sizeof block);
  VDRGetPortDrawState(&block);
  std::memcpy(state->drawState, &block, sizeof block);
  state->penVisibility = block.penVisibility;
  state->font = block.textFont;
  state->face = block.textFace;
  state->size = block.textSize;
}

void SetWndState(const WindState *state) {
  VDRDrawState block;
  std::memcpy(&block, state->drawState, sizeof block);
  VDRSetPortDrawState(&block);
}

void FreeWindState(WindState *) {} // the block holds nothing to free

uint8_t CXSetAntiAliasText(CGrafPtr, uint8_t) { return 0; } // Windows ports have no switch

uint8_t CXGetAntiAliasText(CGrafPtr) { return 0; }
