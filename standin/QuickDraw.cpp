// QuickDraw.cpp - the stand-in's QuickDraw: ports, pens, colours, the bottleneck procedures, the shape calls and polygons.
//
// Ports are records of our own (OpaqueGrafPtr, ToolboxPrivate.h) kept in a
// registry, so that a stale port is caught instead of being written. The
// screen port is current at start and is never disposed of. Every shape call
// goes through the port's procedure record to its bottleneck procedure, and
// every bottleneck procedure draws through one path (drawShape): the shape
// becomes an area of pixels (QuickDrawShapes.cpp), the verb picks the
// pattern and mode it is painted with, and the call is logged. Pixel maps,
// offscreen worlds and bit copies are PixMaps.cpp.
//
// Divisions: port records; ports; pen; colours and patterns; bottleneck
// procedures; the shape calls; polygons; coordinates, clip and scrolling;
// pictures and buffering.
#include "carbon/QuickDraw.h"
#include "carbon/MacErrors.h"

#include "carbon/MacMemory.h"
#include "carbon/QuickDrawText.h"
#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

using namespace standin;

namespace {

// The whole SInt16 plane, in Rect order of top, left, bottom, right. As a clip region it cuts
// nothing off, so a port starts out limited by its visible region alone.
constexpr Rect kWideOpen = {-32768, -32768, 32767, 32767};
constexpr Pattern kBlackPat = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhitePat = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kGrayPat = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLightGrayPat = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDarkGrayPat = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kHilite = {0xB5B5, 0xD5D5, 0xFFFF};

// --- Port records ------------------------------------------------------------------------

std::unordered_set<OpaqueGrafPtr *> &livePorts() {
  static std::unordered_set<OpaqueGrafPtr *> live;
  return live;
}

// Null until CurrentPort is first asked, which then puts the screen port here. Read it through
// CurrentPort, not directly, unless null is acceptable.
OpaqueGrafPtr *gCurrentPort = nullptr;

// Polygon recording (OpenPoly to ClosePoly) in the port it began in.
struct PolyRecording {
  OpaqueGrafPtr *port = nullptr; // the recording port, null when none
  PolyHandle handle = nullptr;   // the polygon OpenPoly answered, filled by ClosePoly
  std::vector<Point> points;     // the points so far
} gPoly;

} // namespace

namespace standin {

// The port owns its three regions and its pixel map, and FreePort gives them back. It counts as a
// port once it is in the registry, which happens last, when the regions and pen are already in
// place.
OpaqueGrafPtr *MakePort(WindowRef window, const Rect &bounds) {
  auto *port = new OpaqueGrafPtr{};
  port->bounds = bounds;
  port->globalTopLeft = Point{0, 0};
  port->visRgn = NewRgn();
  port->clipRgn = NewRgn();
  // SetRectRgn takes left, top, right, bottom, while a Rect is laid out top, left, bottom, right,
  // so the fields are passed one by one in the call's own order.
  SetRectRgn(port->visRgn, bounds.left, bounds.top, bounds.right, bounds.bottom);
  RectRgn(port->clipRgn, &kWideOpen);
  port->pen.pnLoc = Point{0, 0};
  port->pen.pnSize = Point{1, 1};
  port->pen.pnMode = patCopy;
  port->pen.pnPat = kBlackPat;
  port->penVisibility = 0;
  port->fore = kBlack;
  port->back = kWhite;
  port->backPat = kWhitePat;
  port->fillPat = kBlackPat;
  port->textMode = srcOr;
  port->window = window;
  port->pixMap = NewPixMap();
  port->dirtyRgn = NewRgn();
  livePorts().insert(port);
  return port;
}

// The caller must see to it that the port is not the screen port and does not stay current:
// DisposePortRecord switches ports beforehand, ResetPorts straight afterwards. The registry entry
// goes first, so from then on PortRecord refuses the pointer.
void FreePort(OpaqueGrafPtr *port) {
  livePorts().erase(port);
  FreePortPixels(*port);
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  DisposeRgn(port->dirtyRgn);
  if (port->worldBits)
    DisposeHandle(port->worldBits);
  if (port->pixMap)
    DisposePixMap(port->pixMap);
  // A recording in this port is dropped, since its port pointer would otherwise dangle. The
  // polygon handle is not disposed of here; it remains with whoever called OpenPoly.
  if (gPoly.port == port)
    gPoly = PolyRecording{};
  delete port;
}

} // namespace standin

namespace {

// Made on the first call and kept for the rest of the run. It is registered like any other port,
// so PortRecord accepts it and StandinLivePorts counts it.
OpaqueGrafPtr &screenPort() {
  static OpaqueGrafPtr *screen = MakePort(nullptr, MainScreenBounds());
  return *screen;
}

// Stores value in *out when out is given; answers out (the QuickDraw
// globals' accessors).
template <class T> T *copyOut(T *out, const T &value) {
  if (out)
    *out = value;
  return out;
}

} // namespace

namespace standin {

// The pointer is only looked up in the registry, not followed, so a stale or foreign value can be
// tested. The calls that take a port go through here and do nothing, or answer a default, when the
// result is null.
OpaqueGrafPtr *PortRecord(CGrafPtr port) {
  if (port && livePorts().count(port))
    return port;
  Warn("quickdraw", "not a port: %p", static_cast<void *>(port));
  return nullptr;
}

OpaqueGrafPtr &CurrentPort() {
  if (!gCurrentPort)
    gCurrentPort = &screenPort();
  return *gCurrentPort;
}

// Local coordinates start at 0, 0 and the content's place on the screen goes into globalTopLeft.
// Content with top 50, left 100, bottom 250, right 400 gives bounds of 0, 0, 200, 300.
CGrafPtr NewWindowPort(WindowRef window, const Rect &contentGlobal) {
  OpaqueGrafPtr *port = MakePort(
      window, Rect{0, 0, SInt16(contentGlobal.bottom - contentGlobal.top),
                   SInt16(contentGlobal.right - contentGlobal.left)});
  port->globalTopLeft = Point{contentGlobal.top, contentGlobal.left};
  // MakePort made the whole of the bounds visible. A window's port starts with nothing visible
  // instead, and SetPortVisBands supplies the real area.
  SetEmptyRgn(port->visRgn);
  return port;
}

// Unlike DisposePort, this also takes a window's port. The screen port is left alone without a
// warning.
void DisposePortRecord(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || record == &screenPort())
    return;
  // The current port has to be changed before the record is freed, or the next drawing call would
  // go through a dangling pointer.
  if (gCurrentPort == record)
    gCurrentPort = &screenPort();
  FreePort(record);
}

// Only the size and the screen position change; the local origin set by SetOrigin is kept. With
// bounds.left at 50 and content from 100 to 400 across, the right edge becomes 50 + 400 - 100 =
// 350. The visible region is not touched and has to be set separately.
void SetWindowPortGeometry(CGrafPtr port, const Rect &contentGlobal) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  record->bounds.right = SInt16(record->bounds.left + contentGlobal.right - contentGlobal.left);
  record->bounds.bottom = SInt16(record->bounds.top + contentGlobal.bottom - contentGlobal.top);
  record->globalTopLeft = Point{contentGlobal.top, contentGlobal.left};
}

// The bands come in measured from the port's top left corner. They are shifted by the origin
// because visRgn is kept in local coordinates.
void SetPortVisBands(CGrafPtr port, const Bands &bands) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    SetRegionBands(record->visRgn, OffsetBands(bands, record->bounds.left, record->bounds.top));
}

OpaqueGrafPtr *PortOfBits(const BitMap *bits) {
  for (OpaqueGrafPtr *port : livePorts())
    if (bits == &port->portBits)
      return port;
  return nullptr;
}

void ResetPorts() {
  // FreePort erases from the registry, which would invalidate an iterator running over it, so the
  // loop walks a copy.
  std::vector<OpaqueGrafPtr *> ports(livePorts().begin(), livePorts().end());
  // Ports that belong to windows survive a reset, as does the screen port, which is put back to
  // its starting state below.
  for (OpaqueGrafPtr *port : ports)
    if (port != &screenPort() && !port->window)
      FreePort(port);
  // The port that was current may have just been freed, so the screen port takes over
  // unconditionally.
  gCurrentPort = &screenPort();
  OpaqueGrafPtr &screen = screenPort();
  Rect bounds = MainScreenBounds();
  screen.bounds = bounds;
  SetRectRgn(screen.visRgn, bounds.left, bounds.top, bounds.right, bounds.bottom);
  RectRgn(screen.clipRgn, &kWideOpen);
  screen.pen = PenState{{0, 0}, {1, 1}, patCopy, kBlackPat};
  screen.penVisibility = 0;
  screen.fore = kBlack;
  screen.back = kWhite;
  screen.backPat = kWhitePat;
  screen.textFont = screen.textSize = 0;
  screen.textFace = 0;
  screen.textMode = srcOr;
  screen.procs = nullptr;
  FreePortPixels(screen);
  ResetQDError();
}

} // namespace standin

// The screen port is included once it has been made, and so are the ports of windows. To look for
// leaks, compare two counts rather than expecting zero.
int StandinLivePorts() { return int(livePorts().size()); }

// --- Ports -------------------------------------------------------------------------------------

void GetPort(GrafPtr *port) {
  if (port)
    *port = &CurrentPort();
}

void SetPort(GrafPtr port) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    gCurrentPort = record;
}

// The old port is noted before SetPort runs. If the new port is not valid, SetPort leaves the
// current one in place and the answer is false, the same as when the port asked for was already
// current.
Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr *outOldPort) {
  OpaqueGrafPtr *old = &CurrentPort();
  if (outOldPort)
    *outOldPort = old;
  SetPort(inNewPort);
  return &CurrentPort() != old;
}

CGrafPtr CreateNewPort() { return MakePort(nullptr, MainScreenBounds()); }

// A window's port goes only with its window, so it is refused here with a warning.
void DisposePort(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  if (record->window) {
    Warn("quickdraw", "DisposePort of a window's port");
    return;
  }
  DisposePortRecord(port);
}

// Asks the registry directly rather than through PortRecord, so testing a bad port gives no
// warning.
Boolean IsValidPort(CGrafPtr port) { return port && livePorts().count(port); }

Rect *GetPortBounds(CGrafPtr port, Rect *rect) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (rect)
    *rect = record ? record->bounds : Rect{0, 0, 0, 0};
  return rect;
}

void SetPortBounds(CGrafPtr port, const Rect *rect) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !rect)
    return;
  record->bounds = *rect;
  // A port without a window is visible over the whole of its bounds, so the region follows them. A
  // window's visible region depends on more than the bounds and is left as it was.
  if (!record->window)
    SetRectRgn(record->visRgn, rect->left, rect->top, rect->right, rect->bottom);
}

// The region is copied into the caller's own, which comes back as the answer. Changing that copy
// does not affect the port; SetPortVisibleRegion copies one back in.
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(record->visRgn, visRgn);
  return visRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(visRgn, record->visRgn);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(record->clipRgn, clipRgn);
  return clipRgn;
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(clipRgn, record->clipRgn);
}

Point *GetPortPenSize(CGrafPtr port, Point *penSize) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (penSize)
    *penSize = record ? record->pen.pnSize : Point{0, 0};
  return penSize;
}

void SetPortPenSize(CGrafPtr port, Point penSize) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->pen.pnSize = penSize;
}

Point *GetPortPenLocation(CGrafPtr port, Point *penLocation) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (penLocation)
    *penLocation = record ? record->pen.pnLoc : Point{0, 0};
  return penLocation;
}

SInt16 GetPortPenVisibility(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->penVisibility : 0;
}

SInt32 GetPortPenMode(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->pen.pnMode : SInt16(patCopy);
}

void SetPortPenMode(CGrafPtr port, SInt32 penMode) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->pen.pnMode = SInt16(penMode);
}

RGBColor *GetPortForeColor(CGrafPtr port, RGBColor *foreColor) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (foreColor)
    *foreColor = record ? record->fore : kBlack;
  return foreColor;
}

RGBColor *GetPortBackColor(CGrafPtr port, RGBColor *backColor) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (backColor)
    *backColor = record ? record->back : kWhite;
  return backColor;
}

PixMapHandle GetPortPixMap(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->pixMap : nullptr;
}

const BitMap *GetPortBitMapForCopyBits(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return nullptr;
  // A pixel map with pixels of its own is the port's image; otherwise the
  // port's record stands for its pixels.
  if (record->pixMap && *record->pixMap && (*record->pixMap)->baseAddr)
    return reinterpret_cast<const BitMap *>(*record->pixMap);
  // Filled in again on each call because the bounds may have changed since. The null base address
  // means there are no pixels to read through it; PortOfBits leads from this address back to the
  // port, so the pointer is good only while the port lives.
  record->portBits = BitMap{nullptr, 0, record->bounds};
  return &record->portBits;
}

// The handle itself is stored and the previous one is not disposed of. FreePort disposes of
// whichever pixel map the port holds at that time, so ownership has to be settled before the port
// goes away.
void SetPortPix(PixMapHandle pm) { CurrentPort().pixMap = pm; }

Boolean IsPortOffscreen(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->offscreen;
}

Boolean IsPortColor(CGrafPtr port) { return PortRecord(port) != nullptr; }

// --- Pen -------------------------------------------------------------------------------------

void PenSize(SInt16 width, SInt16 height) { CurrentPort().pen.pnSize = Point{height, width}; }

void PenMode(SInt16 mode) { CurrentPort().pen.pnMode = mode; }

void PenPat(const Pattern *pat) {
  if (pat)
    CurrentPort().pen.pnPat = *pat;
}

// Size, mode and pattern are reset, but the pen keeps its location and its visibility level.
void PenNormal() {
  PenState &pen = CurrentPort().pen;
  pen.pnSize = Point{1, 1};
  pen.pnMode = patCopy;
  pen.pnPat = kBlackPat;
}

// Visibility is a level, not a flag: the pen draws at zero or above, so two calls to HidePen need
// two calls to ShowPen. A spare ShowPen counts as well: from 0 to 1, one HidePen only brings it
// back to 0 and the pen still draws.
void HidePen() { --CurrentPort().penVisibility; }

void ShowPen() { ++CurrentPort().penVisibility; }

void GetPen(Point *pt) {
  if (pt)
    *pt = CurrentPort().pen.pnLoc;
}

void GetPenState(PenState *pnState) {
  if (pnState)
    *pnState = CurrentPort().pen;
}

// PenState does not hold the visibility level, so saving and restoring the state does not undo a
// HidePen.
void SetPenState(const PenState *pnState) {
  if (pnState)
    CurrentPort().pen = *pnState;
}

void MoveTo(SInt16 h, SInt16 v) { CurrentPort().pen.pnLoc = Point{v, h}; }

void Move(SInt16 dh, SInt16 dv) {
  Point &loc = CurrentPort().pen.pnLoc;
  loc = Point{SInt16(loc.v + dv), SInt16(loc.h + dh)};
}

// The pen is not moved here. StdLine reads the old location as the line's start and then stores
// the new one, so a line procedure put in its place has to do the same or pass the call on.
void LineTo(SInt16 h, SInt16 v) {
  CallPortProc<&CQDProcs::lineProc, StdLine>(Point{v, h});
}

void Line(SInt16 dh, SInt16 dv) {
  Point loc = CurrentPort().pen.pnLoc;
  LineTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

// --- Colours and patterns ---------------------------------------------------------------------

void RGBForeColor(const RGBColor *color) {
  if (color)
    CurrentPort().fore = *color;
}

void RGBBackColor(const RGBColor *color) {
  if (color)
    CurrentPort().back = *color;
}

void GetForeColor(RGBColor *color) {
  if (color)
    *color = CurrentPort().fore;
}

void GetBackColor(RGBColor *color) {
  if (color)
    *color = CurrentPort().back;
}

namespace {

// Any value that is not one of the classic constants comes out as black.
RGBColor classicColor(SInt32 color) {
  switch (color) {
  case whiteColor:
    return kWhite;
  case yellowColor:
    return RGBColor{0xFFFF, 0xFFFF, 0};
  case magentaColor:
    return RGBColor{0xFFFF, 0, 0xFFFF};
  case redColor:
    return RGBColor{0xFFFF, 0, 0};
  case cyanColor:
    return RGBColor{0, 0xFFFF, 0xFFFF};
  case greenColor:
    return RGBColor{0, 0xFFFF, 0};
  case blueColor:
    return RGBColor{0, 0, 0xFFFF};
  default:
    return kBlack;
  }
}

} // namespace

void ForeColor(SInt32 color) {
  RGBColor rgb = classicColor(color);
  RGBForeColor(&rgb);
}

void BackColor(SInt32 color) {
  RGBColor rgb = classicColor(color);
  RGBBackColor(&rgb);
}

void BackPat(const Pattern *pat) {
  if (pat)
    CurrentPort().backPat = *pat;
}

void GetCPixel(SInt16 h, SInt16 v, RGBColor *cPix) {
  if (cPix)
    *cPix = UnpackRGB(ReadPixel(CurrentPort(), h, v));
}

void LMGetHiliteRGB(RGBColor *hiliteRGBValue) {
  if (hiliteRGBValue)
    *hiliteRGBValue = kHilite;
}

Pattern *GetQDGlobalsWhite(Pattern *white) {
  return copyOut(white, kWhitePat);
}

Pattern *GetQDGlobalsBlack(Pattern *black) {
  return copyOut(black, kBlackPat);
}

Pattern *GetQDGlobalsGray(Pattern *gray) {
  return copyOut(gray, kGrayPat);
}

Pattern *GetQDGlobalsLightGray(Pattern *ltGray) {
  return copyOut(ltGray, kLightGrayPat);
}

Pattern *GetQDGlobalsDarkGray(Pattern *dkGray) {
  return copyOut(dkGray, kDarkGrayPat);
}

// The base address is null, so only the bounds, the size of the main screen, are of use to the
// caller.
BitMap *GetQDGlobalsScreenBits(BitMap *screenBits) {
  return copyOut(screenBits, BitMap{nullptr, 0, MainScreenBounds()});
}

CGrafPtr GetQDGlobalsThePort() { return &CurrentPort(); }

// --- Bottleneck procedures ----------------------------------------------------------------------

namespace {

// Whether the pen leaves a mark: shown, and neither of its sides zero.
bool penDraws(const OpaqueGrafPtr &port) {
  // A negative side counts like a zero one. A level above zero, from extra ShowPen calls, draws
  // just as zero does.
  return port.penVisibility >= 0 && port.pen.pnSize.h > 0 && port.pen.pnSize.v > 0;
}

// The log names of each shape's calls, by verb.
const char *const kRectNames[5] = {"FrameRect", "PaintRect", "EraseRect", "InvertRect", "FillRect"};
const char *const kOvalNames[5] = {"FrameOval", "PaintOval", "EraseOval", "InvertOval", "FillOval"};
const char *const kRRectNames[5] = {"FrameRoundRect", "PaintRoundRect", "EraseRoundRect",
                                    "InvertRoundRect", "FillRoundRect"};
const char *const kArcNames[5] = {"FrameArc", "PaintArc", "EraseArc", "InvertArc", "FillArc"};
const char *const kPolyNames[5] = {"FramePoly", "PaintPoly", "ErasePoly", "InvertPoly", "FillPoly"};
const char *const kRgnNames[5] = {"FrameRgn", "PaintRgn", "EraseRgn", "InvertRgn", "FillRgn"};

// The one path of every shape: the verb picks what is painted (the frame or
// the whole shape) and with which pattern and mode; the call is logged with
// whether anything could show.
void drawShape(GrafVerb verb, const Shape &shape, const char *const names[5],
               std::vector<int32_t> args) {
  OpaqueGrafPtr &port = CurrentPort();
  bool shown = true;
  switch (verb) {
  case kQDGrafVerbFrame:
    // The assignment inside the condition is deliberate: the result is also what the log reports.
    // Only framing depends on the pen's size.
    if ((shown = penDraws(port)))
      PaintBands(port, ShapeFrame(shape, port.pen.pnSize), port.pen.pnPat, port.pen.pnMode);
    break;
  case kQDGrafVerbPaint:
    // Painting covers the whole shape, so the pen's size plays no part. With a pen of 0 by 0,
    // FrameRect leaves no mark but PaintRect still fills the rect. Erase, invert and fill do not
    // look at the pen at all, not even at whether it is hidden.
    if ((shown = port.penVisibility >= 0))
      PaintBands(port, ShapeArea(shape), port.pen.pnPat, port.pen.pnMode);
    break;
  case kQDGrafVerbErase:
    PaintBands(port, ShapeArea(shape), port.backPat, patCopy);
    break;
  case kQDGrafVerbInvert:
    // The solid pattern brings every pixel of the shape into the exclusive or, so the port's own
    // pen and colours need no change for an inversion.
    PaintBands(port, ShapeArea(shape), kBlackPat, patXor);
    break;
  case kQDGrafVerbFill:
    PaintBands(port, ShapeArea(shape), port.fillPat, patCopy);
    break;
  default:
    // The verb indexes the five names below, so an unknown one is mapped to a valid entry. Nothing
    // is painted for it, and the log says so.
    verb = kQDGrafVerbPaint;
    shown = false;
  }
  LogDraw(&port, names[verb], std::move(args), {}, shown);
}

// Rects are logged in the order top, left, bottom, right, but points as h and then v. Anything
// that reads the log has to keep the two apart.
std::vector<int32_t> rectArgs(const Rect &r) { return {r.top, r.left, r.bottom, r.right}; }

Shape boundsShape(ShapeKind kind, const Rect &r, SInt16 first = 0, SInt16 second = 0) {
  return Shape{kind, r, first, second, nullptr, nullptr};
}

// A round rect or an arc: the shape within r with its two numbers (the
// oval's size or the angles), logged after the rect.
void drawNumberedShape(GrafVerb verb, ShapeKind kind, const Rect &r, const char *const names[5],
                       SInt16 first, SInt16 second) {
  std::vector<int32_t> args = rectArgs(r);
  args.insert(args.end(), {first, second});
  drawShape(verb, boundsShape(kind, r, first, second), names, std::move(args));
}

// A polygon's points, read only as far as its handle holds them: a size
// word that is below the header or claims more points than the handle
// holds is refused (false).
bool polygonPoints(PolyHandle poly, std::vector<Point> *points) {
  points->clear();
  if (!poly || !*poly)
    return false;
  Size held = GetHandleSize(reinterpret_cast<Handle>(poly));
  constexpr Size kHeader = offsetof(Polygon, polyPoints);
  // The handle must be known to hold the header before polySize, which is part of it, can be read.
  if (held < kHeader)
    return false;
  SInt16 size = (*poly)->polySize;
  // The first test also catches a negative size word. The second keeps the copy below inside the
  // memory the handle really has.
  if (size < SInt16(kHeader) || Size(size) > held) {
    Warn("quickdraw", "polygon size %d does not fit its handle of %ld bytes", size, long(held));
    return false;
  }
  // The size word counts the 10 bytes of header and 4 bytes for each point, so 22 means (22 - 10)
  // / 4 = 3 points.
  int count = (size - int(kHeader)) / int(sizeof(Point));
  points->assign((*poly)->polyPoints, (*poly)->polyPoints + count);
  return true;
}

} // namespace

void StdLine(Point newPt) {
  OpaqueGrafPtr &port = CurrentPort();
  Point from = port.pen.pnLoc;
  // The pen moves whatever happens next, whether the line is recorded, painted or drawn with a
  // hidden pen.
  port.pen.pnLoc = newPt;
  // While a polygon is open in this port, lines are collected and neither painted nor logged.
  // Lines in other ports draw as usual.
  if (gPoly.port == &port) {
    // Only the first line adds its starting point. MoveTo(10, 10), LineTo(50, 10), LineTo(50, 40)
    // records three points. A MoveTo between lines adds none, so the next line's end is joined to
    // the last point recorded.
    if (gPoly.points.empty())
      gPoly.points.push_back(from);
    gPoly.points.push_back(newPt);
    return;
  }
  bool shown = penDraws(port);
  if (shown)
    PaintBands(port, LineArea(from, newPt, port.pen.pnSize), port.pen.pnPat, port.pen.pnMode);
  LogDraw(&port, "LineTo", {from.h, from.v, newPt.h, newPt.v}, {}, shown);
}

void StdRect(GrafVerb verb, const Rect *r) {
  if (r)
    drawShape(verb, boundsShape(ShapeKind::rect, *r), kRectNames, rectArgs(*r));
}

void StdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight) {
  if (r)
    drawNumberedShape(verb, ShapeKind::roundRect, *r, kRRectNames, ovalWidth, ovalHeight);
}

void StdOval(GrafVerb verb, const Rect *r) {
  if (r)
    drawShape(verb, boundsShape(ShapeKind::oval, *r), kOvalNames, rectArgs(*r));
}

void StdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle) {
  if (r)
    drawNumberedShape(verb, ShapeKind::arc, *r, kArcNames, startAngle, arcAngle);
}

// A polygon that polygonPoints refuses is neither drawn nor logged. The shape only borrows the
// local vector, which lives until drawShape returns. Its rect is left empty because the outline
// comes from the points, not from polyBBox.
void StdPoly(GrafVerb verb, PolyHandle poly) {
  std::vector<Point> points;
  if (!polygonPoints(poly, &points))
    return;
  std::vector<int32_t> args;
  for (const Point &p : points)
    args.insert(args.end(), {p.h, p.v});
  drawShape(verb, Shape{ShapeKind::polygon, Rect{}, 0, 0, &points, nullptr}, kPolyNames,
            std::move(args));
}

// The log gets only the region's bounding box, while the painting uses the bands themselves. A
// handle without bands draws and logs nothing.
void StdRgn(GrafVerb verb, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  if (bands)
    drawShape(verb, Shape{ShapeKind::region, BandsBounds(*bands), 0, 0, nullptr, bands},
              kRgnNames, rectArgs(BandsBounds(*bands)));
}

// Only the kind and the stated size are logged; the data is not looked at.
void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
  (void)dataHandle;
  LogDraw(&CurrentPort(), "PicComment", {kind, dataSize});
}

// The whole record is cleared before it is filled, so any field not set below is null. A caller
// can then replace single entries and install the record with SetPortGrafProcs.
void SetStdCProcs(CQDProcs *procs) {
  if (!procs)
    return;
  *procs = CQDProcs{};
  procs->textProc = StdText;
  procs->lineProc = StdLine;
  procs->rectProc = StdRect;
  procs->rRectProc = StdRRect;
  procs->ovalProc = StdOval;
  procs->arcProc = StdArc;
  procs->polyProc = StdPoly;
  procs->rgnProc = StdRgn;
  procs->bitsProc = StdBits;
  procs->commentProc = StdComment;
  procs->txMeasProc = StdTxMeas;
}

// The pointer is kept, not a copy. The record must stay in place for as long as the port uses it,
// and later changes to it take effect at once.
void SetPortGrafProcs(CGrafPtr port, CQDProcs *procs) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->procs = procs;
}

CQDProcsPtr GetPortGrafProcs(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->procs : nullptr;
}

// --- The shape calls -----------------------------------------------------------------------------

namespace {

// Each of these ties one field of the procedure record to the standard procedure that belongs to
// it. The argument types are written out because there is no call here from which the template
// could deduce them.
constexpr auto rectCall = CallPortProc<&CQDProcs::rectProc, StdRect, GrafVerb, const Rect *>;
constexpr auto ovalCall = CallPortProc<&CQDProcs::ovalProc, StdOval, GrafVerb, const Rect *>;
constexpr auto rrectCall = CallPortProc<&CQDProcs::rRectProc, StdRRect, GrafVerb, const Rect *, SInt16, SInt16>;
constexpr auto arcCall = CallPortProc<&CQDProcs::arcProc, StdArc, GrafVerb, const Rect *, SInt16, SInt16>;
constexpr auto polyCall = CallPortProc<&CQDProcs::polyProc, StdPoly, GrafVerb, PolyHandle>;
constexpr auto rgnCall = CallPortProc<&CQDProcs::rgnProc, StdRgn, GrafVerb, RgnHandle>;

// The bottleneck procedures take no pattern argument, so it travels in the port. The Fill calls
// must therefore set it before they make the shape call; drawShape reads it for the fill verb. A
// null pattern fills with black.
void setFill(const Pattern *pat) { CurrentPort().fillPat = pat ? *pat : kBlackPat; }

} // namespace

void FrameRect(const Rect *r) { rectCall(kQDGrafVerbFrame, r); }
void PaintRect(const Rect *r) { rectCall(kQDGrafVerbPaint, r); }
void EraseRect(const Rect *r) { rectCall(kQDGrafVerbErase, r); }
void InvertRect(const Rect *r) { rectCall(kQDGrafVerbInvert, r); }
void FillRect(const Rect *r, const Pattern *pat) {
  setFill(pat);
  rectCall(kQDGrafVerbFill, r);
}

void FrameOval(const Rect *r) { ovalCall(kQDGrafVerbFrame, r); }
void PaintOval(const Rect *r) { ovalCall(kQDGrafVerbPaint, r); }
void EraseOval(const Rect *r) { ovalCall(kQDGrafVerbErase, r); }
void InvertOval(const Rect *r) { ovalCall(kQDGrafVerbInvert, r); }
void FillOval(const Rect *r, const Pattern *pat) {
  setFill(pat);
  ovalCall(kQDGrafVerbFill, r);
}

void FrameRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbFrame, r, w, h); }
void PaintRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbPaint, r, w, h); }
void EraseRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbErase, r, w, h); }
void InvertRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbInvert, r, w, h); }
void FillRoundRect(const Rect *r, SInt16 w, SInt16 h, const Pattern *pat) {
  setFill(pat);
  rrectCall(kQDGrafVerbFill, r, w, h);
}

void FrameArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect *r, SInt16 s, SInt16 a, const Pattern *pat) {
  setFill(pat);
  arcCall(kQDGrafVerbFill, r, s, a);
}

void FrameRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbFrame, rgn); }
void PaintRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbPaint, rgn); }
void EraseRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbErase, rgn); }
void InvertRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbInvert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern *pat) {
  setFill(pat);
  rgnCall(kQDGrafVerbFill, rgn);
}

// --- Polygons -----------------------------------------------------------------------------------

PolyHandle OpenPoly() {
  // There is one recording for all ports together, so a second OpenPoly is refused until
  // ClosePoly, KillPoly or the end of the recording port clears the first.
  if (gPoly.port)
    return nullptr;
  // The cleared 10 bytes are the header alone: the size word and an empty bounding box. Until
  // ClosePoly the points are kept in gPoly, and the handle reads as a polygon without points.
  Handle h = NewHandleClear(10);
  if (!h)
    return nullptr;
  auto poly = reinterpret_cast<PolyHandle>(h);
  (*poly)->polySize = 10;
  gPoly = PolyRecording{&CurrentPort(), poly, {}};
  return poly;
}

// Works on the port the recording began in, whichever port is current now.
void ClosePoly() {
  if (!gPoly.port)
    return;
  PolyHandle poly = gPoly.handle;
  Handle h = reinterpret_cast<Handle>(poly);
  SetHandleSize(h, Size(10 + 4 * gPoly.points.size()));
  // MemError tells how the last Memory Manager call went, so it is read directly after the resize.
  // If that failed, the points are not written and the polygon keeps its size of 10, which means
  // no points.
  if (MemError() == 0) {
    // The handle is dereferenced only after the resize, because growing the block may move it.
    Polygon &p = **poly;
    p.polySize = SInt16(10 + 4 * gPoly.points.size());
    // The box starts at the first point, not at zero, or a polygon away from the origin would get
    // a box stretching back to 0, 0. The points (10, 10), (50, 10), (50, 40), as h and v, give top
    // 10, left 10, bottom 40, right 50.
    Rect box = gPoly.points.empty() ? Rect{0, 0, 0, 0}
                                    : Rect{gPoly.points[0].v, gPoly.points[0].h,
                                           gPoly.points[0].v, gPoly.points[0].h};
    for (size_t k = 0; k < gPoly.points.size(); ++k) {
      const Point &pt = gPoly.points[k];
      p.polyPoints[k] = pt;
      box = Rect{std::min(box.top, pt.v), std::min(box.left, pt.h), std::max(box.bottom, pt.v),
                 std::max(box.right, pt.h)};
    }
    p.polyBBox = box;
  }
  // The recording ends even when the resize failed, so that lines are painted again and OpenPoly
  // can start another.
  gPoly = PolyRecording{};
}

void KillPoly(PolyHandle poly) {
  if (!poly)
    return;
  // Killing the polygon still being recorded ends the recording too. Otherwise ClosePoly would
  // later resize a handle that is gone.
  if (gPoly.handle == poly)
    gPoly = PolyRecording{};
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv) {
  if (!poly || !*poly)
    return;
  Polygon &p = **poly;
  // A polygon still being recorded has a size of 10, so the count is 0 and its collected points do
  // not move.
  int count = (p.polySize - 10) / 4;
  for (int k = 0; k < count; ++k) {
    p.polyPoints[k].h = SInt16(p.polyPoints[k].h + dh);
    p.polyPoints[k].v = SInt16(p.polyPoints[k].v + dv);
  }
  p.polyBBox = Rect{SInt16(p.polyBBox.top + dv), SInt16(p.polyBBox.left + dh),
                    SInt16(p.polyBBox.bottom + dv), SInt16(p.polyBBox.right + dh)};
}

void FramePoly(PolyHandle poly) { polyCall(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { polyCall(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { polyCall(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { polyCall(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern *pat) {
  setFill(pat);
  polyCall(kQDGrafVerbFill, poly);
}

// --- Coordinates, clip and scrolling --------------------------------------------------------------

void SetOrigin(SInt16 h, SInt16 v) {
  OpaqueGrafPtr &port = CurrentPort();
  SInt16 dh = SInt16(h - port.bounds.left), dv = SInt16(v - port.bounds.top);
  if (!dh && !dv)
    return;
  port.bounds = Rect{SInt16(port.bounds.top + dv), SInt16(port.bounds.left + dh),
                     SInt16(port.bounds.bottom + dv), SInt16(port.bounds.right + dh)};
  // Both regions are in local coordinates and must keep covering the same pixels, so they move
  // with the bounds. The clip region and the pen location keep their numbers and so refer to other
  // pixels afterwards.
  OffsetRgn(port.visRgn, dh, dv);
  OffsetRgn(port.dirtyRgn, dh, dv);
}

void LocalToGlobal(Point *pt) {
  if (!pt)
    return;
  const OpaqueGrafPtr &port = CurrentPort();
  // The distance from the port's left edge is added to that edge's place on the screen. With
  // bounds.left at 10 and globalTopLeft.h at 300, a local 15 becomes 305; GlobalToLocal turns 305
  // back into 15.
  pt->h = SInt16(pt->h - port.bounds.left + port.globalTopLeft.h);
  pt->v = SInt16(pt->v - port.bounds.top + port.globalTopLeft.v);
}

void GlobalToLocal(Point *pt) {
  if (!pt)
    return;
  const OpaqueGrafPtr &port = CurrentPort();
  pt->h = SInt16(pt->h + port.bounds.left - port.globalTopLeft.h);
  pt->v = SInt16(pt->v + port.bounds.top - port.globalTopLeft.v);
}

Rect *QDLocalToGlobalRect(CGrafPtr port, Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return bounds;
  // The same shift as LocalToGlobal, but for the port given rather than the current one. With a
  // port that is not valid the rect comes back unchanged.
  int dh = record->globalTopLeft.h - record->bounds.left;
  int dv = record->globalTopLeft.v - record->bounds.top;
  *bounds = Rect{SInt16(bounds->top + dv), SInt16(bounds->left + dh), SInt16(bounds->bottom + dv),
                 SInt16(bounds->right + dh)};
  return bounds;
}

Rect *QDGlobalToLocalRect(CGrafPtr port, Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return bounds;
  int dh = record->bounds.left - record->globalTopLeft.h;
  int dv = record->bounds.top - record->globalTopLeft.v;
  *bounds = Rect{SInt16(bounds->top + dv), SInt16(bounds->left + dh), SInt16(bounds->bottom + dv),
                 SInt16(bounds->right + dh)};
  return bounds;
}

void ClipRect(const Rect *r) {
  if (r)
    RectRgn(CurrentPort().clipRgn, r);
}

// The region is copied, so the caller keeps its own and may change or dispose of it. Saving a clip
// with GetClip and putting it back with SetClip relies on this.
void SetClip(RgnHandle rgn) { CopyRgn(rgn, CurrentPort().clipRgn); }

void GetClip(RgnHandle rgn) { CopyRgn(CurrentPort().clipRgn, rgn); }

void ScrollRect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands area = ClipToPort(port, RectBands(*r));
  // Moved is where pixels land, limited to places whose source also lies in the area. For an area
  // from 0 to 100 across and dh of 10, it runs from 10 to 100 and the exposed part from 0 to 10. A
  // shift larger than the area leaves moved empty and exposes everything.
  Bands moved = IntersectBands(OffsetBands(area, dh, dv), area);
  Bands exposed = SubtractBands(area, moved);
  MovePortPixels(port, moved, dh, dv);
  // The exposed strip still holds pixels that have to be moved, so it can be painted only after
  // the move.
  PaintBands(port, exposed, port.backPat, patCopy);
  AddDirty(port, area);
  // The caller's region is replaced, not added to, by the part that needs drawing again, in local
  // coordinates.
  if (updateRgn)
    SetRegionBands(updateRgn, exposed);
  LogDraw(&port, "ScrollRect", {r->top, r->left, r->bottom, r->right, dh, dv});
}

// --- Pictures and buffering ---------------------------------------------------------------------------

namespace standin {

// Window ports are buffered: what is drawn waits in the dirty region.
void AddDirty(OpaqueGrafPtr &port, const Bands &drawn) {
  if (!port.window || drawn.empty())
    return;
  // The area is added to what is already waiting, and it stays there until QDFlushPortBuffer takes
  // it out.
  if (const Bands *dirty = RegionBands(port.dirtyRgn))
    SetRegionBands(port.dirtyRgn, UniteBands(*dirty, drawn));
}

} // namespace standin

namespace {
std::vector<Handle> gPictures; // pictures made by OpenCPicture and not yet killed
} // namespace

// One picture at a time may be open in each port. The header has to be given, but its contents are
// not read. The handle is listed in gPictures so that KillPicture can recognise it.
PicHandle OpenCPicture(const OpenCPicParams *newHeader) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.recordingPicture || !newHeader)
    return nullptr;
  Handle h = NewHandleClear(10);
  if (!h)
    return nullptr;
  port.recordingPicture = true;
  gPictures.push_back(h);
  return reinterpret_cast<PicHandle>(h);
}

// The mark is kept in the port, so the port that was current at OpenCPicture must be current again
// here.
void ClosePicture() { CurrentPort().recordingPicture = false; }

void KillPicture(PicHandle myPicture) {
  Handle h = reinterpret_cast<Handle>(myPicture);
  auto it = std::find(gPictures.begin(), gPictures.end(), h);
  // Only handles from OpenCPicture that are still listed are disposed of, so killing a picture
  // twice, or passing null or some other handle, does nothing.
  if (it == gPictures.end())
    return;
  gPictures.erase(it);
  DisposeHandle(h);
}

Boolean IsPortPictureBeingDefined(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->recordingPicture;
}

// Goes to the comment procedure whether or not a picture is open in the port.
void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
  CallPortProc<&CQDProcs::commentProc, StdComment>(kind, dataSize, dataHandle);
}

Boolean QDIsPortBuffered(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->window;
}

Boolean QDIsPortBufferDirty(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && !EmptyRgn(record->dirtyRgn);
}

// Only the record of what is waiting changes here; no pixels are copied. With a region, just that
// part stops being dirty and the rest goes on waiting; a null region clears it all. The call is
// logged even if nothing was dirty.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  if (region)
    DiffRgn(record->dirtyRgn, region, record->dirtyRgn);
  else
    SetEmptyRgn(record->dirtyRgn);
  LogDraw(port, "QDFlushPortBuffer", {});
}

// Unlike AddDirty, this does not ask whether the port has a window, so a port without one can be
// marked dirty too and QDIsPortBufferDirty will say so.
OSStatus QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle dirtyRegion) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !RegionBands(dirtyRegion))
    return paramErr;
  UnionRgn(record->dirtyRgn, dirtyRegion, record->dirtyRgn);
  return 0;
}

OSStatus QDAddRectToDirtyRegion(CGrafPtr port, const Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return paramErr;
  if (const Bands *dirty = RegionBands(record->dirtyRgn))
    SetRegionBands(record->dirtyRgn, UniteBands(*dirty, RectBands(*bounds)));
  return 0;
}

// Locks are counted and may be nested; each needs its own UnlockPortBits.
OSErr LockPortBits(GrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return paramErr;
  ++record->lockCount;
  return 0;
}

OSErr UnlockPortBits(GrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  // An unlock without a matching lock is refused with paramErr, which keeps the count from going
  // below zero.
  if (!record || record->lockCount == 0)
    return paramErr;
  --record->lockCount;
  return 0;
}
