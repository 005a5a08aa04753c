// WindowList.cpp - the Window Manager over Win32: the window list, ordering and activation.
//
// The window list is not stored: it is the Win32 Z order, front to back
// first the process's top-level layer windows above the frame, then the MDI
// children with a record. This file walks that list (next window, by class,
// front window), orders it (send behind, bring to front, select), shows and
// hides windows and the floating layer, finds windows under a point, drags,
// zooms and collapses them, and keeps the activation the event queue still
// has to report.
//
// Divisions: the window list; showing, ordering and activation; finding,
// dragging, collapsing and zooming.
#include "carbon/MacWindows.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacErrors.h"

// --- The window list ------------------------------------------------------------------------------------------

namespace {

// Only this process's layer windows have a record (another instance's
// windows carry its own process id and no record here).
bool ownTopLevel(HWND hwnd) { return VDRGetWindowFromHWND(hwnd) != nullptr; }

// The first layer window at or behind hwnd in the top-level group (before
// the frame), or null.
HWND topLevelFrom(HWND hwnd) {
  // The walk ends at the frame, so a window behind it is not listed. hwnd itself is tested first:
  // to get the following window, a caller passes GetWindow(h, GW_HWNDNEXT), not h, or it would
  // find the same one again.
  for (; hwnd && hwnd != gVDRFrame; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
    if (ownTopLevel(hwnd))
      return hwnd;
  return nullptr;
}

// The MDI counterpart of topLevelFrom: it also tests hwnd itself, passes over children of the
// client without a record, and needs no stop at the frame because siblings in the client end with
// null.
HWND childFrom(HWND hwnd) {
  for (; hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
    if (VDRGetWindowFromHWND(hwnd))
      return hwnd;
  return nullptr;
}

HWND firstChild() { return gVDRMDIClient ? childFrom(GetWindow(gVDRMDIClient, GW_CHILD)) : nullptr; }

// The walkers accept a window with a record of whatever state; here the record must also be live.
// Callers see null otherwise, the same answer as at the end of the list.
WindowRef recordOf(HWND hwnd) {
  VDRWindow *w = VDRGetWindowFromHWND(hwnd);
  return w && VDRIsLiveWindow(w) ? VDRWinRef(w) : nullptr;
}

// window must not be null, since its record is read without a check. kAllWindowClasses matches
// every class, and visibility is tested last.
bool classMatches(WindowRef window, WindowClass windowClass, bool visibleOnly) {
  VDRWindow *w = VDRWin(window);
  if (windowClass != kAllWindowClasses && w->windowClass != windowClass)
    return false;
  return !visibleOnly || vdr::IsWindowVisible(window);
}

// Help windows count as floating here, so a visible help window is not taken for the active
// document window. eachFloating below is narrower and visits kFloatingWindowClass alone.
bool floatingClass(const VDRWindow *w) {
  return w->windowClass == kFloatingWindowClass || w->windowClass == kHelpWindowClass;
}

} // namespace

WindowRef GetWindowList() {
  if (!gVDRFrame)
    return nullptr;
  // GW_HWNDFIRST gives the topmost window on the frame's level, which may belong to another
  // program; topLevelFrom skips such windows because they have no record here.
  HWND top = topLevelFrom(GetWindow(gVDRFrame, GW_HWNDFIRST));
  return recordOf(top ? top : firstChild());
}

// Joins the two groups into one list: behind the last top-level window comes the first MDI child.
// With palette P above the frame and children A and B, the walk goes P, A, B, null.
WindowRef vdr::GetNextWindow(WindowRef window) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd)
    return nullptr;
  if (VDRIsMDIChild(hwnd))
    return recordOf(childFrom(GetWindow(hwnd, GW_HWNDNEXT)));
  HWND next = topLevelFrom(GetWindow(hwnd, GW_HWNDNEXT));
  return recordOf(next ? next : firstChild());
}

// The search begins behind inWindow, so inWindow itself is not a candidate even when it matches.
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible) {
  for (WindowRef w = GetNextWindow(inWindow); w; w = GetNextWindow(w))
    if (classMatches(w, inWindowClass, mustBeVisible))
      return w;
  return nullptr;
}

// The front window has to be tested separately, because GetNextWindowOfClass skips the window it
// starts from.
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible) {
  WindowRef front = GetWindowList();
  if (!front || classMatches(front, inWindowClass, mustBeVisible))
    return front;
  return GetNextWindowOfClass(front, inWindowClass, mustBeVisible);
}

WindowRef FrontWindow() { return GetFrontWindowOfClass(kAllWindowClasses, true); }

// Worked out from Z order and visibility, not from the records' active flags. ShowWindow and
// HideWindow rely on that: they ask which window ought to be active before the activation has been
// moved.
WindowRef ActiveNonFloatingWindow() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (vdr::IsWindowVisible(w) && !floatingClass(VDRWin(w)))
      return w;
  return nullptr;
}

WindowRef FrontNonFloatingWindow() { return ActiveNonFloatingWindow(); }

// Looks at the top-level group alone and falls back to the frame, so an MDI child is not answered
// even when it is the front window of the list.
HWND VDRGetFrontHWND() {
  if (!gVDRFrame)
    return nullptr;
  for (HWND h = GetWindow(gVDRFrame, GW_HWNDFIRST); h && h != gVDRFrame; h = GetWindow(h, GW_HWNDNEXT))
    if (ownTopLevel(h) && ::IsWindowVisible(h))
      return h;
  return gVDRFrame;
}

// Mind the argument order: the walk runs front to back and answers true when it meets b first, so
// true means that b lies in front of a. The same window twice gives true, and two windows outside
// the list give false.
Boolean VDRIsWindowAbove(WindowRef a, WindowRef b) {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (w == b)
      return true;
    if (w == a)
      return false;
  }
  return false;
}

// --- Showing, ordering and activation ----------------------------------------------------------------

Boolean vdr::IsWindowVisible(WindowRef window) {
  // Reads the window's own WS_VISIBLE bit. The Win32 call of the same name also needs every parent
  // to be visible, so an MDI child in a hidden frame counts as visible here and not there.
  HWND hwnd = VDRWindowHWND(window);
  return hwnd && (VDRWindowStyle(hwnd) & WS_VISIBLE) != 0;
}

namespace {

// Puts hwnd after another window (or HWND_TOP) in the Z order, neither
// moving nor activating it.
void placeAfter(HWND hwnd, HWND after) {
  if (!after)
    return;
  VDRLayerChangeGuard layer;
  SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace

// Puts window directly behind behindWindow. A null behindWindow, or one without a Win32 window,
// means the back of window's own group; a window is not placed behind itself.
void SendBehind(WindowRef window, WindowRef behindWindow) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd || window == behindWindow)
    return;
  HWND after = VDRWindowHWND(behindWindow);
  if (!after) {
    // To the back of its own group.
    HWND last = nullptr;
    // The two groups have separate Z orders, the client's children and the top-level windows, so
    // the last window is sought among window's own siblings.
    if (VDRIsMDIChild(hwnd)) {
      for (HWND h = firstChild(); h; h = childFrom(GetWindow(h, GW_HWNDNEXT)))
        last = h;
    } else {
      for (HWND h = topLevelFrom(GetWindow(gVDRFrame, GW_HWNDFIRST)); h;
           h = topLevelFrom(GetWindow(h, GW_HWNDNEXT)))
        last = h;
    }
    after = last;
  }
  // A window that is already the last of its group is found as its own predecessor and stays where
  // it is.
  if (after != hwnd)
    placeAfter(hwnd, after);
}

void BringToFront(WindowRef window) {
  if (HWND hwnd = VDRWindowHWND(window))
    placeAfter(hwnd, HWND_TOP);
}

void SelectWindow(WindowRef window) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd)
    return;
  VDRLayerChangeGuard layer;
  // An MDI child is a child window and cannot be the Win32 active window, so the client is asked
  // to activate it; a top-level window that takes activation is activated directly.
  if (VDRIsMDIChild(hwnd))
    SendMessageA(gVDRMDIClient, WM_MDIACTIVATE, WPARAM(hwnd), 0);
  else if (VDRWindowActivates(window))
    SetActiveWindow(hwnd);
  else
    BringToFront(window);
}

void ShowHide(WindowRef window, Boolean showFlag) {
  HWND hwnd = VDRWindowHWND(window);
  // Both sides are turned into bool because a Boolean may hold a nonzero value other than 1.
  // Nothing is sent to Windows when the state is already right.
  if (!hwnd || bool(vdr::IsWindowVisible(window)) == bool(showFlag))
    return;
  VDRLayerChangeGuard layer;
  // Changes visibility and nothing else: Z order, position and activation stay, so ShowWindow and
  // HideWindow have to arrange activation themselves.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               (showFlag ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE | SWP_NOZORDER |
                   SWP_NOMOVE | SWP_NOSIZE);
}

void vdr::ShowWindow(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || vdr::IsWindowVisible(window))
    return;
  HWND hwnd = VDRHwndOf(w);
  // While the program is in the background a floating window is just marked;
  // VDRShowFloatingWindows shows it when the program becomes active again.
  if (w->windowClass == kFloatingWindowClass && !VDRIsAppActive()) {
    w->flags |= kVDRWindowHiddenInactive;
    return;
  }
  VDRLayerChangeGuard layer;
  if (VDRIsMDIChild(hwnd)) {
    // The child is activated when no other window is in front or when it lies above the present
    // front window. Otherwise it appears in its place behind, and the activation stays where it
    // is.
    WindowRef front = ActiveNonFloatingWindow();
    if (!front || VDRIsWindowAbove(front, window)) {
      // The client may still count this child as its active one from before it was hidden. Then no
      // activation is requested from it and the record is marked active directly.
      if (HWND(SendMessageA(gVDRMDIClient, WM_MDIGETACTIVE, 0, 0)) == hwnd)
        VDRSetWindowActive(hwnd, true);
      else
        SendMessageA(gVDRMDIClient, WM_MDIACTIVATE, WPARAM(hwnd), 0);
    }
    ShowHide(window, true);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     (VDRWindowActivates(window) ? 0 : SWP_NOACTIVATE));
  }
  // The window is really shown now, so the mark for showing it later is dropped.
  w->flags &= ~kVDRWindowHiddenInactive;
}

void HideWindow(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (!w || !vdr::IsWindowVisible(window))
    return;
  // Must be asked before hiding, since a hidden window is skipped by ActiveNonFloatingWindow and
  // the test for having been in front would fail.
  WindowRef frontBefore = ActiveNonFloatingWindow();
  bool wasFront = frontBefore == window;
  ShowHide(window, false);
  VDRLayerChangeGuard layer;
  // Asked again after hiding, this gives the window that takes over.
  WindowRef front = ActiveNonFloatingWindow();
  if (front) {
    HWND fh = VDRHwndOf(VDRWin(front));
    if (VDRIsMDIChild(fh)) {
      // If the client already counts the new front child as active, it is enough to activate the
      // frame; otherwise the client has to switch children.
      if (HWND(SendMessageA(gVDRMDIClient, WM_MDIGETACTIVE, 0, 0)) == fh)
        SetActiveWindow(gVDRFrame);
      else
        SendMessageA(gVDRMDIClient, WM_MDIACTIVATE, WPARAM(fh), 0);
    } else if (wasFront) {
      SetActiveWindow(fh);
    }
  } else if (VDRWindowActivates(window)) {
    // No visible non-floating window is left to take over, so the deactivation is recorded here
    // directly.
    VDRSetWindowActive(VDRHwndOf(w), false);
  }
  w->flags &= ~kVDRWindowHiddenInactive;
}

// Records a change of activation and leaves it for the event queue to report. An unchanged state
// returns early, so a repeated WM_NCACTIVATE queues nothing.
void VDRSetWindowActive(HWND hwnd, Boolean active) {
  VDRWindow *w = VDRGetWindowFromHWND(hwnd);
  if (!w || !VDRIsLiveWindow(w) || bool(w->active) == bool(active))
    return;
  w->active = active;
  WindowRef window = VDRWinRef(w);
  // Opposite changes that are still unreported cancel out. If activation passes from A to B to C
  // before a report, A fills the deactivate slot, B enters and leaves the activate slot, and C
  // ends in it: A and C are reported, B is not.
  if (active) {
    if (gVDRPendingDeactivate == window)
      gVDRPendingDeactivate = nullptr;
    else
      gVDRPendingActivate = window;
  } else {
    if (gVDRPendingActivate == window)
      gVDRPendingActivate = nullptr;
    else
      gVDRPendingDeactivate = window;
  }
}

// Compares references without reading the record, and leaves the record's active flag as it is.
void VDRForgetWindowActivation(WindowRef window) {
  if (gVDRPendingActivate == window)
    gVDRPendingActivate = nullptr;
  if (gVDRPendingDeactivate == window)
    gVDRPendingDeactivate = nullptr;
}

Boolean IsWindowActive(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  return w && w->active;
}

Boolean IsWindowHilited(WindowRef window) { return IsWindowActive(window); }

// Goes straight to the default procedure, which redraws the caption. Sent to the window's own
// procedure, the message would also change the active flag and queue an activation.
void HiliteWindow(WindowRef window, Boolean fHilite) {
  if (HWND hwnd = VDRWindowHWND(window))
    DefWindowProcA(hwnd, WM_NCACTIVATE, fHilite, 0);
}

namespace {

// The next window is looked up from h after fn has run, so fn must neither destroy the window nor
// move it in the Z order. ShowHide keeps both rules.
template <typename Fn> void eachFloating(Fn fn) {
  if (!gVDRFrame)
    return;
  for (HWND h = topLevelFrom(GetWindow(gVDRFrame, GW_HWNDFIRST)); h;
       h = topLevelFrom(GetWindow(h, GW_HWNDNEXT)))
    if (VDRWindow *w = VDRGetWindowFromHWND(h); w && w->windowClass == kFloatingWindowClass)
      fn(w);
}

} // namespace

void VDRHideFloatingWindows() {
  eachFloating([](VDRWindow *w) {
    // Marks the visible ones alone, so a floating window the program had hidden itself does not
    // come back with VDRShowFloatingWindows.
    if (vdr::IsWindowVisible(VDRWinRef(w))) {
      ShowHide(VDRWinRef(w), false);
      w->flags |= kVDRWindowHiddenInactive;
    }
  });
}

void VDRShowFloatingWindows() {
  eachFloating([](VDRWindow *w) {
    if (w->flags & kVDRWindowHiddenInactive) {
      ShowHide(VDRWinRef(w), true);
      w->flags &= ~kVDRWindowHiddenInactive;
    }
  });
}

void VDRSetFloatingCaptions(Boolean active) {
  // The default procedure is called directly because childWindowProc answers a deactivating
  // WM_NCACTIVATE of a non-activating floating window without redrawing its caption.
  eachFloating([active](VDRWindow *w) { DefWindowProcA(VDRHwndOf(w), WM_NCACTIVATE, active, 0); });
}

// --- Finding, dragging, collapsing and zooming -------------------------------------------------------

WindowPartCode vdr::FindWindow(Point thePoint, WindowRef *window) {
  if (window)
    *window = nullptr;
  if (!gVDRMDIClient)
    return inDesk;
  // thePoint is in the MDI client's coordinates. It is turned into screen coordinates for the hit
  // tests and then into the desktop's for the search among top-level windows.
  POINT screen{thePoint.h, thePoint.v};
  ClientToScreen(gVDRMDIClient, &screen);
  POINT desk = screen;
  HWND desktop = GetDesktopWindow();
  ScreenToClient(desktop, &desk);
  HWND hwnd = ChildWindowFromPointEx(desktop, desk, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
  if (!hwnd || (hwnd != gVDRFrame && !VDRGetWindowFromHWND(hwnd)))
    return inDesk; // another program's window, or another instance's
  LPARAM at = MAKELPARAM(screen.x, screen.y);
  if (hwnd == gVDRFrame) {
    // The frame alone answers the menu bar, and *window stays null then.
    if (SendMessageA(gVDRFrame, WM_NCHITTEST, 0, at) == HTMENU)
      return inMenuBar;
    POINT client{thePoint.h, thePoint.v};
    // The point lies on the frame, so the search is repeated one level down among the MDI
    // children, with the original client coordinates.
    hwnd = ChildWindowFromPointEx(gVDRMDIClient, client, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
  }
  if (!hwnd || hwnd == gVDRMDIClient)
    return inDesk;
  VDRWindow *w = VDRGetWindowFromHWND(hwnd);
  if (!w || !VDRIsLiveWindow(w))
    return inDesk;
  WindowPartCode part = inDesk;
  // Cleared for hit codes without a part here, so that the caller gets inDesk and no window
  // instead of a window with a meaningless part.
  bool keep = true;
  switch (SendMessageA(hwnd, WM_NCHITTEST, 0, at)) {
  case HTCLIENT: {
    part = inContent;
    // The size grip is a window inside the content, so the hit test reports HTCLIENT over it. Its
    // rectangle is in screen coordinates, like the point; a zoomed window has no grow part there.
    if (w->sizeGrip && !VDRIsZoomed(hwnd)) {
      RECT grip;
      GetWindowRect(w->sizeGrip, &grip);
      if (PtInRect(&grip, screen))
        part = inGrow;
    }
    break;
  }
  case HTGROWBOX:
  case HTLEFT:
  case HTRIGHT:
  case HTTOP:
  case HTTOPLEFT:
  case HTTOPRIGHT:
  case HTBOTTOM:
  case HTBOTTOMLEFT:
  case HTBOTTOMRIGHT:
    part = inGrow;
    break;
  case HTCAPTION:
    part = inDrag;
    break;
  case HTCLOSE:
    part = inGoAway;
    break;
  case HTMAXBUTTON:
    part = VDRIsZoomed(hwnd) ? inZoomOut : inZoomIn;
    break;
  case HTMINBUTTON:
    part = IsIconic(hwnd) ? inZoomOut : inDesk;
    break;
  default:
    keep = false;
    break;
  }
  if (keep && window)
    *window = VDRWinRef(w);
  return part;
}

void DragWindow(WindowRef window, Point startPt, const Rect *) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd)
    return;
  POINT screen{startPt.h, startPt.v};
  ClientToScreen(gVDRMDIClient, &screen);
  LPARAM at = MAKELPARAM(screen.x, screen.y);
  // A drag starts from the caption alone; elsewhere the call returns before selecting the window.
  if (SendMessageA(hwnd, WM_NCHITTEST, 0, at) != HTCAPTION)
    return;
  // The capture is given up first so that the system's move loop can take the mouse.
  ReleaseCapture();
  SelectWindow(window);
  // The default procedure runs the whole move before it returns, so boundsChanged sees this reason
  // for every step of the drag, and it is cleared afterwards.
  gVDRBoundsChangeReason = 1; // user drag
  if (VDRIsMDIChild(hwnd))
    DefMDIChildProcA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, at);
  else
    DefWindowProcA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, at);
  gVDRBoundsChangeReason = 0;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd || !IsWindowCollapsable(window) || bool(IsIconic(hwnd)) == bool(collapse))
    return noErr;
  VDRLayerChangeGuard layer;
  // The commands go to the client or the default procedure, not to the window's own one: there
  // systemCommand would turn them into a collapse or expand event and the window would not change.
  if (!collapse && VDRIsMDIChild(hwnd))
    SendMessageA(gVDRMDIClient, WM_MDIRESTORE, WPARAM(hwnd), 0);
  else if (VDRIsMDIChild(hwnd))
    DefMDIChildProcA(hwnd, WM_SYSCOMMAND, collapse ? SC_MINIMIZE : SC_RESTORE, 0);
  else
    DefWindowProcA(hwnd, WM_SYSCOMMAND, collapse ? SC_MINIMIZE : SC_RESTORE, 0);
  return noErr;
}

Boolean IsWindowCollapsed(WindowRef window) {
  HWND hwnd = VDRWindowHWND(window);
  return hwnd && IsIconic(hwnd);
}

void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd || !VDRIsMDIChild(hwnd))
    return;
  // The earlier reason is put back, not zero, so a zoom inside another operation does not wipe out
  // that operation's reason.
  UInt32 saved = gVDRBoundsChangeReason;
  gVDRBoundsChangeReason = 16; // zoom
  // inZoomOut maximises and inZoomIn restores, the same parts that systemCommand sends for
  // SC_MAXIMIZE and SC_RESTORE. A window already in the wanted state is left alone.
  if (partCode == inZoomOut && !VDRIsZoomed(hwnd))
    DefMDIChildProcA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (partCode == inZoomIn && (VDRIsZoomed(hwnd) || IsIconic(hwnd)))
    DefMDIChildProcA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  gVDRBoundsChangeReason = saved;
}

SInt32 DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect *limitRect, const Rect *slopRect,
                   SInt16 axis, DragGrayRgnUPP actionProc) {
  if (axis == 3)
    axis = noConstraint;
  if (!theRgn || !VDRStillDown(0))
    return 0;
  PenState saved;
  GetPenState(&saved);
  PenSize(1, 1);
  // In this mode framing the same outline a second time erases it, so each FrameRgn call below
  // switches the outline on or off, and shown must follow every call.
  PenMode(patXor);
  Pattern gray;
  PenPat(GetQDGlobalsGray(&gray));
  FrameRgn(theRgn);
  bool shown = true;
  Point last = startPt, mouse = startPt;
  auto inside = [](Point p, const Rect *r) { return !r || PtInRect(p, r); };
  while (!WaitMouseUp(0)) {
    if (actionProc)
      actionProc();
    Point now;
    GetMouse(&now);
    if (now.h == mouse.h && now.v == mouse.v)
      continue;
    mouse = now;
    bool inSlop = inside(now, slopRect);
    // Inside both rectangles the outline follows the mouse. Inside the slop but outside the limit
    // it stays at its last place, and outside the slop it is hidden. A null rectangle sets no
    // bound.
    if (inSlop && inside(now, limitRect)) {
      SInt16 dh = axis == vAxisOnly ? 0 : SInt16(now.h - last.h);
      SInt16 dv = axis == hAxisOnly ? 0 : SInt16(now.v - last.v);
      last = now;
      if (dh || dv) {
        // The old outline is erased before the region moves, since afterwards it could not be
        // drawn over again. A hidden outline needs no erasing.
        if (shown)
          FrameRgn(theRgn);
        OffsetRgn(theRgn, dh, dv);
        FrameRgn(theRgn);
        shown = true;
        continue;
      }
    }
    if (inSlop != shown) {
      FrameRgn(theRgn);
      shown = inSlop;
    }
  }
  if (shown)
    FrameRgn(theRgn);
  SetPenState(&saved);
  // The steps add up to the way from startPt to last, so moving back by th and tv returns the
  // caller's region to where it was.
  SInt16 th = axis == vAxisOnly ? 0 : SInt16(last.h - startPt.h);
  SInt16 tv = axis == hAxisOnly ? 0 : SInt16(last.v - startPt.v);
  OffsetRgn(theRgn, SInt16(-th), SInt16(-tv));
  // The vertical distance goes in the high half and the horizontal in the low half: 5 right and 2
  // up gives 0xFFFE0005. Releasing outside the slop gives 0x80008000; 0 means no movement or no
  // drag.
  return shown ? SInt32((UInt32(UInt16(tv)) << 16) | UInt16(th)) : SInt32(0x80008000);
}

// IsWindowInStandardState: the standard state of a Windows window is the
// maximised one (there is no ideal size).
Boolean IsWindowInStandardState(WindowRef window, Point *, Rect *) {
  HWND hwnd = VDRWindowHWND(window);
  return hwnd && VDRIsZoomed(hwnd);
}
