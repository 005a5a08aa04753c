// Windows.cpp - the Window Manager over Win32: window records, classes, the frame, creation, properties, bounds and updates.
//
// The program has one main frame window with an MDI client. Document
// windows are MDI children of the client; dialog, alert, plain and floating
// windows are top-level popups owned by the frame. "Global" coordinates are
// client coordinates of the MDI client. A window record (VDRWindow) stands
// behind every WindowRef; its HWND carries the record in the "VDRINDOW"
// property and this process's id in "VDRPRCID". The window list, ordering
// and activation live in WindowList.cpp.
//
// Each record keeps its own update region (client pixels). Invalidating and
// validating change only that region; Win32's own invalid areas are moved
// into it whenever the layer looks (VDRCollectUpdateRgn), and the event
// source reports an update for the first window of the list that has one.
//
// Divisions: state; records and lookups; classes and the frame; creation
// and disposal; class, attributes and features; title and colour; ports;
// geometry; updates; properties; modal states; the event cores' hooks.
#include "carbon/MacWindows.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacErrors.h"
#include "foundation/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

// Keeps one record per window and ties it to a Win32 window. NewCWindow builds the record and its
// HWND together, and DisposeWindow takes both down once the retain count runs out. In between,
// calls turn a WindowRef into its record through VDRLookupWindow, which checks the list of live
// records before it reads the record. Invalid areas gather in the record's update region;
// BeginUpdate moves them into the update clip that limits drawing, and EndUpdate drops that clip.
// The hook table at the end lets the event code fetch pending activations and updates from this
// state.
int gVDRLayerChange = 0;
UInt32 gVDRBoundsChangeReason = 0;
// The window procedure the MDI client had before VDRCreateFrameWindow put VDRMDIClientProc in its
// place; it is null until then.
WNDPROC gVDRMDIClientClassProc = nullptr;

// One tagged datum of a window (SetWindowProperty).
struct VDRWindowProperty {
  VDRWindowProperty *next; // the window's next property
  PropertyCreator creator;
  PropertyTag tag;
  ByteCount size;          // bytes of data that follow
};

// --- State -------------------------------------------------------------------------------------

HWND gVDRFrame = nullptr;                  // the main frame window
HWND gVDRMDIClient = nullptr;              // its MDI client
// This slot and the next hold at most one window each. takeActivate empties them, the deactivation
// first.
WindowRef gVDRPendingActivate = nullptr;   // activation the event queue still has to report
WindowRef gVDRPendingDeactivate = nullptr; // deactivation it still has to report

namespace {

// Read and reset at the very start of NewCWindow, so a creation that fails uses the flags up as
// well.
UInt32 gNextFlags = 0;                  // VDRSetNextWindowFlags, for the next window only
SInt16 gNextIcon = 0;                   // VDRSetNextWindowIcon
// Kept in order of creation, not front to back. Membership here is what makes a WindowRef valid,
// so a record must be added before its HWND is created and stay until the HWND is gone.
std::vector<VDRWindow *> gLive;         // every live window record
// Made on first use and then kept. It holds nothing between calls: VDRCollectUpdateRgn fills it
// with Win32's region and VDRChangeUpdateRgn with the client rectangle, so a value must not be
// expected to survive a call to either.
RgnHandle gUpdateScratch = nullptr;     // temporary of the update code

constexpr char kFrameClass[] = "VDRMainWindowClass";
constexpr char kDefaultTitle[] = "Veldra Application";
// Bits for gNextFlags that can be combined; NewCWindow turns each into a cleared window style. A
// value of 6, for example, takes away both the minimize box and the system menu.
constexpr UInt32 kNoGrowFlag = 1, kNoMinimizeFlag = 2, kNoSysMenuFlag = 4;

RgnHandle updateScratch() {
  if (!gUpdateScratch)
    gUpdateScratch = NewRgn();
  return gUpdateScratch;
}

} // namespace

// --- Records and lookups ---------------------------------------------------------------------

bool VDRIsLiveWindow(const VDRWindow *w) { return std::find(gLive.begin(), gLive.end(), w) != gLive.end(); }

HWND VDRWindowHWND(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  return w ? VDRHwndOf(w) : nullptr;
}

LONG_PTR VDRWindowStyle(HWND hwnd) { return GetWindowLongPtrA(hwnd, GWL_STYLE); }

bool VDRIsZoomed(HWND hwnd) { return hwnd && IsZoomed(hwnd); }

// The order of the tests matters: the pointer is looked for in gLive before port.kind is read, so
// a reference to a disposed window is turned down without touching its freed memory. Callers get
// null for such a reference and for a null one.
VDRWindow *VDRLookupWindow(WindowRef window) {
  auto *w = VDRWin(window);
  return w && VDRIsLiveWindow(w) && w->port.kind == kVDRPortWindow ? w : nullptr;
}

namespace {

// The record of each of this process's layer windows, as its "VDRINDOW"
// property holds it: filled where the property is set and emptied on
// WM_DESTROY where the properties go. Looked up here rather than through the
// property: under Wine every property look-up is a round trip to the
// server, and the layer looks the record up for each message a window gets.
std::unordered_map<HWND, VDRWindow *> &windowRecords() {
  // A static inside the function is built on first use, so the map is ready even if a window is
  // made while other globals are still being set up.
  static std::unordered_map<HWND, VDRWindow *> records;
  return records;
}

} // namespace

// Sets the property and the map together; VDRRemoveWindowProps undoes both. VDRGetWindowFromHWND
// reads only the map, so setting the property alone would leave the window unknown to it.
void VDRSetWindowRecord(HWND hwnd, VDRWindow *w) {
  SetPropA(hwnd, kVDRPropWindow, w);
  windowRecords()[hwnd] = w;
}

// Uses find rather than the index operator, so asking about a foreign or null handle gives null
// and adds no entry to the map.
VDRWindow *VDRGetWindowFromHWND(HWND hwnd) {
  const auto &records = windowRecords();
  auto found = hwnd ? records.find(hwnd) : records.end();
  return found == records.end() ? nullptr : found->second;
}

// GetParent gives a popup's owner, which here is the frame, so popups fail this test and only
// direct children of the MDI client pass.
Boolean VDRIsMDIChild(HWND hwnd) { return hwnd && gVDRMDIClient && GetParent(hwnd) == gVDRMDIClient; }

Boolean VDRWindowActivates(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  return w && !(w->attributes & kWindowNoActivatesAttribute);
}

// Maps the client rectangle from the window to the MDI client as two points. A client area of 300
// by 200 whose corner lies at x 20, y 50 in the MDI client gives top 50, left 20, bottom 250,
// right 320. The result is 32 bits wide; callers that need a Rect narrow it with VDRRect32To16.
Rect32 VDRContentBounds32(VDRWindow *w) {
  HWND hwnd = VDRHwndOf(w);
  RECT rc{0, 0, 0, 0};
  GetClientRect(hwnd, &rc);
  MapWindowPoints(hwnd, gVDRMDIClient, reinterpret_cast<POINT *>(&rc), 2);
  return Rect32{rc.top, rc.left, rc.bottom, rc.right};
}

// --- Classes and the frame ------------------------------------------------------------------------

bool VDRGetWindowClassInfo(SInt16 procID, SInt16 iconId, Boolean goAway, VDRWindowClassInfo *info) {
  // Codes that are not remapped below keep their own number as the variant, so 0, 8 and 12 reach
  // the document cases directly. The codes 1025 to 1039 all become variant 8 and so share one set
  // of styles.
  int variant = procID;
  if (procID == kVDRProcDocument)
    variant = 4;
  else if (procID >= 1025 && procID <= 1039)
    variant = 8;
  else if (procID == kVDRProcPlain)
    variant = 2;
  else if (procID == 1041 || procID == kVDRProcModal || procID == kVDRProcAlert)
    variant = 1;
  else if (procID == kVDRProcMovableModal || procID == kVDRProcMovableAlert)
    variant = 5;
  else if (!((procID >= 0 && procID <= 15) || procID == kVDRProcMovableModalGrow ||
             (procID >= 1056 && procID <= 1071)))
    return false;
  *info = VDRWindowClassInfo{};
  // Whether a window can be closed is a class style (CS_NOCLOSE), not a window style, so windows
  // with and without a close box need separately named classes.
  const char *suffix = goAway ? "" : "_no_close";
  info->parent = gVDRFrame;
  info->proc = VDRPopupWindowProc;
  switch (variant) {
  case 0:
  case 4:
  case 8:
  case 12:
    // The icon belongs to the class too, so its number is part of the name. Icon 128 without a
    // close box gives "vdr_MDIDocClass_128_no_close".
    std::snprintf(info->className, sizeof info->className, "vdr_MDIDocClass_%d%s", iconId, suffix);
    info->parent = gVDRMDIClient;
    info->style = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Variant 4 is the document of fixed size: it gets neither a sizing border nor a maximize box.
    if (variant != 4)
      info->style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    info->exStyle = WS_EX_MDICHILD;
    info->proc = VDRDocumentWindowProc;
    info->document = true;
    return true;
  case 2:
    info->style = WS_POPUP | WS_BORDER;
    break;
  case 1:
  case 3:
    info->style = WS_POPUP;
    info->exStyle = WS_EX_DLGMODALFRAME;
    break;
  case 5:
  case kVDRProcMovableModalGrow:
    info->style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (variant == kVDRProcMovableModalGrow)
      info->style |= WS_THICKFRAME;
    info->exStyle = WS_EX_DLGMODALFRAME;
    break;
  case kVDRProcFloat:
  case kVDRProcFloatGrow:
  case 1069:
  case 1071:
    std::snprintf(info->className, sizeof info->className, "vdr_FloatClass%s", suffix);
    info->style = WS_POPUP | WS_CAPTION | (goAway ? WS_SYSMENU : 0);
    if (variant == kVDRProcFloatGrow || variant == 1071)
      info->style |= WS_THICKFRAME;
    info->exStyle = WS_EX_TOOLWINDOW;
    return true;
  // Codes that passed the range test above but match no case, such as 6 or 10, end here and are
  // refused.
  default:
    return false;
  }
  // Reached by the popup variants that broke out of the switch. They share one dialog class, told
  // apart only by the close box, while their looks come from the window styles.
  std::snprintf(info->className, sizeof info->className, "vdr_DialogClass%s", suffix);
  return true;
}

// Registers the class once and reports success if it is already there, because registering the
// same name again would fail. This relies on the name standing for the same procedure, icon and
// close box each time, as the names from VDRGetWindowClassInfo do.
bool VDRRegisterWindowClass(const char *name, WNDPROC proc, SInt16 iconId, Boolean goAway) {
  WNDCLASSA known;
  HINSTANCE instance = VDRGetInstance();
  if (GetClassInfoA(instance, name, &known))
    return true;
  WNDCLASSA wc{};
  wc.style = goAway ? 0 : CS_NOCLOSE;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
  // An icon of -1 takes the stock application icon, 1 to 0x7EFF is a resource of the program,
  // 0x7F00 and up is a system icon, and 0 leaves the class without one.
  if (iconId == -1)
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  else if (iconId > 0 && iconId < 0x7F00)
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
  else if (iconId >= 0x7F00)
    wc.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(iconId));
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

// Creates the frame and its MDI client on the first call and returns the existing frame
// afterwards, so NewCWindow and CreateNewWindow can call it each time. Null means that the frame
// itself could not be created.
HWND VDRCreateFrameWindow() {
  if (gVDRFrame)
    return gVDRFrame;
  const VDRApplicationInfo &app = VDRGetApplicationInfo();
  HINSTANCE instance = VDRGetInstance();
  WNDCLASSA wc{};
  wc.lpfnWndProc = VDRFrameWindowProc;
  wc.hInstance = instance;
  wc.hIcon = app.iconId ? LoadIconA(instance, MAKEINTRESOURCEA(app.iconId))
                        : LoadIconA(instance, "AppIcon");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background may be a system colour number plus one in place of a brush; the one is
  // added so that colour number 0 is not taken for no brush.
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kFrameClass;
  WNDCLASSA known;
  if (!GetClassInfoA(instance, kFrameClass, &known))
    RegisterClassA(&wc);
  gVDRFrame = CreateWindowExA(0, kFrameClass, app.title[0] ? app.title : kDefaultTitle,
                           WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, app.x, app.y,
                           app.width, app.height, nullptr, nullptr, instance, nullptr);
  if (!gVDRFrame)
    return nullptr;
  RECT rc;
  // The MDI client starts out filling the frame's client area, so the frame has to exist and be
  // measured first.
  GetClientRect(gVDRFrame, &rc);
  CLIENTCREATESTRUCT ccs{nullptr, kVDRMDIFirstChildId};
  // MDIS_ALLCHILDSTYLES makes the MDI client honour the styles a child asks for. Without it the
  // children would get the default set, and a fixed-size document would come out with a sizing
  // border.
  gVDRMDIClient = CreateWindowExA(0, "mdiclient", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                   WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                               0, 0, rc.right, rc.bottom, gVDRFrame, nullptr, instance, &ccs);
  if (gVDRMDIClient) {
    SetPropA(gVDRMDIClient, kVDRPropProcessId, HANDLE(uintptr_t(VDRGetProcessId())));
    // Replaces the client's window procedure and keeps the old one, so that VDRMDIClientProc has
    // somewhere to pass on the messages it does not deal with.
    gVDRMDIClientClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(gVDRMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VDRMDIClientProc)));
  }
  // Shown only now, when the MDI client is in place. SW_SHOWDEFAULT follows the show state the
  // program was started with.
  if (app.show)
    ::ShowWindow(gVDRFrame, SW_SHOWDEFAULT);
  VDRPumpMessages();
  return gVDRFrame;
}

HWND VDRGetFrameWindow() { return gVDRFrame; }
HWND VDRGetMDIClient() { return gVDRMDIClient; }

// Called by the frame procedure on WM_DESTROY.
void VDRForgetFrame() {
  // With both handles cleared, the next VDRCreateFrameWindow builds a new frame instead of
  // returning a destroyed one.
  gVDRFrame = nullptr;
  gVDRMDIClient = nullptr;
}

void VDRSetNextWindowFlags(UInt32 flags) { gNextFlags = flags; }
void VDRSetNextWindowIcon(SInt16 iconId) { gNextIcon = iconId; }

// --- Creation and disposal ----------------------------------------------------------------------------

namespace {

// Removes what the styles leave without purpose from the system menu.
void trimSystemMenu(HWND hwnd, DWORD style) {
  // Passing FALSE gives the window a system menu of its own to change, so the removals do not
  // touch other windows.
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu)
    return;
  // Runs from the last item to the first, so a removal does not shift the positions still to be
  // visited, and a separator is looked at only after the items below it have been dealt with.
  for (int k = GetMenuItemCount(menu) - 1; k >= 0; --k) {
    UINT id = GetMenuItemID(menu, k);
    // Restore stays as long as the window can be either minimized or maximized, since it undoes
    // both.
    bool remove = (id == SC_SIZE && !(style & WS_THICKFRAME)) ||
                  (id == SC_MINIMIZE && !(style & WS_MINIMIZEBOX)) ||
                  (id == SC_MAXIMIZE && !(style & WS_MAXIMIZEBOX)) ||
                  (id == SC_RESTORE && !(style & WS_MINIMIZEBOX) && !(style & WS_MAXIMIZEBOX));
    if (remove) {
      RemoveMenu(menu, UINT(k), MF_BYPOSITION);
      continue;
    }
    // A separator that has become the last item goes too.
    int count = GetMenuItemCount(menu);
    if (k == count - 1 && (GetMenuState(menu, UINT(k), MF_BYPOSITION) & MF_SEPARATOR))
      RemoveMenu(menu, UINT(k), MF_BYPOSITION);
  }
}

void placeSizeGrip(VDRWindow *w) {
  if (!w->sizeGrip)
    return;
  HWND hwnd = VDRHwndOf(w);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The grip is a square with the width of a vertical scroll bar. With a size of 17 in a client
  // area of 300 by 200 it goes to x 284, y 184; in a zoomed window 34 more is added to x, which
  // puts it past the right edge.
  int size = GetSystemMetrics(SM_CXVSCROLL);
  int x = rc.right - size + 1, y = rc.bottom - size + 1;
  if (VDRIsZoomed(hwnd))
    x += 2 * size; // out of sight: a zoomed window does not show its grip
  SetWindowPos(w->sizeGrip, nullptr, x, y, 0, 0,
               SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE);
}

void removeVDRProps(HWND hwnd);

} // namespace

void VDRRepositionSizeGrip(VDRWindow *w) { placeSizeGrip(w); }

// Takes content bounds in the coordinates of the window's parent: those of the MDI client for
// documents, screen coordinates for popups. If storage is given, the record is built in it and the
// caller must keep it until the window is disposed; otherwise the record is allocated here and
// freed by DisposeWindow. On failure what was set up is undone and null is returned.
WindowRef NewCWindow(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                     SInt16 procID, WindowRef behind, Boolean goAway, SRefCon refCon) {
  UInt32 flags = gNextFlags;
  SInt16 iconId = gNextIcon;
  gNextFlags = 0;
  gNextIcon = 0;
  if (!bounds || !VDRCreateFrameWindow())
    return nullptr;
  auto *w = static_cast<VDRWindow *>(storage);
  bool own = !w;
  if (own && !(w = reinterpret_cast<VDRWindow *>(AllocPtr(nullptr, sizeof(VDRWindow)))))
    return nullptr;
  // Clears the whole record, caller's storage included, so the regions, the property list, the
  // size grip and the flags start out as none.
  std::memset(w, 0, sizeof *w);
  OpenCPort(VDRPortRef(&w->port));
  w->windowKind = 8;
  w->refCon = refCon;
  w->ownStorage = own;
  w->minSize = Point{-1, -1};
  w->contentColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  VDRInitEventTarget(&w->target, kVDRTargetWindow, w, nullptr);

  // Popups take no icon; a document without one takes the application's.
  VDRWindowClassInfo info;
  // Asked twice: the first answer tells whether this is a document, which decides the icon, and
  // the second builds the class name with that icon. A document with icon 0 becomes icon -1 and
  // gets the class "vdr_MDIDocClass_-1".
  bool known = VDRGetWindowClassInfo(procID, iconId, goAway, &info);
  if (known) {
    iconId = info.document ? (iconId ? iconId : SInt16(-1)) : SInt16(0);
    VDRGetWindowClassInfo(procID, iconId, goAway, &info);
    if (flags & kNoGrowFlag)
      info.style &= ~DWORD(WS_MAXIMIZEBOX);
    if (flags & kNoMinimizeFlag)
      info.style &= ~DWORD(WS_MINIMIZEBOX);
    if (flags & kNoSysMenuFlag)
      info.style &= ~DWORD(WS_SYSMENU);
    // A popup with no close, minimize or maximize box has nothing left for the system menu to
    // offer, so it loses that as well. Documents never have icon 0 at this point and are not
    // affected.
    if (iconId == 0 && !goAway && !(info.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)))
      info.style &= ~DWORD(WS_SYSMENU);
  }
  HWND hwnd = nullptr;
  if (known && VDRRegisterWindowClass(info.className, info.proc, iconId, goAway)) {
    RECT rc{bounds->left, bounds->top, bounds->right, bounds->bottom};
    // The bounds describe the content, while CreateWindowEx wants the outer rectangle, so the
    // borders and caption of these exact styles are added. Changes to the styles have to come
    // before this line.
    AdjustWindowRectEx(&rc, info.style, FALSE, info.exStyle);
    gLive.push_back(w); // WM_CREATE looks the record up
    hwnd = CreateWindowExA(info.exStyle, info.className, "", info.style, rc.left, rc.top,
                           rc.right - rc.left, rc.bottom - rc.top, info.parent, nullptr,
                           VDRGetInstance(), w);
    // The record must not stay listed, since it is about to be freed or handed back to the caller.
    if (!hwnd)
      gLive.erase(std::remove(gLive.begin(), gLive.end(), w), gLive.end());
  }
  // Reached for an unknown window code, a class that could not be registered and a window that
  // could not be created. The event target and port were opened before those steps, so both are
  // closed here.
  if (!hwnd) {
    VDRDisposeEventTarget(&w->target);
    CloseCPort(VDRPortRef(&w->port));
    if (own)
      MemFreePtr(w);
    return nullptr;
  }
  WindowRef ref = VDRWinRef(w);
  // A behind value of -1 asks for the front; other values go to SendBehind as they are.
  if (behind == reinterpret_cast<WindowRef>(intptr_t(-1)))
    BringToFront(ref);
  else
    SendBehind(ref, behind);
  // Reads the style back from the window, so that the menu and size grip follow what it really has
  // rather than what was asked for.
  DWORD style = DWORD(VDRWindowStyle(hwnd));
  if ((style & WS_SYSMENU) &&
      (!(style & WS_THICKFRAME) || !(style & WS_MINIMIZEBOX) || !(style & WS_MAXIMIZEBOX)))
    trimSystemMenu(hwnd, style);
  if (style & WS_THICKFRAME)
    VDRShowSizeGrip(ref, true);
  SetWTitle(ref, title);
  // The creator holds the first reference, so a single DisposeWindow ends a window that nobody
  // else has retained.
  w->retainCount = 1;
  w->previousBounds = VDRRect32To16(VDRContentBounds32(w));
  // Shown last, when the order, title, size grip and bounds are settled.
  if (visible)
    vdr::ShowWindow(ref);
  return ref;
}

// The mask of attributes a class may have. CreateNewWindow applies it to the caller's attributes,
// so bits outside it are dropped silently and cause no error.
WindowAttributes GetAvailableWindowAttributes(WindowClass inClass) {
  switch (inClass) {
  case kMovableModalWindowClass:
    return 0x2030011;
  case kFloatingWindowClass:
    return 0x3030011;
  case kDocumentWindowClass:
    return 0x203001F;
  default:
    return 0x2030000;
  }
}

namespace {

// Chooses the window code for a class and its attributes. The result 0 means the class is not
// known, which CreateNewWindow reports as errUnrecognizedWindowClass.
SInt16 procIDFor(WindowClass windowClass, WindowAttributes attributes) {
  bool resizable = attributes & kWindowResizableAttribute;
  switch (windowClass) {
  case kAlertWindowClass:
    return kVDRProcAlert;
  case kMovableAlertWindowClass:
    return kVDRProcMovableAlert;
  case kModalWindowClass:
    return kVDRProcModal;
  case kMovableModalWindowClass:
    return resizable ? kVDRProcMovableModalGrow : kVDRProcMovableModal;
  case kFloatingWindowClass:
    return resizable ? kVDRProcFloatGrow : kVDRProcFloat;
  case kDocumentWindowClass: {
    // Only the zoom and resize bits pick the document code. Without either it is the fixed-size
    // one, and with both it is the full one.
    UInt32 bits = attributes & (kWindowFullZoomAttribute | kWindowResizableAttribute);
    if (bits == 0)
      return kVDRProcDocument;
    if (bits == kWindowResizableAttribute)
      return kVDRProcDocumentGrow;
    if (bits == kWindowFullZoomAttribute)
      return kVDRProcDocumentZoom;
    return kVDRProcDocumentFull;
  }
  case kHelpWindowClass:
  case kPlainWindowClass:
    return kVDRProcPlain;
  default:
    return 0;
  }
}

} // namespace

// Creates a window through NewCWindow, hidden and in front, then fills in the class and attributes
// that NewCWindow does not know. outWindow is set to null at the start, so a caller sees no stale
// reference after an error.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect *contentBounds, WindowRef *outWindow) {
  if (outWindow)
    *outWindow = nullptr;
  if (!contentBounds || !outWindow)
    return kVDRParamErr;
  attributes &= GetAvailableWindowAttributes(windowClass);
  // Added after the masking, so it holds for these two classes whatever the caller asked for.
  // VDRWindowActivates reads this bit.
  if (windowClass == kFloatingWindowClass || windowClass == kHelpWindowClass)
    attributes |= kWindowNoActivatesAttribute;
  SInt16 procID = procIDFor(windowClass, attributes);
  if (procID == 0)
    return errUnrecognizedWindowClass;
  // Needed before the bounds are worked out, because the conversion below measures from the MDI
  // client.
  if (!VDRCreateFrameWindow())
    return OSStatus(GetLastError() ? GetLastError() : ERROR_INVALID_WINDOW_HANDLE);
  // Carbon bounds are global; popups are placed in screen coordinates.
  Rect bounds = *contentBounds;
  if (procID != kVDRProcDocument && procID != kVDRProcDocumentGrow &&
      procID != kVDRProcDocumentZoom && procID != kVDRProcDocumentFull) {
    POINT origin{0, 0};
    // Finds where the MDI client's corner lies on the screen. With the corner at 100, 150, a popup
    // asked for at left 10, top 20 is placed at 110, 170.
    ClientToScreen(gVDRMDIClient, &origin);
    OffsetRect(&bounds, SInt16(origin.x), SInt16(origin.y));
  }
  // Clears what earlier calls left behind, so that an error read after a failed NewCWindow comes
  // from that attempt.
  SetLastError(0);
  WindowRef window = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>(""), false,
                                procID, reinterpret_cast<WindowRef>(intptr_t(-1)),
                                (attributes & kWindowCloseBoxAttribute) != 0, nullptr);
  if (!window) {
    DWORD err = GetLastError();
    return OSStatus(err ? err : ERROR_NOT_ENOUGH_MEMORY);
  }
  VDRWindow *w = VDRWin(window);
  w->windowClass = windowClass;
  w->attributes = attributes;
  if (attributes & kWindowStandardHandlerAttribute)
    InstallStandardEventHandler(GetWindowEventTarget(window));
  // Has the default procedure draw the title bar as active. A floating window does not take part
  // in activation, so nothing else would give it that look at the start.
  if (windowClass == kFloatingWindowClass)
    DefWindowProcA(VDRHwndOf(w), WM_NCACTIVATE, TRUE, 0);
  *outWindow = window;
  return noErr;
}

// Drops one reference and takes the window down when none is left: with a count of 2, the first
// call only lowers it to 1. The order below matters, because destroying the HWND sends messages
// that look up the record, so the record stays listed and allocated until that is over.
void DisposeWindow(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || --w->retainCount > 0)
    return;
  HideWindow(window);
  KillControls(window);
  VDRDisposeEventTarget(&w->target);
  // Fetched ahead of the teardown, as the handle is still needed after the port is closed.
  HWND hwnd = VDRHwndOf(w);
  CloseCPort(VDRPortRef(&w->port));
  DisposeRgn(w->updateClip);
  DisposeRgn(w->updateRgn);
  // Cleared because messages sent during the destruction may still reach this record and must not
  // find freed regions.
  w->updateClip = w->updateRgn = nullptr;
  for (VDRWindowProperty *p = w->properties; p;) {
    VDRWindowProperty *next = p->next;
    MemFreePtr(p);
    p = next;
  }
  // An MDI child has to be destroyed by its client, which keeps track of its children and of the
  // active one; DestroyWindow is for the popups.
  if (VDRIsMDIChild(hwnd))
    SendMessageA(gVDRMDIClient, WM_MDIDESTROY, WPARAM(hwnd), 0);
  else
    DestroyWindow(hwnd);
  VDRForgetWindowActivation(window);
  // From here on the reference is invalid for every lookup, and only then may the memory go.
  // Storage supplied by the caller is left for the caller to release.
  gLive.erase(std::remove(gLive.begin(), gLive.end(), w), gLive.end());
  if (w->ownStorage)
    MemFreePtr(w);
}

OSStatus RetainWindow(WindowRef window) {
  if (VDRWindow *w = VDRLookupWindow(window))
    ++w->retainCount;
  return noErr;
}

// The same as DisposeWindow, so either call gives up one reference. An invalid reference is
// ignored and still yields noErr.
OSStatus ReleaseWindow(WindowRef window) {
  DisposeWindow(window);
  return noErr;
}

ItemCount GetWindowRetainCount(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  return w ? ItemCount(w->retainCount) : 0;
}

Boolean IsValidWindowPtr(WindowRef possibleWindow) {
  return VDRLookupWindow(possibleWindow) != nullptr;
}

// Creates or destroys the grip of a window, or that of the frame when the reference names no live
// window. Repeating a call with the same value changes nothing.
void VDRShowSizeGrip(WindowRef window, Boolean show) {
  VDRWindow *w = VDRLookupWindow(window);
  HWND parent = w ? VDRHwndOf(w) : gVDRFrame;
  if (!parent)
    return;
  HWND *grip = w ? &w->sizeGrip : nullptr;
  // The frame has no window record, so its grip is remembered here.
  static HWND frameGrip = nullptr;
  if (!grip)
    grip = &frameGrip;
  if (!show) {
    if (*grip)
      DestroyWindow(*grip);
    *grip = nullptr;
    return;
  }
  if (*grip)
    return;
  int size = GetSystemMetrics(SM_CXVSCROLL);
  *grip = CreateWindowExA(0, "Scrollbar", nullptr,
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEGRIP |
                              SBS_SIZEBOXBOTTOMRIGHTALIGN,
                          0, 0, size, size, parent, HMENU(intptr_t(kVDRSizeGripId)),
                          VDRGetInstance(), nullptr);
  if (w)
    placeSizeGrip(w);
}

namespace {

// The corner square of a zoomed window's client area, where its size grip
// would be, in client pixels; false when the window shows its grip there.
bool zoomedGrowCorner(VDRWindow *w, RECT *corner) {
  HWND hwnd = VDRHwndOf(w);
  if (!w->sizeGrip || !VDRIsZoomed(hwnd) || !GetClientRect(hwnd, corner))
    return false;
  // With a client area of 1024 by 768 and a size of 17, the corner runs from 1007, 751 to 1024,
  // 768.
  const int size = GetSystemMetrics(SM_CXVSCROLL);
  corner->left = corner->right - size;
  corner->top = corner->bottom - size;
  return true;
}

// Paints a zoomed window's grow corner in the button face colour, as the
// system paints the corner between a window's own scroll bars. It belongs
// to the window's frame, not to the program's drawing: the port's clip,
// origin and scale are left out, and only the update clip limits it.
void paintGrowCorner(VDRWindow *w, const RECT &corner) {
  HDC hdc = VDRAcquirePortDC(VDRPortRef(&w->port));
  if (!hdc)
    return;
  // The mapping mode, origin and clip are changed only for this one fill and put back by
  // RestoreDC, so later drawing through the port's DC finds its own settings.
  const int saved = SaveDC(hdc);
  SetMapMode(hdc, MM_TEXT);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  SelectClipRgn(hdc, nullptr);
  VDRSelectUpdateClip(&w->port, hdc, RGN_COPY);
  ::FillRect(hdc, &corner, VDRGetSolidBrush(GetSysColor(COLOR_BTNFACE)));
  RestoreDC(hdc, saved);
}

} // namespace

// DrawGrowIcon: a window that is not zoomed has its grip repaint itself;
// a zoomed one shows the button face where the grip was.
void DrawGrowIcon(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || !w->sizeGrip)
    return;
  if (!VDRIsZoomed(VDRHwndOf(w))) {
    RedrawWindow(w->sizeGrip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return;
  }
  RECT corner;
  if (zoomedGrowCorner(w, &corner))
    paintGrowCorner(w, corner);
}

// Counts how often a window has been disabled and enables it again only when each of those calls
// has been matched. Two disables followed by one enable leave the count at 1 and the window
// disabled; the second enable brings it to 0. The result is the state before the call.
Boolean VDRNestedEnableWindow(HWND hwnd, Boolean enable) {
  Boolean wasEnabled = IsWindowEnabled(hwnd) != 0;
  auto count = reinterpret_cast<uintptr_t>(GetPropA(hwnd, kVDRPropDisabled));
  if (enable) {
    // An enable without an earlier disable through this function does nothing, so the count cannot
    // fall below zero, and a window disabled by other means stays disabled.
    if (count == 0)
      return wasEnabled;
    if (--count == 0)
      EnableWindow(hwnd, TRUE);
  } else if (count++ == 0) {
    EnableWindow(hwnd, FALSE);
  }
  // The count is stored as the property's handle value. At zero the property is removed, which a
  // later GetPropA reads as 0 again.
  if (count)
    SetPropA(hwnd, kVDRPropDisabled, HANDLE(count));
  else
    RemovePropA(hwnd, kVDRPropDisabled);
  return wasEnabled;
}

void VDRShowFocusCues(HWND hwnd) {
  // UIS_INITIALIZE lets the system decide from the last input event whether focus rectangles are
  // hidden, so they appear after keyboard use and not after a mouse click.
  SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
}

namespace {

// A property may be removed during the enumeration only if it is the one being handed to the
// callback, which is the case here. Returning TRUE goes on to the next.
BOOL CALLBACK removeProp(HWND hwnd, LPSTR name, HANDLE, ULONG_PTR) {
  // Atom-named properties have no text.
  if (HIWORD(reinterpret_cast<uintptr_t>(name)) && std::strncmp(name, "VDR", 3) == 0)
    RemovePropA(hwnd, name);
  return TRUE;
}

void removeVDRProps(HWND hwnd) { EnumPropsExA(hwnd, removeProp, 0); }

} // namespace

void VDRRemoveWindowProps(HWND hwnd) {
  // Windows can give the number of a destroyed window to a new one, so an entry left here could
  // tie a later window to a dead record.
  windowRecords().erase(hwnd);
  removeVDRProps(hwnd);
}

// --- Class, attributes and features --------------------------------------------------------------------

OSStatus GetWindowClass(WindowRef window, WindowClass *outClass) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  if (outClass)
    *outClass = w->windowClass;
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes *outAttributes) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  if (outAttributes)
    *outAttributes = w->attributes;
  return noErr;
}

// Changes only the record; the styles of the HWND stay as they were created. A bit given in both
// sets ends up cleared, because the clearing is done last.
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese,
                                WindowAttributes clearThese) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  w->attributes = (w->attributes | setThese) & ~clearThese;
  return noErr;
}

// Read from the HWND's present styles, not from the stored attributes, so changes made with
// ChangeWindowAttributes do not show here. An invalid window yields no features and still noErr.
OSStatus GetWindowFeatures(WindowRef window, UInt32 *outFeatures) {
  UInt32 features = 0;
  if (HWND hwnd = VDRWindowHWND(window)) {
    LONG_PTR style = VDRWindowStyle(hwnd), ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    if (style & WS_THICKFRAME)
      features |= kWindowCanGrow;
    if (style & WS_MAXIMIZEBOX)
      features |= kWindowCanZoom;
    if (style & WS_MINIMIZEBOX)
      features |= kWindowCanCollapse;
    if (ex & WS_EX_DLGMODALFRAME)
      features |= kWindowIsModal;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be tested; otherwise a
    // plain bordered window would count as having a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
      features |= kWindowHasTitleBar;
  }
  if (outFeatures)
    *outFeatures = features;
  return noErr;
}

Boolean IsWindowCollapsable(WindowRef window) {
  UInt32 features = 0;
  GetWindowFeatures(window, &features);
  return (features & kWindowCanCollapse) != 0;
}

// --- Title and colour ------------------------------------------------------------------------------------

void SetWTitle(WindowRef window, ConstStr255Param title) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd || !title)
    return;
  // A Pascal string has its length in the first byte, at most 255, so 256 bytes always have room
  // for the text and the closing zero.
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  SetWindowTextA(hwnd, text);
}

void GetWTitle(WindowRef window, Str255 title) {
  if (!title)
    return;
  title[0] = 0;
  if (HWND hwnd = VDRWindowHWND(window)) {
    char text[256];
    int n = GetWindowTextA(hwnd, text, sizeof text);
    // The length has to fit the single length byte of the Str255; longer titles are cut to 255
    // characters.
    title[0] = UInt8(std::clamp(n, 0, 255));
    std::memcpy(title + 1, text, title[0]);
  }
}

void SetWRefCon(WindowRef window, SRefCon data) {
  if (VDRWindow *w = VDRLookupWindow(window))
    w->refCon = data;
}

SRefCon GetWRefCon(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  return w ? w->refCon : nullptr;
}

OSStatus SetWindowContentColor(WindowRef window, const RGBColor *color) {
  if (VDRWindow *w = VDRLookupWindow(window); w && color)
    w->contentColor = *color;
  return noErr;
}

OSStatus GetWindowContentColor(WindowRef window, RGBColor *color) {
  if (VDRWindow *w = VDRLookupWindow(window); w && color)
    *color = w->contentColor;
  return noErr;
}

// --- Ports ---------------------------------------------------------------------------------------------------

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  return w ? VDRTargetRef(&w->target) : nullptr;
}

CGrafPtr GetWindowPort(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  return w ? VDRPortRef(&w->port) : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) {
  // The port's address is taken as that of the record, so the port has to remain at the start of
  // VDRWindow. The lookup compares the pointer with the live records first, so a port that belongs
  // to no window gives null.
  auto *w = reinterpret_cast<VDRWindow *>(port);
  return VDRLookupWindow(VDRWinRef(w)) ? VDRWinRef(w) : nullptr;
}

Rect *GetWindowPortBounds(WindowRef window, Rect *bounds) {
  if (VDRWindow *w = VDRLookupWindow(window))
    return GetPortBounds(VDRPortRef(&w->port), bounds);
  if (bounds)
    *bounds = Rect{0, 0, 0, 0};
  return bounds;
}

void SetPortWindowPort(WindowRef window) {
  if (VDRWindow *w = VDRLookupWindow(window))
    SetPort(VDRPortRef(&w->port));
}

// --- Geometry ---------------------------------------------------------------------------------------

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect *globalBounds) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!globalBounds)
    return kVDRParamErr;
  *globalBounds = Rect{0, 0, 0, 0};
  if (!w)
    return errInvalidWindowRef;
  HWND hwnd = VDRHwndOf(w);
  switch (regionCode) {
  case kWindowStructureRgn: {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, gVDRMDIClient, reinterpret_cast<POINT *>(&rc), 2);
    *globalBounds = VDRRect32To16(Rect32{rc.top, rc.left, rc.bottom, rc.right});
    return noErr;
  }
  case kWindowContentRgn:
    // A minimized window has no content area to speak of, so the rectangle stays empty and the
    // call still succeeds.
    if (!IsIconic(hwnd))
      *globalBounds = VDRRect32To16(VDRContentBounds32(w));
    return noErr;
  case kWindowGlobalPortRgn:
    *globalBounds = VDRRect32To16(VDRContentBounds32(w));
    return noErr;
  case kWindowUpdateRgn: {
    RgnHandle rgn = NewRgn();
    if (!rgn)
      return kVDRNoMemory;
    // GetWindowRegion answers the update code itself and calls back here only for the other codes,
    // so the two functions do not go round in circles.
    GetWindowRegion(window, regionCode, rgn);
    GetRegionBounds(rgn, globalBounds);
    DisposeRgn(rgn);
    return noErr;
  }
  default:
    return kVDRParamErr;
  }
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || !ioWinRgn)
    return errInvalidWindowRef;
  if (inRegionCode == kWindowUpdateRgn) {
    SetEmptyRgn(ioWinRgn);
    if (VDRCollectUpdateRgn(window)) {
      CopyRgn(w->updateRgn, ioWinRgn);
      // The record keeps the region in client pixels, so it is moved by the content's corner to
      // become global. The shift is made on the copy, and the record's own region stays as it is.
      Rect32 content = VDRContentBounds32(w);
      ::OffsetRgn(VDRHRGN(ioWinRgn), content.left, content.top);
      VDRUpdateRgnBounds(ioWinRgn, nullptr);
    }
    return noErr;
  }
  Rect bounds;
  if (OSStatus err = GetWindowBounds(window, inRegionCode, &bounds); err != noErr)
    return err;
  RectRgn(ioWinRgn, &bounds);
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect *globalBounds) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || !globalBounds)
    return windowWrongStateErr;
  HWND hwnd = VDRHwndOf(w);
  // A minimized or zoomed window is refused, because its present rectangle is not the one it
  // returns to.
  if (IsIconic(hwnd) || VDRIsZoomed(hwnd))
    return windowWrongStateErr;
  RECT rc{globalBounds->left, globalBounds->top, globalBounds->right, globalBounds->bottom};
  if (regionCode == kWindowContentRgn) {
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
    // Widens the content rectangle by the window's actual borders, measured rather than computed
    // from the styles. If the client area starts 8 to the right of and 31 below the outer corner,
    // left moves back by 8 and top by 31.
    rc.left -= client.left - outer.left;
    rc.top -= client.top - outer.top;
    rc.right += outer.right - client.right;
    rc.bottom += outer.bottom - client.bottom;
  } else if (regionCode != kWindowStructureRgn) {
    return kVDRParamErr;
  }
  // MDI children are placed in the MDI client's coordinates, which are the global ones already;
  // popups need screen coordinates.
  if (!VDRIsMDIChild(hwnd))
    MapWindowPoints(gVDRMDIClient, nullptr, reinterpret_cast<POINT *>(&rc), 2);
  // Lives to the end of the function, so it covers both the move and the collecting of the areas
  // the move exposed.
  VDRLayerChangeGuard layer;
  if (!SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                    SWP_NOACTIVATE | SWP_NOZORDER))
    return OSStatus(GetLastError());
  VDRCollectUpdateRgn(window);
  return noErr;
}

void vdr::MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
  Rect content;
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
    return;
  // Shifts the rectangle by the difference, so its size is kept: from left 40 to a wanted 100,
  // both sides move by 60.
  OffsetRect(&content, SInt16(hGlobal - content.left), SInt16(vGlobal - content.top));
  SetWindowBounds(window, kWindowContentRgn, &content);
  if (front)
    SelectWindow(window);
}

void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean) {
  Rect content;
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
    return;
  // The top left corner of the content stays where it is and only the right and bottom edges move.
  content.right = SInt16(content.left + w);
  content.bottom = SInt16(content.top + h);
  SetWindowBounds(window, kWindowContentRgn, &content);
}

// --- Updates ------------------------------------------------------------------------------------------

OSStatus VDRChangeUpdateRgn(WindowRef window, RgnHandle rgn, Boolean add) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!rgn || EmptyRgn(rgn) || !w || !VDRHwndOf(w))
    return noErr;
  SInt32 oh = w->port.originH, ov = w->port.originV;
  bool moved = oh || ov;
  if (moved) {
    ::OffsetRgn(VDRHRGN(rgn), -oh, -ov);
    // The HRGN was changed directly through GDI, so the bounds that go with the handle are brought
    // up to date. The other direct changes in this code are followed by the same call.
    VDRUpdateRgnBounds(rgn, nullptr);
  }
  if (add) {
    if (!w->updateRgn) {
      w->updateRgn = NewRgn();
      if (w->updateRgn)
        CopyRgn(rgn, w->updateRgn);
    } else {
      UnionRgn(w->updateRgn, rgn, w->updateRgn);
    }
    if (w->updateRgn) {
      RECT client;
      // Parts outside the client area are cut off, since they could never be drawn and would keep
      // an update pending.
      GetClientRect(VDRHwndOf(w), &client);
      RgnHandle clip = updateScratch();
      Rect32 c{client.top, client.left, client.bottom, client.right};
      // The region passed in may itself be the shared temporary. Building the client rectangle in
      // it would then overwrite the caller's region, so that case uses a GDI region of its own.
      if (clip != rgn) {
        VDRRectRgn32(clip, &c);
        SectRgn(w->updateRgn, clip, w->updateRgn);
      } else {
        HRGN limit = CreateRectRgn(c.left, c.top, c.right, c.bottom);
        CombineRgn(VDRHRGN(w->updateRgn), VDRHRGN(w->updateRgn), limit, RGN_AND);
        DeleteObject(limit);
        VDRUpdateRgnBounds(w->updateRgn, nullptr);
      }
    }
  } else if (w->updateRgn) {
    DiffRgn(w->updateRgn, rgn, w->updateRgn);
  }
  // An empty region is never kept: null means that nothing is pending, and VDRCollectUpdateRgn and
  // updateMayBePending test only for null.
  if (w->updateRgn && EmptyRgn(w->updateRgn)) {
    DisposeRgn(w->updateRgn);
    w->updateRgn = nullptr;
  }
  if (moved && rgn != gUpdateScratch) {
    ::OffsetRgn(VDRHRGN(rgn), oh, ov);
    VDRUpdateRgnBounds(rgn, nullptr);
  }
  return noErr;
}

OSStatus VDRChangeUpdateRect32(WindowRef window, const Rect32 *r, Boolean add) {
  if (!r || VDREmptyRect32(r))
    return noErr;
  RgnHandle rgn = NewRgn();
  if (!rgn)
    return kVDRNoMemory;
  VDRRectRgn32(rgn, r);
  OSStatus err = VDRChangeUpdateRgn(window, rgn, add);
  DisposeRgn(rgn);
  return err;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
  return VDRChangeUpdateRgn(window, region, true);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
  return VDRChangeUpdateRgn(window, region, false);
}

OSStatus InvalWindowRect(WindowRef window, const Rect *bounds) {
  if (!bounds)
    return kVDRParamErr;
  Rect32 r = VDRRect16To32(*bounds);
  return VDRChangeUpdateRect32(window, &r, true);
}

OSStatus ValidWindowRect(WindowRef window, const Rect *bounds) {
  if (!bounds)
    return kVDRParamErr;
  Rect32 r = VDRRect16To32(*bounds);
  return VDRChangeUpdateRect32(window, &r, false);
}

OSStatus VDRValidWindowRect32(WindowRef window, const Rect32 *r) {
  return VDRChangeUpdateRect32(window, r, false);
}

// Moves Win32's invalid area into the record and tells whether the window has anything to update.
// A true result can therefore come from areas gathered earlier, even when Win32 has nothing new.
Boolean VDRCollectUpdateRgn(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || !VDRHwndOf(w))
    return false;
  HWND hwnd = VDRHwndOf(w);
  RgnHandle scratch = updateScratch();
  // The codes above NULLREGION stand for a region with content, so both an error and an empty area
  // are passed over. FALSE keeps the call from erasing the background.
  if (scratch && GetUpdateRgn(hwnd, VDRHRGN(scratch), FALSE) > NULLREGION) {
    VDRUpdateRgnBounds(scratch, nullptr);
    if (w->updateRgn)
      UnionRgn(w->updateRgn, scratch, w->updateRgn);
    else if ((w->updateRgn = NewRgn()))
      CopyRgn(scratch, w->updateRgn);
    // The area is now the record's to remember. Left invalid, it would make Win32 go on asking for
    // a paint and be collected again each time.
    ValidateRect(hwnd, nullptr);
  }
  return w->updateRgn != nullptr;
}

// Starts an update: what is pending becomes the clip for drawing until EndUpdate. Each call should
// be paired with EndUpdate, which drops the clip again.
void BeginUpdate(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return;
  DisposeRgn(w->updateClip);
  w->updateClip = nullptr;
  VDRCollectUpdateRgn(window);
  if (w->updateRgn) {
    w->updateClip = w->updateRgn;
    // The region changes owner rather than being copied. With the slot empty, areas invalidated
    // while the program draws gather in a new region and lead to another update.
    w->updateRgn = nullptr;
    // The update region is in client pixels and the clip in port coordinates, so the port's origin
    // is added, the reverse of the shift in VDRChangeUpdateRgn.
    vdr::OffsetRgn(w->updateClip, SInt16(w->port.originH), SInt16(w->port.originV));
  } else {
    // Nothing pending: the update draws nothing.
    w->updateClip = NewRgn();
  }
  // The DC was set up before this clip existed. Releasing it and marking the clip as dirty makes
  // the next drawing take the update clip into account.
  if (w->port.hdc)
    VDRReleasePortDC();
  w->port.dirty |= kVDRDirtyClip;
}

// EndUpdate: the update also repaints a zoomed window's grow corner where
// it lies in the update clip, after the content, as a window's frame is
// drawn over it; nothing else draws that square.
void EndUpdate(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return;
  RECT corner;
  if (w->updateClip && zoomedGrowCorner(w, &corner)) {
    // The update clip is in port coordinates.
    RECT local = corner;
    // Only the copy is shifted for the test, because paintGrowCorner resets the DC's origin and
    // needs the corner in client pixels.
    OffsetRect(&local, w->port.originH, w->port.originV);
    if (RectInRegion(VDRHRGN(w->updateClip), &local))
      paintGrowCorner(w, corner);
  }
  // Has to follow the painting of the corner, which is still limited by this clip.
  DisposeRgn(w->updateClip);
  w->updateClip = nullptr;
  if (w->port.hdc)
    VDRReleasePortDC();
}

// --- Properties ---------------------------------------------------------------------------------------

namespace {

// Returns the link that points to the property, or the final null link if there is none. The
// caller can replace or unlink the property through it without treating the head of the list as a
// special case.
VDRWindowProperty **findProperty(VDRWindow *w, PropertyCreator creator, PropertyTag tag) {
  VDRWindowProperty **p = &w->properties;
  while (*p && !((*p)->creator == creator && (*p)->tag == tag))
    p = &(*p)->next;
  return p;
}

// The data starts right after the header in the same memory block, so freeing the property frees
// its data too.
void *propertyData(VDRWindowProperty *p) { return p + 1; }

} // namespace

// Stores a copy of the data under the creator and tag, replacing a property that has the same
// pair. The new block is allocated first, so when memory runs out the old property is still there.
OSStatus SetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount propertySize,
                           const void *propertyBuffer) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  // The limit keeps header and data together within the int32_t size given to AllocPtr. An empty
  // property is allowed, and only then may the buffer be null.
  if (propertySize > 0x7FFFFFFF - sizeof(VDRWindowProperty) || (propertySize && !propertyBuffer))
    return kVDRParamErr;
  auto *fresh = reinterpret_cast<VDRWindowProperty *>(
      AllocPtr(nullptr, int32_t(sizeof(VDRWindowProperty) + propertySize)));
  if (!fresh)
    return kVDRNoMemory;
  VDRWindowProperty **slot = findProperty(w, propertyCreator, propertyTag);
  // A replacement takes over the old property's place in the list; a new one goes to the end,
  // where the link found is null.
  fresh->next = *slot ? (*slot)->next : nullptr;
  fresh->creator = propertyCreator;
  fresh->tag = propertyTag;
  fresh->size = propertySize;
  if (propertySize)
    std::memcpy(propertyData(fresh), propertyBuffer, propertySize);
  if (*slot)
    MemFreePtr(*slot);
  *slot = fresh;
  return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount bufferSize, ByteCount *actualSize,
                           void *propertyBuffer) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  VDRWindowProperty *p = *findProperty(w, propertyCreator, propertyTag);
  if (!p)
    return errWindowPropertyNotFound;
  // Reported before the size is checked, so a caller whose buffer is too small learns how much it
  // needs. Nothing is copied in that case.
  if (actualSize)
    *actualSize = p->size;
  if (bufferSize < p->size)
    return errWindowPropertySizeMismatch;
  if (propertyBuffer && p->size)
    std::memcpy(propertyBuffer, propertyData(p), p->size);
  return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag,
                               ByteCount *size) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  VDRWindowProperty *p = *findProperty(w, creator, tag);
  if (!p)
    return errWindowPropertyNotFound;
  if (size)
    *size = p->size;
  return noErr;
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                              PropertyTag propertyTag) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return errInvalidWindowRef;
  VDRWindowProperty **slot = findProperty(w, propertyCreator, propertyTag);
  if (!*slot)
    return errWindowPropertyNotFound;
  VDRWindowProperty *gone = *slot;
  *slot = gone->next;
  MemFreePtr(gone);
  return noErr;
}

// --- Modal states ----------------------------------------------------------------------------------------

OSStatus BeginAppModalStateForWindow(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (!w || !vdr::IsWindowVisible(inWindow))
    return windowWrongStateErr;
  if (w->flags & kVDRWindowAppModal)
    return windowAppModalStateAlreadyExistsErr;
  w->flags |= kVDRWindowAppModal;
  return noErr;
}

OSStatus EndAppModalStateForWindow(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (!w || !(w->flags & kVDRWindowAppModal))
    return windowNoAppModalStateErr;
  w->flags &= ~kVDRWindowAppModal;
  return noErr;
}

OSStatus GetWindowModality(WindowRef inWindow, WindowModality *outModalKind,
                           WindowRef *outUnavailableWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (!w)
    return errInvalidWindowRef;
  if (outModalKind)
    *outModalKind = (w->flags & kVDRWindowAppModal) ? kWindowModalityAppModal : kWindowModalityNone;
  if (outUnavailableWindow)
    *outUnavailableWindow = nullptr;
  return noErr;
}

// --- The event cores' hooks --------------------------------------------------------------------------

namespace {

// Reports one pending activation change. With remove false it only looks, and the same event is
// reported again next time.
Boolean takeActivate(EventRecord *record, Boolean remove) {
  // The deactivation goes first, so when both are pending the old window hears that it lost the
  // front before the new one hears that it gained it.
  WindowRef window = gVDRPendingDeactivate ? gVDRPendingDeactivate : gVDRPendingActivate;
  if (!window)
    return false;
  bool active = !gVDRPendingDeactivate;
  if (remove)
    (active ? gVDRPendingActivate : gVDRPendingDeactivate) = nullptr;
  Point where = VDRMessageMouse(); // the message being handled holds it; the cursor is dear
  VDRFillEventRecord(activateEvt, reinterpret_cast<uintptr_t>(window), &where, record);
  record->modifiers = EventModifiers(active ? record->modifiers | activeFlag
                                            : record->modifiers & ~activeFlag);
  return true;
}

// Whether any window can have an update: a record holds an update region,
// or Win32 wants a window of the thread painted (QS_PAINT covers them all).
// Walking the window list asks the window system about every window, so an
// idle look asks this once instead.
bool updateMayBePending() {
  for (const VDRWindow *w : gLive)
    if (w->updateRgn)
      return true;
  // The high word tells what is in the queue now; the low word covers only what has arrived since
  // the last look and would miss a paint that was already waiting.
  return HIWORD(GetQueueStatus(QS_PAINT)) != 0;
}

// Takes nothing away, since the window's update stays pending until BeginUpdate or a validation
// clears it. A program that does neither gets the same event again.
Boolean takeUpdate(EventRecord *record) {
  if (!updateMayBePending())
    return false;
  // Goes front to back, so the frontmost window with something to draw is served first. The quick
  // test above can be true for a window outside this list, in which case the walk ends with false.
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (VDRCollectUpdateRgn(w)) {
      Point where = VDRMessageMouse();
      VDRFillEventRecord(updateEvt, reinterpret_cast<uintptr_t>(w), &where, record);
      return true;
    }
  return false;
}

// Keyboard events go to the focused control of the active window, or else to the window itself.
// Without an active window there is no target.
EventTargetRef userFocusTarget() {
  WindowRef window = ActiveNonFloatingWindow();
  if (VDRWindow *w = VDRLookupWindow(window); w && w->focusControl)
    return VDRGetControlEventTarget(w->focusControl);
  return window ? GetWindowEventTarget(window) : nullptr;
}

void beginModal(WindowRef window) { (void)BeginAppModalStateForWindow(window); }
void endModal(WindowRef window) { (void)EndAppModalStateForWindow(window); }
void retainWindow(WindowRef window) { (void)RetainWindow(window); }
void releaseWindow(WindowRef window) { DisposeWindow(window); }

Boolean mouseLeftRegion(const void *region, Point pt) {
  auto rgn = static_cast<RgnHandle>(const_cast<void *>(region));
  // An empty region counts as not left; otherwise the pointer would be outside it at every
  // position.
  return !EmptyRgn(rgn) && !PtInRgn(pt, rgn);
}

} // namespace

// The entries are matched by position, so their order must follow the fields of VDRWindowHooks.
// The extern is needed because a const at namespace level is otherwise visible only in its own
// source file.
extern const VDRWindowHooks kVDRWindowHooks = {
    takeActivate,              // takeActivate
    takeUpdate,                // takeUpdate
    userFocusTarget,           // userFocusTarget
    VDRToolboxDispatchHandler, // routeDispatchedEvent
    ActiveNonFloatingWindow,   // activeWindow
    VDRStandardWindowHandler,  // standardWindowHandler
    beginModal,                // beginModal
    endModal,                  // endModal
    retainWindow,              // retainWindow
    releaseWindow,             // releaseWindow
    mouseLeftRegion,           // mouseLeftRegion
};
