// QuickDraw.h - QuickDraw graphics ports, pens, colours, shapes, pixel maps and bit copies.
//
// Drawing goes to the current port (SetPort). A port has bounds in its own
// local coordinates (SetOrigin moves them), a visible region and a clip
// region (both local), a pen, fore and back colours, a background pattern
// and text settings (carbon/QuickDrawText.h). What is drawn is the
// intersection of the shape with the port's bounds, visible region and clip.
//
// Every shape call reaches its bottleneck procedure (StdRect, StdOval, ...)
// through the port's procedure record when one is set (SetPortGrafProcs),
// else directly; a program that installs its own procedures sees every shape
// first and calls the standard one to draw it.
//
// In the Windows program the groups of calls whose names Win32 also uses
// (LineTo, FrameRect, FillRect, InvertRect, FrameRgn, PaintRgn, InvertRgn,
// FillRgn) live in the layer's namespace vdr, made visible to callers by a
// using-directive; their argument types tell them apart from Win32's.
//
// Divisions: types; ports; pen; colours and patterns; shapes; polygons;
// coordinates, clip and scrolling; pixel maps, devices and offscreen worlds;
// bit copies; bottleneck procedures; pictures and buffering.
#pragma once

#include "carbon/MacTypes.h"
#include "carbon/Regions.h"

// --- Types -------------------------------------------------------------------------

typedef struct OpaqueGrafPtr *GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;

struct RGBColor {
  UInt16 red;   // 0 to 0xFFFF
  UInt16 green; // 0 to 0xFFFF
  UInt16 blue;  // 0 to 0xFFFF
};

// An 8 x 8 one-bit pattern, top row first, most significant bit leftmost;
// a 1 bit takes the fore colour, a 0 bit the back colour.
struct Pattern {
  UInt8 pat[8];
};
typedef const Pattern *ConstPatternParam;

struct PenState {
  Point pnLoc;     // pen location (local)
  Point pnSize;    // pen width (h) and height (v)
  SInt16 pnMode;   // pattern transfer mode (patCopy ...)
  Pattern pnPat;   // pen pattern
};

typedef SInt16 GrafVerb;
enum : GrafVerb {
  kQDGrafVerbFrame = 0,
  kQDGrafVerbPaint = 1,
  kQDGrafVerbErase = 2,
  kQDGrafVerbInvert = 3,
  kQDGrafVerbFill = 4,
};

// Transfer modes: source modes for text and bit copies, pattern modes for the
// pen; the arithmetic modes and the text-mask mode are kept as values only.
enum : SInt16 {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  notSrcCopy = 4,
  notSrcOr = 5,
  notSrcXor = 6,
  notSrcBic = 7,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15,
  grayishTextOr = 49,
  hilite = 50,
  blend = 32,
  addPin = 33,
  addOver = 34,
  subPin = 35,
  addMax = 37,
  subOver = 38,
  adMin = 39,
  transparent = 36,
  ditherCopy = 64,
};

// Classic eight colours (ForeColor, BackColor).
enum : SInt32 {
  whiteColor = 30,
  blackColor = 33,
  yellowColor = 69,
  magentaColor = 137,
  redColor = 205,
  cyanColor = 273,
  greenColor = 341,
  blueColor = 409,
};

struct BitMap {
  Ptr baseAddr;    // first pixel row
  SInt16 rowBytes; // bytes per row; bit 0x8000 set marks a PixMap
  Rect bounds;     // the image in local coordinates of the port that shows it
};
typedef BitMap *BitMapPtr;

struct ColorSpec {
  SInt16 value;  // index or reserved
  RGBColor rgb;  // the colour
};

struct ColorTable {
  SInt32 ctSeed;         // identity of the table's contents
  SInt16 ctFlags;        // 0x8000 for a device table
  SInt16 ctSize;         // entries - 1
  ColorSpec ctTable[1];  // ctSize + 1 entries
};
typedef ColorTable *CTabPtr;
typedef CTabPtr *CTabHandle;

struct PixMap {
  Ptr baseAddr;       // first pixel row
  SInt16 rowBytes;    // bytes per row, with bit 0x8000 set
  Rect bounds;        // the image in local coordinates
  SInt16 pmVersion;   // 0; 4 for 32-bit clean addresses
  SInt16 packType;    // 0 no packing
  SInt32 packSize;    // 0
  Fixed hRes;         // horizontal resolution, 72 dpi = 0x00480000
  Fixed vRes;         // vertical resolution
  SInt16 pixelType;   // 0 indexed (RGBDirect = 16 direct)
  SInt16 pixelSize;   // bits per pixel: 1, 2, 4, 8, 16 or 32
  SInt16 cmpCount;    // components per pixel: 1 indexed, 3 direct
  SInt16 cmpSize;     // bits per component
  OSType pixelFormat; // the depth as a number on Mac OS X, else 0
  CTabHandle pmTable; // colour table (indexed pixels)
  void *pmExt;        // reserved
};
typedef PixMap *PixMapPtr;
typedef PixMapPtr *PixMapHandle;

inline constexpr SInt16 RGBDirect = 16;

typedef struct GDevice *GDPtr;
typedef GDPtr *GDHandle;
typedef struct ITab **ITabHandle;

// A graphics device; devices made by a program are Memory Manager handles
// (NewHandleClear) that it fills itself.
struct GDevice {
  SInt16 gdRefNum;       // driver reference number
  SInt16 gdID;           // client id
  SInt16 gdType;         // clutType 0, fixedType 1, directType 2
  ITabHandle gdITable;   // inverse table
  SInt16 gdResPref;      // inverse table resolution
  void *gdSearchProc;    // search procedures
  void *gdCompProc;      // complement procedures
  SInt16 gdFlags;        // attribute bits (gdDevType, noDriver, mainScreen ...)
  PixMapHandle gdPMap;   // the device's pixel map
  SRefCon gdRefCon;      // reference value (pointer-sized)
  GDHandle gdNextGD;     // next device of the device list
  Rect gdRect;           // the device's bounds in global coordinates
  SInt32 gdMode;         // video mode
  SInt16 gdCCBytes;      // cursor data
  SInt16 gdCCDepth;
  Handle gdCCXData;
  Handle gdCCXMask;
  Handle gdExt;          // reserved
};

enum : SInt16 {
  clutType = 0,
  fixedType = 1,
  directType = 2,
};

// Device attribute bit numbers (TestDeviceAttribute, gdFlags).
enum : SInt16 {
  gdDevType = 0,   // colour (1) or monochrome (0)
  ramInit = 10,
  mainScreen = 11,
  allInit = 12,
  screenDevice = 13,
  noDriver = 14,
  screenActive = 15,
};

typedef struct OpaquePicHandle **PicHandle;

// Offscreen world flags and results.
typedef UInt32 GWorldFlags;
enum : GWorldFlags {
  pixPurge = 1 << 0,
  noNewDevice = 1 << 1,
  useTempMem = 1 << 2,
  keepLocal = 1 << 3,
  pixelsPurgeable = 1 << 6,
  pixelsLocked = 1 << 7,
};
typedef SInt16 QDErr;

inline constexpr OSErr cMatchErr = -150;
inline constexpr OSErr cTempMemErr = -151;
inline constexpr OSErr cNoMemErr = -152;
inline constexpr OSErr cRangeErr = -153;
inline constexpr OSErr cProtectErr = -154;
inline constexpr OSErr cDevErr = -155;
inline constexpr OSErr cResErr = -156;
inline constexpr OSErr rgnOverflowErr = -147;
inline constexpr OSErr insufficientStackErr = -149;

// --- Ports ---------------------------------------------------------------------------

void GetPort(GrafPtr *port);
void SetPort(GrafPtr port);
/// Makes inNewPort current; the previous port goes to outOldPort (optional).
/// Answers whether the current port changed.
Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr *outOldPort);
/// A new port (not a window's): bounds and visible region the main screen's,
/// wide-open clip, black pen of 1 x 1 in patCopy, black on white, font 0 at
/// size 0 in srcOr, and a pixel map without pixels (GetPortPixMap).
CGrafPtr CreateNewPort();
void DisposePort(CGrafPtr port);
/// Whether port is a live port.
Boolean IsValidPort(CGrafPtr port);

Rect *GetPortBounds(CGrafPtr port, Rect *rect);
/// Sets the bounds; the visible region of a port that is no window's follows.
void SetPortBounds(CGrafPtr port, const Rect *rect);
/// Copies the visible region into visRgn; answers visRgn.
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
Point *GetPortPenSize(CGrafPtr port, Point *penSize);
void SetPortPenSize(CGrafPtr port, Point penSize);
Point *GetPortPenLocation(CGrafPtr port, Point *penLocation);
SInt16 GetPortPenVisibility(CGrafPtr port);
SInt32 GetPortPenMode(CGrafPtr port);
void SetPortPenMode(CGrafPtr port, SInt32 penMode);
RGBColor *GetPortForeColor(CGrafPtr port, RGBColor *foreColor);
RGBColor *GetPortBackColor(CGrafPtr port, RGBColor *backColor);
PixMapHandle GetPortPixMap(CGrafPtr port);
/// The port's image as the source or destination of CopyBits.
const BitMap *GetPortBitMapForCopyBits(CGrafPtr port);
/// Gives the current port a pixel map of its own (an offscreen image).
void SetPortPix(PixMapHandle pm);
Boolean IsPortOffscreen(CGrafPtr port);
Boolean IsPortColor(CGrafPtr port);

// --- Pen -------------------------------------------------------------------------------

/// Pen width and height in pixels; 0 in either draws nothing with the pen.
void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);
void PenPat(const Pattern *pat);
/// Size 1 x 1, mode patCopy, black pattern; the location stays.
void PenNormal();
/// Pen visibility: each HidePen lowers it, each ShowPen raises it; lines,
/// frames, paints and text show only at 0 or above.
void HidePen();
void ShowPen();
void GetPen(Point *pt);
void GetPenState(PenState *pnState);
void SetPenState(const PenState *pnState);
void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
#if VX_WINDOWS
namespace vdr {
#endif
/// A line from the pen to (h, v) drawn with the pen rectangle hanging below
/// and right of each point; the pen moves to (h, v).
void LineTo(SInt16 h, SInt16 v);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void Line(SInt16 dh, SInt16 dv);

// --- Colours and patterns ------------------------------------------------------------

void RGBForeColor(const RGBColor *color);
void RGBBackColor(const RGBColor *color);
void GetForeColor(RGBColor *color);
void GetBackColor(RGBColor *color);
/// One of the eight classic colours (blackColor ...).
void ForeColor(SInt32 color);
void BackColor(SInt32 color);
/// The background pattern used by the erase calls.
void BackPat(const Pattern *pat);
/// The colour of one pixel of the current port (white outside it).
void GetCPixel(SInt16 h, SInt16 v, RGBColor *cPix);
/// The user's highlight colour.
void LMGetHiliteRGB(RGBColor *hiliteRGBValue);

Pattern *GetQDGlobalsWhite(Pattern *white);
Pattern *GetQDGlobalsBlack(Pattern *black);
Pattern *GetQDGlobalsGray(Pattern *gray);
Pattern *GetQDGlobalsLightGray(Pattern *ltGray);
Pattern *GetQDGlobalsDarkGray(Pattern *dkGray);
BitMap *GetQDGlobalsScreenBits(BitMap *screenBits);
CGrafPtr GetQDGlobalsThePort();

// --- Shapes ------------------------------------------------------------------------------
//
// Frame draws the outline with the pen inside the shape, paint fills it with
// the pen pattern and mode, erase fills it with the background pattern, invert
// inverts its pixels and fill fills it with the given pattern (copy mode).

#if VX_WINDOWS
namespace vdr {
#endif
void FrameRect(const Rect *r);
void PaintRect(const Rect *r);
void EraseRect(const Rect *r);
void InvertRect(const Rect *r);
void FillRect(const Rect *r, const Pattern *pat);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif

void FrameOval(const Rect *r);
void PaintOval(const Rect *r);
void EraseOval(const Rect *r);
void InvertOval(const Rect *r);
void FillOval(const Rect *r, const Pattern *pat);

/// Rectangles whose corners are quarters of an oval ovalWidth x ovalHeight.
void FrameRoundRect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void PaintRoundRect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void EraseRoundRect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void InvertRoundRect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void FillRoundRect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight, const Pattern *pat);

/// Arcs and wedges of the oval in r: angles in degrees clockwise from 12
/// o'clock; a negative arc angle runs counter-clockwise.
void FrameArc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void PaintArc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void EraseArc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void InvertArc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void FillArc(const Rect *r, SInt16 startAngle, SInt16 arcAngle, const Pattern *pat);

#if VX_WINDOWS
namespace vdr {
#endif
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern *pat);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif

// --- Polygons ------------------------------------------------------------------------------
//
// A polygon is a Memory Manager handle (carbon/MacMemory.h) laid out as
// below: a program may build one itself by sizing the handle to 10 + 4 x n
// bytes and filling the header and the points.

struct Polygon {
  SInt16 polySize;      // bytes of the whole polygon: 10 + 4 x points
  Rect polyBBox;        // bounding box of the points
  Point polyPoints[1];  // the points, in order
};
typedef struct Polygon *PolyPtr; // "struct": a Win32 function shares the name
typedef PolyPtr *PolyHandle;

/// Starts recording a polygon: LineTo and Line calls add points (and draw
/// nothing) until ClosePoly. Null when memory runs out.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv);
/// Frames the edges between consecutive points (the polygon is not closed
/// unless its last point equals its first).
void FramePoly(PolyHandle poly);
/// Paint, erase, invert and fill cover the closed polygon (even-odd rule).
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern *pat);

// --- Coordinates, clip and scrolling -------------------------------------------------------

/// Moves the current port's local coordinate system so that its top-left
/// corner is (h, v); the bounds and the visible region move with it, the
/// clip region stays as it is.
void SetOrigin(SInt16 h, SInt16 v);
/// Between the current port's local coordinates and global (screen) ones.
void LocalToGlobal(Point *pt);
void GlobalToLocal(Point *pt);
Rect *QDLocalToGlobalRect(CGrafPtr port, Rect *bounds);
Rect *QDGlobalToLocalRect(CGrafPtr port, Rect *bounds);
void ClipRect(const Rect *r);
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);
/// Moves the pixels of r (clipped to the visible region and clip) by dh, dv;
/// the uncovered part of r is erased and given in updateRgn (optional).
void ScrollRect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn);

// --- Pixel maps, devices and offscreen worlds ------------------------------------------------

/// A pixel map handle of 1 x 1 at the main device's depth, with a copy of
/// its colour table and no pixels.
PixMapHandle NewPixMap();
/// Frees the pixel map and its colour table.
void DisposePixMap(PixMapHandle pm);
/// A copy of a standard colour table: 1, 2, 4 and 8 the system tables of
/// that depth, 32 + depth the grey ramps (33 black and white, 34, 36, 40)
/// and 64 + depth the colour tables (66, 68, 72); null for other ids. The
/// caller frees it with DisposeCTable.
CTabHandle GetCTable(SInt16 ctID);
void DisposeCTable(CTabHandle cTable);
/// Builds an inverse table for a colour table; the stand-in keeps none.
void MakeITable(CTabHandle cTabH, ITabHandle iTabH, SInt16 res);

GDHandle GetMainDevice();
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle curDevice);
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);
Boolean TestDeviceAttribute(GDHandle gdh, SInt16 attribute);

/// An offscreen port of bounds boundsRect and its pixel map; depth 0 takes
/// the main device's. Answers noErr or cNoMemErr.
QDErr NewGWorld(GWorldPtr *offscreenGWorld, SInt16 pixelDepth, const Rect *boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreenGWorld);
void GetGWorld(CGrafPtr *port, GDHandle *gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
/// The status of the last offscreen or colour call.
QDErr QDError();

// --- Bit copies --------------------------------------------------------------------------

/// Copies srcRect of srcBits onto dstRect of dstBits, scaling to fit, with a
/// source transfer mode; maskRgn (optional, in destination coordinates) and,
/// for a port, its visible region and clip limit what changes.
void CopyBits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect,
              const Rect *dstRect, SInt16 mode, RgnHandle maskRgn);

// --- Bottleneck procedures ------------------------------------------------------------------

typedef void (*QDTextProcPtr)(SInt16 byteCount, const void *textBuf, Point numer, Point denom);
typedef void (*QDLineProcPtr)(Point newPt);
typedef void (*QDRectProcPtr)(GrafVerb verb, const Rect *r);
typedef void (*QDRRectProcPtr)(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
typedef void (*QDOvalProcPtr)(GrafVerb verb, const Rect *r);
typedef void (*QDArcProcPtr)(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle);
typedef void (*QDPolyProcPtr)(GrafVerb verb, PolyHandle poly);
typedef void (*QDRgnProcPtr)(GrafVerb verb, RgnHandle rgn);
typedef void (*QDBitsProcPtr)(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect,
                              SInt16 mode, RgnHandle maskRgn);
typedef void (*QDCommentProcPtr)(SInt16 kind, SInt16 dataSize, Handle dataHandle);
typedef SInt16 (*QDTxMeasProcPtr)(SInt16 byteCount, const void *textAddr, Point *numer,
                                  Point *denom, struct FontInfo *info);

typedef QDTextProcPtr QDTextUPP;
typedef QDLineProcPtr QDLineUPP;
typedef QDRectProcPtr QDRectUPP;
typedef QDRRectProcPtr QDRRectUPP;
typedef QDOvalProcPtr QDOvalUPP;
typedef QDArcProcPtr QDArcUPP;
typedef QDPolyProcPtr QDPolyUPP;
typedef QDRgnProcPtr QDRgnUPP;
typedef QDBitsProcPtr QDBitsUPP;
typedef QDCommentProcPtr QDCommentUPP;
typedef QDTxMeasProcPtr QDTxMeasUPP;

inline QDTextUPP NewQDTextUPP(QDTextProcPtr p) { return p; }
inline QDLineUPP NewQDLineUPP(QDLineProcPtr p) { return p; }
inline QDRectUPP NewQDRectUPP(QDRectProcPtr p) { return p; }
inline QDRRectUPP NewQDRRectUPP(QDRRectProcPtr p) { return p; }
inline QDOvalUPP NewQDOvalUPP(QDOvalProcPtr p) { return p; }
inline QDArcUPP NewQDArcUPP(QDArcProcPtr p) { return p; }
inline QDPolyUPP NewQDPolyUPP(QDPolyProcPtr p) { return p; }
inline QDRgnUPP NewQDRgnUPP(QDRgnProcPtr p) { return p; }
inline QDBitsUPP NewQDBitsUPP(QDBitsProcPtr p) { return p; }

// A port's procedure record; null slots mean the standard procedure.
struct CQDProcs {
  QDTextUPP textProc;       // StdText
  QDLineUPP lineProc;       // StdLine
  QDRectUPP rectProc;       // StdRect
  QDRRectUPP rRectProc;     // StdRRect
  QDOvalUPP ovalProc;       // StdOval
  QDArcUPP arcProc;         // StdArc
  QDPolyUPP polyProc;       // StdPoly
  QDRgnUPP rgnProc;         // StdRgn
  QDBitsUPP bitsProc;       // StdBits
  QDCommentUPP commentProc; // StdComment
  QDTxMeasUPP txMeasProc;   // StdTxMeas
  void *getPicProc;         // reserved
  void *putPicProc;         // reserved
  void *opcodeProc;         // reserved
  void *newProc1;           // reserved
  void *glyphsProc;         // reserved
  void *printerStatusProc;  // reserved
  void *newProc4;           // reserved
  void *newProc5;           // reserved
  void *newProc6;           // reserved
};
typedef CQDProcs *CQDProcsPtr;

/// Fills procs with the standard procedures.
void SetStdCProcs(CQDProcs *procs);
/// The port keeps the pointer: the record must live as long as it is set.
void SetPortGrafProcs(CGrafPtr port, CQDProcs *procs);
CQDProcsPtr GetPortGrafProcs(CGrafPtr port);

void StdText(SInt16 count, const void *textAddr, Point numer, Point denom);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect *r);
void StdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void StdOval(GrafVerb verb, const Rect *r);
void StdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode,
             RgnHandle maskRgn);
void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);

// --- Pictures and buffering -------------------------------------------------------------------

struct OpenCPicParams {
  Rect srcRect;     // the picture's frame
  Fixed hRes;       // resolution
  Fixed vRes;
  SInt16 version;   // -2
  SInt16 reserved1;
  SInt32 reserved2;
};

/// Starts recording the current port's drawing as a picture; null when one
/// is being recorded already.
PicHandle OpenCPicture(const OpenCPicParams *newHeader);
void ClosePicture();
void KillPicture(PicHandle myPicture);
Boolean IsPortPictureBeingDefined(CGrafPtr port);
/// A picture comment of kind with dataSize bytes of dataHandle (optional).
void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);

/// Buffered window ports: drawing collects in a dirty region until flushed.
Boolean QDIsPortBuffered(CGrafPtr port);
Boolean QDIsPortBufferDirty(CGrafPtr port);
/// Flushes the region (null: all) of the port's dirty region to the screen.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
OSStatus QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle dirtyRegion);
OSStatus QDAddRectToDirtyRegion(CGrafPtr port, const Rect *bounds);
/// Pins the port's pixels while a program reads or writes them directly;
/// each lock needs one unlock.
OSErr LockPortBits(GrafPtr port);
OSErr UnlockPortBits(GrafPtr port);
