// ControlInput.cpp - the Control Manager's input over Win32: hit testing, tracking, keys and the keyboard focus.
//
// The control records and their native windows live in Controls.cpp; this
// file finds the control under a point, tracks clicks (native controls
// through their own windows, custom ones through their definitions), takes
// keys, holds and walks the keyboard focus, turns native notifications into
// control actions and holds the procedure that subclasses every native
// control window.
//
// Divisions: hit testing and tracking; keys and focus; the native window
// procedure and notifications.
#include "carbon/Controls.h"

#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

// --- Hit testing and tracking ------------------------------------------------------------------------

namespace {

constexpr SInt16 kPartCheck = 11;          // a check box or radio button
constexpr SInt16 kPartIndicator = 129;     // a scroll bar's thumb
constexpr SInt16 kPartNativeTracks = 253;  // a scroll bar or tab control as a whole

struct Tracking {
  VDRControl *control;    // the native control being tracked, null none
  ControlActionUPP action; // the action given for it
  SInt16 result;          // the part the tracking ended in
} gTracking = {nullptr, nullptr, 0};

bool inBounds(const VDRControl *c, Point pt) {
  return pt.v >= c->bounds.top && pt.v < c->bounds.bottom && pt.h >= c->bounds.left &&
         pt.h < c->bounds.right;
}

intptr_t pointParam(Point pt) { return intptr_t(UInt32(UInt16(pt.v)) << 16 | UInt16(pt.h)); }

} // namespace

SInt16 VDRNativeControlPart(const VDRControl *c) {
  switch (c->kind) {
  case kVDRKindPushButton:
    return kVDRPartButton;
  case kVDRKindRadioButton:
  case kVDRKindCheckBox:
    return kPartCheck;
  case kVDRKindScrollBar:
  case kVDRKindTabs:
    return kPartNativeTracks;
  case kVDRKindProgressBar:
    return 1;
  default:
    return 0;
  }
}

// TestControl: bottom and right lie outside; 0 for an invisible or inactive control.
ControlPartCode TestControl(ControlRef theControl, Point testPoint) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || !inBounds(c, testPoint) || !(c->flags & kVDRControlVisible) || !IsControlActive(theControl))
    return 0;
  if (c->kind == kVDRKindTabs) {
    POINT pt = {testPoint.h - c->window->port.originH, testPoint.v - c->window->port.originV};
    MapWindowPoints(VDRHwndOf(c->window), c->hwnd, &pt, 1);
    TCHITTESTINFO hit = {pt, 0};
    int index = int(SendMessageA(c->hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return index >= 0 && index < 0x7FFF && (hit.flags & (TCHT_ONITEMICON | TCHT_ONITEMLABEL))
               ? ControlPartCode(index + 1)
               : 0;
  }
  if (!VDRIsNativeControl(c))
    return ControlPartCode(VDRCallControlDef(c, testCntl, pointParam(testPoint)));
  return VDRNativeControlPart(c);
}

// FindControlUnderMouse: a custom control that is hit wins; among native
// controls the topmost child window under the point.
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode *outPart) {
  if (outPart)
    *outPart = 0;
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (!w)
    return nullptr;
  VDRControl *found = nullptr;
  bool shownAny = false;
  for (VDRControl *c = w->controls; c && !found; c = c->next) {
    if (!TestControl(VDRControlRefOf(c), inWhere))
      continue;
    if (!VDRIsNativeControl(c)) {
      found = c;
    } else {
      (void)VDRShowControlWindow(c, true, false);
      shownAny = true;
    }
  }
  if (shownAny && !found) {
    POINT pt = {inWhere.h - w->port.originH, inWhere.v - w->port.originV};
    HWND child = ChildWindowFromPointEx(VDRHwndOf(w), pt, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
    if (child && child != VDRHwndOf(w))
      found = VDRGetControlFromHWND(child);
  }
  for (VDRControl *c = w->controls; c && shownAny; c = c->next)
    if (VDRIsNativeControl(c) && inBounds(c, inWhere))
      (void)VDRShowControlWindow(c, false, false);
  if (!found)
    return nullptr;
  ControlPartCode part = TestControl(VDRControlRefOf(found), inWhere);
  if (outPart)
    *outPart = part;
  return part ? VDRControlRefOf(found) : nullptr;
}

ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef *theControl) {
  ControlPartCode part = 0;
  ControlRef control = FindControlUnderMouse(testPoint, theWindow, &part);
  if (theControl)
    *theControl = control;
  return part;
}

// VDRCallControlAction: -1 is the control's own action procedure; except
// for the thumb, the mouse must still be on the control.
void VDRCallControlAction(VDRControl *c, SInt16 part, ControlActionUPP action) {
  if (part == 0)
    return;
  if (action == reinterpret_cast<ControlActionUPP>(intptr_t(-1)))
    action = c->action;
  if (!action)
    return;
  if (part != kPartIndicator) {
    Point mouse;
    GetMouse(&mouse);
    if (!TestControl(VDRControlRefOf(c), mouse))
      return;
  }
  if (c->action == reinterpret_cast<ControlActionUPP>(intptr_t(-1)))
    (void)VDRCallControlDef(c, autoTrack, part);
  else
    action(VDRControlRefOf(c), part);
}

// HandleControlClick: the part in which the mouse was released, 0 when the
// click came to nothing. Native controls track the click themselves and
// report through their parent's notifications.
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers,
                                   ControlActionUPP inAction) {
  VDRControl *c = VDRLookupControl(inControl);
  ControlPartCode part = c ? TestControl(inControl, inWhere) : 0;
  if (!part)
    return 0;
  VDRControlPortGuard port(c);
  if (VDRIsNativeControl(c)) {
    Point32 global = {inWhere.v, inWhere.h};
    VDRLocalToGlobal32(&global);
    POINT client = {global.h, global.v};
    MapWindowPoints(VDRGetMDIClient(), c->hwnd, &client, 1);
    POINT screen = client;
    ClientToScreen(c->hwnd, &screen);
    gTracking = Tracking{c, inAction, 0};
    bool was = VDRShowControlWindow(c, true, false);
    if (SendMessageA(c->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTCLIENT) {
      ReleaseCapture();
      SendMessageA(c->hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(client.x, client.y));
      if (c->kind != kVDRKindScrollBar && c->kind != kVDRKindTabs) {
        while (VDRStillDown(0)) {
          WaitMessage();
          VDRPumpMessages();
          VDRCallControlAction(c, VDRNativeControlPart(c), inAction);
        }
        VDRPumpMessages(); // the release the native button reports
        // A release that only the event queue saw (the program's own posted
        // input) never reached the control, which still holds the mouse:
        // it is given the release where the mouse is now.
        if (GetCapture() == c->hwnd) {
          POINT now;
          GetCursorPos(&now);
          ScreenToClient(c->hwnd, &now);
          SendMessageA(c->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(now.x, now.y));
        }
      }
    }
    part = gTracking.result;
    gTracking = Tracking{nullptr, nullptr, 0};
    if (VDRLookupControl(inControl))
      (void)VDRShowControlWindow(c, was, true);
    return part;
  }
  if (VDRControlFeatures(c) & kControlHandlesTracking) {
    ControlTrackingRec rec = {inWhere, 0, inAction};
    return ControlPartCode(VDRCallControlDef(c, kControlMsgHandleTracking, reinterpret_cast<intptr_t>(&rec)));
  }
  // The classic highlight loop.
  SInt16 under = part;
  HiliteControl(inControl, part);
  while (VDRStillDown(0)) {
    if (part != kPartIndicator) {
      Point mouse;
      GetMouse(&mouse);
      SInt16 now = TestControl(inControl, mouse);
      if (now != under) {
        HiliteControl(inControl, now == part ? part : 0);
        under = now;
      }
    }
    if (under == part)
      VDRCallControlAction(c, part, inAction);
    WaitMessage();
    VDRPumpMessages();
  }
  HiliteControl(inControl, 0);
  return part != kPartIndicator && under != part ? 0 : part;
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc) {
  return HandleControlClick(theControl, startPoint, 0, actionProc);
}

void IdleControls(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  for (VDRControl *c = w ? w->controls : nullptr; c; c = c->next)
    if (!VDRIsNativeControl(c) && (VDRControlFeatures(c) & kControlWantsIdle))
      (void)VDRCallControlDef(c, kControlMsgIdle, 0);
}

// VDRControlNotification: a native control's report through its parent
// (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL); answers the window
// procedure's result.
LRESULT VDRControlNotification(VDRControl *c, int code) {
  if (!c)
    return 0;
  if (c != gTracking.control) {
    if (VDRIsButtonKind(c) && code == BN_CLICKED) {
      // A click that no tracking saw (the space bar on a focused button).
      (void)PostEvent(keyDown, 0x2020);
      (void)PostEvent(keyUp, 0x2020);
      return 1;
    }
    return 0;
  }
  SInt16 part = gTracking.result;
  switch (c->kind) {
  case kVDRKindPushButton:
  case kVDRKindRadioButton:
  case kVDRKindCheckBox:
    if (code == BN_CLICKED)
      gTracking.result = VDRNativeControlPart(c);
    return 0;
  case kVDRKindScrollBar:
    switch (code) {
    case SB_LINEUP:
      part = kControlUpButtonPart;
      break;
    case SB_LINEDOWN:
      part = kControlDownButtonPart;
      break;
    case SB_PAGEUP:
      part = kControlPageUpPart;
      break;
    case SB_PAGEDOWN:
      part = kControlPageDownPart;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      if (code == SB_THUMBTRACK && !gTracking.action) {
        part = 0;
        break;
      }
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(c->hwnd, SB_CTL, &si);
      VDRSetScrollInfo(c, SIF_POS, VDRScrollValues{0, 0, 0, si.nTrackPos}, false);
      part = kPartIndicator;
      break;
    }
    case SB_ENDSCROLL:
      return 1;
    default:
      part = 0;
      break;
    }
    gTracking.result = part;
    VDRCallControlAction(c, part, gTracking.action);
    return 0;
  case kVDRKindTabs:
    if (code == int(TCN_SELCHANGE))
      gTracking.result = SInt16(SendMessageA(c->hwnd, TCM_GETCURSEL, 0, 0) + 1);
    return 0;
  default:
    gTracking.result = VDRNativeControlPart(c);
    return 0;
  }
}

// --- Keys and focus ------------------------------------------------------------------------------

namespace {

// Gives the Win32 focus to a window with key events masked, so that the
// change posts no key events; only while the owning window is active.
void setNativeFocus(VDRWindow *w, VDRControl *c) {
  if (!IsWindowActive(VDRWinRef(w)))
    return;
  HWND target = c && VDRIsNativeControl(c) ? c->hwnd : VDRHwndOf(w);
  EventMask mask = GetEventMask();
  SetEventMask(mask & ~EventMask(keyDownMask | keyUpMask));
  SetFocus(target);
  SetEventMask(mask);
}

bool focusCandidate(VDRControl *c) {
  return (c->flags & kVDRControlVisible) && IsControlActive(VDRControlRefOf(c)) &&
         (VDRControlFeatures(c) & kControlSupportsFocus);
}

} // namespace

// HandleControlKey: buttons take no key message (the framework counts the
// part as a press); other native controls get the character, or without
// one (a control character other than backspace, tab and return) the key.
ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode,
                                 EventModifiers inModifiers) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c)
    return 0;
  if (!VDRIsNativeControl(c)) {
    if (!(VDRControlFeatures(c) & kControlSupportsFocus))
      return 0;
    ControlKeyDownRec rec = {inModifiers, inKeyCode, inCharCode};
    return ControlPartCode(VDRCallControlDef(c, kControlMsgKeyDown, reinterpret_cast<intptr_t>(&rec)));
  }
  HWND previous = GetFocus();
  if (previous != c->hwnd)
    SetFocus(c->hwnd);
  SInt16 part = 0;
  {
    VDRNativeShowGuard shown(c);
    SInt16 character = inCharCode;
    if (character < 32 && character != 8 && character != 9 && character != 13)
      character = 0;
    if (character || inKeyCode) {
      if (!VDRIsButtonKind(c)) {
        if (character)
          SendMessageA(c->hwnd, WM_CHAR, WPARAM(UInt8(character)), 1);
        else
          SendMessageA(c->hwnd, WM_KEYDOWN, WPARAM(inKeyCode), 1);
      }
      part = VDRNativeControlPart(c);
    }
  }
  if (previous != c->hwnd && IsWindow(previous))
    SetFocus(previous);
  return part;
}

OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef *outControl) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (outControl)
    *outControl = w && w->focusControl ? VDRControlRefOf(w->focusControl) : nullptr;
  return noErr;
}

// ClearKeyboardFocus: a custom focus control's answer to losing the focus.
OSErr ClearKeyboardFocus(WindowRef inWindow) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  if (!w)
    return OSErr(kVDRParamErr);
  OSErr err = noErr;
  VDRControl *c = w->focusControl;
  w->focusControl = nullptr;
  if (c && !VDRIsNativeControl(c))
    err = OSErr(VDRCallControlDef(c, kControlMsgFocus, kControlFocusNoPart));
  else
    setNativeFocus(w, nullptr);
  return err;
}

// SetKeyboardFocus: part 0 clears the focus; answers noErr.
OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart) {
  VDRWindow *w = VDRLookupWindow(inWindow);
  VDRControl *c = VDRLookupControl(inControl);
  if (!w)
    return OSErr(kVDRParamErr);
  if (inPart == kControlFocusNoPart || !c) {
    (void)ClearKeyboardFocus(inWindow);
    return noErr;
  }
  SInt32 answer = inPart;
  if (!VDRIsNativeControl(c)) {
    setNativeFocus(w, nullptr);
    answer = VDRControlFeatures(c) & kControlSupportsFocus
                 ? VDRCallControlDef(c, kControlMsgFocus, inPart)
                 : SInt32(errControlDoesntSupportFocus);
  } else {
    setNativeFocus(w, c);
  }
  if (answer > 0 || (VDRIsNativeControl(c) && answer != 0))
    w->focusControl = c;
  return noErr;
}

// VDRRestoreControlFocus: the focus control's HWND (a custom control's: the
// window's) takes the Win32 focus again when something else holds it.
void VDRRestoreControlFocus(VDRWindow *w) {
  VDRControl *c = w->focusControl;
  if (!c)
    return;
  HWND focus = GetFocus();
  if (VDRIsNativeControl(c) ? focus != c->hwnd : focus != VDRHwndOf(w))
    setNativeFocus(w, c);
}

// VDRFindNextFocusControl: the control that advancing (-1) or reversing
// (-2) the focus would reach, in creation order, wrapping around. A custom
// focus control first moves the focus among its own parts.
OSErr VDRFindNextFocusControl(WindowRef window, ControlFocusPart direction, ControlRef *outControl) {
  *outControl = nullptr;
  VDRWindow *w = VDRLookupWindow(window);
  if (!w)
    return OSErr(kVDRParamErr);
  VDRControl *focus = w->focusControl;
  if (focus && !VDRIsNativeControl(focus)) {
    SInt32 answer = VDRCallControlDef(focus, kControlMsgFocus, direction);
    if (answer < 0)
      return OSErr(answer);
    if (answer > 0) {
      *outControl = VDRControlRefOf(focus);
      return noErr;
    }
  }
  setNativeFocus(w, nullptr);
  // The list holds the newest control first: walking it forwards goes back
  // in creation order.
  VDRControl *found = nullptr;
  VDRControl *start = focus ? focus->next : w->controls;
  for (VDRControl *c = start;;) {
    if (!c) {
      if (!focus)
        break;
      c = w->controls; // wrap to the head
    }
    if (c == focus)
      break;
    if (focusCandidate(c)) {
      found = c;
      if (direction == kControlFocusPrevPart)
        break;
    }
    c = c->next;
  }
  if (!found && focus && focusCandidate(focus))
    found = focus;
  *outControl = found ? VDRControlRefOf(found) : nullptr;
  return noErr;
}

namespace {

OSErr moveFocus(WindowRef window, ControlFocusPart direction) {
  ControlRef next = nullptr;
  if (OSErr err = VDRFindNextFocusControl(window, direction, &next); err != noErr)
    return err;
  return next ? SetKeyboardFocus(window, next, direction) : OSErr(noErr);
}

} // namespace

OSErr AdvanceKeyboardFocus(WindowRef inWindow) { return moveFocus(inWindow, kControlFocusNextPart); }
OSErr ReverseKeyboardFocus(WindowRef inWindow) { return moveFocus(inWindow, kControlFocusPrevPart); }

// --- The native window procedure ---------------------------------------------------------------------

LRESULT CALLBACK VDRControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  VDRControl *c = VDRGetControlFromHWND(hwnd);
  WNDPROC old = c ? c->oldProc : nullptr;
  if (!c || !old)
    return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_DESTROY:
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    VDRForgetControlWindow(hwnd);
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
  case WM_SETFOCUS:
  case WM_KILLFOCUS: {
    if (message == WM_SETFOCUS && c->window->focusControl && !VDRIsNativeControl(c->window->focusControl))
      (void)ClearKeyboardFocus(VDRWinRef(c->window));
    LRESULT result;
    {
      VDRNativeShowGuard shown(c);
      result = CallWindowProcA(old, hwnd, message, wParam, lParam);
    }
    if (message == WM_SETFOCUS)
      c->window->focusControl = c;
    else if (c->window->focusControl == c)
      c->window->focusControl = nullptr;
    return result;
  }
  case WM_SETCURSOR:
    return SendMessageA(VDRHwndOf(c->window), message, wParam, lParam);
  case WM_THEMECHANGED:
  case WM_SYSCOLORCHANGE:
  case WM_SETTINGCHANGE:
    VDRAppearanceChanged();
    break;
  case WM_PAINT:
    if (c->kind == kVDRKindScrollBar && !wParam) {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        VDRPaintScrollBar(c, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    break;
  case WM_KEYDOWN:
    if (c->kind == kVDRKindRadioButton &&
        (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN)) {
      bool up = wParam == VK_LEFT || wParam == VK_UP;
      (void)PostEvent(keyDown, uintptr_t(up ? 0x2600 : 0x2800));
      return 0;
    }
    break;
  case WM_CHAR:
    if (wParam == 9) {
      (void)PostEvent(keyDown, 0x3009); // the Tab key: the focus walk takes it
      return 0;
    }
    break;
  default:
    break;
  }
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_CHAR:
  case WM_DEADCHAR:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
  case WM_SYSCHAR:
  case WM_SYSDEADCHAR: {
    VDRNativeShowGuard shown(c);
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
  }
  default:
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
  }
}

VDRControl *VDRNotifyingControl(UINT message, WPARAM, LPARAM lParam) {
  if (!lParam)
    return nullptr;
  HWND from = message == WM_NOTIFY ? reinterpret_cast<const NMHDR *>(lParam)->hwndFrom
                                   : reinterpret_cast<HWND>(lParam);
  return VDRGetControlFromHWND(from);
}

int VDRNotificationCode(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    return HIWORD(wParam);
  case WM_NOTIFY:
    return int(reinterpret_cast<const NMHDR *>(lParam)->code);
  default:
    return LOWORD(wParam);
  }
}

EventTargetRef VDRGetControlEventTarget(VDRControl *control) {
  return control ? VDRTargetRef(&control->target) : nullptr;
}
