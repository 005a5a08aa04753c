// ToolTips.cpp - tooltip tables, the show timer and the one tooltip window, over the Carbon-level window layer.
//
// Where the tip lies on the screen and its default colours are each
// program's own (ToolTipsMac.cpp, win/adapt/ToolTipsWin.cpp).
//
// Divisions: the table and its tools; hit testing and the mouse; showing,
// drawing and hiding; removing.
#include "framework/draw/ToolTips.h"

#include "framework/draw/ToolTipsPrivate.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Panels.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"

#include <algorithm>
#include <cstring>

// A view's tools are packed one after another behind a header in a single handle and are found by
// walking from its start. A cursor message over a tool makes it the active one and arms a timer;
// if the tool is still armed when the timer fires, the one shared window is measured, placed and
// shown. The active table and index are global, so one tip at a time is waiting or visible,
// whichever view it belongs to. The armed field tells the two states apart: 1 while waiting, 0
// once shown or hidden. Closing hides the window and forgets the active tool, and must come before
// its table is freed.
CXWindow *gToolTipWindow = nullptr;
ToolTipTable gActiveToolTip = nullptr;
int16_t gActiveToolTipIndex = -1;
EventLoopTimerRef gToolTipTimerRef = nullptr;
EventLoopTimerUPP gToolTipTimerUPP = nullptr;

namespace {

constexpr int32_t kHeaderBytes = int32_t(sizeof(ToolTipTableRec));
constexpr double kShowDelay = 0.5;
constexpr int16_t kApplicationFont = 1;
constexpr int16_t kTipSize = 9;
constexpr int16_t kScreenMargin = 2;

// A tool's header fields: the tool (a wrapper or a Rect) in bytes 0-7, the
// value in 8-9, the kind in 10 and the view number in 11.
constexpr int kToolValue = 8;
constexpr int kToolKind = 10;
constexpr int kToolViewNumber = 11;

// The reference points into a relocatable block. Fetch it anew after anything that may resize or
// move the handle instead of keeping it.
ToolTipTableRec &rec(ToolTipTable table) { return **table; }

ToolTipTable tableOf(View view) { return view ? static_cast<ToolTipTable>((*view)->tooltips) : nullptr; }

ControlWrapper toolWrapper(const uint8_t *tool) {
  // The same bytes hold either a pointer or a Rect, so they are copied out and not read through a
  // cast pointer.
  ControlWrapper w;
  std::memcpy(&w, tool, sizeof w);
  return w;
}

Rect toolRect(const uint8_t *tool) {
  Rect r;
  std::memcpy(&r, tool, sizeof r);
  return r;
}

const char *toolText(const uint8_t *tool) { return reinterpret_cast<const char *>(tool + kToolHeaderBytes); }

// The right and bottom edges lie outside, so an empty rect contains no point. Hidden controls rely
// on this to be missed by the hit test.
bool contains(const Rect &r, Point p) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

// Whether the tooltip window is there. It lives for the program, but a
// reset of every window (between tests) destroys it with the others: a
// record that is no longer live, or no longer the tooltip's, is forgotten.
bool haveToolTipWindow() {
  // Liveness is tested first, so messageProc is read only from a record that still exists.
  if (gToolTipWindow && !(CXIsLiveWindow(gToolTipWindow) && gToolTipWindow->messageProc == ToolTipMsgProc))
    gToolTipWindow = nullptr;
  return gToolTipWindow != nullptr;
}

bool createToolTipWindow() {
  if (haveToolTipWindow())
    return true;
  // These bounds only serve to create the window; PlaceToolTipWindow is given the real ones before
  // each showing.
  const Rect bounds = {0, 0, 20, 40};
  return CXCreateNewWindow(kHelpWindowClass, 0, &bounds, nullptr, kCXWindowTooltipLike, ToolTipMsgProc,
                           &gToolTipWindow) == noErr &&
         gToolTipWindow;
}

// The text of a tool, from the hook or the tool itself, into 256 bytes.
void textOf(ToolTipTable table, int16_t index, char text[256]) {
  // With no answer from the hook and no such tool the text stays empty, which CXShowToolTip takes
  // as nothing to show.
  text[0] = 0;
  if (CallToolTipHook(table, index, kToolTipHookText, text) == kToolTipHandled) {
    // The hook may have filled the whole buffer without ending the string.
    text[255] = 0;
    return;
  }
  if (const uint8_t *tool = GetToolTipToolPtr(table, index)) {
    std::strncpy(text, toolText(tool), 255);
    text[255] = 0;
  }
}

void armTimer(ToolTipTable table) {
  if (!gToolTipTimerUPP)
    gToolTipTimerUPP = NewEventLoopTimerUPP(ServiceToolTipTimer);
  // A timer still pending is pushed back by the full delay instead of a second one being
  // installed. The interval of 0 below makes a new timer fire once.
  if (gToolTipTimerRef)
    (void)SetEventLoopTimerNextFireTime(gToolTipTimerRef, rec(table).delay);
  else if (InstallEventLoopTimer(GetMainEventLoop(), rec(table).delay, 0, gToolTipTimerUPP, nullptr,
                                 &gToolTipTimerRef) != noErr)
    gToolTipTimerRef = nullptr;
  rec(table).armed = 1;
}

} // namespace

// --- The table and its tools ----------------------------------------------------------------------

int32_t CalcToolTipToolSize(const char *text) {
  const int32_t length = text ? int32_t(std::min<size_t>(std::strlen(text), kToolTextLimit)) : 0;
  // The 2 leaves room for the ending zero and rounds up to an even size: "abc" takes (3 + 2) & ~1
  // = 4 bytes, "abcd" takes 6, and no text takes 2.
  return kToolHeaderBytes + ((length + 2) & ~1);
}

int32_t CalcToolTipToolOffset(ToolTipTable table, int16_t index) {
  if (!table || index < 0 || index >= rec(table).count)
    return -1;
  int32_t at = kHeaderBytes;
  // Each step measures the stored text to find the next tool, so a text can't be changed in place
  // to one of another length class without breaking the offsets behind it.
  for (int16_t k = 0; k < index; ++k)
    at += CalcToolTipToolSize(toolText(reinterpret_cast<const uint8_t *>(*table) + at));
  return at;
}

uint8_t *GetToolTipToolPtr(ToolTipTable table, int16_t index) {
  const int32_t at = CalcToolTipToolOffset(table, index);
  // The pointer holds only until the handle is resized or moved.
  return at < 0 ? nullptr : reinterpret_cast<uint8_t *>(*table) + at;
}

int16_t CXGetControlsToolTip(View view, ControlWrapper wrapper) {
  ToolTipTable table = tableOf(view);
  if (!table || !wrapper)
    return -1;
  for (int16_t k = 0; k < rec(table).count; ++k) {
    const uint8_t *tool = GetToolTipToolPtr(table, k);
    // The kind is tested first because the same bytes of another kind of tool are part of a Rect.
    if (tool[kToolKind] == kToolControl && toolWrapper(tool) == wrapper)
      return k;
  }
  return -1;
}

int16_t CXAddViewToolTip(View view, uint8_t viewNumber, uint8_t kind, const void *toolOrRect, uint16_t value,
                         const char *text) {
  if (!view)
    return -1;
  if (kind == kToolControl) {
    // A control has one tool per view. Adding it again answers the existing index and leaves the
    // old text and value as they are.
    if (int16_t existing = CXGetControlsToolTip(view, static_cast<ControlWrapper>(const_cast<void *>(toolOrRect)));
        existing >= 0)
      return existing;
    viewNumber = kToolMainPane;
  }
  ToolTipTable table = tableOf(view);
  if (!table) {
    // The window comes before the table, so a failure here leaves the view without a table.
    if (!createToolTipWindow())
      return -1;
    table = reinterpret_cast<ToolTipTable>(AllocHandleClear(nullptr, kHeaderBytes));
    if (!table)
      return -1;
    rec(table).view = view;
    rec(table).delay = kShowDelay;
    rec(table).family = kApplicationFont;
    rec(table).size = kTipSize;
    (*view)->tooltips = table;
  }
  // Texts are kept to what the 256-byte buffers of showing and drawing hold.
  const int32_t length = text ? int32_t(std::min<size_t>(std::strlen(text), kToolTextLimit)) : 0;
  const int32_t size = CalcToolTipToolSize(text);
  // The old size is where the new tool begins, so it has to be read before the handle grows.
  const int32_t at = SizeOfHandle(reinterpret_cast<Handle>(table));
  if (!AppendHandle(reinterpret_cast<Handle>(table), nullptr, size))
    return -1;
  // Growing the handle may have moved it, so the address is worked out only now.
  uint8_t *tool = reinterpret_cast<uint8_t *>(*table) + at;
  // The zeros also end the string, since the text is copied without its ending zero and
  // CalcToolTipToolSize depends on finding one.
  std::memset(tool, 0, size_t(size));
  // For a control the pointer itself is stored; for other kinds the Rect it points to is copied.
  if (kind == kToolControl)
    std::memcpy(tool, &toolOrRect, sizeof toolOrRect);
  else if (toolOrRect)
    std::memcpy(tool, toolOrRect, sizeof(Rect));
  std::memcpy(tool + kToolValue, &value, 2);
  tool[kToolKind] = kind;
  tool[kToolViewNumber] = viewNumber;
  if (length)
    std::memcpy(tool + kToolHeaderBytes, text, size_t(length));
  // The count goes up last, so the old count is the new tool's index and walks don't reach the
  // tool until it is filled in.
  return rec(table).count++;
}

void GetToolTipToolRect(ToolTipTable table, int16_t index, Rect *outRect) {
  *outRect = Rect{};
  const uint8_t *tool = GetToolTipToolPtr(table, index);
  if (!tool)
    return;
  if (tool[kToolKind] != kToolControl) {
    *outRect = toolRect(tool);
    return;
  }
  // A control's bounds are asked for at each call and not stored, so the tool follows a control
  // that moves. A hidden one leaves the rect empty.
  ControlWrapper w = toolWrapper(tool);
  if (w && IsControlVisible(w->control))
    *outRect = ControlBoundsOf(w);
}

int8_t GetToolTipToolViewNumber(ToolTipTable table, int16_t index) {
  const uint8_t *tool = GetToolTipToolPtr(table, index);
  return tool ? int8_t(tool[kToolViewNumber]) : int8_t(-1);
}

uint32_t CallToolTipHook(ToolTipTable table, int16_t index, int16_t code, void *out) {
  if (!table || !rec(table).hook)
    return 0;
  return rec(table).hook(table, index, code, out);
}

void GetToolTipColor(ToolTipTable table, int16_t index, uint8_t isText, RGBColor *outColor) {
  if (CallToolTipHook(table, index, isText ? kToolTipHookTextColor : kToolTipHookBackColor, outColor) ==
      kToolTipHandled)
    return;
  GetDefaultToolTipColor(isText, outColor);
}

// --- Hit testing and the mouse ---------------------------------------------------------------------------

int16_t CXHitTestToolTip(ToolTipTable table, int16_t pane, Point padPoint) {
  if (!table)
    return -1;
  // The first match wins, so where tools overlap the one added earlier is answered.
  for (int16_t k = 0; k < rec(table).count; ++k) {
    if (pane != kVXAnyPane && GetToolTipToolViewNumber(table, k) != int8_t(pane))
      continue;
    Rect r;
    GetToolTipToolRect(table, k, &r);
    if (contains(r, padPoint))
      return k;
  }
  return -1;
}

namespace {

// The cursor message's pane and its point in that pane's pad coordinates.
bool padPointOf(View view, const CXMessage *message, int16_t *pane, Point *pad) {
  const auto *container = reinterpret_cast<const CXContainer *>(message->message);
  if (!container)
    return false;
  *pane = container->altView;
  Pane p = GetThePaneList(view, *pane);
  if (!p)
    return false;
  // Pad coordinates are 32 bits wide and a Point holds 16, so they are clamped below: 40000
  // becomes 32767 and does not wrap to a negative value.
  Point32 pad32{};
  CXLocalToPanesPad(p, {int16_t(container->v), int16_t(container->h)}, nullptr, nullptr, &pad32);
  *pad = {int16_t(std::clamp<int32_t>(pad32.v, -32768, 32767)), int16_t(std::clamp<int32_t>(pad32.h, -32768, 32767))};
  return true;
}

Point gLastToolTipMouse = {-32768, -32768}; // where the last entry check saw the mouse

} // namespace

void CXEnterToolTipCursorMsg(View view, CXMessage *message) {
  ToolTipTable table = tableOf(view);
  if (!table || !message)
    return;
  int16_t pane = 0;
  Point pad{};
  if (!padPointOf(view, message, &pane, &pad))
    return;
  const int16_t hit = CXHitTestToolTip(table, pane, pad);
  // Only real movement may restart the delay. Otherwise repeated messages from a resting mouse
  // would keep pushing the timer back and the tip would not appear.
  const bool moved = pad.v != gLastToolTipMouse.v || pad.h != gLastToolTipMouse.h;
  gLastToolTipMouse = pad;
  // A hit takes effect only when no tool is active; moving straight to another tool needs
  // CXExitToolTipCursorMsg to close the old one first.
  if (!gActiveToolTip) {
    if (hit < 0)
      return;
    gActiveToolTip = table;
    gActiveToolTipIndex = hit;
    armTimer(table);
    return;
  }
  // Once the tip is shown armed is 0, so moving about inside the tool does not start the timer
  // again.
  if (gActiveToolTip == table && hit == gActiveToolTipIndex && moved && rec(table).armed)
    armTimer(table);
}

void CXExitToolTipCursorMsg(CXMessage *message) {
  if (!gActiveToolTip)
    return;
  const auto *container = message ? reinterpret_cast<const CXContainer *>(message->message) : nullptr;
  ToolTipTable table = gActiveToolTip;
  View view = rec(table).view;
  bool stays = false;
  // The tip stays only if the mouse is in the same view, the same pane and still inside the tool's
  // rect. A null message fails the test and closes it.
  if (container && container->panel && (*container->panel)->view == view &&
      int8_t(container->altView) == GetToolTipToolViewNumber(table, gActiveToolTipIndex)) {
    int16_t pane = 0;
    Point pad{};
    Rect r;
    GetToolTipToolRect(table, gActiveToolTipIndex, &r);
    stays = padPointOf(view, message, &pane, &pad) && contains(r, pad);
  }
  if (!stays)
    CXCloseToolTip();
}

void ServiceToolTipTimer(EventLoopTimerRef timer, void *) {
  if (timer)
    (void)RemoveEventLoopTimer(timer);
  // Forgetting the removed timer makes armTimer install a new one next time instead of setting the
  // fire time of a dead one.
  if (timer == gToolTipTimerRef)
    gToolTipTimerRef = nullptr;
  // Hiding clears armed but does not stop the timer, so a late firing for a closed tool ends here
  // without showing anything.
  if (gActiveToolTip && gActiveToolTipIndex >= 0 && rec(gActiveToolTip).armed)
    CXShowToolTip(gActiveToolTip, gActiveToolTipIndex);
}

// --- Showing, drawing and hiding ---------------------------------------------------------------------------

namespace {

void useTableFont(ToolTipTable table) {
  TextFont(rec(table).family);
  TextSize(rec(table).size);
  TextFace(rec(table).face);
}

// The tool's rect in screen coordinates, with its pane selected.
Rect globalToolRect(ToolTipTable table, int16_t index) {
  Rect r;
  GetToolTipToolRect(table, index, &r);
  View view = rec(table).view;
  Panel panel = (*view)->panel;
  // The pane has to be selected before the corners are converted from its pad coordinates.
  SetPanelView(panel, GetToolTipToolViewNumber(table, index));
  Point topLeft, bottomRight;
  CXPadToLocal(view, r.left, r.top, &topLeft);
  CXPadToLocal(view, r.right, r.bottom, &bottomRight);
  CXLocalToGlobal(&topLeft);
  CXLocalToGlobal(&bottomRight);
  ToolTipGlobalToScreen(&topLeft);
  ToolTipGlobalToScreen(&bottomRight);
  return Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

} // namespace

void CalcToolTipWindowRect(ToolTipTable table, int16_t index, const char *text, Rect *outRect) {
  // Measuring needs the tip window's port and the table's font, so the caller's focus is saved
  // here and restored at the end.
  CXSaveFocus();
  (void)FocusWindow(gToolTipWindow, nullptr);
  useTableFont(table);
  FontInfo metrics;
  GetFontInfo(&metrics);
  const int16_t width = TextWidth(text, 0, int16_t(std::strlen(text)));
  // Room for one line with a small border: ascent 9, descent 2 and a text 60 wide give a tip 13
  // high and 66 wide.
  Rect tip = {0, 0, int16_t(metrics.ascent + metrics.descent + 2), int16_t(width + 6)};
  Point place{};
  const uint32_t placement = CallToolTipHook(table, index, kToolTipHookPlacement, &place);
  switch (placement) {
  // Without a hook, or when it answers 0, the tip goes a little right of and below the mouse.
  case 0: {
    Point mouse;
    GetGlobalMouse(&mouse);
    mouse.h = int16_t(mouse.h + 14);
    mouse.v = int16_t(mouse.v + 8);
    ToolTipGlobalToScreen(&mouse);
    OffsetRect(&tip, mouse.h, mouse.v);
    break;
  }
  case kToolTipPlaceBelow:
  case kToolTipPlaceRight: {
    const Rect tool = globalToolRect(table, index);
    // Centres the tip on the tool in both directions: a tool from 100 to 200 and a tip 66 wide
    // give (300 - 66) / 2 = 117, so the tip spans 117 to 183. One direction is then replaced to
    // put it below or to the right.
    const int16_t h = int16_t((tool.left + tool.right - (tip.right - tip.left)) / 2);
    const int16_t v = int16_t((tool.top + tool.bottom - (tip.bottom - tip.top)) / 2);
    OffsetRect(&tip, h, v);
    if (placement == kToolTipPlaceBelow)
      OffsetRect(&tip, 0, int16_t(tool.bottom + 1 - tip.top));
    else
      OffsetRect(&tip, int16_t(tool.right + 1 - tip.left), 0);
    break;
  }
  case kToolTipPlaceAtPoint:
    // The point's v is the text's baseline: the top goes ascent + 1 above it, and ToolTipMsgProc
    // draws ascent + 1 below the top.
    OffsetRect(&tip, int16_t(place.h - 3), int16_t(place.v - metrics.ascent - 1));
    break;
  // Any other answer leaves the tip at the origin, from where the margins below move it onto the
  // screen.
  default:
    break;
  }
  // Makes room for the frame; ToolTipMsgProc shifts the text by the same pixel, and the two must
  // agree.
  if (kToolTipFramed)
    InsetRect(&tip, -1, -1);
  Rect screen;
  GetToolTipScreenBounds(&screen);
  if (tip.top < screen.top + kScreenMargin)
    OffsetRect(&tip, 0, int16_t(screen.top + kScreenMargin - tip.top));
  if (tip.left < kScreenMargin)
    OffsetRect(&tip, int16_t(kScreenMargin - tip.left), 0);
  // The right and bottom limits are applied last and win when a tip is too large. On a screen 1024
  // wide, a right edge at 1030 moves by 1022 - 1030 = -8.
  if (tip.right > screen.right - kScreenMargin)
    OffsetRect(&tip, int16_t(screen.right - kScreenMargin - tip.right), 0);
  if (tip.bottom > screen.bottom - kScreenMargin)
    OffsetRect(&tip, 0, int16_t(screen.bottom - kScreenMargin - tip.bottom));
  CXRestoreFocus();
  *outRect = tip;
}

void CXShowToolTip(ToolTipTable table, int16_t index) {
  if (!table || !haveToolTipWindow())
    return;
  if (gActiveToolTip && (gActiveToolTip != table || gActiveToolTipIndex != index))
    CXCloseToolTip();
  else if (gActiveToolTip == table && gActiveToolTipIndex == index && !rec(table).armed)
    return; // already shown
  // Set after the close above, which clears both.
  gActiveToolTip = table;
  gActiveToolTipIndex = index;
  // Disarming comes before the text check, so a tool with an empty text also counts as dealt with
  // and is not tried again while it stays active.
  rec(table).armed = 0;
  char text[256];
  textOf(table, index, text);
  if (!text[0])
    return;
  Rect tip;
  CalcToolTipWindowRect(table, index, text, &tip);
  WindowRef window = gToolTipWindow->window;
  // Sized and placed while still hidden, so the window does not appear first at its previous
  // position.
  PlaceToolTipWindow(window, &tip);
  BringToFront(window);
  ShowWindow(window);
}

void ToolTipMsgProc(CXWindow *window, CXMessage *message) {
  // The mouse has reached the tip itself, which closes it and uncovers what lies beneath.
  if (message->kind == kCXMsgCursor) {
    CXCloseToolTip();
    return;
  }
  if (message->kind != kCXMsgUpdate || !gActiveToolTip) {
    CXDefaultWindowMessage(window, message);
    return;
  }
  // The window keeps no text of its own; each update asks the active tool again for colours and
  // text.
  ToolTipTable table = gActiveToolTip;
  const int16_t index = gActiveToolTipIndex;
  RGBColor back, fore;
  GetToolTipColor(table, index, 0, &back);
  GetToolTipColor(table, index, 1, &fore);
  char text[256];
  textOf(table, index, text);
  CXSaveFocus();
  (void)FocusWindow(window, nullptr);
  // This must be the font CalcToolTipWindowRect measured with, or the text would not fit the
  // window.
  useTableFont(table);
  FontInfo metrics;
  GetFontInfo(&metrics);
  Rect bounds;
  GetPortBounds(window->port, &bounds);
  RGBBackColor(&back);
  EraseRect(&bounds);
  MoveTo(2, int16_t(metrics.ascent + 1));
  if (kToolTipFramed) {
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    FrameRect(&bounds);
    Move(1, 1);
  }
  RGBForeColor(&fore);
  DrawText(text, 0, int16_t(std::strlen(text)));
  CXRestoreFocus();
}

void CXHideToolTip(uint8_t waitForUpdates) {
  // Disarmed even when there is no window, so a pending timer does not show the tip after all. The
  // tool stays active until CXCloseToolTip forgets it.
  if (gActiveToolTip)
    rec(gActiveToolTip).armed = 0;
  if (!haveToolTipWindow())
    return;
  // Read before hiding, because waiting for updates makes sense only if a visible window was taken
  // away.
  const bool wasVisible = IsWindowVisible(gToolTipWindow->window);
  HideWindow(gToolTipWindow->window);
  if (wasVisible && waitForUpdates)
    CXWaitUpdateWindows();
}

void CXCloseToolTip() {
  if (!gActiveToolTip)
    return;
  // Hiding comes first because it needs the active table in order to disarm it.
  CXHideToolTip(0);
  gActiveToolTip = nullptr;
  gActiveToolTipIndex = -1;
}

// --- Removing ---------------------------------------------------------------------------------------------------

void CXRemoveToolTipTool(ToolTipTable table, int16_t index) {
  const int32_t at = CalcToolTipToolOffset(table, index);
  if (at < 0)
    return;
  // Measured while the tool is still in the handle; afterwards these bytes belong to the next one.
  const int32_t size = CalcToolTipToolSize(toolText(reinterpret_cast<const uint8_t *>(*table) + at));
  // Later tools move down by one, so an active index behind the removed one follows: with 3
  // active, removing 1 leaves 2 active.
  if (gActiveToolTip == table && gActiveToolTipIndex == index)
    CXCloseToolTip();
  else if (gActiveToolTip == table && gActiveToolTipIndex > index)
    --gActiveToolTipIndex;
  (void)DeleteFromHandle(reinterpret_cast<Handle>(table), at, size);
  --rec(table).count;
}

void CXRemoveViewControlToolTip(View view, ControlWrapper wrapper) {
  const int16_t index = CXGetControlsToolTip(view, wrapper);
  if (index < 0)
    return;
  ToolTipTable table = tableOf(view);
  CXRemoveToolTipTool(table, index);
  // The last tool takes the table with it, so the table pointer must not be used after this.
  if (rec(table).count == 0)
    CXDestroyViewsToolTips(view);
}

void CXDestroyViewsToolTips(View view) {
  ToolTipTable table = tableOf(view);
  if (!table)
    return;
  // Closing reads the active table's record, so it has to happen before the handle is freed.
  if (gActiveToolTip == table)
    CXCloseToolTip();
  (*view)->tooltips = nullptr;
  MemFree(reinterpret_cast<Handle>(table));
}
