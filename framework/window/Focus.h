// Focus.h - ports and focus: scratch regions, the live-port registry, theme background states, saved text and pen states, lazy pane preparation, the focus stack and Carbon-level coordinates.
//
// A CX window's port is put into lazy pane preparation (FocusPads): the
// intercepting drawing procedures are installed, and only the first drawing
// call sets the origin and clip for the current pane (SetupThePort). Any
// change of pane geometry resets the prepared state (CXPanelChanged), so
// the next drawing prepares again.
//
// States of a CX window's port:
//   window-focused [FocusWindow]: origin 0,0, clip a panel's visible region
//   lazy [FocusPads]: intercepting procedures armed, nothing set yet
//   prepared [CXPrepareViewsPort, from the first drawing]: origin = the
//     current pane's scroll origin, clip = the pane
//   lazy again [CXPanelChanged, CXPortReset]
//
// The focus stack saves a port, panel, clip and alt view; a saved port is
// made current again only when it is still alive: a CX window's port while
// the window exists, any other port while it is registered here
// (CXRegisterPort). A dead port falls back to the framework's scratch port.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/Appearance.h"
#include "carbon/Quartz.h"
#include "carbon/QuickDraw.h"
#include "carbon/Regions.h"
#include "carbon/ToolboxUtils.h"

struct CXWindow;
typedef struct PanelRecord **Panel;
typedef struct ViewRecord **View;
typedef struct PaneRecord **Pane;

// --- Records --------------------------------------------------------------------------------

// One saved theme drawing state (AllocPtrClear from the general pool).
struct CXBackgroundState {
  ThemeDrawingState state; // null: none captured
};

// The saved text and pen state of a view or window port.
struct WindState {
  ThemeDrawingState themeState; // disposed of when replaced
  int16_t charExtra;            // extra pixels per character
  int16_t fracPenH;             // fractional horizontal pen location
  int16_t penVisibility;        // 0 shown, negative hidden
  int16_t font;                 // font family
  uint8_t face;                 // text face bits
  uint8_t antiAliased;          // anti-aliased text
  int16_t size;                 // text size, points
  Fixed spaceExtra;             // extra pixels per space
#if VX_WINDOWS
  alignas(8) uint8_t drawState[48]; // the Windows layer's port drawing-state block, saved whole
#endif
};

// One saved focus (an entry of the focus stack).
struct CXFocusState {
  CGrafPtr port;       // the port that was current
  uint32_t portSerial; // its registry serial (a reused address is not the same port)
  Panel panel;         // the CX window's current panel, when the port was lazy
  RgnHandle clip;      // a copy of the clip, when the port was window-focused and clipped
  int16_t altView;     // the panel's view's alt view; kNoAltView without a view
  uint8_t isCXPort;    // the port is a CX window's
  uint8_t wasPrepared; // the panel was the prepared one
};

/// The alt view of "no pane".
inline constexpr int16_t kNoAltView = -2;

// The hit-test result of CXGetContainerFromPoint.
struct CXContainer {
  int32_t v, h;      // the point: global, or window coordinates once the window is found
  CXWindow *window;  // the CX window, or null
  Panel panel;       // the panel under the point, or null
  int16_t part;      // FindWindow's part code
  int8_t altView;    // the pane under the point; kNoAltView none
  uint8_t moved;     // used by the mouse-moved message
};

// Flags of CXSetFocus.
inline constexpr uint32_t kCXFocusFreeClip = 1;         // free the state's clip copy
inline constexpr uint32_t kCXFocusPrepareIfWas = 0x10;  // prepare when the panel was prepared
inline constexpr uint32_t kCXFocusPrepare = 0x20;       // prepare the port at once

/// The scratch-region cache size and the background stack depth.
inline constexpr int kScratchRgnCacheSize = 8;
inline constexpr int kBackgroundStackSize = 32;
/// The port origin is kept so that origin + port extent stays within this.
inline constexpr int32_t kMaxPortCoordinate = 32000;

extern RgnHandle gWideOpenRgn;      // -32767..32767 on both axes: no clip
extern int16_t gRgnCacheCount;      // scratch regions cached
extern int16_t gRgnAllocCount;      // scratch regions made and not disposed of
extern int16_t gFocusStackDepth;    // saved focus states
extern int16_t gBackgroundStackDepth; // may exceed kBackgroundStackSize

// --- Start-up ------------------------------------------------------------------------------

/// Creates gWideOpenRgn, empties the cache, allocates the focus stack.
void CXInitGraf();

// --- Scratch regions -------------------------------------------------------------------------

/// An empty region from the cache, or a new one (null when none can be made).
RgnHandle GetScratchRgn();
/// Back into the cache, emptied; disposed of when the cache is full.
void ReleaseScratchRgn(RgnHandle region);

// --- Live ports --------------------------------------------------------------------------------

/// Records a port that is not a CX window's as alive (off-screen and
/// scratch ports); answers its serial.
uint32_t CXRegisterPort(CGrafPtr port);
/// Forgets a port before it is disposed of.
void CXUnregisterPort(CGrafPtr port);
/// The serial of a live port (a CX window's port counts while the window
/// exists); 0 when the port is not alive.
uint32_t CXLivePortSerial(CGrafPtr port);

// --- Background states -------------------------------------------------------------------------

CXBackgroundState *CXAllocateBackgroundState();
void CXReleaseBackgroundState(CXBackgroundState *state);
/// Captures the port's theme drawing state into state (allocated when null;
/// null when that fails).
CXBackgroundState *CXGetPortBackgroundState(CGrafPtr port, CXBackgroundState *state);
/// Applies the state to the port, keeping its fore colour, pen and text
/// mode; with release the state is released afterwards.
void CXSetPortBackgroundState(CGrafPtr port, CXBackgroundState *state, uint8_t release);
void CXSaveBackgroundState();
void CXRestoreBackgroundState();

// --- Text and pen state --------------------------------------------------------------------------

void GetWndState(WindState *state);
void SetWndState(const WindState *state);
/// From port, or from a fresh port with font 1 when port is null.
void InitWindState(WindState *state, CGrafPtr port);
void FreeWindState(WindState *state);
/// Saves the port's state into the current panel's view (unless the view
/// keeps its own).
void CXSaveViewState(CXWindow *window);
/// Turns a port's anti-aliased text on or off and answers the previous
/// setting; on systems without the switch (and on Windows) it changes
/// nothing and answers 0.
uint8_t CXSetAntiAliasText(CGrafPtr port, uint8_t on);
uint8_t CXGetAntiAliasText(CGrafPtr port);
int16_t SetPortPenVisibility(CGrafPtr port, int16_t level);
/// Ends the live Quartz context before QuickDraw takes the port again: the
/// drawing layer's start-up sets it (QZReleaseContext); null: no Quartz.
extern void (*gCXReleaseQuartzContext)();
/// The framework's default text state (font 1), taken by CXInitGraf.
extern WindState gDefaultWindState;

// --- Focus -------------------------------------------------------------------------------------

/// Makes the window's port current in window coordinates, clipped to panel's
/// visible region (wide open without a panel). Answers whether the port was
/// in lazy pane preparation.
uint8_t FocusWindow(CXWindow *window, Panel panel);
void FocusScrollBars(View view);
/// Makes the port current and arms lazy pane preparation.
void FocusPads(CXWindow *window);
void SetPanel(Panel panel);
void SetPanelView(Panel panel, int16_t altView);
/// Ends the prepared state when panel is the prepared one.
void CXPanelChanged(Panel panel);
void CXPortReset(CXWindow *window);
void CXPrepareViewsPort(View view);
void CXPortSetup(CXWindow *window);
void SetupThePort();

// The intercepting drawing procedures: prepare the port, then draw. Both
// programs share them; CXStdBits is the Mac program's (the Windows layer's
// bits slot takes a bitmap).
void CXStdText(SInt16 count, const void *textAddr, Point numer, Point denom);
void CXStdLine(Point newPt);
void CXStdRect(GrafVerb verb, const Rect *r);
void CXStdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void CXStdOval(GrafVerb verb, const Rect *r);
void CXStdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void CXStdPoly(GrafVerb verb, PolyHandle poly);
void CXStdRgn(GrafVerb verb, RgnHandle rgn);
void CXStdBits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode,
               RgnHandle maskRgn);
/// Fills procs with the intercepting procedures (the rest standard).
void CXSetInterceptProcs(CQDProcs *procs);
/// Makes the table of intercepting procedures (CXInitGraf calls it): the
/// nine QuickDraw procedures on the Mac; every slot of the Windows layer's
/// drawing-procedure table, its 32-bit variants included, on Windows.
void CXInitInterceptProcs();
/// Arms a port with the intercepting procedures.
void CXInstallInterceptProcs(CGrafPtr port);
/// Gives a port its standard drawing procedures again.
void CXRemoveInterceptProcs(CGrafPtr port);
struct QZPort;
/// The hook of a CX window's Quartz port (the Mac program): when a context
/// begins (code 1) it is clipped to the current pane and given the pane's
/// scroll origin, and the QuickDraw port goes back to the intercepting
/// procedures; when it ends (code 2) the port's procedures are put back.
void CXQuartzContextHook(QZPort *qz, CGContextRef context, int16_t code);

void CXGetFocus(CXFocusState *state);
void CXSaveFocus();
void CXRestoreFocus();
void CXSetFocus(CXFocusState *state, uint32_t flags);
void CXFreeFocusState(CXFocusState *state);
void CXSetCriticalFocusMode(uint8_t on);
/// Forgets a panel that is about to be disposed of: its window's prepared
/// and current panel, and the saved focus states that name it (they restore
/// the window without a panel).
void CXForgetPanelFocus(Panel panel);
/// The view of the current port's CX window's current panel while the port
/// is lazy or prepared; else null.
View CXGetFocusView();
/// Sets (null or wide open: removes) or reads the focused view's extra clip.
void CXViewSetClip(RgnHandle region);
void CXViewGetClip(RgnHandle region);

/// Saves the focus for its lifetime and restores it at scope exit.
class FocusGuard {
public:
  FocusGuard() { CXSaveFocus(); }
  FocusGuard(const FocusGuard &) = delete;
  FocusGuard &operator=(const FocusGuard &) = delete;
  ~FocusGuard() { CXRestoreFocus(); }
};

/// Sets a port's anti-aliased text for the guard's lifetime and puts the
/// previous setting back.
class AntiAliasTextGuard {
public:
  AntiAliasTextGuard(CGrafPtr port, uint8_t on) : port_(port), previous_(CXSetAntiAliasText(port, on)) {}
  AntiAliasTextGuard(const AntiAliasTextGuard &) = delete;
  AntiAliasTextGuard &operator=(const AntiAliasTextGuard &) = delete;
  ~AntiAliasTextGuard() { (void)CXSetAntiAliasText(port_, previous_); }

private:
  CGrafPtr port_;    // the port set
  uint8_t previous_; // its setting before
};

// --- Coordinates -------------------------------------------------------------------------------

void CXGlobalToLocal(Point *point);
void CXLocalToGlobal(Point *point);
void CXGlobalToWindow(CXWindow *window, Point *point);
void CXGlobalMouse(Point *point);
void CXLocalMouse(Point *point);
/// A pad point to a window point of the view's current pane.
void CXPadToLocal(View view, int32_t h, int32_t v, Point *out);
/// A window point to the pane's pad, pinned into pin when given.
void CXLocalToPanesPad(Pane pane, Point point, const Rect32 *pin, Point *out16, Point32 *out32);
/// The same through the focused view's current pane; unchanged without one.
void CXLocalToPad(Point point, Point *out16, Point32 *out32);
/// Finds the CX window, panel and pane under a global point; answers
/// whether a panel (and with a view, a pane) was found.
uint8_t CXGetContainerFromPoint(CXContainer *container, Point globalPoint);
uint8_t CXGetMouseContainer(CXContainer *container, uint8_t keepWindowPoint);

