// ToolboxPrivate.h - records and routines that the stand-in's Toolbox managers share.
//
// Not part of the Carbon interface: the region areas, the port record and
// its pixels, the drawing log, and the hooks by which one manager tells
// another of a change (a window's disposal takes its controls, a drawn
// control asks its colour procedure). Each manager's own records stay in
// its source file, except the control records, which Controls.cpp and
// ControlInput.cpp share.
#pragma once

#include "carbon/Controls.h"
#include "carbon/QuickDrawText.h"
#include "carbon/core/CarbonCore.h"
#include "carbon/MacErrors.h"
#include "carbon/MacWindows.h"
#include "standin/StandinTest.h"

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct VDRWindowHooks; // carbon/core/CarbonCore.h
typedef struct _cairo_surface cairo_surface_t; // <cairo.h>
typedef struct _cairo cairo_t;                 // <cairo.h>

namespace standin {

/// Reports a misuse (a stale handle, an impossible state) on stderr, once
/// per channel and text.
void Warn(const char *channel, const char *format, ...);

/// A length-byte string's text ("" for null), and text as a length-byte
/// string (cut at 255 characters).
std::string FromPascal(ConstStr255Param s);
void ToPascal(const std::string &text, Str255 out);

// --- Regions (Regions.cpp) -------------------------------------------------------------------
//
// An area of pixels as pixman's 32-bit region: y-x banded rectangles, kept
// in one canonical form, so that equal areas compare equal. A value type:
// copies are deep, moves are cheap.

class Bands {
public:
  Bands() { pixman_region32_init(&region_); }
  explicit Bands(const Rect &r);
  Bands(const Bands &other);
  Bands(Bands &&other) noexcept : Bands() { std::swap(region_, other.region_); }
  Bands &operator=(const Bands &other);
  Bands &operator=(Bands &&other) noexcept {
    std::swap(region_, other.region_);
    return *this;
  }
  ~Bands() { pixman_region32_fini(&region_); }

  bool empty() const;
  void clear();
  /// The rectangles, top to bottom and left to right within a band.
  const pixman_box32_t *boxes(int *count) const;
  pixman_region32_t *get() { return &region_; }
  pixman_region32_t *get() const { return const_cast<pixman_region32_t *>(&region_); }

private:
  pixman_region32_t region_;
};

/// A live region's area, or null (with a warning) for anything else.
const Bands *RegionBands(RgnHandle rgn);
/// Replaces a live region's area (clipped to the 16-bit range).
bool SetRegionBands(RgnHandle rgn, Bands bands);
bool RegionHolds(const Bands &bands, int32_t h, int32_t v);
Bands RectBands(const Rect &r);
Bands IntersectBands(const Bands &a, const Bands &b);
Bands SubtractBands(const Bands &a, const Bands &b);
Bands UniteBands(const Bands &a, const Bands &b);
Bands OffsetBands(const Bands &bands, int32_t dh, int32_t dv);
Bands InsetBands(const Bands &bands, int32_t dh, int32_t dv);
/// The union of any rectangles (for shapes built from many small ones).
Bands BandsFromRects(const std::vector<Rect> &rects);
Rect BandsBounds(const Bands &bands);
std::vector<Rect> BandsRects(const Bands &bands);
int LiveRegionCount();

// --- Ports (QuickDraw.cpp) ----------------------------------------------------------------------

} // namespace standin

// A graphics port. Local coordinates: bounds.topLeft is the port's top-left
// pixel; globalTopLeft is where that pixel lies on the screen.
struct OpaqueGrafPtr {
  Rect bounds;                   // the port rectangle, local
  Point globalTopLeft;           // screen position of the top-left pixel
  RgnHandle visRgn;              // visible region, local
  RgnHandle clipRgn;             // clip region, local
  PenState pen;                  // location, size, mode, pattern
  SInt16 penVisibility;          // 0 shown, negative hidden
  RGBColor fore;                 // fore colour
  RGBColor back;                 // back colour
  Pattern backPat;               // background pattern
  SInt16 textFont;               // family
  SInt16 textSize;               // points, 0 the default
  Style textFace;                // face bits
  SInt16 textMode;               // transfer mode of text
  Fixed spaceExtra;              // 16.16 pixels per space
  Fixed charExtra;               // 16.16 pixels per character
  UInt32 textFlags;              // kQDUseCGTextRendering ...
  CQDProcs *procs;               // the port's procedure record, null for the standard ones
  WindowRef window;              // the window owning the port, or null
  bool offscreen;                // an offscreen world's port
  PixMapHandle pixMap;           // the port's pixel map: drawing goes to its pixels when it
                                 // has any (SetPortPix, offscreen worlds), else to pixels
  Pattern fillPat;               // the pattern of the fill calls
  BitMap portBits;               // what GetPortBitMapForCopyBits answers
  cairo_surface_t *raster;       // the port's own pixels (32-bit, 0x00RRGGBB), made at the
                                 // first drawing; null until then
  cairo_surface_t *mapSurface;   // a surface over the pixel map's pixels, made for Cairo
  RgnHandle dirtyRgn;            // drawn but not flushed, local
  Handle worldBits;              // a 1-bit offscreen world's pixels (its pixel map's), or null
  int lockCount;                 // LockPortBits nesting
  bool recordingPicture;         // OpenCPicture is under way
  int themeBackground;           // the last theme brush or background applied (0 none)
};

namespace standin {

/// A live port's record, or null (with a warning).
OpaqueGrafPtr *PortRecord(CGrafPtr port);
/// The current port (never null: the screen port at start).
OpaqueGrafPtr &CurrentPort();
/// Calls the current port's procedure of a slot (a member of CQDProcs), or
/// the standard procedure when the port has none; answers what it answers.
template <auto slot, auto standard, typename... Args> auto CallPortProc(Args... args) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->*slot)
    return (port.procs->*slot)(args...);
  return standard(args...);
}
/// A window's port: bounds {0, 0, height, width}, empty visible region.
CGrafPtr NewWindowPort(WindowRef window, const Rect &contentGlobal);
void DisposePortRecord(CGrafPtr port);
/// Follows the window's content: the bounds keep their top-left (the
/// origin) and take the new size; the pixels keep their top-left.
void SetWindowPortGeometry(CGrafPtr port, const Rect &contentGlobal);
/// Replaces the visible region; bands count from the port's top-left corner
/// (window coordinates) and are moved by the origin.
void SetPortVisBands(CGrafPtr port, const Bands &bands);
/// The port whose GetPortBitMapForCopyBits answer bits is, or null.
OpaqueGrafPtr *PortOfBits(const BitMap *bits);

/// Adds an entry to the drawing log with the port's colours and pen mode,
/// and answers it (for a caller that records more).
StandinDrawCall &LogDraw(CGrafPtr port, const char *name, std::vector<int32_t> args,
                         std::string text = {}, bool shown = true);
/// Stops the drawing log while a call paints through other calls (true),
/// and puts it back as it was (false).
bool SetDrawLogSuspended(bool suspended);
void LogDrawReals(CGrafPtr port, const char *name, std::vector<double> reals,
                  std::string text = {});

/// What of a shape (local bands) the port lets through: its bounds, visible
/// region and clip.
Bands ClipToPort(const OpaqueGrafPtr &port, const Bands &shape);
/// Paints the pixels of a shape through the port's clip with a pattern in a
/// pattern mode (patCopy ... notPatBic), in the port's fore and back colours;
/// answers the pixels painted (the shape within the clip).
Bands PaintBands(OpaqueGrafPtr &port, const Bands &shape, const Pattern &pat, SInt16 mode);
/// A pixel of the port at a local point (white where it has none), and
/// writing one (ignored where it has none).
uint32_t ReadPixel(OpaqueGrafPtr &port, int32_t h, int32_t v);
void WritePixel(OpaqueGrafPtr &port, int32_t h, int32_t v, uint32_t rgb);
uint32_t PackRGB(const RGBColor &c);
RGBColor UnpackRGB(uint32_t rgb);

/// The screen devices: the main screen's bounds and menu bar height.
Rect MainScreenBounds();
SInt16 MenuBarHeight();

// --- Windows, controls and menus ------------------------------------------------------------------

/// Live window check without a warning.
bool IsLiveWindow(WindowRef window);
/// Called by DisposeWindow before the window goes: its controls go.
void DisposeWindowControls(WindowRef window);
/// The menu bar's height and whether menus are enabled (false while an
/// application-modal state stands).
bool AppModalStateActive();

// --- Quartz (Quartz.cpp) ---------------------------------------------------------------------

typedef struct CGContext *CGContextRef;
/// Moves a context's text position (ATSUI text drawn into it).
void AdvanceTextPosition(CGContextRef c, double dx, double dy);
/// The port a live context draws into, or null.
CGrafPtr ContextPort(CGContextRef c);
/// The Cairo context a live context draws with, its matrix the context's
/// user space; null when the port has no pixels.
cairo_t *ContextCairo(CGContextRef c);

// --- The window event layer (WindowEvents.cpp) ---------------------------------------------
//
// What the Window Manager tells the event cores: activations wait as
// activate events; shows, hides, bounds changes and closes are sent to the
// window's event target at once.

/// The layer's hooks: the stand-in platform's own table for the event cores.
extern const VDRWindowHooks kWindowEventHooks;
/// Starts the notes to window targets (the first window is made; harmless again).
void InstallWindowEventLayer();
void NoteActivation(WindowRef window, bool active);
void NoteShown(WindowRef window, bool shown);
/// attributes: kWindowBoundsChange... bits.
void NoteBoundsChanged(WindowRef window, const Rect &previous, const Rect &current,
                       UInt32 attributes);
/// Sent before the window goes; pending events of it are forgotten.
void NoteClosing(WindowRef window);
/// While quiet (the Toolbox being reset) nothing is sent or queued.
void SetWindowEventsQuiet(bool quiet);

// --- Tagged properties (windows, controls, menu items) ------------------------------------------

/// An object's properties: bytes by creator and tag.
using PropertyMap = std::map<std::pair<UInt32, UInt32>, std::vector<UInt8>>;

/// Stores a copy of a property's bytes; paramErr for a size without data.
inline OSStatus StoreProperty(PropertyMap &map, UInt32 creator, UInt32 tag, size_t size,
                              const void *data) {
  if (size && !data)
    return paramErr;
  const auto *bytes = static_cast<const UInt8 *>(data);
  map[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

/// What a manager answers when a property is missing or its buffer does not fit.
struct PropertyErrors {
  OSStatus notFound;     // no property of that creator and tag
  OSStatus sizeMismatch; // the buffer does not fit the property
  bool exactSize;        // the buffer must be the property's size, not merely hold it
};

/// Gives a found property's size, then copies it when the buffer fits.
template <class SizeT>
OSStatus CopyProperty(const PropertyMap &map, UInt32 creator, UInt32 tag,
                      const PropertyErrors &errors, SizeT bufferSize, SizeT *actualSize,
                      void *buffer) {
  auto it = map.find({creator, tag});
  if (it == map.end())
    return errors.notFound;
  const std::vector<UInt8> &bytes = it->second;
  if (actualSize)
    *actualSize = SizeT(bytes.size());
  if (errors.exactSize ? bufferSize != bytes.size() : bufferSize < bytes.size())
    return errors.sizeMismatch;
  if (buffer && !bytes.empty())
    std::memcpy(buffer, bytes.data(), bytes.size());
  return 0;
}

/// A property's size.
template <class SizeT>
OSStatus PropertySize(const PropertyMap &map, UInt32 creator, UInt32 tag, OSStatus notFound,
                      SizeT *size) {
  auto it = map.find({creator, tag});
  if (it == map.end())
    return notFound;
  if (size)
    *size = SizeT(it->second.size());
  return 0;
}

/// Removes a property.
inline OSStatus RemoveProperty(PropertyMap &map, UInt32 creator, UInt32 tag, OSStatus notFound) {
  return map.erase({creator, tag}) ? 0 : notFound;
}

// --- Resets (each manager's own) ---------------------------------------------------------------------

void ResetWindows();
void ResetPorts();
void ResetControls();
void ResetMenus();
void ResetCursors();
void ResetScrap();
void ResetAppearance();
void ResetDialogs();
void ResetNavigation();
void ResetAppleEvents();
void ResetDrags();
void ResetPrinting();
void ResetProcesses();
void ResetSound();
void ResetFonts();
void ResetScreens();
void ResetWindowEvents();
void ResetQuartz();
void ResetATSUI();

} // namespace standin

// --- Control records (Controls.cpp, ControlInput.cpp) ---------------------------------------------------

namespace standin {

constexpr SInt16 kArrowSize = 16; // a scroll bar's arrows and thumb

enum class Kind {
  root,
  pushButton,
  checkBox,
  radioButton,
  scrollBar,
  editText,
  staticText,
  listBox,
  popupButton,
  groupBox,
  tabs,
  bevelButton,
  disclosure,
  progressBar,
  userPane,
  icon,
  picture,
  passive, // separators, placards, headers, chasing arrows, sliders ...
  custom,
};

using DataMap = std::map<std::pair<ControlPartCode, ResType>, std::vector<UInt8>>;

} // namespace standin

struct OpaqueControlRef {
  WindowRef window;               // owner
  standin::Kind kind;                      // what it is
  SInt16 procID;                  // definition (0 for custom and the root)
  ControlDefUPP defProc;          // custom definition, or null
  Rect bounds;                    // local to the window
  std::string title;              // Mac Roman
  SInt32 value;
  SInt32 minimum;
  SInt32 maximum;
  SInt32 viewSize;
  bool visible;                   // own visibility
  bool active;                    // own activation
  ControlPartCode hilite;
  SRefCon refCon;
  ControlActionUPP action;
  ControlColorUPP colorProc;
  Handle dataHandle;              // a custom definition's data
  ControlRef parent;              // embedder, or null
  std::vector<ControlRef> children; // embedded controls, in embedding order
  standin::DataMap data;                   // control data by part and tag
  standin::PropertyMap properties;
  ControlFontStyleRec font;
  std::vector<std::string> tabLabels; // tabs
  ControlPartCode focusPart;      // the part focused while it has the focus
  VDREventTarget target;          // its event target (the window's is its parent)
};

namespace standin {

struct WindowControls {
  ControlRef root = nullptr;   // CreateRootControl
  ControlRef focus = nullptr;  // keyboard focus
};

struct TrackingScript {
  int actionCalls = 1;
  bool releaseInside = true;
  SInt32 thumbValue = INT32_MIN;
};

std::vector<ControlRef> &controlList();            // creation order
extern std::map<WindowRef, WindowControls> gWindows;
extern std::vector<TrackingScript> gTracking;

ControlRef lookup(ControlRef control);
bool effectivelyVisible(const OpaqueControlRef &c);
bool effectivelyActive(const OpaqueControlRef &c);
bool contains(const Rect &r, Point pt);
SInt32 send(ControlRef c, ControlDefProcMessage message, intptr_t param);
std::vector<UInt8> *dataOf(ControlRef c, ControlPartCode part, ResType tag);
std::string textOf(ControlRef c);
SInt16 tabStripHeight(const OpaqueControlRef &c);
void setText(ControlRef c, const std::string &text);
void setPassword(ControlRef c, const std::string &text);
bool isPassword(const OpaqueControlRef &c);
void setFocus(ControlRef c, ControlPartCode part);
void redraw(ControlRef c);
UInt32 featuresOf(ControlRef c);

} // namespace standin

// --- The event wait (Automation.cpp) -------------------------------------------------------------------

namespace standin {

/// The event layer's wait: sleeps in poll() for up to milliseconds (-1: no
/// limit) and, while STANDIN_AUTOMATION names a socket, serves its clients
/// there; returns early once a command has been answered.
void WaitServingAutomation(int milliseconds);

} // namespace standin
