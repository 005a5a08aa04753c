// FocusWin.cpp - the Windows program's part of the focus layer: lazy pane preparation through the layer's drawing-procedure table, and the text and pen state saved as the layer's port drawing-state block.
//
// The layer's table has fifteen slots, the 32-bit variants among them; each
// intercepting procedure prepares the port for the current pane and then
// calls the layer's standard procedure of its slot (the 16-bit ones are the
// intercepting procedures both programs share). Preparing gives the
// port its standard table again, so that drawing goes straight through
// until the pane changes.
#include "framework/window/Focus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

namespace {

static_assert(sizeof(VDRDrawState) == sizeof(WindState::drawState));

// The 32-bit and bits slots: prepare, then the layer's standard procedure
// proc; the 16-bit slots take the shared intercepting procedures.
template <auto proc> struct Preparing;
template <typename... Args, void (*proc)(Args...)> struct Preparing<proc> {
  static void call(Args... args) {
    SetupThePort();
    proc(args...);
  }
};

const VDRGrafProcs kInterceptProcs = {
    CXStdText,                      // text
    Preparing<VDRStdLine32>::call,  // line32
    CXStdLine,                      // line
    Preparing<VDRStdRect32>::call,  // rect32
    CXStdRect,                      // rect
    Preparing<VDRStdRRect32>::call, // rrect32
    CXStdRRect,                     // rrect
    Preparing<VDRStdOval32>::call,  // oval32
    CXStdOval,                      // oval
    Preparing<VDRStdArc32>::call,   // arc32
    CXStdArc,                       // arc
    Preparing<VDRStdPoly32>::call,  // poly32
    CXStdPoly,                      // poly
    CXStdRgn,                       // rgn
    Preparing<VDRStdBits>::call,    // bits
    nullptr,                        // prepare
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
