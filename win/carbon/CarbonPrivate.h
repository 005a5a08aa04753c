// CarbonPrivate.h - private to the Windows Carbon layer: its records and the routines its managers share.
//
// The layer implements the Carbon-shaped headers of carbon/ over Win32. A
// WindowRef is a VDRWindow, a GrafPtr a VDRPort (a window's port is the
// first field of its record, so the two pointers are equal), a RgnHandle a
// VDRRegion. Every pointer slot is pointer-sized.
//
// windows.h comes first here, and the Win32 macros that would rename the
// layer's Carbon calls (DrawText, FindWindow, CreateEvent, GetNextWindow)
// are undone right after it.
//
// Divisions, one per manager, so that each manager's additions stay apart:
// regions; ports; drawing; fonts; text; windows and the frame; window list;
// window procedures; updates and coordinates; message pump and input;
// application shell; control manager; menus; scrap and clipboard.
#pragma once

#include <windows.h>
#include <shellapi.h>
#undef DrawText
#undef FindWindow
#undef CreateEvent
#undef GetNextWindow
#undef InsertMenu
#undef InsertMenuItem
#undef AppendMenu

#include "carbon/CarbonEvents.h"
#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"
#include "carbon/Regions.h"
#include "carbon/Scrap.h"
#include "carbon/ToolboxUtils.h"
#include "carbon/core/CarbonCore.h"
#include "foundation/Memory.h"

#include <cstddef>
#include <cstdint>

// --- Regions (Regions.cpp) ---------------------------------------------------------------

// The record behind a RgnHandle: a GDI region with its bounds and
// complexity cached, so that emptiness and rectangle tests of an unchanged
// region cost no GDI call.
struct VDRRegion {
  Rect32 bounds;      // bounding box as last read from GDI
  HRGN region;        // the GDI region, owned
  int32_t complexity; // GetRgnBox: NULLREGION 1, SIMPLEREGION 2, COMPLEXREGION 3
};

inline VDRRegion *VDRRgn(RgnHandle rgn) { return reinterpret_cast<VDRRegion *>(rgn); }
inline RgnHandle VDRRgnRef(VDRRegion *rgn) { return reinterpret_cast<RgnHandle>(rgn); }
inline HRGN VDRHRGN(RgnHandle rgn) { return rgn ? VDRRgn(rgn)->region : nullptr; }

/// Coordinates given to GDI stay within +-0x1FFFFFF on each axis.
inline constexpr int32_t kVDRMaxCoord = 0x1FFFFFF;

/// Reads the GDI region's box into the cache; copies it to out32 when given.
/// Answers the complexity.
int32_t VDRUpdateRgnBounds(RgnHandle rgn, Rect32 *out32);
/// CombineRgn with a GDI mode, destination first: RGN_AND (SectRgn), RGN_OR
/// (UnionRgn), RGN_XOR (XorRgn), RGN_DIFF (DiffRgn), RGN_COPY (CopyRgn, b
/// unused). Answers the complexity.
int32_t VDRCombineRgn(RgnHandle dst, RgnHandle a, RgnHandle b, int mode);
/// The 32-bit rectangle (limited to the coordinate range); an empty one
/// empties the region.
void VDRRectRgn32(RgnHandle rgn, const Rect32 *r);
void VDRMapRgn32(RgnHandle rgn, const Rect32 *src, const Rect32 *dst);
Boolean VDREmptyRect32(const Rect32 *r);
Rect32 VDRRect16To32(const Rect &r);
Rect VDRRect32To16(const Rect32 &r);

// --- Ports (QuickDraw.cpp) ------------------------------------------------------------------

// A port's pen, colour and text state (48 bytes; VDRGetPortDrawState and
// VDRSetPortDrawState copy it whole).
struct VDRDrawState {
  RGBColor foreColor;     // fore colour
  SInt16 penVisibility;   // drawing happens while it is 0 or more
  RGBColor backColor;     // back colour
  SInt16 textFont;        // font family
  SInt16 textSize;        // points; 0 means 8 when the font is made
  SInt16 textMode;        // source mode; 257 draws in the system's grey-text colour
  SInt16 textRotation;    // degrees
  UInt8 textFace;         // bit 0 bold, 1 italic, 2 underline
  UInt8 textMirror;       // non-zero: text is mirrored along its axis
  SInt32 penV;            // pen location, local
  SInt32 penH;
  SInt32 penWidth;        // pixels
  Pattern penPat;         // pen pattern
  SInt16 penMode;         // pattern mode
  SInt16 textResolution;  // dots per inch; 0 means 96
};
static_assert(sizeof(VDRDrawState) == 48);

struct VDRGrafProcs;

enum : UInt8 {
  kVDRPortNone = 0,
  kVDRPortWindow = 1,
  kVDRPortPrinter = 2,
  kVDRPortBitmap = 3,
};

// Dirty flags: what of the port's state its DC has not been given yet.
enum : UInt16 {
  kVDRDirtyPen = 0x1,
  kVDRDirtyBrush = 0x2,
  kVDRDirtyFont = 0x4,
  kVDRDirtyColours = 0x8,
  kVDRDirtyModes = 0x10,
  kVDRDirtyClip = 0x20,
  kVDRDirtyOrigin = 0x40,
  kVDRDirtyScale = 0x80,
  kVDRDirtyMirror = 0x100,
  kVDRDirtyAll = 0xFF, // a newly obtained DC
};

// Pen and brush styles of a port.
enum : SInt16 {
  kVDRPenSolid = 0,   // cosmetic below width 2, geometric from 2
  kVDRPenNone = 1,
  kVDRPenPlain = 2,   // PS_SOLID
  kVDRPenPattern = 3,
  kVDRBrushSolid = 0,
  kVDRBrushHollow = 1,
  kVDRBrushPattern = 3,
};

// The record behind a GrafPtr. Its QuickDraw state becomes the state of a
// GDI device context lazily, just before each drawing operation; at most
// one port holds a DC at a time.
struct VDRPort {
  HDC hdc;                      // device context held now, or null
  HANDLE device;                // HWND (window), printer record, HBITMAP (bitmap)
  RgnHandle clip;               // clip region, port coordinates
  const VDRGrafProcs *procs;    // drawing procedures; null: the standard ones
  SInt32 originV;               // port coordinate of the client area's top-left pixel
  SInt32 originH;
  VDRDrawState state;           // pen, colour and text state
  SInt32 scaleH;                // drawing scale in 1/10000 (10000 = 1:1)
  SInt32 scaleV;
  SInt16 penFillKind;           // 0 solid (pattern all black), 3 pattern
  SInt16 appliedRasterMode;     // QuickDraw mode last given to the DC
  HFONT font;                   // font selected for this port
  SInt16 appliedFont;           // what font was made for
  SInt16 appliedSize;
  SInt16 appliedRotation;
  SInt16 normalisedRotation;    // text rotation in 0-359
  UInt8 appliedFace;
  UInt8 patternIsWhite;         // pen pattern all zero
  SInt8 mirrorAxis;             // -1 none, 0 vertical flip, 1 horizontal flip
  SInt8 mirrorOffset;           // 1 or -1: pixel correction with the mirror
  UInt8 transformActive;        // a world transform is set in the DC
  UInt8 squarePen;              // geometric pens mitre and end square
  SInt16 appliedResolution;     // text resolution the font was made for
  SInt32 appliedScaleH;         // scale last given to the DC
  SInt32 appliedScaleV;
  COLORREF foreColor;           // from the draw state's colours
  COLORREF backColor;
  COLORREF appliedTextColor;    // last given to SetTextColor
  COLORREF appliedBkColor;      // last given to SetBkColor
  COLORREF opTextColor;         // text colour for the operation being prepared
  COLORREF opBkColor;           // background colour for it
  HPEN pen;                     // pen selected for this port
  COLORREF penColor;
  SInt32 appliedPenWidth;
  HBRUSH brush;                 // brush selected for this port
  COLORREF brushColor;
  SInt16 brushStyle;            // 0 solid, 1 hollow, 3 pattern
  SInt16 penStyle;              // kVDRPenSolid ...
  SInt16 opMode;                // raster mode for the operation being prepared
  UInt16 dirty;                 // kVDRDirty... bits
  UInt8 kind;                   // kVDRPort...
};

/// The header of a top-down 32-bit DIB of width x height pixels.
inline BITMAPINFO VDRTopDownInfo32(LONG width, LONG height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return info;
}

inline VDRPort *VDRPortOf(GrafPtr port) { return reinterpret_cast<VDRPort *>(port); }
inline GrafPtr VDRPortRef(VDRPort *port) { return reinterpret_cast<GrafPtr>(port); }

// The QuickDraw globals InitGraf fills (storage supplied by the caller).
struct VDRQDGlobals {
  VDRPort *thePort;      // current port
  Pattern white;         // 8 bytes of 0x00
  Pattern ltGray;        // 8822...
  Pattern gray;          // AA55...
  Pattern dkGray;        // 77DD...
  Pattern black;         // 8 bytes of 0xFF
  HCURSOR arrow;         // the arrow cursor
  UInt8 noWorldTransforms; // Windows 9x: no world transforms
};

void InitGraf(VDRQDGlobals *globals);
/// The layer's globals (InitGraf runs on first use with the layer's own
/// storage when the program has not called it).
VDRQDGlobals &VDRQD();
void OpenCPort(GrafPtr port);
void InitCPort(GrafPtr port);
void CloseCPort(GrafPtr port);
/// Sets the port's device; answers the previous one.
HANDLE VDRSetPortDevice(GrafPtr port, UInt8 kind, HANDLE device);
/// The port's DC (null port: the current port), obtained when needed.
HDC VDRAcquirePortDC(GrafPtr port);
/// Gives back the DC of the port that holds one.
void VDRReleasePortDC();
/// Applies the dirty state selected by flags (and clip and origin when
/// clipAndOrigin); answers the DC or null.
HDC VDRPreparePortDC(GrafPtr port, Boolean clipAndOrigin, UInt16 flags);
/// Combines (mode: RGN_AND, RGN_COPY) the DC's clip with the update clip of
/// a window port being updated; nothing outside an update.
void VDRSelectUpdateClip(VDRPort *port, HDC hdc, int mode);
/// Multiplies the port's scale by numer / denom; the old factors go to saved.
void VDRScalePortText(GrafPtr port, Point numer, Point denom, Point32 *saved);
void VDRGetPortBounds32(GrafPtr port, Rect32 *rect);
void SetOrigin32(SInt32 h, SInt32 v);
void VDRGetOrigin32(GrafPtr port, Point32 *origin);
void VDRGetPortDrawState(VDRDrawState *block);
void VDRSetPortDrawState(const VDRDrawState *block);
COLORREF VDRRGBToColorRef(const RGBColor *rgb);
void VDRColorRefToRGB(COLORREF color, RGBColor *rgb);
/// A COLORREF as a 0x00RRGGBB value, the form of the framework's RGB colours.
inline constexpr uint32_t VDRColorRefToRGBValue(COLORREF color) {
  return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | uint32_t(GetBValue(color));
}
HBRUSH VDRGetSolidBrush(COLORREF color);
HDC VDRGetScratchDC();
void VDRResetScratchDC();
/// The layer's halftone palette on a palette display, else null.
HPALETTE VDRGetLayerPalette();
/// Selects the layer's palette into dc and realises it (nothing without one);
/// answers the palette it replaced, or null.
HPALETTE VDRSelectLayerPalette(HDC dc);
/// The colours of an operation in a mode: mode 2 black on white, others
/// the fore and back colours.
void VDRSetOperationColours(VDRPort *port, SInt16 mode);
/// The current port as a record (never null after InitGraf).
VDRPort *VDRCurrentPort();
/// The DC's rotation about (cx, cy) in tenths of degrees.
void VDRSetRotationTransform(VDRPort *port, SInt32 cx, SInt32 cy, SInt32 angle);
/// The scratch region of the port layer (valid until the next port call).
RgnHandle VDRPortScratchRgn();

// State and helpers QuickDraw.cpp and QuickDrawShapes.cpp share.
extern VDRPort *gVDRCurrentPort;        // the current port
extern RgnHandle gVDRScratchRgn2;   // second scratch region (Windows 9x)

inline constexpr RGBColor kVDRWhiteRGB = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr COLORREF kVDRBlackRef = RGB(0, 0, 0);
inline constexpr COLORREF kVDRWhiteRef = RGB(255, 255, 255);
// The divisor QuickDraw's angle arithmetic uses (tenths of degrees to radians).
inline constexpr double kVDRTenthsPerRadian = 572.95827909;

// The one check of the system version behind the Windows 9x branches.
bool VDRNoWorldTransforms();

// --- Drawing (QuickDrawShapes.cpp) ----------------------------------------------------------------

// The port's drawing procedures; a null table means the standard ones.
struct VDRGrafProcs {
  void (*text)(SInt16 count, const void *text, Point numer, Point denom); // StdText
  void (*line32)(SInt32 h, SInt32 v);                                      // VDRStdLine32
  void (*line)(Point pt);                                                   // StdLine
  void (*rect32)(GrafVerb verb, const Rect32 *r);                          // VDRStdRect32
  void (*rect)(GrafVerb verb, const Rect *r);                              // StdRect
  void (*rrect32)(GrafVerb verb, const Rect32 *r, SInt32 ovalW, SInt32 ovalH); // VDRStdRRect32
  void (*rrect)(GrafVerb verb, const Rect *r, SInt16 ovalW, SInt16 ovalH); // StdRRect
  void (*oval32)(GrafVerb verb, const Rect32 *r);                          // VDRStdOval32
  void (*oval)(GrafVerb verb, const Rect *r);                              // StdOval
  void (*arc32)(GrafVerb verb, const Rect32 *r, SInt16 start, SInt16 arc); // VDRStdArc32
  void (*arc)(GrafVerb verb, const Rect *r, SInt16 start, SInt16 arc);     // StdArc
  void (*poly32)(GrafVerb verb, const Point32 *points, SInt32 count);      // VDRStdPoly32
  void (*poly)(GrafVerb verb, PolyHandle poly);                            // StdPoly
  void (*rgn)(GrafVerb verb, RgnHandle rgn);                               // StdRgn
  void (*bits)(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask); // StdBits
  void (*prepare)();                                                        // VDRStdPrepare
};

void VDRSetStdProcs(VDRGrafProcs *procs);
void VDRSetPortProcs(GrafPtr port, const VDRGrafProcs *procs);
void VDRCallPrepareProc();
void VDRStdLine32(SInt32 h, SInt32 v);
/// As StdLine, with round ends and joins on a pen wider than a pixel.
void VDRStdRoundLine(Point newPt);
void VDRStdRect32(GrafVerb verb, const Rect32 *r);
void VDRStdRRect32(GrafVerb verb, const Rect32 *r, SInt32 ovalW, SInt32 ovalH);
void VDRStdOval32(GrafVerb verb, const Rect32 *r);
void VDRStdArc32(GrafVerb verb, const Rect32 *r, SInt16 startAngle, SInt16 arcAngle);
void VDRStdPoly32(GrafVerb verb, const Point32 *points, SInt32 count);
void VDRStdBits(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask);
void VDRRect32Verb(GrafVerb verb, const Rect32 *r);
void VDRRgnVerb(GrafVerb verb, RgnHandle rgn);
void VDRLineTo32(SInt32 h, SInt32 v);
void VDRDrawBits(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask);
/// The framework's rotated shapes, centred on (cx, cy); angles in tenths of
/// degrees, the rotation about the centre.
void VDRStdRotatedRect(GrafVerb verb, SInt32 cx, SInt32 cy, SInt32 width, SInt32 height,
                       SInt32 cornerDiameter, SInt32 angle);
void VDRStdRotatedOval(GrafVerb verb, SInt32 cx, SInt32 cy, SInt32 width, SInt32 height,
                       SInt32 startAngle, SInt32 arcAngle, SInt32 angle);

// --- Fonts (Fonts.cpp) ------------------------------------------------------------------------

inline constexpr SInt16 kVDRDefaultFontFamily = 0x7FF0;

void VDRInitFonts();
SInt32 VDRCountFontFamilies();
OSStatus VDRGetFamilyEntry(SInt32 index, Str255 name, SInt16 *family, Boolean *scalable);
SInt32 VDRFindFamilyIndex(SInt16 family);
void VDRSetDefaultFont(SInt16 family, SInt16 size, SInt16 face);
void VDRGetDefaultFont(SInt16 *family, SInt16 *size, SInt16 *face);
void VDRGetMenuFont(Boolean refresh, SInt16 *family, SInt16 *size, SInt16 *face);
/// The face of the system font on dc (null: a display context).
void VDRGetSystemFaceName(HDC dc, BYTE pitchAndFamily, char name[LF_FACESIZE]);
LOGFONTA VDRMakeLogFont(SInt16 family, SInt16 size, SInt16 face, SInt16 rotation,
                        SInt16 resolution);
void VDRLogFontToQD(const LOGFONTA *lf, SInt16 *family, SInt16 *size, SInt16 *face,
                    SInt16 *rotation);
void VDRGetHFONTStyle(HFONT font, SInt16 *family, SInt16 *size, SInt16 *face, SInt16 *rotation);
void VDRGetFontInfoFor(SInt16 family, SInt16 size, SInt16 face, FontInfo *info);
HFONT VDRGetCachedFont(SInt16 family, SInt16 size, SInt16 face, SInt16 resolution);
void VDRReleaseCachedFont(HFONT font);
/// The internal leading of the current port's font (GetFontInfo's fifth field).
SInt16 VDRGetInternalLeading();

// --- Text (QuickDrawText.cpp) ------------------------------------------------------------------

void VDRTextRotation(SInt16 degrees);
void VDRTextMirror(Boolean flag);
void VDRPreparePortText(GrafPtr port);
void VDRDrawTextScaled(const void *text, SInt16 first, SInt16 count, Point numer, Point denom);
SInt16 VDRTextWidthScaled(const void *text, SInt16 first, SInt16 count, Point numer, Point denom);
void VDRGetTextBounds(const void *text, SInt16 count, Point numer, Point denom, Rect *rect);

// --- Windows and the frame (Windows.cpp) -------------------------------------------------------

struct VDRControl;  // the Control Manager's record
struct VDRWindowProperty;
typedef void (*VDRDropProc)(struct VDRWindow *window, HDROP drop);

// Window flags.
enum : UInt32 {
  kVDRWindowHiddenInactive = 1u << 0, // floating window hidden while the application is inactive
  kVDRWindowAppModal = 1u << 1,       // in the app-modal state
};

// The record behind a WindowRef. The port comes first: a window's GrafPtr
// is its WindowRef.
struct VDRWindow {
  VDRPort port;                  // drawing port: kind window, device the HWND
  RgnHandle updateRgn;           // pending update area, client pixels; null: none
  RgnHandle updateClip;          // the update area in port coordinates between BeginUpdate and EndUpdate
  VDRControl *controls;          // the window's controls (Control Manager)
  VDRControl *focusControl;      // control that holds the keyboard focus
  HWND sizeGrip;                 // size-grip scroll bar, or null
  VDRDropProc dropProc;          // called with dropped files, or null
  WindowClass windowClass;       // Carbon class; 0 for NewCWindow windows
  WindowAttributes attributes;   // Carbon attributes after masking
  VDREventTarget target;         // type 'wind', owner this record
  Rect startBounds;              // content bounds when the current system move or size began
  Rect previousBounds;           // content bounds last reported in a bounds-changed event
  Point minSize;                 // cached minimum-size answer; v < 0: not asked yet
  Point maxSize;                 // cached maximum-size answer
  SRefCon refCon;                // caller's reference value
  RGBColor contentColor;         // background used to erase the window
  SInt16 windowKind;             // always 8
  UInt32 flags;                  // kVDRWindow... bits
  SInt16 retainCount;            // 1 after creation
  UInt8 active;                  // last activation state reported to the event queue
  UInt8 ownStorage;              // the record was allocated by NewCWindow
  VDRWindowProperty *properties; // tagged data (SetWindowProperty)
};

inline VDRWindow *VDRWin(WindowRef w) { return reinterpret_cast<VDRWindow *>(w); }
inline WindowRef VDRWinRef(VDRWindow *w) { return reinterpret_cast<WindowRef>(w); }
inline HWND VDRHwndOf(const VDRWindow *w) { return static_cast<HWND>(w->port.device); }

// Window definition ids (procIDs) the layer knows.
enum : SInt16 {
  kVDRProcDocument = 1024,       // not resizable, no zoom
  kVDRProcDocumentGrow = 1025,   // resizable
  kVDRProcDocumentZoom = 1030,   // zoom only
  kVDRProcDocumentFull = 1031,   // resizable with zoom
  kVDRProcPlain = 1040,
  kVDRProcModal = 1042,
  kVDRProcMovableModal = 1043,
  kVDRProcAlert = 1044,
  kVDRProcMovableAlert = 1045,
  kVDRProcMovableModalGrow = 1046,
  kVDRProcFloat = 1057,
  kVDRProcFloatGrow = 1059,
};

// The Win32 side of a procID.
struct VDRWindowClassInfo {
  char className[64];  // registered class name
  HWND parent;         // MDI client or frame
  DWORD style;
  DWORD exStyle;
  WNDPROC proc;        // document or popup procedure
  bool document;       // an MDI child
};

/// The Win32 class, parent, styles and procedure of a procID; false for a
/// procID without class.
bool VDRGetWindowClassInfo(SInt16 procID, SInt16 iconId, Boolean goAway, VDRWindowClassInfo *info);
/// Registers the class once; the icon: -1 the application's, 0 none, below
/// 0x7F00 from the module, from 0x7F00 on a system icon.
bool VDRRegisterWindowClass(const char *name, WNDPROC proc, SInt16 iconId, Boolean goAway);
WindowRef NewCWindow(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                     SInt16 procID, WindowRef behind, Boolean goAway, SRefCon refCon);
/// The frame window and its MDI client, made once from the application information.
HWND VDRCreateFrameWindow();
HWND VDRGetFrameWindow();
HWND VDRGetMDIClient();
void VDRSetNextWindowFlags(UInt32 flags);
void VDRSetNextWindowIcon(SInt16 iconId);
void VDRShowSizeGrip(WindowRef window, Boolean show);
Boolean VDRNestedEnableWindow(HWND hwnd, Boolean enable);
void VDRShowFocusCues(HWND hwnd);
Boolean VDRIsMDIChild(HWND hwnd);
/// The record of one of this process's layer windows ("VDRINDOW"), or null.
VDRWindow *VDRGetWindowFromHWND(HWND hwnd);
/// Gives a layer window its record ("VDRINDOW"); WM_DESTROY's
/// VDRRemoveWindowProps takes it away.
void VDRSetWindowRecord(HWND hwnd, VDRWindow *w);
Boolean VDRWindowActivates(WindowRef window);
/// The live window record of ref (port kind window), or null.
VDRWindow *VDRLookupWindow(WindowRef window);
/// The window's content bounds in global (MDI-client) coordinates.
Rect32 VDRContentBounds32(VDRWindow *w);
/// The frame procedure forgets the frame and its client on WM_DESTROY.
void VDRForgetFrame();
/// Puts the size grip back in the bottom-right corner after a size change.
void VDRRepositionSizeGrip(VDRWindow *w);
/// Removes every property whose name begins with "VDR" (WM_DESTROY).
void VDRRemoveWindowProps(HWND hwnd);
/// Raised while the layer itself moves, orders or shows windows.
extern int gVDRLayerChange;
struct VDRLayerChangeGuard {
  VDRLayerChangeGuard() { ++gVDRLayerChange; }
  ~VDRLayerChangeGuard() { --gVDRLayerChange; }
  VDRLayerChangeGuard(const VDRLayerChangeGuard &) = delete;
  VDRLayerChangeGuard &operator=(const VDRLayerChangeGuard &) = delete;
};
/// Kind of the next bounds-changed event (kWindowBoundsChange bits).
extern UInt32 gVDRBoundsChangeReason;

inline constexpr char kVDRPropProcessId[] = "VDRPRCID";
inline constexpr char kVDRPropWindow[] = "VDRINDOW";
inline constexpr char kVDRPropDisabled[] = "VDRDISAB";
inline constexpr char kVDRPropControl[] = "VDRCNTRL";
inline constexpr int kVDRMDIFirstChildId = 16001;
inline constexpr int kVDRSizeGripId = 10;
/// The main frame window and its MDI client (null before creation).
extern HWND gVDRFrame;
extern HWND gVDRMDIClient;
/// Activation and deactivation the event queue still has to report.
extern WindowRef gVDRPendingActivate;
extern WindowRef gVDRPendingDeactivate;
/// Whether w is a live window record.
bool VDRIsLiveWindow(const VDRWindow *w);
/// The HWND of a live window, or null.
HWND VDRWindowHWND(WindowRef window);
LONG_PTR VDRWindowStyle(HWND hwnd);
/// Whether hwnd is maximized; false for null.
bool VDRIsZoomed(HWND hwnd);

// --- Window list (WindowList.cpp) --------------------------------------------------------------

HWND VDRGetFrontHWND();
Boolean VDRIsWindowAbove(WindowRef a, WindowRef b);
void VDRSetWindowActive(HWND hwnd, Boolean active);
void VDRForgetWindowActivation(WindowRef window);
void VDRShowFloatingWindows();
void VDRHideFloatingWindows();
void VDRSetFloatingCaptions(Boolean active);

// --- Window procedures (WindowProcs.cpp) ------------------------------------------------------

LRESULT CALLBACK VDRFrameWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VDRMDIClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VDRDocumentWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VDRPopupWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/// The MDI client's class procedure, kept when it is subclassed.
extern WNDPROC gVDRMDIClientClassProc;
typedef void (*VDRAcceleratorProc)(WPARAM command);
VDRAcceleratorProc VDRSetAcceleratorProc(VDRAcceleratorProc proc);
VDRDropProc VDRSetDropProc(WindowRef window, VDRDropProc proc);
void VDRSetWindowFileDrop(WindowRef window, Boolean enable);
void VDRCallDropProc(WindowRef window, HDROP drop);
/// The menu hook's answer when it has not handled a message.
inline constexpr LRESULT kVDRMenuHookUnhandled = 999999999;
/// The menu layer's hook for frame messages (null: none); set by the Menu Manager.
typedef LRESULT (*VDRMenuHookProc)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
extern VDRMenuHookProc gVDRMenuHook;

// --- Updates and coordinates (Windows.cpp) --------------------------------------------------------

OSStatus VDRChangeUpdateRgn(WindowRef window, RgnHandle rgn, Boolean add);
OSStatus VDRChangeUpdateRect32(WindowRef window, const Rect32 *r, Boolean add);
OSStatus VDRValidWindowRect32(WindowRef window, const Rect32 *r);
/// Moves Win32's invalid area into the record's update region; answers
/// whether an update is pending.
Boolean VDRCollectUpdateRgn(WindowRef window);
void VDRLocalToGlobal32(Point32 *pt);
void VDRGlobalToLocal32(Point32 *pt);

// --- Message pump and input (Events.cpp) ------------------------------------------------------------

void VDRPumpMessages();
Boolean VDRTranslateAccelerators(MSG *msg);
void VDRTranslateMouseButton(HWND hwnd, UINT msg);
void VDRTranslateKey(HWND hwnd, UINT msg, WPARAM wParam);
void VDRGetMouse32(Point32 *pt);
Boolean VDRStillDown(SInt16 button);
Boolean VDRIsKeyDown(int vk);
/// Whether the pump has removed WM_QUIT.
extern bool gVDRQuitSeen;
/// Non-zero while the pump dispatches a WM_PAINT itself.
extern int gVDRPumpPainting;
/// The accelerator table the pump builds (set by the Menu Manager).
void VDRSetAcceleratorTable(const ACCEL *entries, int count);
/// The menu layer's message filter (null: none): true when it consumed msg.
typedef bool (*VDRMenuFilterProc)(MSG *msg);
extern VDRMenuFilterProc gVDRMenuFilter;

// --- Carbon events (CarbonEvents.cpp) ----------------------------------------------------------------

/// An event of the class and kind made now; with directType and directData
/// a '----' parameter of that type; then each (EventParamName, const void
/// *data) pair up to a 0 name, typed by the parameter-name table (the
/// shared 48 pairs and the Windows program's 'DrpC', 'DrpI' and 'evti')
/// and sized by the type-size table. Null when memory runs out.
EventRef VDRCreateEventWithParams(UInt32 eventClass, UInt32 kind, EventParamType directType,
                                  const void *directData, ...);
/// The number of parameter names VDRCreateEventWithParams knows (51).
int32_t VDRParamNamesCount();
/// Routes an event sent to the event dispatcher (its own handler).
OSStatus VDRToolboxDispatchHandler(EventRef event);
/// The standard handler at the tail of every window target.
OSStatus VDRStandardWindowHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
/// Where the mouse was when the thread's last message was sent, in global
/// (MDI-client) coordinates: the position updates and activations are
/// handled with, read without asking the window system for the cursor.
Point VDRMessageMouse();

// --- Application shell (Application.cpp) ----------------------------------------------------------

int VDRStartApplication(HINSTANCE instance, const char *title, SInt16 iconId,
                        const char *singleInstanceName);
void VDRSetApplicationInfo(const char *title, SInt16 iconId, int x, int y, int width, int height,
                           Boolean show);
typedef Boolean (*VDRQuitProc)();
void VDRSetQuitProc(VDRQuitProc proc);
Boolean VDRCallQuitProc();
DWORD VDRGetProcessId();
HINSTANCE VDRGetInstance();
void VDRCheckSingleInstance(const char *name);
Boolean VDRProcessCommandLine(const char *commandLine, Boolean bringToFront);
void VDRReceiveCommandLinePiece(ATOM atom, UINT flags);
Boolean VDRGetLongPathName(char *path, size_t size);
// VDRGetUNCPrefixLength is foundation's (foundation/Files.h).
/// A copy of the program's resource of that Windows type and number in a
/// new framework handle; null when there is none or memory runs out.
Handle VDRCopyProgramResource(LPCSTR type, WORD id);
/// The registered hand-over message (0: no single-instance name).
extern UINT gVDRHandOverMessage;

// The application information the frame window is made from.
struct VDRApplicationInfo {
  char title[64];  // caption; empty: "Veldra Application"
  SInt16 iconId;   // 0: the icon resource named "AppIcon"
  int x, y;        // CW_USEDEFAULT lets the system choose
  int width, height;
  Boolean show;    // shown right after creation
};
const VDRApplicationInfo &VDRGetApplicationInfo();

// The system version the layer branches on: Windows 9x (platform id below
// 2) and palette devices take branches that Wine never takes; tests inject
// the version to reach them.
struct VDRSystemVersion {
  DWORD platformId;   // VER_PLATFORM_WIN32_NT (2) and above: NT
  DWORD majorVersion;
  bool paletteDisplay; // the display has a palette (RASTERCAPS has RC_PALETTE)
};
const VDRSystemVersion &VDRGetSystemVersion();
/// Tests: replaces the version read at start-up.
void VDRSetSystemVersion(const VDRSystemVersion &version);
inline bool VDRIsWin9x() { return VDRGetSystemVersion().platformId < VER_PLATFORM_WIN32_NT; }
inline bool VDRHasPaletteDisplay() { return VDRGetSystemVersion().paletteDisplay; }

// --- Icons (Icons.cpp) ------------------------------------------------------------------------------

struct VDRIconEntry; // one cached icon

/// The icon group iconId (below 0x7F00 the program's, else the system's)
/// at the size wanted, retained; null when there is none.
VDRIconEntry *VDRGetIcon(SInt16 iconId, int width, int height);
/// Drops a reference; the last one frees the entry.
void VDRReleaseIcon(VDRIconEntry *entry);
/// Releases every entry that only the cache still holds (WM_DISPLAYCHANGE).
void VDRPurgeIconCache();
/// The entry's image size in pixels.
void VDRIconSize(const VDRIconEntry *entry, int *width, int *height);
/// The size of the program's group entry nearest to width x height; false
/// (the wanted size kept) when the program has no such group.
bool VDRBestIconSize(SInt16 iconId, int width, int height, int *outWidth, int *outHeight);
/// Draws an entry into the current port, or into a DC (transform 2 blends
/// with white, others with black; centre centres the opaque pixels).
void VDRDrawIcon(const Rect *rect, VDRIconEntry *entry, SInt16 transform, bool centre);
void VDRDrawIconDC(HDC dc, const Rect *rect, VDRIconEntry *entry, SInt16 transform, bool centre);
/// An icon image's AND mask (bottom-up rows padded to 32 bits) as the rows
/// of a monochrome bitmap (top-down, padded to 16 bits).
void VDRRepackIconMask(const UInt8 *mask, int width, int height, UInt8 *out);
/// Tests: treat the display as a palette display (1), as not (0), or as it is (-1).
void VDRTestForcePaletteDisplay(int palette);

// --- Appearance (Appearance.cpp) -------------------------------------------------------------------

/// A COLORREF as the current port's fore colour.
void VDRSetForeColorRef(COLORREF colour);


// --- Control Manager (Controls.cpp, ControlInput.cpp) -------------------------------------------------------------------

// What a native scroll bar's picture depends on: its size, the place of
// its arrows and thumb, the state of its parts, whether it is enabled and
// focused, and the layer's count of appearance changes.
struct VDRBarLook {
  LONG width, height;
  int arrowSize, thumbTop, thumbBottom;
  DWORD states[CCHILDREN_SCROLLBAR + 1];
  bool enabled, focused;
  UInt32 appearance;
  bool operator==(const VDRBarLook &) const = default;
};

// The record behind a ControlRef.
struct VDRControl {
  VDRControl *next;             // next control of the window (newest first)
  VDRWindow *window;            // the owning window
  HWND hwnd;                    // the native window, null for a custom control
  ControlDefProcPtr definition; // a custom control's definition, null none
  WNDPROC oldProc;              // native: the class procedure the subclass replaced
  Handle data;                  // custom: the definition's data handle
  SInt16 hilite;                // custom: the highlighted part, 0 none
  Point lastOrigin;             // native: where the window was last placed (parent client)
  ControlFontStyleRec fontStyle; // the style as last set
  Rect bounds;                  // in the owning window's port coordinates
  ControlActionUPP action;      // the control's own action procedure
  VDREventTarget target;        // class "cntl", object this record
  SRefCon refCon;               // the caller's reference value
  SInt16 variant;               // procID & 15
  UInt8 flags;                  // kControl... flag bits
  UInt8 kind;                   // kKind...
  SInt32 minimum;               // custom controls; the check box's maximum (1 or 2)
  SInt32 maximum;
  SInt32 value;
  HFONT font;                   // the font the native window uses, null none
  Handle properties;            // tagged properties (SetControlProperty)
  bool windowRegion;            // native: the window was last given a region (SetWindowRgn)
  HBITMAP barPicture;           // scroll bar: what its class last painted, null none
  VDRBarLook barLook;           // what that picture shows
};

// Control kinds.
enum : UInt8 {
  kVDRKindPushButton = 0,
  kVDRKindRadioButton = 1,
  kVDRKindCheckBox = 2,
  kVDRKindScrollBar = 3,
  kVDRKindStaticText = 4,
  kVDRKindGroupBox = 7,
  kVDRKindTabs = 9,
  kVDRKindProgressBar = 11,
  kVDRKindCustom = 12,
};

// Control flags.
enum : UInt8 {
  kVDRControlVisible = 0x01,
  kVDRControlActive = 0x02,
  kVDRControlNative = 0x04,
  kVDRControlNoFocusStop = 0x10,  // set on radio buttons that are off
  kVDRControlScrollDisabled = 0x20, // a scroll bar whose range is empty
};

constexpr SInt16 kVDRPartButton = 10;
constexpr SInt16 kVDRPartInactive = 255;
constexpr ResType kVDRTagDefault = 0x64666C74; // 'dflt'

ControlRef VDRControlRefOf(VDRControl *c);

/// The one check of a ControlRef: a control in its live window's list, or null.
VDRControl *VDRLookupControl(ControlRef control);

bool VDRIsNativeControl(const VDRControl *c);
bool VDRIsButtonKind(const VDRControl *c);

/// Makes the control's window the current port while it lives.
class VDRControlPortGuard {
public:
  explicit VDRControlPortGuard(const VDRControl *c) {
    GetPort(&saved_);
    SetPort(VDRPortRef(&c->window->port));
  }
  ~VDRControlPortGuard() { SetPort(saved_); }
  VDRControlPortGuard(const VDRControlPortGuard &) = delete;
  VDRControlPortGuard &operator=(const VDRControlPortGuard &) = delete;

private:
  GrafPtr saved_ = nullptr;
};

/// Shows a visible control's native window while it lives, then returns it
/// to its previous state (with update).
class VDRNativeShowGuard {
public:
  explicit VDRNativeShowGuard(VDRControl *c, bool onlyWhenVisible = true);
  ~VDRNativeShowGuard();
  VDRNativeShowGuard(const VDRNativeShowGuard &) = delete;
  VDRNativeShowGuard &operator=(const VDRNativeShowGuard &) = delete;

private:
  VDRControl *c_;
  bool was_;
};

/// The control's features (kControlSupportsFocus and the like).
UInt32 VDRControlFeatures(VDRControl *c);


/// The control of a native control window ("VDRCNTRL"), or null.
VDRControl *VDRGetControlFromHWND(HWND hwnd);
/// Drops a native control window's record, before or as it is destroyed.
void VDRForgetControlWindow(HWND hwnd);
/// The kind of a procID (0 push button, 1 radio button, 2 check box, 3
/// scroll bar, 4 static text, 7 group box, 9 tabs, 11 progress bar, 12
/// custom), its variant and a custom control's definition (null: none).
UInt8 VDRControlKindFromProcID(SInt16 procID, SInt16 *outVariant, ControlDefProcPtr *outDefinition);
/// The native class and style of a kind; whether it takes a title and a
/// font. False for custom controls.
bool VDRGetControlClassInfo(UInt8 kind, SInt32 maximum, const Rect *bounds, const char **outClass,
                            DWORD *outStyle, bool *outTitled);
/// Shows a native control window for the moment or hides it again;
/// answers whether it was visible.
bool VDRShowControlWindow(VDRControl *control, bool show, bool update);
void VDRRedrawControlWindow(VDRControl *control);
void VDRPaintScrollBar(VDRControl *control, HDC dc);
/// Drops the scroll bar's kept picture (its window goes, or the system's
/// appearance changed).
void VDRForgetBarPicture(VDRControl *control);
// The system arrow cursor, loaded once.
HCURSOR VDRArrowCursor();
/// Counts a change of the system's colours, theme or settings: no kept
/// scroll bar picture is used again.
void VDRAppearanceChanged();
void VDRPlaceControlWindow(VDRControl *control, bool force);
/// A definition message with the control's window as the current port; 0
/// for native controls and custom ones without a definition.
SInt32 VDRCallControlDef(VDRControl *control, SInt16 message, intptr_t param);
/// The part of a native control as a whole.
SInt16 VDRNativeControlPart(const VDRControl *control);
/// A scroll bar's values in Carbon terms: the Win32 maximum is maximum +
/// page and its page is page + 1 (for a page other than 0).
struct VDRScrollValues {
  SInt32 minimum, maximum, page, position;
};
/// Sets SIF_RANGE, SIF_PAGE and SIF_POS of mask from the Carbon values.
void VDRSetScrollInfo(VDRControl *control, UINT mask, VDRScrollValues v, bool redraw);
/// A scroll bar's range, page and position in Carbon terms.
void VDRGetScrollInfo(VDRControl *control, SInt32 *minimum, SInt32 *maximum, SInt32 *page,
                      SInt32 *position);
/// Calls the action procedure for a part while the mouse is on the control.
void VDRCallControlAction(VDRControl *control, SInt16 part, ControlActionUPP action);
/// A notifying native control window's report (WM_COMMAND's code, WM_NOTIFY's
/// code, the scroll request); answers the window procedure's result.
LRESULT VDRControlNotification(VDRControl *control, int code);
/// The native control that sent WM_COMMAND, WM_NOTIFY, WM_HSCROLL or
/// WM_VSCROLL, or null; and the code VDRControlNotification takes.
VDRControl *VDRNotifyingControl(UINT message, WPARAM wParam, LPARAM lParam);
int VDRNotificationCode(UINT message, WPARAM wParam, LPARAM lParam);
/// The control's event target (the user focus when it has the focus).
EventTargetRef VDRGetControlEventTarget(VDRControl *control);
/// The window procedure of every native control window.
LRESULT CALLBACK VDRControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// Gives the Win32 focus back to the window's focus control (a custom one:
/// to the window) when the focused HWND is not the focus control's and the
/// window is active.
void VDRRestoreControlFocus(VDRWindow *w);
/// The control that advancing (-1) or reversing (-2) the keyboard focus reaches.
OSErr VDRFindNextFocusControl(WindowRef window, ControlFocusPart direction, ControlRef *outControl);
/// The Appearance definitions (Appearance.cpp): the user pane, which draws
/// through its 'draw' procedure, the disclosure triangle, the icon control,
/// the bevel button and the popup button.
SInt32 VDRUserPaneDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                      intptr_t param);
SInt32 VDRDisclosureDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                        intptr_t param);
SInt32 VDRIconControlDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                         intptr_t param);
SInt32 VDRBevelButtonDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                         intptr_t param);
SInt32 VDRPopupButtonDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                         intptr_t param);
/// Draws a bevel button: state 0 inactive, 1 off, 2 pressed; offset moves
/// a pressed icon by a pixel.
void VDRDrawBevelButton(ControlRef control, SInt16 iconId, SInt16 state, bool offset);

/// Adds a definition for the procIDs whose procID / 16 is id; a later
/// registration of an id wins.
void VDRRegisterControlDefinition(SInt16 id, ControlDefProcPtr definition);
/// The registered definition of id (procID / 16), or null.
ControlDefProcPtr VDRFindControlDefinition(SInt16 id);

// --- Menus (Menus.cpp, MenuBar.cpp) ----------------------------------------------------------------------------------

namespace vdr {
/// The system's GetMenuInfo and SetMenuInfo, bound at run time; FALSE
/// (nothing done) on a system without them.
BOOL GetMenuInfo(HMENU menu, LPMENUINFO info);
BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info);
} // namespace vdr

/// Once at start-up: the empty menu bar, its Win32 menu and the hook that
/// turns arrow keys in menus into menu characters.
void InitMenus();
/// Shows the menu bar in the frame window, through its MDI client when
/// there is one (null: the frame's own menu).
void VDRAttachMenuBar(HWND frame, HWND mdiClient);
/// The frame and content windows' menu messages (owner-drawn items, the
/// menu loop, menu characters, choices); kVDRMenuHookUnhandled for the
/// default processing.
LRESULT VDRMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// A menu over the items of a Win32 popup, which it takes over (RT_MENU
/// items: a back quote starts the command key; disabled-not-grayed items
/// are hierarchical, their id naming the submenu's RT_MENU).
MenuRef VDRNewMenuFromWin32(HMENU source, MenuID menuID, ConstStr255Param title);
/// The menu's own font (family or size 0: the shared menu font; a negative
/// resolution: the screen's), least item width and extra item height.
void VDRSetMenuFont(MenuRef menu, SInt16 family, SInt16 size, Style face, SInt16 resolution);
void VDRSetMenuMinimumWidth(MenuRef menu, SInt16 width);
void VDRSetMenuExtraHeight(MenuRef menu, SInt16 height);
/// The menu's font metrics as measured: ascent, descent, leading, text top,
/// key column and width; and an ordinary item's height.
void VDRGetMenuMetrics(MenuRef menu, SInt16 metrics[6], SInt16 *itemHeight);
SInt16 VDRGetMenuItemHeight(MenuRef menu, MenuItemIndex item);
/// Measures the width of a menu that is about to open.
void VDRMeasureMenuWidth(MenuRef menu);
/// WM_MEASUREITEM and WM_DRAWITEM of the layer's items; false for others.
bool VDRMeasureMenuItem(MEASUREITEMSTRUCT *measure);
bool VDRDrawMenuItem(const DRAWITEMSTRUCT *draw);
EventTargetRef VDRGetMenuEventTarget(MenuRef menu);
HMENU VDRGetMenuHMENU(MenuRef menu);
MenuRef VDRGetMenuFromHMENU(HMENU hmenu);
HMENU VDRGetMenuBarHMENU();
/// Whether choices arrive by position (WM_MENUCOMMAND), and whether the
/// system scrolls menus longer than the screen.
bool VDRMenusNotifyByPosition();
bool VDRSystemHandlesLongMenus();
/// Whether the application is active (the event queue's flag), and whether
/// the message pump is dispatching a paint message now.
bool VDRIsApplicationActive();
bool VDRIsDispatchingPaint();
/// The application target's last handler (installed by InitMenus): a
/// primary-button mouse-down in the menu bar starts menu tracking; the
/// event is always passed on.
OSStatus VDRMenuBarClickHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
/// Carries out a raw key down that is a menu bar command key (the item's
/// command to the user focus): noErr, or eventNotHandledErr for other keys.
OSStatus VDRCarryOutMenuKey(EventRef event);
/// Tagged property lists (menu items and controls): records {creator, tag,
/// size, data} in one block, made on the first property. Reading answers
/// notFound for an absent property and errDataSizeMismatch, copying
/// nothing, for a buffer of another size.
OSStatus VDRSetProperty(Handle *list, UInt32 creator, UInt32 tag, size_t size, const void *data);
OSStatus VDRGetProperty(Handle list, UInt32 creator, UInt32 tag, size_t bufferSize, size_t *actual,
                        void *buffer, OSStatus notFound);
OSStatus VDRRemoveProperty(Handle list, UInt32 creator, UInt32 tag, OSStatus notFound);

/// The menu records and the menu bar list shared by Menus.cpp and MenuBar.cpp.
// The header of one item record in a menu's item block.
struct VDRMenuItem {
  UInt16 textArea;   // bytes of the text area after the header (text, 0, padding)
  UInt8 flags;       // kVDRItemHierarchical, kVDRItemSeparator
  UInt8 modifiers;   // kMenu...Modifier bits of the command key
  UInt16 commandKey; // the key character, 0 none
  SInt16 icon;       // icon number (SetItemIcon), 0 none
  Handle properties; // property records, null none
  URefCon refCon;    // the caller's reference value
};

// The index table behind the items' item data.
struct VDRMenuIndex {
  MenuRef menu;     // the menu the table belongs to
  SInt16 capacity;  // slots; the item count + 1 rounded up to 32
  SInt16 slots[1];  // slot i holds i (capacity slots follow)
};

struct VDRMenu {
  MenuID menuID;          // the id given to NewMenu or GetMenu
  SInt16 resourceID;      // RT_MENU it came from, 0 for NewMenu
  HMENU hmenu;            // the Win32 popup menu
  VDRMenu *next;          // the next menu of the list of all menus
  VDRMenuIndex *index;    // the item index table
  Handle titleProperties; // item 0's property records, null none
  VDREventTarget target;  // class "menu", object this menu
  SInt32 populated;       // the menu-loop serial at which it was last populated
  HFONT font;             // its own font, null for the shared menu font
  SInt16 fontFamily;      // family of its font
  SInt16 fontSize;        // points
  UInt8 face;             // face bits (GetItemStyle)
  UInt8 flags;            // kVDRMenuEnabled, kVDRMenuHasHierarchical
  SInt16 minimumWidth;    // pixels, 0 none
  SInt16 ascent;          // the font's ascent less its internal leading
  SInt16 descent;         // the font's descent
  SInt16 leading;         // the font's internal leading
  SInt16 textTop;         // offset of the text from an item's top
  SInt16 keyColumn;       // x of the "Ctrl+" text
  SInt16 width;           // measured item width, 0 not measured
  SInt16 extraHeight;     // added to every item's height
  SInt16 resolution;      // pixels per inch of its own font, 0 none
  Handle items;           // the item records, title first
};

constexpr UInt8 kVDRItemHierarchical = 0x01;
constexpr UInt8 kVDRItemSeparator = 0x02;
constexpr UInt8 kVDRMenuEnabled = 0x01;
constexpr UInt8 kVDRMenuHasHierarchical = 0x08;
// The menu-bar list: the count in the first pointer-sized slot, then the menus.
constexpr int32_t kVDRBarHeader = int32_t(sizeof(void *));

struct VDRMenuState {
  VDRMenu *all;         // every menu, newest first
  HFONT defaultFont;    // the shared menu font
  int screenDpiY;       // the screen's vertical resolution, 0 not read yet
  HDC screenDC;         // the DC menus are measured in
};
extern VDRMenuState gVDRMenus; // the layer's; the framework's gMenus is another

// Selects a font into a DC for as long as it lives.
class VDRFontGuard {
public:
  VDRFontGuard(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
  ~VDRFontGuard() { SelectObject(dc_, old_); }
  VDRFontGuard(const VDRFontGuard &) = delete;
  VDRFontGuard &operator=(const VDRFontGuard &) = delete;

private:
  HDC dc_;
  HGDIOBJ old_;
};

// Item geometry of a menu's font.
struct VDRItemGeometry {
  int unit;        // u: (ascent + descent) / 8 + 1, at least 3
  int checkWidth;  // c: the check mark's width
  int checkColumn; // x of the item text
  int height;      // an ordinary item's height
  int separator;   // a separator's height
};

// The menu bar: the Carbon list and the frame's Win32 menu bar.
struct VDRMenuBarState {
  Handle list;       // {i16 count, then count menus} in bar order
  HMENU bar;         // the Win32 menu bar
  MenuID hilited;    // the highlighted title, 0 none
  UInt32 context;    // the menu context of the loop under way, 0 none
};
extern VDRMenuBarState gVDRBar;

VDRMenu *VDRMenuRecord(MenuRef menu);
MenuRef VDRMenuRefOf(VDRMenu *menu);
VDRMenu *VDRLookupMenu(MenuRef menu);
int VDRMenuItemCount(const VDRMenu *m);
VDRMenuItem *VDRMenuItemAt(const VDRMenu *m, int n);
char *VDRMenuItemText(VDRMenuItem *r);
VDRMenuItem *VDRMenuItemRecord(const VDRMenu *m, int item);
VDRMenu *VDRMenuOfItemData(ULONG_PTR data, int *item);
HFONT VDRMenuFont(const VDRMenu *m);
VDRItemGeometry VDRMenuGeometry(const VDRMenu *m);
int VDRMenuItemHeight(const VDRMenu *m, int item);
int VDRMenuKeyText(UInt16 key, char *out);
VDRMenu *VDRMenuOfHMENU(HMENU h);
void VDRApplyNotifyByPosition(HMENU h);
int VDRBarCount(Handle list);
MenuRef *VDRBarMenus(Handle list);
Handle VDRNewBarList();
int VDRBarIndexOf(MenuID id);
int VDRBarPositionOf(const VDRMenu *m);
HMENU VDRSubmenuOf(const VDRMenu *m, int item);

// --- Scrap and clipboard (Scrap.cpp) -------------------------------------------------

// Scrap statuses of this layer (Win32 numbers).
inline constexpr OSStatus kVDRScrapNoFlavor = 1168;        // ERROR_NOT_FOUND: unlisted or absent
inline constexpr OSStatus kVDRScrapUnreadable = 1;         // listed, but its data cannot be read
inline constexpr OSStatus kVDRClipboardNotOpen = 1418;     // ERROR_CLIPBOARD_NOT_OPEN

/// The clipboard format of a scrap flavour; 0 for a flavour without one.
UINT VDRFlavorToClipboardFormat(ScrapFlavorType flavor);
/// Opens the clipboard, or counts one more nested open; a Win32 error after
/// six refused attempts.
OSStatus VDROpenClipboard();
/// Closes one open; kVDRClipboardNotOpen without one.
OSStatus VDRCloseClipboard();
/// The clipboard's sequence number, with the clipboard open.
UInt32 VDRGetClipboardSequence();
