// WindowProcs.cpp - the layer's Win32 window procedures: frame, MDI client, documents and popups.
//
// They turn Win32 messages into what the shared code expects: classic
// mouse, key and wheel events in the event queue (through the message
// pump's translation), Carbon window events for updates, bounds changes,
// live resizing and dragging, collapsing, zooming and closing, high-level
// events for dropped files and forwarded command lines, and the quit
// procedure for the frame's close box and the end of the session. After
// every message of a layer window the held device context is given back.
//
// Divisions: state and events; the frame; the MDI client; documents and
// popups; bounds and tracking sizes; system commands; drops.
#include "win/carbon/CarbonPrivate.h"

#include "foundation/Memory.h"

#include <cstring>

// Starts with the layer's own menu handler and can be replaced. With null, menuHook reports the
// message as unhandled and the default procedure gets it.
VDRMenuHookProc gVDRMenuHook = VDRMenuMessage;

namespace {

// --- State and events ----------------------------------------------------------------------------

VDRAcceleratorProc gAcceleratorProc = nullptr;
VDRDropProc gClientDropProc = nullptr;    // drops on the MDI client
// Set from WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE; trackingSizes uses it to decide whether sizes may
// be kept in the record.
HWND gLiveWindow = nullptr;               // window in a system move or size loop
// Chosen by systemCommand before the loop begins, because WM_ENTERSIZEMOVE does not tell sizing
// from moving. It is cleared at the end of the loop.
bool gLiveSizing = false;                 // that loop sizes (SC_SIZE), else moves
int gNonActivatingCaptionDrags = 0;       // caption drags of windows that do not activate

constexpr UInt32 kBoundsChangedKind = 27;
constexpr UInt32 kResizeStartedKind = 28;
constexpr UInt32 kResizeCompletedKind = 29;
constexpr UInt32 kDragStartedKind = 30;
constexpr UInt32 kDragCompletedKind = 31;
constexpr UInt32 kCollapseKind = 66;
constexpr UInt32 kExpandKind = 69;
constexpr UInt32 kCloseKind = 72;
constexpr UInt32 kZoomKind = 75;
constexpr UInt32 kGetMinimumSizeKind = 81;
constexpr UInt32 kGetMaximumSizeKind = 82;
// These bits are joined to gVDRBoundsChangeReason in boundsChanged. The reasons 1, 2 and 16 and
// the live resize bit do not overlap them.
constexpr UInt32 kSizeChanged = 4, kOriginChanged = 8;
constexpr UInt32 kLiveResizeAttribute = 0x10000000;
constexpr EventParamName kParamAttributes = 0x61747472;     // 'attr'
constexpr EventParamName kParamOriginalBounds = 0x6F726374; // 'orct'
constexpr EventParamName kParamPreviousBounds = 0x70726374; // 'prct'
constexpr EventParamName kParamCurrentBounds = 0x63726374;  // 'crct'
constexpr EventParamName kParamDimensions = 0x64696D73;     // 'dims'

// Sends a window event naming window to target (null: the window's).
OSStatus sendWindowEvent(VDRWindow *w, UInt32 kind, EventTargetRef target = nullptr,
                         EventRef *keep = nullptr) {
  WindowRef window = VDRWinRef(w);
  EventRef event = VDRCreateEventWithParams(kEventClassWindow, kind, typeWindowRef, &window, 0);
  if (!event)
    return kVDRNoMemory;
  OSStatus err = SendEventToEventTarget(event, target ? target : GetWindowEventTarget(window));
  // With keep the event passes to the caller, who must release it, even when sending it failed. If
  // the event could not be created, *keep is left untouched.
  if (keep)
    *keep = event;
  else
    ReleaseEvent(event);
  return err;
}

// Like sendWindowEvent, but the event also carries a part code, which tells a zoom out from a zoom
// in.
OSStatus sendPartEvent(VDRWindow *w, UInt32 kind, WindowPartCode part) {
  WindowRef window = VDRWinRef(w);
  EventRef event = VDRCreateEventWithParams(kEventClassWindow, kind, typeWindowRef, &window,
                                            kEventParamWindowPartCode, &part, 0);
  if (!event)
    return kVDRNoMemory;
  OSStatus err = SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return err;
}

// The range holds the down, up and double-click messages of the left, right and middle buttons.
// Mouse moves lie below it, and the wheel and the extra buttons above.
bool isMouseButton(UINT msg) {
  return (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK);
}

// The WM_SYS key messages are left out, so Alt combinations reach the default procedure and the
// menus.
bool isKey(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_DEADCHAR;
}

// Mouse, wheel and key messages that the frame, the client and the layer
// windows all translate; answers whether msg was one.
bool translateInput(HWND hwnd, UINT msg, WPARAM wParam) {
  if (isMouseButton(msg) || msg == WM_NCLBUTTONUP) {
    VDRTranslateMouseButton(hwnd, msg);
    return true;
  }
  // The high word is a signed distance. Going through SInt16 keeps its sign: 0xFF88 becomes -120,
  // not 65416.
  if (msg == WM_MOUSEWHEEL) {
    (void)PostEvent(mouseWheelEvt, uintptr_t(intptr_t(SInt16(HIWORD(wParam)))));
    return true;
  }
  if (isKey(msg)) {
    VDRTranslateKey(hwnd, msg, wParam);
    return true;
  }
  return false;
}

LRESULT menuHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return gVDRMenuHook ? gVDRMenuHook(hwnd, msg, wParam, lParam) : kVDRMenuHookUnhandled;
}

// --- Bounds and tracking sizes ---------------------------------------------------------------------

// The non-client border sizes of hwnd: left + right and top + bottom.
SIZE borders(HWND hwnd) {
  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  // The client rectangle starts at 0, 0 in its own coordinates and has to be moved to the screen
  // before it can be compared. An outer span of 100 to 500 around a client span of 108 to 492
  // gives 8 + 8 = 16.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
  return SIZE{(client.left - outer.left) + (outer.right - client.right),
              (client.top - outer.top) + (outer.bottom - client.bottom)};
}

// Asks the window for a content size (81 minimum, 82 maximum).
bool askSize(VDRWindow *w, UInt32 kind, Point *size) {
  EventRef event = nullptr;
  // The event is kept because the handler writes its answer into it. It may exist even when
  // sending failed, so that path releases it too.
  if (sendWindowEvent(w, kind, nullptr, &event) != noErr || !event) {
    if (event)
      ReleaseEvent(event);
    return false;
  }
  bool ok = GetEventParameter(event, kParamDimensions, typeQDPoint, nullptr, sizeof *size, nullptr,
                              size) == noErr;
  ReleaseEvent(event);
  return ok;
}

void trackingSizes(VDRWindow *w, MINMAXINFO *info) {
  HWND hwnd = VDRHwndOf(w);
  bool live = gLiveWindow == hwnd;
  Point minSize = w->minSize, maxSize = w->maxSize;
  // Windows asks for the limits again and again during a size loop. The window's handlers are
  // asked once, and the record then serves the rest of the loop; a negative minSize.v marks it as
  // not yet filled.
  if (!live || minSize.v < 0) {
    bool haveMin = askSize(w, kGetMinimumSizeKind, &minSize);
    bool haveMax = askSize(w, kGetMaximumSizeKind, &maxSize);
    if (!haveMin)
      minSize = Point{-1, -1};
    if (!haveMax)
      maxSize = Point{-1, -1};
    if (live) {
      // A missing minimum is stored as 0, 0, because -1 would make the next message ask again.
      // Zero sets no limit below either.
      w->minSize = minSize.v < 0 ? Point{0, 0} : minSize;
      w->maxSize = maxSize;
    }
  }
  // The handlers speak of content sizes and Windows of whole windows, so the borders are added: a
  // content of 200 by 100 with borders of 16 and 39 gives 216 by 139.
  SIZE b = borders(hwnd);
  if (minSize.v > 0 || minSize.h > 0)
    info->ptMinTrackSize = POINT{minSize.h + b.cx, minSize.v + b.cy};
  // A maximum counts when both its sides are positive, while for the minimum one side is enough.
  if (maxSize.v > 0 && maxSize.h > 0)
    info->ptMaxTrackSize = POINT{maxSize.h + b.cx, maxSize.v + b.cy};
}

void boundsChanged(VDRWindow *w, const WINDOWPOS *pos) {
  HWND hwnd = VDRHwndOf(w);
  Rect current = VDRRect32To16(VDRContentBounds32(w));
  bool minimised = IsIconic(hwnd);
  // A window shown again or brought forward gives the Win32 focus back to
  // its focus control: while it was hidden or behind, the focus control may
  // have been set without the Win32 focus, and activation focuses the window.
  if (((pos->flags & SWP_SHOWWINDOW) || !(pos->flags & SWP_NOZORDER)) && ::IsWindowVisible(hwnd))
    VDRRestoreControlFocus(w);
  // With both flags set the window was neither moved nor sized, and there is no bounds change to
  // report.
  if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
    // Starting from the reason means that during a drag, size loop or zoom the event goes out even
    // when the rounded content bounds compare equal.
    UInt32 attributes = gVDRBoundsChangeReason;
    if (!(pos->flags & SWP_NOMOVE) && (current.left != w->previousBounds.left ||
                                       current.top != w->previousBounds.top))
      attributes |= kOriginChanged;
    if (!(pos->flags & SWP_NOSIZE) &&
        (current.right - current.left != w->previousBounds.right - w->previousBounds.left ||
         current.bottom - current.top != w->previousBounds.bottom - w->previousBounds.top)) {
      // The held device context is given back before the event is sent, so handlers do not draw
      // through one obtained at the old size.
      attributes |= kSizeChanged;
      if (w->port.hdc)
        VDRReleasePortDC();
      if (!minimised)
        VDRRepositionSizeGrip(w);
    }
    // A minimised window reports no bounds; its collapse is told by an event of its own.
    if (attributes && !minimised) {
      WindowRef window = VDRWinRef(w);
      Rect start = w->startBounds, previous = w->previousBounds;
      EventRef event = VDRCreateEventWithParams(kEventClassWindow, kBoundsChangedKind, typeWindowRef,
                                                &window, kParamAttributes, &attributes,
                                                kParamOriginalBounds, &start, kParamPreviousBounds,
                                                &previous, kParamCurrentBounds, &current, 0);
      if (event) {
        SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
      }
    }
    // When the record has an update region but Windows has none, no WM_PAINT would come.
    // RDW_INTERNALPAINT asks for one all the same, and RDW_UPDATENOW delivers it before the call
    // returns.
    if (!(pos->flags & SWP_NOSIZE) && !(pos->flags & SWP_NOREDRAW) && ::IsWindowVisible(hwnd) &&
        w->updateRgn && !GetUpdateRect(hwnd, nullptr, FALSE))
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT | RDW_UPDATENOW);
  }
  // Minimising leaves previousBounds alone, so a later restore is compared with the bounds from
  // before it. The window is looked up again because a handler may have closed it.
  if (!minimised && VDRLookupWindow(VDRWinRef(w)))
    w->previousBounds = current;
}

// --- System commands --------------------------------------------------------------------------------

// Answers whether the command raised an event (and so is handled).
bool systemCommand(VDRWindow *w, WPARAM command) {
  HWND hwnd = VDRHwndOf(w);
  // The bounds at the start of the command become the original bounds in the change events of a
  // following drag or resize.
  w->startBounds = w->previousBounds;
  UInt32 features = 0;
  GetWindowFeatures(VDRWinRef(w), &features);
  // The system uses the low four bits for itself, so they are masked off: a caption drag arrives
  // as 0xF012 and is matched as SC_MOVE, 0xF010.
  switch (command & 0xFFF0) {
  case SC_SIZE:
    // The kind of loop is just noted here. The false answer lets the default procedure run the
    // loop, which then sends WM_ENTERSIZEMOVE.
    gLiveSizing = true;
    return false;
  case SC_MOVE:
    gLiveSizing = false;
    return false;
  case SC_MINIMIZE:
    if (!(features & kWindowCanCollapse))
      return false;
    sendWindowEvent(w, kCollapseKind);
    return true;
  case SC_MAXIMIZE:
    if (!(features & kWindowCanZoom))
      return false;
    sendPartEvent(w, kZoomKind, inZoomOut);
    return true;
  case SC_CLOSE:
    // Answering true keeps the command from the default procedure, so the close box does not close
    // the window itself; that is left to the handler of the event.
    sendWindowEvent(w, kCloseKind);
    return true;
  case SC_RESTORE:
    if (!(features & kWindowCanGrow))
      return false;
    // Restoring a maximised window is a zoom in, and restoring a minimised one is an expand.
    if (IsZoomed(hwnd))
      sendPartEvent(w, kZoomKind, inZoomIn);
    else
      sendWindowEvent(w, kExpandKind);
    return true;
  default:
    return false;
  }
}

void liveSizeMove(VDRWindow *w, bool entering) {
  HWND hwnd = VDRHwndOf(w);
  // Empties the size cache at both ends of the loop, so limits kept for one loop are not used in
  // the next. minSize alone serves as the mark.
  w->minSize = Point{-1, -1};
  if (entering) {
    if (gLiveSizing) {
      // Tells whether windows are dragged with their contents. It stays FALSE when the call fails,
      // and the resize is then not marked as live.
      BOOL full = FALSE;
      SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
      gVDRBoundsChangeReason = 2 | (full ? kLiveResizeAttribute : 0);
      sendWindowEvent(w, kResizeStartedKind, GetEventDispatcherTarget());
    } else {
      gVDRBoundsChangeReason = 1;
      sendWindowEvent(w, kDragStartedKind, GetEventDispatcherTarget());
    }
    gLiveWindow = hwnd;
  } else {
    // Sent before the state is cleared, so handlers of the completed event still see the reason
    // and the live window.
    sendWindowEvent(w, gLiveSizing ? kResizeCompletedKind : kDragCompletedKind,
                    GetEventDispatcherTarget());
    gVDRBoundsChangeReason = 0;
    gLiveWindow = nullptr;
    gLiveSizing = false;
  }
}

// --- Drops ---------------------------------------------------------------------------------------------

// Posts one high-level drop event per file that resolves to a long path.
void standardDrop(VDRWindow *w, HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT k = 0; k < count; ++k) {
    char name[320];
    // The name is read into the first 256 bytes, which leaves room to lengthen the path in place.
    // A file whose name cannot be read or resolved is skipped, and the rest go on.
    if (DragQueryFileA(drop, k, name, 256) == 0 || !name[0] ||
        !VDRGetLongPathName(name, sizeof name))
      continue;
    size_t length = std::strlen(name) + 1;
    // The block holds the window pointer, the index, the total and the path with its 0 byte. With
    // 8-byte pointers the path starts at 8 + 2 + 2 = 12.
    size_t header = sizeof(VDRWindow *) + 2 * sizeof(UInt16);
    VDRAppEventElem *e = VDRNewAppEventElem(header + length);
    if (!e)
      continue;
    auto *data = static_cast<unsigned char *>(VDRAppEventData(e));
    // Both numbers count the skipped files too: if the second of three is skipped, the posted
    // events carry 0 and 2 with a total of 3.
    UInt16 index = UInt16(k), total = UInt16(count);
    // The pointer itself is stored, not the record. It is null for a drop on the MDI client.
    std::memcpy(data, &w, sizeof w);
    std::memcpy(data + sizeof w, &index, 2);
    std::memcpy(data + sizeof w + 2, &total, 2);
    std::memcpy(data + header, name, length);
    VDRPostAppEvent(3, e);
  }
  // A drop procedure owns the drop handle, so it is released here after the last file and
  // VDRCallDropProc does not release it again.
  DragFinish(drop);
}

void clientStandardDrop(VDRWindow *, HDROP drop) { standardDrop(nullptr, drop); }

} // namespace

// Answers the previous procedure so that a caller can put it back. With null, accelerator commands
// go to the default procedure.
VDRAcceleratorProc VDRSetAcceleratorProc(VDRAcceleratorProc proc) {
  VDRAcceleratorProc old = gAcceleratorProc;
  gAcceleratorProc = proc;
  return old;
}

VDRDropProc VDRSetDropProc(WindowRef window, VDRDropProc proc) {
  VDRWindow *w = VDRLookupWindow(window);
  // A null window, or one that is not found, selects the MDI client's slot.
  VDRDropProc *slot = w ? &w->dropProc : &gClientDropProc;
  VDRDropProc old = *slot;
  *slot = proc;
  HWND hwnd = w ? VDRHwndOf(w) : VDRGetMDIClient();
  // Windows sends WM_DROPFILES just to windows registered for it, so registration follows the
  // procedure. Before the client exists the slot is filled without registering anything.
  if (hwnd)
    DragAcceptFiles(hwnd, proc != nullptr);
  return old;
}

void VDRSetWindowFileDrop(WindowRef window, Boolean enable) {
  VDRDropProc proc = enable ? (window ? standardDrop : clientStandardDrop) : nullptr;
  VDRSetDropProc(window, proc);
}

void VDRCallDropProc(WindowRef window, HDROP drop) {
  VDRWindow *w = VDRLookupWindow(window);
  VDRDropProc proc = w ? w->dropProc : gClientDropProc;
  // The procedure takes over the handle and must finish the drop; without one it is released here
  // so that its memory is not lost.
  if (proc)
    proc(w, drop);
  else
    DragFinish(drop);
}

// --- The frame ------------------------------------------------------------------------------------------

LRESULT CALLBACK VDRFrameWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = VDRGetMDIClient();
  auto byDefault = [&] { return DefFrameProcA(hwnd, client, msg, wParam, lParam); };
  // The first test keeps an unset message number of 0 from matching WM_NULL, and the high word
  // must carry the tag. An atom in lParam then brings one piece of another instance's command
  // line.
  if (gVDRHandOverMessage && msg == gVDRHandOverMessage && HIWORD(wParam) == 0xC0DE) {
    VDRReceiveCommandLinePiece(ATOM(lParam), LOWORD(wParam));
    return 0;
  }
  switch (msg) {
  case WM_CREATE:
    SetPropA(hwnd, kVDRPropProcessId, HANDLE(uintptr_t(VDRGetProcessId())));
    return byDefault();
  case WM_CLOSE:
    VDRCallQuitProc(); // the shared code decides; closing never destroys the frame itself
    return 0;
  case WM_QUERYENDSESSION:
    // The answer goes back to Windows, where 0 refuses the end of the session.
    return VDRCallQuitProc();
  case WM_DESTROY:
    VDRRemoveWindowProps(hwnd);
    VDRForgetFrame();
    PostQuitMessage(0);
    return 0;
  case WM_ACTIVATEAPP:
    // The active state is set before the floating windows change, so code that runs while they are
    // shown or hidden sees the new state.
    VDRSetAppActive(wParam != 0);
    if (wParam)
      VDRShowFloatingWindows();
    else
      VDRHideFloatingWindows();
    return byDefault();
  case WM_NCACTIVATE:
    if (gNonActivatingCaptionDrags && !wParam)
      return 0;
    VDRSetFloatingCaptions(wParam != 0);
    return byDefault();
  case WM_DISPLAYCHANGE:
    VDRAppearanceChanged();
    // Windows sends this message to top-level windows and not to children. It is passed on because
    // VDRMDIClientProc resets its scratch device context on it.
    if (client)
      PostMessageA(client, msg, wParam, lParam);
    return byDefault();
  case WM_THEMECHANGED:
  case WM_SYSCOLORCHANGE:
  case WM_SETTINGCHANGE:
    VDRAppearanceChanged(); // kept scroll bar pictures show the old look
    return byDefault();
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK:
    return byDefault();
  case WM_MENUCOMMAND:
  case WM_DRAWITEM:
  case WM_MEASUREITEM:
  case WM_INITMENUPOPUP:
  case WM_MENUSELECT:
  case WM_MENUCHAR:
  case WM_ENTERMENULOOP:
  case WM_EXITMENULOOP:
    // The hook's answer may be any result, 0 included, so a special value and not 0 means that it
    // did not handle the message.
    if (LRESULT r = menuHook(hwnd, msg, wParam, lParam); r != kVDRMenuHookUnhandled)
      return r;
    return byDefault();
  case WM_SYSCOMMAND:
    if ((wParam & 0xFFF0) == 0x6000 || (wParam & 0xFFF0) == SC_KEYMENU)
      if (LRESULT r = menuHook(hwnd, msg, wParam, lParam); r != kVDRMenuHookUnhandled)
        return r;
    return byDefault();
  case WM_COMMAND:
    // A nonzero lParam means that a control sent the command, not a menu or an accelerator.
    if (lParam)
      return byDefault();
    // A high word of 1 marks an accelerator; menu choices have 0 there.
    if (HIWORD(wParam) == 1) {
      if (!gAcceleratorProc)
        return byDefault();
      gAcceleratorProc(wParam);
      return 0;
    }
    // These numbers are system commands and not menu items of the program, so they go to the
    // default procedure without asking the menu hook.
    switch (LOWORD(wParam) & 0xFFF0) {
    case SC_MINIMIZE:
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_CLOSE:
    case SC_RESTORE:
    case SC_TASKLIST:
    case SC_SCREENSAVE:
      return byDefault();
    default:
      if (LRESULT r = menuHook(hwnd, msg, wParam, lParam); r != kVDRMenuHookUnhandled)
        return r;
      return byDefault();
    }
  default:
    if (translateInput(hwnd, msg, wParam))
      return 0;
    return byDefault();
  }
}

// --- The MDI client ----------------------------------------------------------------------------------------

LRESULT CALLBACK VDRMDIClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_PARENTNOTIFY:
    // Sent when the button goes down in a child. The point is in client coordinates, and Point
    // takes the vertical value first, hence the high word before the low one.
    if (LOWORD(wParam) == WM_LBUTTONDOWN) {
      WindowRef window = nullptr;
      Point where{SInt16(HIWORD(lParam)), SInt16(LOWORD(lParam))};
      vdr::FindWindow(where, &window);
      if (window)
        return 0; // activation is left to the shared code's mouse handling
    }
    break;
  case WM_DROPFILES:
    VDRCallDropProc(nullptr, HDROP(wParam));
    return 0;
  case WM_DISPLAYCHANGE:
    VDRResetScratchDC();
    return 0;
  default:
    if (translateInput(hwnd, msg, wParam))
      return 0;
    break;
  }
  // The client is a window of the system's MDICLIENT class with this procedure in front, so what
  // is not handled goes to the class's own procedure and not to DefWindowProc.
  return CallWindowProcA(gVDRMDIClientClassProc, hwnd, msg, wParam, lParam);
}

// --- Documents and popups ------------------------------------------------------------------------------

namespace {

LRESULT childWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool isMDIChild) {
  auto byDefault = [&] {
    return isMDIChild ? DefMDIChildProcA(hwnd, msg, wParam, lParam)
                      : DefWindowProcA(hwnd, msg, wParam, lParam);
  };
  // Null for messages that arrive before WM_CREATE has attached the record, which is why the cases
  // below test w before using it.
  VDRWindow *w = VDRGetWindowFromHWND(hwnd);
  switch (msg) {
  case WM_CREATE: {
    SetPropA(hwnd, kVDRPropProcessId, HANDLE(uintptr_t(VDRGetProcessId())));
    auto *cs = reinterpret_cast<CREATESTRUCTA *>(lParam);
    void *param = cs->lpCreateParams;
    // For an MDI child the creation parameter is the MDICREATESTRUCT given to the client, and the
    // record is in its lParam. A popup gets the record directly.
    if (isMDIChild && param)
      param = reinterpret_cast<void *>(reinterpret_cast<MDICREATESTRUCTA *>(param)->lParam);
    if (auto *record = static_cast<VDRWindow *>(param)) {
      VDRSetPortDevice(VDRPortRef(&record->port), kVDRPortWindow, hwnd);
      VDRSetWindowRecord(hwnd, record);
    }
    return byDefault();
  }
  case WM_DESTROY:
    VDRRemoveWindowProps(hwnd);
    return byDefault();
  case WM_ACTIVATE:
    // A floating window that is activated hands the activation to the frame at once, so the
    // document keeps its active look.
    if (LOWORD(wParam) != WA_INACTIVE && w && w->windowClass == kFloatingWindowClass)
      SetActiveWindow(VDRGetFrameWindow());
    return byDefault();
  case WM_PAINT:
    // Returns without validating, so the update region stays and Windows will ask again.
    if (gVDRPumpPainting)
      return 0;
    if (w && VDRLookupWindow(VDRWinRef(w))) {
      // The region is collected before the event is sent, so that it is in the record when the
      // handler draws.
      VDRCollectUpdateRgn(VDRWinRef(w));
      sendWindowEvent(w, kEventWindowUpdate, GetEventDispatcherTarget());
      return 0;
    }
    return byDefault();
  case WM_ERASEBKGND:
    // Normally erasing is left to the update event. During a layer change the background is filled
    // at once, so that uncovered areas do not show old pixels until then.
    if (gVDRLayerChange) {
      RECT rc;
      GetClientRect(hwnd, &rc);
      COLORREF colour = w ? VDRRGBToColorRef(&w->contentColor) : GetSysColor(COLOR_WINDOW);
      ::FillRect(HDC(wParam), &rc, VDRGetSolidBrush(colour));
      return 1;
    }
    return 0;
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORSTATIC: {
    // The default call prepares the device context and its brush is dropped; the control then gets
    // the window's own back colour for both its text and its background.
    byDefault();
    COLORREF colour = w ? w->port.backColor : GetSysColor(COLOR_WINDOW);
    SetBkColor(HDC(wParam), colour);
    return reinterpret_cast<LRESULT>(VDRGetSolidBrush(colour));
  }
  case WM_MOUSEACTIVATE:
    // The click is still delivered, since MA_NOACTIVATE, unlike MA_NOACTIVATEANDEAT, does not
    // discard it.
    if (!isMDIChild && w && !VDRWindowActivates(VDRWinRef(w)))
      return MA_NOACTIVATE;
    return byDefault();
  case WM_NCACTIVATE:
    if (w && VDRWindowActivates(VDRWinRef(w))) {
      VDRSetWindowActive(hwnd, wParam != 0);
      return byDefault();
    }
    // Answering TRUE without the default procedure lets the deactivation go on while the caption
    // keeps its active look.
    if (w && w->windowClass == kFloatingWindowClass && !wParam)
      return TRUE;
    return byDefault();
  case WM_GETMINMAXINFO: {
    // The default procedure runs first, so that the window's own limits are written over its
    // values and not the other way round.
    LRESULT r = byDefault();
    if (w && VDRLookupWindow(VDRWinRef(w)))
      trackingSizes(w, reinterpret_cast<MINMAXINFO *>(lParam));
    return r;
  }
  case WM_WINDOWPOSCHANGED:
    if (w && VDRLookupWindow(VDRWinRef(w)))
      boundsChanged(w, reinterpret_cast<const WINDOWPOS *>(lParam));
    // The default procedure must still run, since it sends WM_SIZE and WM_MOVE from this message.
    return byDefault();
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT && w && !GetClassLongPtrA(hwnd, GCLP_HCURSOR)) {
      // A floating window is compared with the front window of all classes and a document with the
      // front non-floating one, so an open palette does not make the document below it count as
      // behind.
      WindowRef front = w->windowClass == kFloatingWindowClass ? FrontWindow()
                                                              : ActiveNonFloatingWindow();
      if (front != VDRWinRef(w)) {
        SetCursor(VDRArrowCursor());
        return 0;
      }
    }
    return byDefault();
  case WM_SYSCOMMAND:
    // A command that raised an event stops here. The shared code then carries it out through
    // CollapseWindow or ZoomWindow, which call the default procedure directly and so do not come
    // back here.
    if (w && VDRLookupWindow(VDRWinRef(w)) && systemCommand(w, wParam))
      return 0;
    return byDefault();
  case WM_ENTERSIZEMOVE:
  case WM_EXITSIZEMOVE:
    if (w && VDRLookupWindow(VDRWinRef(w)))
      liveSizeMove(w, msg == WM_ENTERSIZEMOVE);
    return byDefault();
  case WM_ENTERMENULOOP:
  case WM_EXITMENULOOP:
    menuHook(hwnd, msg, wParam, lParam);
    return byDefault();
  case WM_COMMAND:
  case WM_NOTIFY:
  case WM_HSCROLL:
  case WM_VSCROLL:
    if (VDRControl *c = VDRNotifyingControl(msg, wParam, lParam))
      return VDRControlNotification(c, VDRNotificationCode(msg, wParam, lParam));
    return byDefault();
  case WM_DROPFILES:
    VDRCallDropProc(w ? VDRWinRef(w) : nullptr, HDROP(wParam));
    return 0;
  default:
    if (translateInput(hwnd, msg, wParam))
      return 0;
    return byDefault();
  }
}

} // namespace

LRESULT CALLBACK VDRDocumentWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = childWindowProc(hwnd, msg, wParam, lParam, true);
  // Messages sent while another is being handled end here too, so a device context held by the
  // layer must not be expected to survive a call that sends messages to its windows.
  VDRReleasePortDC();
  return r;
}

LRESULT CALLBACK VDRPopupWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = childWindowProc(hwnd, msg, wParam, lParam, false);
  VDRReleasePortDC();
  return r;
}
