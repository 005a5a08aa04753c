// ListBox.cpp - list box controls: the info and the list window, the control definition, the list window's events and the list's hook.
//
// Divisions: the info and its items; the control definition; the list
// window's events; the hook; creation. What the platforms draw differently
// (colours, row metrics, rows and ticks) is in ListBoxMac.cpp and the
// Windows form.
#include "framework/draw/ListBox.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextMeasure.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/VXEvents.h"

#include "foundation/Memory.h"

#include "carbon/Appearance.h"
#include "carbon/MacMemory.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"

#include <cctype>
#include <cstring>

namespace {

// Joins a Control Manager control to a child list window, so that a list view can act as a list
// box. One ListBoxInfo is shared by both: the control's data handle stores a pointer to it, and
// the window carries it as class info. Focus messages go from the control to the window as events,
// while the list's own control events go back to the control's window. Either side may disappear
// first, so each clears the other's link to it. Rows, clicks and type selection pass through the
// hook, which works on copies of the items.
constexpr int32_t kTextsSize = 128;          // the string block's first room
constexpr int16_t kFirstCellHeight = 16;      // until the style sets it
constexpr OSStatus kDataNotSupported = -30581;
constexpr uint32_t kListBoxPanelFlags = 0x1200; // a content child with the list-box frame
constexpr uint8_t kFramedStyle = 4;           // the child's frame: the theme list-box frame
constexpr VXColor kWhite = 0x0BFFFFFF;

ListBoxInfo *infoOfWindow(VXWindow *window) {
  return reinterpret_cast<ListBoxInfo *>(VXGetWindowClassInfo(window, kListBoxTag));
}

// The handle holds a pointer to the info, not the info itself. The result is null before
// SetupListBoxControl stores the pointer and after it has been cleared, so callers have to test
// it.
ListBoxInfo *infoOfControl(ControlRef control) {
  Handle data = GetControlDataHandle(control);
  if (!data || !*data)
    return nullptr;
  ListBoxInfo *info = nullptr;
  std::memcpy(&info, *data, sizeof info);
  return info;
}

VXWindow *listWindowOf(const ListBoxInfo *info) { return info->header.window; }

// Features by option: read-only lists and tick lists never take the focus.
UInt32 featuresOf(const ListBoxInfo *info) {
  // A control without info reports all features, which covers questions asked before the setup has
  // stored the pointer.
  constexpr UInt32 kAll = kControlSupportsFocus | kControlSupportsDataAccess | kControlGetsFocusOnClick;
  if (!info)
    return kAll;
  if (info->options & (kListBoxReadOnly | kListBoxTickList))
    return kControlSupportsDataAccess;
  if (info->options & kListBoxFocusNotOnClick)
    return kControlSupportsFocus | kControlSupportsDataAccess;
  return kAll;
}

// Compares ignoring case, as bytes: < 0, 0 or > 0.
int compareIgnoringCase(const char *a, const char *b) {
  for (;; ++a, ++b) {
    // The unsigned casts are needed because tolower is undefined for negative values other than
    // EOF. The loop ends at the first difference or at a common end: "Ab" against "abc" gives 0 -
    // 99, so the shorter text sorts first.
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y || !x)
      return x - y;
  }
}

// The first enabled item whose text sorts at or after the prefix; -1 none.
int32_t typeSelectMatch(VXWindow *window, ListBoxInfo *info, const char *prefix) {
  // Gives a useful answer only if the items are sorted. With "Apple" and "Cherry", the prefix "b"
  // passes over "Apple" and stops at "Cherry", index 1; an item that merely starts with the prefix
  // also compares as greater and matches.
  int32_t count = VXCountListViewItems(window);
  for (int32_t k = 0; k < count; ++k) {
    ListBoxItem item;
    if (!VXGetListViewItemData(window, k, &item) || (item.state & kListItemDisabled))
      continue;
    char text[256];
    (void)ExtractStringSpec(item.text, info->texts, text, sizeof text);
    if (compareIgnoringCase(text, prefix) >= 0)
      return k;
  }
  return -1;
}

// The platform's next tick of a click in a tick list.
uint8_t nextTick(uint8_t tick, uint32_t options) {
  // A cycling list goes first, second, third and back to first. A tick outside the cycle, such as
  // an empty one, enters at the first.
  if (options & kListBoxTickCycle) {
    if (tick == ListBoxTick(kTickCycleFirst))
      return ListBoxTick(kTickCycleSecond);
    if (tick == ListBoxTick(kTickCycleSecond))
      return ListBoxTick(kTickCycleThird);
    return ListBoxTick(kTickCycleFirst);
  }
  return ListBoxClickTick(tick, options);
}

} // namespace

// --- The tick strip -------------------------------------------------------------------------------

const uint8_t *ListBoxTickStrip() {
  // The strip is loaded once and kept for the life of the program. After a failed load the answer
  // is null, and the next call tries again.
  static uint8_t strip[kTickSize * kTickStripRowBytes];
  static bool loaded = false;
  if (!loaded)
    loaded = LoadListBoxTickStrip(strip);
  return loaded ? strip : nullptr;
}

// Paints one tile of a one-bit strip in the current fore colour. Tiles count from 1 and lie side
// by side, and clear bits leave the background as it is.
void DrawListBoxTile(int tile, int16_t left, int16_t top) {
  const uint8_t *strip = ListBoxTickStrip();
  if (!strip || tile < 1 || tile > kTickTiles)
    return;
  for (int row = 0; row < kTickSize; ++row) {
    const uint8_t *bits = strip + row * kTickStripRowBytes;
    int x = (tile - 1) * kTickSize;
    for (int h = 0; h < kTickSize;) {
      // Bits run from the left, highest first: position 10 of a row is byte 1, shifted right by 5.
      auto ink = [&](int k) { return (bits[(x + k) / 8] >> (7 - (x + k) % 8)) & 1; };
      if (!ink(h)) {
        ++h;
        continue;
      }
      // Neighbouring set bits are joined into one rectangle per run, which saves drawing calls.
      // The test against kTickSize comes first, so a run stops at the tile's edge and does not
      // continue into the next tile.
      int end = h;
      while (end < kTickSize && ink(end))
        ++end;
      Rect run = {int16_t(top + row), int16_t(left + h), int16_t(top + row + 1), int16_t(left + end)};
      VXRectDispatch(&run, kVXVerbPaint);
      h = end;
    }
  }
}

// --- Rows -------------------------------------------------------------------------------------------

void DrawListBoxItem(ListBoxInfo *info, ListViewHookRecord *record, bool highlight) {
  // The row is drawn from a copy of the item. The fore colour and text style are saved on entry
  // and put back at the end, so each row starts from the same drawing state.
  ListBoxItem item;
  std::memcpy(&item, record->data, sizeof item);
  const ListBoxLook look = ListBoxPlatformLook();
  const Rect cell = record->rect;
  TextStyle *saved = VXPreserveTextStyle();
  VXSetTextStyle(info->style);
  TextStyleMetrics m;
  GetStyleMetrics(info->style, &m);
  const int16_t baseline = int16_t(cell.top + m.ascent + look.baselineDrop);
  // A lone item with a tick is indented even in a list without a tick column, so that its text
  // does not run under the tick.
  const bool tickColumn = (info->options & (kListBoxTickColumn | kListBoxTickList)) || item.tick;
  const int16_t x = int16_t(tickColumn ? info->tickWidth + 4 : 4);
  const bool dimmed = item.state & (kListItemDisabled | kListItemSeparator);
  const bool selected = record->selected;
  const VXColor fore = VXGetForeColor();
  // An item's own colour wins over the selection's text colour. Theme menu rows replace both
  // further down.
  VXColor text = (item.state & kListItemOwnColor) ? item.color : selected ? info->hiliteTextColor : info->textColor;

  if (look.themeMenuRows && (info->options & kListBoxThemeMenuRows)) {
    VXSetForeColor(kWhite);
    VXRectDispatch(&cell, kVXVerbPaint);
    Rect row = cell;
    // A negative inset grows the row by one unit above and below: a cell from 16 to 32 is drawn as
    // 15 to 33.
    InsetRect(&row, 0, -1);
    ThemeMenuState state = dimmed ? kThemeMenuDisabled : selected ? kThemeMenuSelected : kThemeMenuActive;
    (void)DrawThemeMenuItem(&row, &row, row.top, row.bottom, state, kThemeMenuItemPlain, nullptr, 0);
    ThemeTextColor color = dimmed ? kThemeTextColorMenuItemDisabled
                                  : selected ? kThemeTextColorMenuItemSelected : kThemeTextColorMenuItemActive;
    (void)SetThemeTextColor(color, 32, true);
    // The theme sets its text colour directly in the port, so it is read back here; otherwise the
    // common code below would overwrite it with the list's colour.
    text = VXGetForeColor();
  } else if (selected) {
    VXSetForeColor(info->hiliteColor);
    VXRectDispatch(&cell, kVXVerbPaint);
  } else if (highlight || record->second.eraseFirst) {
    VXSetForeColor(kWhite);
    VXRectDispatch(&cell, kVXVerbPaint);
  }
  VXSetForeColor(text);
  if (dimmed)
    (void)VXSetTextMode(look.greyTextMode);
  if (item.state & kListItemSeparator) {
    // A separator is a line at half the cell's height, and its text is not drawn.
    int16_t middle = int16_t((cell.top + cell.bottom) / 2);
    VXDrawSeparator(cell.left, middle, cell.right, middle, true);
  } else {
    // The text is truncated in a local buffer, so the stored string stays whole. The width leaves
    // 4 at the right: a cell 200 wide with a tick width of 14 starts its text at 18 and has 178
    // for it.
    char buffer[256];
    (void)ExtractStringSpec(item.text, info->texts, buffer, sizeof buffer);
    (void)VXTruncString(buffer, int16_t(cell.right - cell.left - x - 4), truncEnd);
    VXMoveTo(cell.left + x, baseline);
    VXDrawText(buffer, int16_t(std::strlen(buffer)));
  }
  if (item.tick)
    DrawListBoxTick(info, item, cell, baseline, dimmed, selected);
  (void)VXSetTextMode(1);
  VXSetForeColor(fore);
  VXRestoreTextStyle(saved);
}

// --- The info and its items ---------------------------------------------------------------------

ListBoxInfo *GetListBoxInfoFromControl(ControlWrapper control) {
  VXWindow *list = GetListBoxControlWindow(control);
  return list ? infoOfWindow(list) : nullptr;
}

// Fills an item for the caller to insert; the list itself is not changed. False means that the
// control has no list or that the text could not be stored, and out must then not be used.
bool BuildListBoxItem(ControlWrapper control, const char *text, int16_t tick, int16_t state,
                      int32_t value, ListBoxItem *out) {
  *out = ListBoxItem{};
  ListBoxInfo *info = GetListBoxInfoFromControl(control);
  if (!info)
    return false;
  if (!text)
    text = "";
  // Empty text is not stored and leaves the text field at 0. For other text a 0 from the string
  // block means failure.
  if (*text) {
    out->text = OverlayStringBlock(info->texts, text, int32_t(std::strlen(text)), nullptr);
    if (!out->text)
      return false;
  }
  // A negative tick means none. A state that is negative or 255 asks for the default, which
  // depends on whether the list has a tick column.
  out->tick = tick < 0 ? 0 : uint8_t(tick);
  if (state < 0 || state == 255)
    out->state = (info->options & kListBoxTickColumn) ? kListItemDefaultSet : 0;
  else
    out->state = uint8_t(state);
  // The text alone decides about separators: "-" sets the bit, and other text clears it even if
  // the caller's state contained it.
  if (std::strcmp(text, "-") == 0)
    out->state |= kListItemSeparator;
  else
    out->state &= uint8_t(~kListItemSeparator);
  out->value = value;
  return true;
}

void SetListBoxFontStyle(ControlWrapper control, const TextStyle *style) {
  ListBoxInfo *info = GetListBoxInfoFromControl(control);
  if (!info)
    return;
  VXWindow *window = VXGetControlWindow(control);
  TextStyle *scratch = nullptr;
  // The style is looked for in order: the caller's, then that of the window holding the control,
  // then the theme's system style built in a scratch style.
  if (!style && window && window->textStyle)
    style = window->textStyle;
  if (!style) {
    scratch = GetScratchStyle();
    if (!scratch)
      return;
    style = SetupDefaultStyle(scratch, kStyleThemeSystem);
  }
  InstallStyleInStyle(style, info->style, kStylePartFont | kStylePartSize | kStylePartFace);
  // Released only after the style has been copied into the info, because style may point at the
  // scratch.
  if (scratch)
    ReleaseScratchStyle(scratch);
  TextStyleMetrics m;
  GetStyleMetrics(info->style, &m);
  VXWindow *list = listWindowOf(info);
  // The width is measured in the list's own window with the new style set, and both the window and
  // the style are put back afterwards.
  VXWindow *previous = VXSetWindow(list);
  TextStyle *saved = VXPreserveTextStyle();
  VXSetTextStyle(info->style);
  info->tickWidth = int16_t(VXMeasureText("W  ", 3, false) - 2);
  VXRestoreTextStyle(saved);
  (void)VXSetWindow(previous);
  // The row height follows from the font. With ascent 12, descent 3, leading 1 and no extra height
  // the cells become 16 high.
  VXSetListViewCellHeight(list, int16_t(m.ascent + m.descent + m.leading + ListBoxPlatformLook().extraRowHeight));
}

void DrawListBoxFocusRing(ControlWrapper control, bool on) {
  ListBoxInfo *info = GetListBoxInfoFromControl(control);
  if (!info || (info->options & kListBoxNoFocusRing))
    return;
  // The ring is drawn around the whole control, not the list window, so the control's drawing
  // focus is set first and restored whether or not that succeeded.
  Rect ring = ControlBoundsOf(control);
  if (CXSetControlFocus(control))
    (void)DrawThemeFocusRect(&ring, on);
  CXRestoreFocus();
}

// --- The control definition ---------------------------------------------------------------------

SInt32 ListBoxControlDefProc(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t parameter) {
  switch (message) {
  case initCntl:
    // The handle starts cleared, so infoOfControl answers null until the setup stores the pointer.
    SetControlDataHandle(control, NewHandleClear(sizeof(ListBoxInfo *)));
    return 0;
  case dispCntl:
    if (Handle data = GetControlDataHandle(control)) {
      // The list window may outlive the control. Clearing the back pointer makes its later events
      // skip the control, and it has to be done before the handle with the pointer is disposed.
      if (ListBoxInfo *info = infoOfControl(control))
        info->control = nullptr;
      DisposeHandle(data);
      SetControlDataHandle(control, nullptr);
    }
    return 0;
  case calcCntlRgn:
  case calcThumbRgn:
    if (parameter)
      SetEmptyRgn(reinterpret_cast<RgnHandle>(parameter));
    return 0;
  case kControlMsgFocus: {
    ListBoxInfo *info = infoOfControl(control);
    ControlRef focused = nullptr;
    (void)GetKeyboardFocus(GetControlOwner(control), &focused);
    // Read-only lists and tick lists never take the focus.
    bool canFocus = featuresOf(info) & kControlSupportsFocus;
    // The list accepts focus only if it does not have it yet. A further focus message while it is
    // focused answers 0, which gives the focus up and lets it move on.
    ControlPartCode part =
        canFocus && parameter != kControlFocusNoPart && focused != control ? kControlListBoxPart : 0;
    if (info && listWindowOf(info)) {
      VXWindow *list = listWindowOf(info);
      // A port with a negative pen visibility is hidden, so the list is told of the change only
      // when it can be drawn.
      if (GetPortPenVisibility(VXGetWindowPort(list)) >= 0) {
        FocusGuard keep;
        VXEvent event = {};
        event.kind = kVXEventFocus;
        // ListBoxEventHandler answers this event by drawing or removing the focus ring.
        event.focus.gaining = part == kControlListBoxPart;
        (void)DispatchEvent(list, &event);
      }
    }
    return part;
  }
  case kControlMsgGetFeatures:
    return SInt32(featuresOf(infoOfControl(control)));
  case kControlMsgSetData: {
    auto *rec = reinterpret_cast<ControlDataAccessRec *>(parameter);
    Handle data = GetControlDataHandle(control);
    if (!rec || rec->tag != kControlListBoxListHandleTag || !data || !rec->dataPtr ||
        rec->size < Size(sizeof(ListBoxInfo *)))
      return kDataNotSupported;
    // Copies the pointer that dataPtr refers to, never the info behind it. Storing a null pointer
    // is how the link is cut.
    std::memcpy(*data, rec->dataPtr, sizeof(ListBoxInfo *));
    return 0;
  }
  case kControlMsgGetData:
    return kDataNotSupported;
  case kControlMsgTestNewMsgSupport:
    return kControlSupportsNewMessages;
  default:
    return 0;
  }
}

// --- The list window's events ---------------------------------------------------------------------

uint8_t ListBoxEventHandler(VXWindow *window, VXEvent *event) {
  ListBoxInfo *info = infoOfWindow(window);
  switch (event->kind) {
  case kVXEventCreate:
    // The creator passed the info as user data. Attaching it as class info here lets infoOfWindow
    // find it for all later events and for the hook.
    info = static_cast<ListBoxInfo *>(window->userData);
    if (!info)
      return 0;
    window->windowClass = kListBoxWindowClass;
    VXSetWindowClassInfo(window, &info->header, kListBoxTag);
    (void)CXSetAntiAliasText(VXGetWindowPort(window), 1);
    return 0;
  case kVXEventDestroy:
    if (!info)
      return 0;
    // The contents go before the class info that leads to them. A control that still exists loses
    // its window property and its data pointer, so its later messages find no info.
    DestroyStringBlock(info->texts);
    info->texts = nullptr;
    DestroyTextStyle(info->style);
    info->style = nullptr;
    if (ControlWrapper control = info->control) {
      CXRemoveControlProperty(control, kTagListBoxWindow);
      ListBoxInfo *none = nullptr;
      (void)SetControlData(control->control, kControlEntireControl, kControlListBoxListHandleTag, sizeof none,
                           &none);
    }
    VXDestroyWindowClassInfo(window, kListBoxTag);
    return 0;
  case kVXEventFocus:
    if (info && info->control)
      DrawListBoxFocusRing(info->control, event->focus.gaining);
    return 0;
  case kVXEventMouseDown:
  case kVXEventDoubleClick:
    if (info && info->control && !(info->options & (kListBoxReadOnly | kListBoxTickList)) &&
        (featuresOf(info) & kControlGetsFocusOnClick)) {
      // Moving the focus can run client code that closes this window. The id is taken first and
      // looked up afterwards, and if the window is gone the click ends here and does not reach the
      // list.
      int32_t id = window->id;
      (void)VXSetFocusItem(VXGetControlWindow(info->control), ItemIdOf(info->control));
      if (VXGetWindowFromId(id) != window)
        return 1;
    }
    return 0; // the click goes on to the list
  case kVXEventControl:
    // Only events of item 0 are passed on. They are sent again in the name of the control, in the
    // window that holds it, so the client sees the list box and not the inner window.
    if (!info || !info->control || event->control.item != 0)
      return 0;
    SendControlEvent(VXGetControlWindow(info->control), info->control, event->control.data[0], 0);
    return 1;
  default:
    return 0;
  }
}

// --- The hook ---------------------------------------------------------------------------------------------

int32_t ListBoxHookProc(VXWindow *window, int16_t message, ListViewHookRecord *record) {
  ListBoxInfo *info = infoOfWindow(window);
  if (!info)
    return 0;
  switch (message) {
  case kListMsgDraw:
  case kListMsgHighlight:
    if (record->data)
      DrawListBoxItem(info, record, message == kListMsgHighlight);
    return 0;
  case kListMsgClick: {
    // Kept from the list altogether, so a click in a read-only list does not change the selection.
    if (info->options & kListBoxReadOnly)
      return kListHandled;
    if (record->item < 0 || !record->data)
      return 0;
    ListBoxItem item;
    std::memcpy(&item, record->data, sizeof item);
    if (item.state & kListItemDisabled)
      return kListHandled;
    // In an ordinary list the answer 0 leaves the click to the list view, which handles the
    // selection itself.
    if (!(info->options & kListBoxTickList))
      return 0;
    item.tick = nextTick(item.tick, info->options);
    // The item is a copy, so the new tick takes effect only when it is written back. The answer
    // then reports the click without letting it go on to select the row.
    VXSetListViewItemData(window, record->item, &item);
    return kListNotifyAndStop;
  }
  case kListMsgTypeSelect:
    if (!(info->options & kListBoxTypeSelect) || (info->options & kListBoxReadOnly) || !record->text)
      return 0;
    record->item = typeSelectMatch(window, info, record->text);
    // When no item sorts at or after the typed text, the choice falls back to row 0.
    if (record->item < 0)
      record->item = 0;
    return 1;
  default:
    return 0;
  }
}

// --- Creation ------------------------------------------------------------------------------------------

bool SetupListBoxControl(ControlWrapper control, uint32_t listFlags) {
  VXWindow *parent = VXGetControlWindow(control);
  if (!parent)
    return false;
  auto *info = static_cast<ListBoxInfo *>(static_cast<void *>(AllocPtrClear(nullptr, sizeof(ListBoxInfo))));
  if (!info)
    return false;
  info->control = control;
  info->texts = CreateStringBlock(nullptr, kTextsSize);
  info->style = CreateTextStyle(nullptr, nullptr);
  // Used for failures while the info still belongs to this function. It also clears the control's
  // pointer, because disposing the control later would otherwise write through it into freed
  // memory.
  auto fail = [&] {
    DestroyStringBlock(info->texts);
    DestroyTextStyle(info->style);
    MemFreePtr(info);
    ListBoxInfo *none = nullptr;
    (void)SetControlData(control->control, kControlEntireControl, kControlListBoxListHandleTag, sizeof none, &none);
    return false;
  };
  if (!info->texts || !info->style)
    return fail();
  info->textColor = kVXColorBlack;
  ListBoxHighlightColors(&info->hiliteColor, &info->hiliteTextColor);
  // Stores the address of the info in the control's handle, so from here on the control definition
  // can find it.
  if (MXSetControlData(control, kControlEntireControl, kControlListBoxListHandleTag, sizeof info, &info) != noErr)
    return fail();

  // The list window and its bar fill the control's bounds.
  Rect r = ControlBoundsOf(control);
  // The bar's width is taken off the right edge, so that the list and its bar together cover the
  // bounds: bounds 200 wide with a bar of 15 leave 185 for the rows.
  Point strips = {0, 0};
  CalcDecorationWidths(parent->windowClass, parent->style, kVXCreateVBar, &strips);
  r.right = int16_t(r.right - strips.h);
  _vx.oneShotPanelFlags = kListBoxPanelFlags;
  VXWindow *list = VXCreateChildWindow(kFramedStyle, kVXCreateVBar, 0, parent, &r, info, ListBoxEventHandler);
  if (!list)
    return fail();
  if (infoOfWindow(list) != info || CXSetControlProperty(control, kTagListBoxWindow, &list, sizeof list) != noErr) {
    VXDestroyWindow(list);
    return fail();
  }
  (void)VXSetWindow(list);
  (void)VXInstallListView(list, nullptr, kFirstCellHeight, sizeof(ListBoxItem), listFlags & ~kListAutoSize,
                          ListBoxHookProc);
  // The list window already owns the info here, so destroying the window releases it and fail must
  // not be called as well.
  if (!VXGetListView(list)) {
    VXDestroyWindow(list);
    return false; // the destroy event cleared the control's data
  }
  // Comes after the list view is installed, because it sets that view's cell height in place of
  // kFirstCellHeight.
  SetListBoxFontStyle(control, nullptr);
  VXSetBackColor(kWhite);
  // Automatic sizing was held back from the installation and happens last, when the row height
  // already matches the font.
  if (listFlags & kListAutoSize)
    VXAutoSizeListView(list);
  return true;
}

// Completes a newly created control. A null wrapper passes through, and a control whose setup
// fails is disposed, so the caller gets either a working list box or null.
ControlWrapper FinishListBoxControl(ControlWrapper wrapper) {
  if (wrapper && !SetupListBoxControl(wrapper, 0)) {
    MXDisposeControl(wrapper);
    return nullptr;
  }
  return wrapper;
}
