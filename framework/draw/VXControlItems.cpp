// VXControlItems.cpp - item operations on controls: text style, justification, position, visibility and activation; values of buttons, radio groups and disclosure triangles; tab pages; popup items; edit-text selection and clipboard commands.
//
// Divisions: style; position; visibility and activation; buttons and
// radio groups; tabs; list boxes and popups; edit text; item text and
// numbers, and list data.
#include "framework/draw/VXControls.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/EditControl.h"
#include "framework/draw/ListBox.h"
#include "framework/draw/TextEngine.h"

#include "framework/window/Commands.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"

#include "foundation/Strings.h"
#include "foundation/Ticks.h"

#include "carbon/MacErrors.h"
#include "carbon/Menus.h"
#include "carbon/Scrap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The item's control when it is of the type, else null.
ControlWrapper controlOfType(VXWindow *window, uint16_t itemId, VXControlType type) {
  // Starts as kVXNoControl, so an item that VXGetControl leaves untyped matches no real type and
  // the caller gets null.
  VXControlType found = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &found);
  return found == type ? w : nullptr;
}

// The callers change a few fields and write the whole record back, so it has to hold the control's
// present values first. On false it holds no usable style and the callers leave the control as it
// is.
bool readFontStyle(ControlWrapper w, ControlFontStyleRec *style) {
  *style = ControlFontStyleRec{};
  return GetControlData(w->control, kControlEntireControl, kControlFontStyleTag, sizeof *style, style,
                        nullptr) == noErr;
}

constexpr int kItemTextLimit = 255; // characters of an item's text
constexpr ResType kTextTag = kControlEditTextTextTag;

} // namespace

// --- Style ------------------------------------------------------------------------------------------

void SetControlStyle(ControlWrapper wrapper, const TextStyle *style, int16_t which) {
  // A null style means falling back on the window's style, and then all three attributes are taken
  // whatever the caller passed in which. If the window has no style either, style stays null and
  // the branch below switches the control's own font settings off.
  if (!style) {
    VXWindow *window = VXGetControlWindow(wrapper);
    style = window ? window->textStyle : nullptr;
    which = 7;
  }
  switch (ItemTypeOf(wrapper)) {
  case kVXPushButton:
  case kVXCheckBox:
  case kVXRadioButton:
  case kVXEditText:
  case kVXStaticText:
  case kVXPopupMenu:
  case kVXGroupBox:
  case kVXTabs: {
    ControlFontStyleRec rec;
    if (!readFontStyle(wrapper, &rec))
      return;
    // The selector says family 1, size 2, face 4; the record's masks say
    // font 1, face 2, size 4: they are matched by name.
    constexpr int16_t kAll = kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask;
    if (style) {
      // All three masks go on even when which picks one attribute. With which 2 and size 12,
      // rec.size becomes 12 while font and face keep the values just read from the control, and
      // those are now in force too.
      rec.flags |= kAll;
      if (which & 1)
        rec.font = style->family;
      if (which & 2)
        rec.size = style->size;
      if (which & 4)
        rec.style = style->face;
    } else {
      // The fields keep their old values, but with the masks cleared the control no longer uses
      // them and draws in its default font.
      rec.flags &= ~kAll;
    }
    (void)MXSetControlFontStyle(wrapper, &rec);
    break;
  }
  case kVXListBox:
    // The selector is not passed on: a list box takes the whole style, or null when neither the
    // caller nor the window has one.
    SetListBoxFontStyle(wrapper, style);
    break;
  default:
    break;
  }
}

// Sets one item's style and marks it with kItemOwnStyle, so that VXSetWindowControlStyle passes it
// over later. A null style removes the mark and puts the item back on the window's style. A style
// with which 0 picks nothing, so neither the look nor the mark changes.
void VXApplyItemTextStyle(VXWindow *window, uint16_t itemId, const TextStyle *style, int16_t which) {
  ControlWrapper w = VXGetControl(window, itemId, nullptr);
  if (!w || (style && which == 0))
    return;
  SetControlStyle(w, style, which);
  (void)SetControlFlag(w, kItemOwnStyle, style != nullptr);
}

// Keeps the window's own copy of the style and spreads it over the controls that have no style of
// their own. The caller's record is read and not kept: an existing copy is overwritten in place,
// and null destroys it.
void VXSetWindowControlStyle(VXWindow *window, const TextStyle *style) {
  if (!window || !window->view)
    return;
  if (style) {
    if (window->textStyle) {
      window->textStyle->family = style->family;
      window->textStyle->size = style->size;
      window->textStyle->face = style->face;
      // The record is reused with a new family, size and face, so metrics worked out for the old
      // font must be marked stale.
      window->textStyle->flags |= kStyleMetricsStale;
    } else {
      window->textStyle = CreateTextStyle(nullptr, style);
    }
  } else if (window->textStyle) {
    DestroyTextStyle(window->textStyle);
    // Cleared before the loop below, because SetControlStyle, given null, looks at
    // window->textStyle itself and would otherwise read the destroyed record.
    window->textStyle = nullptr;
  }
  for (ControlWrapper w = ViewControls(window->view); w; w = w->next)
    if (!(w->itemWord & kItemOwnStyle))
      SetControlStyle(w, window->textStyle, 7);
}

void SetControlAlignment(ControlWrapper wrapper, int16_t justification) {
  if (ItemTypeOf(wrapper) != kVXStaticText)
    return;
  ControlFontStyleRec rec;
  if (!readFontStyle(wrapper, &rec))
    return;
  // Zero means default justification: the mask is cleared so the control stops using the field,
  // although the zero is still stored. Other values set the mask and take effect.
  if (justification)
    rec.flags |= kControlUseJustMask;
  else
    rec.flags &= ~kControlUseJustMask;
  rec.just = justification;
  (void)MXSetControlFontStyle(wrapper, &rec);
}

void VXSetItemAlignment(VXWindow *window, uint16_t itemId, int16_t justification) {
  if (ControlWrapper w = VXGetControl(window, itemId, nullptr))
    SetControlAlignment(w, justification);
}

// --- Position ---------------------------------------------------------------------------------------------

void VXGetTabControlOuterMetrics(ControlWrapper wrapper, Rect *outInsets) {
  *outInsets = Rect{};
  if (!wrapper || ItemTypeOf(wrapper) != kVXTabs)
    return;
  const Rect bounds = ControlBoundsOf(wrapper);
  Rect content{};
  if (GetControlData(wrapper->control, kControlEntireControl, kControlTabContentRectTag, sizeof content, &content,
                     nullptr) != noErr)
    return;
  // Each inset is the distance inwards from the control's edge to its content. With bounds top 10
  // and bottom 210 and content top 40 and bottom 206, top is 30 and bottom is 4.
  outInsets->top = int16_t(content.top - bounds.top);
  outInsets->left = int16_t(content.left - bounds.left);
  outInsets->bottom = int16_t(bounds.bottom - content.bottom);
  outInsets->right = int16_t(bounds.right - content.right);
  if (kTabInsetBySystemVersion && _mx.systemVersion >= 0x1000 && _mx.systemVersion <= 0x100F)
    outInsets->top = int16_t(outInsets->top + 5);
}

// For tabs the answer is the content area and not the control's bounds; VXSetItemPosition takes
// its rectangle in the same terms, so a position read here can be set again unchanged. A missing
// item gives an all-zero rectangle.
void VXGetItemPosition(VXWindow *window, uint16_t itemId, Rect *outRect) {
  *outRect = Rect{};
  ControlWrapper w = VXGetControl(window, itemId, nullptr);
  if (!w)
    return;
  *outRect = ControlBoundsOf(w);
  if (ItemTypeOf(w) == kVXTabs) {
    Rect insets;
    VXGetTabControlOuterMetrics(w, &insets);
    outRect->top = int16_t(outRect->top + insets.top);
    outRect->left = int16_t(outRect->left + insets.left);
    outRect->bottom = int16_t(outRect->bottom - insets.bottom);
    outRect->right = int16_t(outRect->right - insets.right);
  }
}

void VXSetItemPosition(VXWindow *window, uint16_t itemId, const Rect *rect) {
  ControlWrapper w = VXGetControl(window, itemId, nullptr);
  if (!w)
    return;
  Rect now;
  VXGetItemPosition(window, itemId, &now);
  // Both rectangles are in the terms of VXGetItemPosition, so tabs compare by content area. An
  // equal position returns before anything is hidden, which avoids a needless flicker.
  if (EqualRect(&now, rect))
    return;
  Rect target = *rect;
  if (ItemTypeOf(w) == kVXListBox) {
    // A list box is a control plus a list window, and both have to move together. The control is
    // hidden without drawing meanwhile, and shown again only if it was visible before.
    const bool shown = IsControlVisible(w->control);
    MXSetControlVisibility(w, 0, 0);
    MXMoveControl(w, target.left, target.top);
    MXSizeControl(w, int16_t(target.right - target.left), int16_t(target.bottom - target.top));
    if (VXWindow *list = GetListBoxControlWindow(w)) {
      Rect listRect = target;
      // The list window gives up the width of its structure bar on the right, so list and bar
      // together fill the control's rectangle. With right 200 and a bar of 15, the list ends at
      // 185.
      listRect.right = int16_t(listRect.right - VXCalcStructureBarWidth(list, list->windowClass));
      VXSetWindowPosition(list, &listRect);
    }
    if (shown)
      MXSetControlVisibility(w, 1, 0);
    return;
  }
  if (ItemTypeOf(w) == kVXTabs) {
    // The caller gave the content area, so the insets are added back to get the control's outer
    // bounds: content top 100 with a top inset of 30 puts the control at 70. They are measured
    // before the control moves, while bounds and content still belong together.
    Rect insets;
    VXGetTabControlOuterMetrics(w, &insets);
    target.top = int16_t(target.top - insets.top);
    target.left = int16_t(target.left - insets.left);
    target.bottom = int16_t(target.bottom + insets.bottom);
    target.right = int16_t(target.right + insets.right);
  }
  // Remembered so that a hidden control is moved without being shown by the call.
  const bool shown = IsControlVisible(w->control);
  if (shown)
    MXHideControl(w);
  MXMoveControl(w, target.left, target.top);
  MXSizeControl(w, int16_t(target.right - target.left), int16_t(target.bottom - target.top));
  if (shown)
    MXShowControl(w);
}

// --- Visibility and activation ---------------------------------------------------------------------------

namespace {

// For a list box the control itself changes without drawing and the draw request goes to its list
// window, which has to follow the control's visibility.
void setVisibilityByType(ControlWrapper w, uint8_t visible, uint8_t draw) {
  if (ItemTypeOf(w) == kVXListBox) {
    MXSetControlVisibility(w, visible, 0);
    if (VXWindow *list = GetListBoxControlWindow(w))
      VXSetChildWindowVisibility(list, visible, draw);
    return;
  }
  MXSetControlVisibility(w, visible, draw);
}

// The event goes straight to the list window. It is zeroed first, so the fields not set here have
// defined values.
void sendActivate(VXWindow *list, uint8_t active) {
  VXEvent event = {};
  event.kind = kVXEventActivate;
  event.activate.active = active;
  (void)DispatchEvent(list, &event);
}

} // namespace

// Records the item's own wish in kItemHiddenAlone before looking at the window. While the window's
// controls are hidden, a request to show changes just the flag; VXSetWindowControlsVisible then
// shows the item when it brings the controls back.
void VXSetControlVisibility(ControlWrapper wrapper, uint8_t visible, uint8_t draw) {
  if (!wrapper)
    return;
  (void)SetControlFlag(wrapper, kItemHiddenAlone, !visible);
  VXWindow *window = VXGetControlWindow(wrapper);
  if (window && (window->flags & kVXWindowControlsHidden))
    visible = 0;
  // Both sides go through bool, so that any nonzero value counts as visible. An unchanged state
  // returns without drawing.
  if (bool(IsControlVisible(wrapper->control)) == bool(visible))
    return;
  setVisibilityByType(wrapper, visible, draw);
}

// Hides or shows a window's controls as a group and returns the earlier group state, 1 for
// visible, which a caller can pass back to restore it. Items hidden on their own are skipped, so
// they stay hidden when the group returns.
uint8_t VXSetWindowControlsVisible(VXWindow *window, uint8_t visible, uint8_t draw) {
  if (!window || !window->view)
    return 0;
  const uint8_t previous = !(window->flags & kVXWindowControlsHidden);
  if (previous == bool(visible))
    return previous;
  if (visible)
    window->flags &= ~kVXWindowControlsHidden;
  else
    window->flags |= kVXWindowControlsHidden;
  CurrentWindowGuard current(window);
  for (ControlWrapper w = ViewControls(window->view); w; w = w->next)
    if (!(w->itemWord & kItemHiddenAlone))
      setVisibilityByType(w, visible, draw);
  return previous;
}

// Activates or deactivates a window's controls as a group and returns the earlier state. Controls
// to be redrawn are hidden without drawing, changed, shown again without drawing, and their area
// is handed to AdjustUpdateRect. With redrawAll zero just the focus item gets this treatment.
uint8_t VXSetWindowControlsActive(VXWindow *window, uint8_t active, uint8_t redrawAll) {
  if (!window || !window->view)
    return 0;
  const uint8_t previous = !(window->flags & kVXWindowControlsInactive);
  if (previous == bool(active))
    return previous;
  const int16_t focusItem = VXGetFocusItem(window, nullptr);
  if (active)
    window->flags &= ~kVXWindowControlsInactive;
  else
    window->flags |= kVXWindowControlsInactive;
  CurrentWindowGuard current(window);
  for (ControlWrapper w = ViewControls(window->view); w; w = w->next) {
    // An item disabled on its own is already inactive and must stay so when the window's controls
    // become active again.
    if (w->itemWord & kItemDisabled)
      continue;
    // A focus item of 0 counts as no focus. Item ids are unsigned but the focus item is a signed
    // 16-bit number, so id 40000 arrives as -25536 and the cast turns it back.
    const bool wanted = redrawAll || (focusItem && ItemIdOf(w) == uint16_t(focusItem));
    if (ItemTypeOf(w) == kVXListBox) {
      VXWindow *list = GetListBoxControlWindow(w);
      // The list window's own visibility decides, not the control's, since the list window is what
      // gets hidden and shown around the activate event.
      const bool redraw = wanted && list && VXIsWindowVisible(list, 0);
      if (redraw)
        VXSetChildWindowVisibility(list, 0, 0);
      if (list)
        sendActivate(list, active);
      if (redraw) {
        Rect where;
        VXGetWindowPosition(list, &where);
        // A negative inset enlarges the rectangle by 6 on each side: 20 to 40 becomes 14 to 46.
        InsetRect(&where, -6, -6);
        AdjustUpdateRect(window, &where, 1);
        VXSetChildWindowVisibility(list, 1, 0);
      }
      continue;
    }
    // A control that is hidden already needs no hiding and must not be shown at the end, so it is
    // just activated or deactivated.
    const bool redraw = wanted && IsControlVisible(w->control);
    if (redraw)
      MXSetControlVisibility(w, 0, 0);
    if (active)
      MXActivateControl(w);
    else
      MXDeactivateControl(w);
    if (redraw) {
      MXSetControlVisibility(w, 1, 0);
      Rect where = ControlBoundsOf(w);
      InsetRect(&where, -6, -6);
      AdjustUpdateRect(window, &where, 1);
    }
  }
  return previous;
}

// Stores the item's own state in kItemDisabled, then applies it together with the window's state.
// Enabling an item while the window's controls are inactive changes just the flag;
// VXSetWindowControlsActive activates it later because the flag is clear.
void VXSetItemEnabled(VXWindow *window, uint16_t itemId, uint8_t enabled) {
  ControlWrapper w = VXGetControl(window, itemId, nullptr);
  if (!w)
    return;
  (void)SetControlFlag(w, kItemDisabled, !enabled);
  const bool target = enabled && !(window->flags & kVXWindowControlsInactive);
  // Compares with the state in force. The flag above is already stored, so returning here loses
  // nothing.
  if (bool(IsControlActive(w->control)) == target)
    return;
  if (target)
    MXActivateControl(w);
  else
    MXDeactivateControl(w);
  if (ItemTypeOf(w) == kVXListBox)
    if (VXWindow *list = GetListBoxControlWindow(w))
      sendActivate(list, target);
}

// Asks the control and not kItemDisabled, so an enabled push button in a window whose controls are
// inactive reads as 0.
uint8_t VXGetItemEnabled(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = VXGetControl(window, itemId, nullptr);
  return w && IsControlActive(w->control);
}

// --- Buttons and radio groups ----------------------------------------------------------------------------

uint8_t VXToggleCheckbox(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = controlOfType(window, itemId, kVXCheckBox);
  if (!w)
    return 0;
  // Steps through the values up to the control's maximum and starts again at 0. With maximum 1 the
  // box goes 0, 1, 0; with maximum 2 it goes 0, 1, 2, 0. The new value is returned.
  int32_t value = GetControl32BitValue(w->control) + 1;
  if (value > GetControl32BitMaximum(w->control))
    value = 0;
  MXSetControlValue(w, value);
  return uint8_t(value);
}

// A radio group is a run of consecutive item ids that are all radio buttons, so two groups need
// some other id between them. With radio buttons 5, 6 and 7, asking about 6 walks down to 4 and up
// to 8, giving first 5 and last 7. Returns the selected id, 0 when none is selected, or -1 when
// the item is no radio button.
int16_t VXGetRadioGroupInfo(VXWindow *window, uint16_t itemId, int16_t *outFirst, int16_t *outLast) {
  // Ids are walked as 32-bit numbers and checked against 0 to 0xFFFF, so the walk stops at either
  // end instead of wrapping round.
  auto isRadio = [&](int32_t id) { return id >= 0 && id <= 0xFFFF && controlOfType(window, uint16_t(id), kVXRadioButton); };
  int32_t down = itemId;
  while (isRadio(down))
    --down;
  if (down == itemId) {
    if (outFirst)
      *outFirst = -1;
    if (outLast)
      *outLast = -1;
    return -1;
  }
  const int32_t first = down + 1;
  if (outFirst)
    *outFirst = int16_t(first);
  // The first button whose value is 1 counts as the selected one. After it is found, the walk goes
  // on just to find the end of the group, so it stops early when the caller does not want outLast.
  int16_t selected = 0;
  int32_t id = first;
  for (; isRadio(id); ++id) {
    if (!selected && GetControl32BitValue(controlOfType(window, uint16_t(id), kVXRadioButton)->control) == 1) {
      selected = int16_t(id);
      if (!outLast)
        return selected;
    }
  }
  if (outLast)
    *outLast = int16_t(id - 1);
  return selected;
}

// Returns the button that was selected before, or 0 if there was none. With 5 selected, choosing 7
// sets 5 to 0, then 7 to 1, and returns 5.
int16_t VXSelectRadioButton(VXWindow *window, uint16_t itemId) {
  int16_t first = 0, last = 0;
  const int16_t selected = VXGetRadioGroupInfo(window, itemId, &first, &last);
  if (selected == int16_t(itemId))
    return selected;
  if (selected > 0)
    MXSetControlValue(controlOfType(window, uint16_t(selected), kVXRadioButton), 0);
  // Zero means a group with no selection yet, which still gets its new button; -1 means the item
  // is no radio button and nothing is set.
  if (selected >= 0)
    MXSetControlValue(controlOfType(window, itemId, kVXRadioButton), 1);
  return selected > 0 ? selected : 0;
}

void VXSetDisclosureState(VXWindow *window, uint16_t itemId, uint8_t open, uint8_t animate) {
  ControlWrapper w = controlOfType(window, itemId, kVXDisclosureTriangle);
  if (!w)
    return;
  // The last state must be stored before the value changes. With animate it is the opposite of the
  // target, so opening stores 0 and then sets 1 and the triangle sees a turn; without it both are
  // 1 and there is no turn to show.
  const int16_t last = int16_t(animate ? !open : open);
  (void)MXSetControlData(w, kControlEntireControl, kTagDisclosureLast, sizeof last, &last);
  MXSetControlValue(w, open ? 1 : 0);
}

uint8_t VXToggleDisclosureState(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = controlOfType(window, itemId, kVXDisclosureTriangle);
  if (!w)
    return 0;
  const uint8_t open = GetControl32BitValue(w->control) ? 0 : 1;
  // A hidden triangle is switched without animation.
  VXSetDisclosureState(window, itemId, open, IsControlVisible(w->control));
  return open;
}

namespace {

ControlWrapper buttonOf(VXWindow *window, uint16_t itemId) {
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  return type == kVXPushButton || type == kVXBevelButton ? w : nullptr;
}

} // namespace

// State 1 sets the button's value to 1 and any other state sets it to 0; state 2 also shows the
// button pressed.
void VXSetButtonState(VXWindow *window, uint16_t itemId, int16_t state) {
  ControlWrapper w = buttonOf(window, itemId);
  if (!w)
    return;
  MXSetControlValue(w, state == 1 ? 1 : 0);
  // An inactive button's highlight is left alone, because the Control Manager expresses the
  // inactive state as a highlight part too.
  if (VXGetItemEnabled(window, itemId))
    MXHiliteControl(w, state == 2 ? kControlButtonPart : kControlNoPart);
}

// Shows a press and release and returns 1 if it did; an inactive or hidden button gives 0. No
// command is sent from here, so acting on the click is left to the caller.
uint8_t VXSimulateButtonClick(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = buttonOf(window, itemId);
  if (!w || !IsControlActive(w->control) || !IsControlVisible(w->control))
    return 0;
  MXHiliteControl(w, kControlButtonPart);
  // Flushed before the delay, so that the pressed look reaches the screen while it lasts; the
  // flush at the end does the same for the release.
  VXFlushGraphics(window);
  VXDelay(8);
  MXHiliteControl(w, kControlNoPart);
  // A sticky bevel button stays down after a click, so it ends in state 1 instead of released.
  if (w->flags & kWrapperStickyBevel)
    VXSetButtonState(window, itemId, 1);
  VXFlushGraphics(window);
  return 1;
}

// --- Tabs ----------------------------------------------------------------------------------------------------

int16_t VXGetTabCount(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = controlOfType(window, itemId, kVXTabs);
  return w ? int16_t(GetControl32BitMaximum(w->control)) : 0;
}

// The control counts pages from 1 and callers count from 0, so value 1 is page 0. An item that is
// not a tab control gives -1.
int16_t VXGetSelectedTab(VXWindow *window, uint16_t itemId) {
  ControlWrapper w = controlOfType(window, itemId, kVXTabs);
  return w ? int16_t(GetControl32BitValue(w->control) - 1) : -1;
}

void VXSetSelectedTab(VXWindow *window, uint16_t itemId, int16_t page) {
  if (ControlWrapper w = controlOfType(window, itemId, kVXTabs))
    MXSetControlValue(w, page + 1);
}

// --- List boxes and popups -------------------------------------------------------------------------------------

VXWindow *GetListBoxControlWindow(ControlWrapper wrapper) {
  VXWindow *list = nullptr;
  // The control carries its list window's pointer as a property. A negative result means there is
  // none, for instance when the control is not a list box.
  if (!wrapper || CXGetControlProperty(wrapper, kTagListBoxWindow, &list, sizeof list) < 0)
    return nullptr;
  return list;
}

// The menu still belongs to the control: the callers here edit its items but do not dispose of it.
MenuRef GetListButtonMenu(ControlWrapper wrapper) {
  MenuRef menu = nullptr;
  if (!wrapper || GetControlData(wrapper->control, kControlEntireControl, kControlPopupButtonMenuHandleTag,
                                 sizeof menu, &menu, nullptr) != noErr)
    return nullptr;
  return menu;
}

namespace {

// Returns the control only when its menu was found too, so a non-null result lets the caller use
// the menu without checking it.
ControlWrapper popupOf(VXWindow *window, uint16_t itemId, MenuRef *menu) {
  ControlWrapper w = controlOfType(window, itemId, kVXPopupMenu);
  *menu = w ? GetListButtonMenu(w) : nullptr;
  return *menu ? w : nullptr;
}

// A list box's control, list window and info, or null.
ControlWrapper listBoxOf(VXWindow *window, uint16_t itemId, VXWindow **list, ListBoxInfo **info) {
  ControlWrapper w = controlOfType(window, itemId, kVXListBox);
  *list = w ? GetListBoxControlWindow(w) : nullptr;
  *info = *list ? GetListBoxInfoFromControl(w) : nullptr;
  return *info ? w : nullptr;
}

// A row whose data cannot be read counts as disabled, so it is neither reported as selected nor
// chosen.
bool itemEnabled(VXWindow *list, int32_t index) {
  ListBoxItem item;
  return VXGetListViewItemData(list, index, &item) && !(item.state & kListItemDisabled);
}

} // namespace

void VXGetListItem(VXWindow *window, uint16_t itemId, int16_t index, char *dst, size_t dstSize) {
  if (!dst || !dstSize)
    return;
  dst[0] = 0;
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    ListBoxItem item;
    if (index >= 0 && index < VXCountListViewItems(list) && VXGetListViewItemData(list, index, &item))
      (void)ExtractStringSpec(item.text, info->texts, dst, int32_t(std::min<size_t>(dstSize, 256)));
    return;
  }
  // Callers count items from 0 and the Menu Manager from 1, hence the strict comparison with the
  // count here and the added 1 below.
  if (ControlWrapper w = popupOf(window, itemId, &menu); w && index >= 0 && index < CountMenuItems(menu)) {
    Str255 text;
    GetMenuItemText(menu, MenuItemIndex(index + 1), text);
    // A Pascal string keeps its length in byte 0. A text of 20 characters with dstSize 10 is cut
    // to 9, leaving room for the terminator.
    const size_t n = std::min<size_t>(text[0], dstSize - 1);
    std::memcpy(dst, text + 1, n);
    dst[n] = 0;
  }
}

// Finds the first selected and enabled row from start on; calling again with the result plus 1
// walks a multiple selection. Popups ignore start and return their one choice, or -1 when the menu
// is empty and the value is 0.
int16_t VXGetSelectedListItem(VXWindow *window, uint16_t itemId, int16_t start) {
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    if (info->options & kListBoxReadOnly)
      return -1;
    int32_t k = VXGetListViewSelection(list, start);
    // Selected rows that are disabled are passed over. With rows 2 and 5 selected and 2 disabled,
    // a search from 0 gives 5; a negative result from the list view ends the loop.
    while (k >= 0 && !itemEnabled(list, k))
      k = VXGetListViewSelection(list, k + 1);
    return int16_t(k);
  }
  if (ControlWrapper w = popupOf(window, itemId, &menu))
    return int16_t(GetControl32BitValue(w->control) - 1);
  return -1;
}

void VXSelectListItem(VXWindow *window, uint16_t itemId, int16_t index, uint8_t select) {
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    // On a read-only list box a request to select is turned into a deselection, so that no row
    // there becomes selected. An index outside the rows goes to the list view as it is, since
    // there is no row whose state could be checked.
    if ((info->options & kListBoxReadOnly) || !select) {
      (void)VXSetListViewItemSelected(list, index, false);
    } else if (index < 0 || index >= VXCountListViewItems(list)) {
      (void)VXSetListViewItemSelected(list, index, true);
    } else if (itemEnabled(list, index)) {
      (void)VXSetListViewItemSelected(list, index, true);
    } else {
      (void)VXSetListViewItemSelected(list, index, false);
      if (!(info->options & kListBoxMultiple))
        (void)VXSetListViewItemSelected(list, -1, false);
    }
    return;
  }
  // A popup shows one choice at a time, so there is nothing to deselect: a zero select or an index
  // outside the menu changes nothing.
  ControlWrapper w = popupOf(window, itemId, &menu);
  if (!w || !select)
    return;
  if (index >= 0 && index < CountMenuItems(menu))
    MXSetControlValue(w, index + 1);
}

void VXAddListItem(VXWindow *window, uint16_t itemId, const char *text, int16_t index) {
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (ControlWrapper box = listBoxOf(window, itemId, &list, &info)) {
    ListBoxItem item;
    if (text && BuildListBoxItem(box, text, -1, 255, 0, &item))
      (void)VXInsertListViewItemData(list, index, &item, 1);
    return;
  }
  ControlWrapper w = popupOf(window, itemId, &menu);
  if (!w || !text)
    return;
  const int16_t n = int16_t(CountMenuItems(menu));
  // An index outside the menu appends the item.
  if (index < 0 || index > n)
    index = n;
  // A placeholder first, so that no character of the text is taken as a
  // menu metacharacter; then the real text.
  Str255 real;
  StrCpyC2P(real, text);
  Str255 placeholder;
  placeholder[0] = real[0];
  std::memset(placeholder + 1, 'X', real[0]);
  // Empty text still gets a one-character placeholder, so that there is an item for
  // SetMenuItemText to empty afterwards.
  if (!placeholder[0]) {
    placeholder[0] = 1;
    placeholder[1] = 'X';
  }
  // InsertMenuItem inserts after the item it is given. Index 2 therefore goes after item 2 and the
  // new item is number 3, which is the one the next call fills.
  InsertMenuItem(menu, placeholder, MenuItemIndex(index));
  SetMenuItemText(menu, MenuItemIndex(index + 1), real);
  const bool shown = IsControlVisible(w->control);
  MXSetControlVisibility(w, 0, 0);
  const int32_t value = GetControl32BitValue(w->control);
  // The maximum is raised before the value, because a control holds its value within its range.
  MXSetControlMaximum(w, n + 1);
  if (value == 0) {
    MXSetControlMinimum(w, 1);
    MXSetControlValue(w, 1);
  } else if (index < value) {
    MXSetControlValue(w, value + 1);
  }
  // Drawn at once only for the first item of an empty menu; otherwise the chosen text is the same
  // as before.
  if (shown)
    MXSetControlVisibility(w, 1, n == 0);
}

void VXRemoveListItem(VXWindow *window, uint16_t itemId, int16_t first, int16_t count) {
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    VXDeleteListViewItemData(list, first, count);
    return;
  }
  // For a popup a negative count, or one past the end, removes everything from first on; a zero
  // count or a first outside the menu removes nothing.
  ControlWrapper w = popupOf(window, itemId, &menu);
  if (!w || count == 0 || first < 0)
    return;
  const int16_t n = int16_t(CountMenuItems(menu));
  if (first >= n)
    return;
  const bool shown = IsControlVisible(w->control);
  MXSetControlVisibility(w, 0, 0);
  if (count < 0 || count > n - first)
    count = int16_t(n - first);
  int32_t value = GetControl32BitValue(w->control);
  const int32_t chosen = value - 1;
  const bool chosenRemoved = chosen >= first && chosen < first + count;
  // The same position is deleted each time because the later items move up. Removing 2 items from
  // index 1 deletes item 2 twice.
  for (int16_t k = 0; k < count; ++k)
    DeleteMenuItem(menu, MenuItemIndex(first + 1));
  const int16_t left = int16_t(n - count);
  // A choice behind the removed range moves up with its item: of 5 items with value 5, removing 2
  // from index 1 gives value 3. If the choice itself was removed, its number is kept where it
  // still fits, and so names whichever item now has that place.
  if (chosen >= first + count)
    value -= count;
  // The value never stays above the new maximum: a removed choice falls
  // back on the last item left, or on none.
  value = left ? std::clamp<int32_t>(value, 1, left) : 0;
  // The minimum must drop to 0 before the value can be 0 for an empty menu. VXAddListItem sets it
  // back to 1 with the next item.
  if (left == 0)
    MXSetControlMinimum(w, 0);
  MXSetControlMaximum(w, left);
  MXSetControlValue(w, value);
  if (shown)
    MXSetControlVisibility(w, 1, chosenRemoved);
}

uint8_t VXSetListDrawingEnabled(VXWindow *window, uint16_t itemId, uint8_t enabled, uint8_t redraw) {
  MenuRef menu = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info))
    return VXEnableListViewDrawing(list, enabled, redraw);
  // A popup has no switch for drawing, so it is hidden and shown instead. This goes through
  // VXSetControlVisibility and therefore also sets or clears the item's own hidden flag.
  if (ControlWrapper w = popupOf(window, itemId, &menu)) {
    VXSetControlVisibility(w, enabled, enabled && redraw);
    return enabled;
  }
  return 0;
}

// --- Edit text -------------------------------------------------------------------------------------------------

void VXGetItemTextSelection(VXWindow *window, uint16_t itemId, int16_t *outStart, int16_t *outEnd) {
  *outStart = *outEnd = -1;
  ControlWrapper w = controlOfType(window, itemId, kVXEditText);
  ControlEditTextSelectionRec selection{};
  // On failure both ends stay -1, which rewriteField and VXEditControlClipCommand take as no
  // selection.
  if (!w || GetControlData(w->control, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection,
                           &selection, nullptr) != noErr)
    return;
  *outStart = selection.selStart;
  *outEnd = selection.selEnd;
}

void VXSelectItemText(VXWindow *window, uint16_t itemId, int16_t start, int16_t end) {
  ControlWrapper w = controlOfType(window, itemId, kVXEditText);
  if (!w || start < 0 || end < 0)
    return;
  // The end is capped at 255, the text limit used in this code, so a large end selects through to
  // the end of the text. An end before the start collapses to an insertion point: 5 and 2 become 5
  // and 5.
  end = std::min<int16_t>(end, 255);
  if (end < start)
    end = start;
  CurrentWindowGuard current(window);
  (void)VXSetFocusItem(window, itemId);
  // Set after the focus, so that this range is what stays selected once the field has become the
  // focus item.
  ControlEditTextSelectionRec selection{start, end};
  (void)MXSetControlData(w, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection);
}

void VXEditControlClipCommand(VXWindow *window, uint16_t itemId, uint16_t command) {
  ControlWrapper w = controlOfType(window, itemId, kVXEditText);
  if (!w || GetControlVariant(w->control) != 0)
    return;
  ResType tag = 0;
  switch (command) {
  case kVXCmdCut:
    tag = kEditTagCut;
    break;
  case kVXCmdCopy:
    tag = kEditTagCopy;
    break;
  case kVXCmdPaste:
    tag = kEditTagPaste;
    break;
  case kVXCmdClear:
    tag = kEditTagClear;
    break;
  default:
    return;
  }
  int16_t start = 0, end = 0;
  VXGetItemTextSelection(window, itemId, &start, &end);
  // Paste needs something in the text scrap and does not care about the selection; the other
  // commands need at least one selected character. An unreadable selection is -1 and -1 and stops
  // them as well.
  if (command == kVXCmdPaste ? VXTEGetScrapLength() <= 0 : start >= end)
    return;
  (void)MXSetControlData(w, kControlEditTextPart, tag, 0, nullptr);
  // Cut and copy also have to reach the current scrap. It is cleared first, so that no older data
  // stays beside the new text.
  if (command == kVXCmdCut || command == kVXCmdCopy) {
    (void)ClearCurrentScrap();
    (void)VXTEToScrap();
  }
  if (command != kVXCmdCopy) // the text changed
    SendItemControlEvent(window, w, command, 0);
}

// --- Item text and numbers, and list data ----------------------------------------------------------------------------------

ControlWrapper GetItemTextControl(VXWindow *window, uint16_t itemId, uint8_t *outIsTitle) {
  if (outIsTitle)
    *outIsTitle = 0;
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  // Buttons, boxes and groups keep their text as the control title, a Pascal string, while edit
  // and static text keep it as control data. outIsTitle tells the caller which of the two calls to
  // use. Items of other types, and missing ones, give null.
  switch (type) {
  case kVXPushButton:
  case kVXCheckBox:
  case kVXRadioButton:
  case kVXGroupBox:
    if (outIsTitle)
      *outIsTitle = 1;
    return w;
  case kVXEditText:
  case kVXStaticText:
    return w;
  default:
    return nullptr;
  }
}

// Only edit text reports an error. An item that holds no text, or a static text that fails, gives
// noErr, so the result does not prove that the text was set.
OSErr VXSetItemText(VXWindow *window, uint16_t itemId, const char *text) {
  uint8_t isTitle = 0;
  ControlWrapper w = GetItemTextControl(window, itemId, &isTitle);
  if (!w)
    return noErr;
  if (!text)
    text = "";
  CurrentWindowGuard current(window);
  if (isTitle) {
    Str255 title;
    StrCpyC2P(title, text);
    SetControlTitle(w->control, title);
    return noErr;
  }
  const OSErr err = MXSetControlData(w, kControlEntireControl, kTextTag, Size(std::strlen(text)), text);
  // Setting the data does not redraw the control, so static text is drawn here.
  if (ItemTypeOf(w) == kVXStaticText)
    Draw1Control(w->control);
  return ItemTypeOf(w) == kVXEditText ? err : noErr;
}

// VXGetItemText: buffer holds 256 bytes, so that 255 characters keep room
// for the terminator. A longer text is cut to 255 characters.
void VXGetItemText(VXWindow *window, uint16_t itemId, char *buffer) {
  buffer[0] = 0;
  uint8_t isTitle = 0;
  ControlWrapper w = GetItemTextControl(window, itemId, &isTitle);
  if (!w)
    return;
  if (isTitle) {
    Str255 title;
    GetControlTitle(w->control, title);
    std::memcpy(buffer, title + 1, title[0]);
    buffer[title[0]] = 0;
    return;
  }
  Size size = 0;
  if (GetControlData(w->control, kControlEntireControl, kTextTag, kItemTextLimit, buffer, &size) == noErr) {
    buffer[size < kItemTextLimit ? size : kItemTextLimit] = 0;
    return;
  }
  // The size tells the failures apart: above 255 the text did not fit and is fetched whole below;
  // otherwise the read failed for some other reason and a second try would gain nothing.
  if (size <= kItemTextLimit)
    return;
  // Longer than the buffer: read it whole, keep the first 255 characters.
  if (char *whole = AllocPtr(nullptr, int32_t(size))) {
    if (GetControlData(w->control, kControlEntireControl, kTextTag, size, whole, nullptr) == noErr) {
      std::memcpy(buffer, whole, kItemTextLimit);
      buffer[kItemTextLimit] = 0;
    }
    MemFreePtr(whole);
  }
}

void VXSetItemNumber(VXWindow *window, uint16_t itemId, int32_t n) {
  // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(n));
  (void)VXSetItemText(window, itemId, text);
}

void VXSetItemUnsigned(VXWindow *window, uint16_t itemId, uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(n));
  (void)VXSetItemText(window, itemId, text);
}

namespace {

// strtol and strtoul within 32 bits, as on a system whose long is 32-bit:
// text beyond the range saturates instead of wrapping.
int32_t parseSigned(const char *text, char **end) {
  // The text 3000000000 gives 2147483647. Text with no digits gives 0, and end then points at the
  // start of the text.
  const long long n = std::strtoll(text, end, 10);
  return int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

uint32_t parseUnsigned(const char *text, char **end) {
  const char *digits = text;
  while (*digits == ' ' || *digits == '\t')
    ++digits;
  const unsigned long long n = std::strtoull(text, end, 10);
  // For -5 strtoull returns a number close to the 64-bit maximum. Keeping the low 32 bits gives
  // 4294967291, as a 32-bit strtoul would; the clamp below would turn it into 4294967295.
  if (*digits == '-') // strtoul negates: a wrapped negative stays a 32-bit one
    return uint32_t(n);
  return uint32_t(std::min<unsigned long long>(n, UINT32_MAX));
}

} // namespace

// Reads the leading number and ignores what follows: "12ab" gives 12, and an empty or missing item
// gives 0.
int32_t VXGetItemNumber(VXWindow *window, uint16_t itemId) {
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  return parseSigned(text, nullptr);
}

namespace {

bool hasKeyboardFocus(VXWindow *window, uint16_t itemId) { return VXGetFocusItem(window, nullptr) == int16_t(itemId); }

// Rewrites an edit field, keeping its selection (clamped to the new text)
// or selecting all of it when it has the keyboard focus.
void rewriteField(VXWindow *window, uint16_t itemId, const char *text, bool selectAll) {
  // The selection is read before the text is replaced, since new text does not keep it. A field
  // without the focus gets its text and nothing more, because VXSelectItemText would move the
  // focus to it.
  int16_t start = -1, end = -1;
  const bool focused = hasKeyboardFocus(window, itemId);
  if (focused)
    VXGetItemTextSelection(window, itemId, &start, &end);
  (void)VXSetItemText(window, itemId, text);
  if (!focused)
    return;
  if (selectAll)
    VXSelectItemText(window, itemId, 0, kItemTextLimit);
  else if (start >= 0)
    VXSelectItemText(window, itemId, start, end);
}

} // namespace

// Cuts an edit field to n characters and returns the length it ends up with. Text that is short
// enough is not rewritten; an item that is not edit text, or a negative n, gives 0.
int16_t VXTruncateItemText(VXWindow *window, uint16_t itemId, int16_t n) {
  if (!controlOfType(window, itemId, kVXEditText) || n < 0)
    return 0;
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  const int16_t length = int16_t(std::strlen(text));
  if (length <= n)
    return length;
  text[n] = 0;
  rewriteField(window, itemId, text, false);
  return n;
}

// Corrects a number field while the user types and returns 1 when the resulting number lies within
// the limits. Stray characters are cut off, a number that is too large is lowered, and one that is
// too small is raised just where that cannot get in the way of typing.
uint8_t VXValidateNumberItem(VXWindow *window, uint16_t itemId, int32_t minimum, int32_t maximum,
                             uint8_t isSigned) {
  if (!controlOfType(window, itemId, kVXEditText))
    return 0;
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  // The longest 32-bit numbers are 4294967295 with 10 characters and -2147483648 with 11, minus
  // sign included.
  const int16_t limit = text[0] == '-' ? 11 : 10;
  if (int16_t(std::strlen(text)) > limit) {
    (void)VXTruncateItemText(window, itemId, limit);
    // The local copy is cut in step with the field, because the parsing below works on the copy.
    text[limit] = 0;
  }
  // The number in 64 bits, so that signed and unsigned compare alike.
  int64_t number = 0;
  const bool loneMinus = isSigned && std::strcmp(text, "-") == 0;
  // A lone minus is the start of a negative number. If negative numbers are allowed the field is
  // left alone and reported as not valid yet; otherwise it goes on as 0.
  if (loneMinus) {
    if (minimum < 0)
      return 0; // the user is still typing
  } else {
    char *end = nullptr;
    number = isSigned ? int64_t(parseSigned(text, &end)) : int64_t(parseUnsigned(text, &end));
    // Parsing stopped before the end of the text, so the rest goes: "12a5" leaves "12". If nothing
    // was a number, the copy becomes empty and is handled as an empty field below.
    if (end && *end) {
      (void)VXTruncateItemText(window, itemId, int16_t(end - text));
      *end = 0;
    }
  }
  // Unsigned limits arrive in signed parameters and are read by their bits, so a maximum of -1
  // means 4294967295.
  const int64_t low = isSigned ? int64_t(minimum) : int64_t(uint32_t(minimum));
  const int64_t high = isSigned ? int64_t(maximum) : int64_t(uint32_t(maximum));
  const int64_t typed = number;
  // The number is raised only to a minimum below 2. With a minimum of 10, the typed 1 may be the
  // start of 15, so it stays in the field and the result is 0 for now. With a minimum of 1, a
  // typed 0 becomes 1 at once.
  if (number < low && low < 2)
    number = low;
  if (number > high)
    number = high;
  char rewritten[16];
  auto format = [&](int64_t value) {
    if (isSigned)
      std::snprintf(rewritten, sizeof rewritten, "%ld", long(value));
    else
      std::snprintf(rewritten, sizeof rewritten, "%lu", static_cast<unsigned long>(value));
  };
  // An empty field, or a zero where zero or less is allowed, is written out afresh with the number
  // selected, so that the next digit typed replaces it. The number is 0 when the minimum is
  // negative and the minimum otherwise: an empty field with minimum 10 shows 10.
  if (!text[0] || (number == 0 && low < 1)) {
    number = isSigned && low < 0 ? 0 : low;
    format(number);
    rewriteField(window, itemId, rewritten, true);
  } else if (number != typed) {
    format(number);
    rewriteField(window, itemId, rewritten, false);
  }
  return low <= number && number <= high;
}

// Returns the number kept with a row or menu item. A missing item and a failed read also give 0,
// so 0 does not show whether the item exists.
uint32_t VXGetListItemData(VXWindow *window, uint16_t itemId, int16_t index) {
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    ListBoxItem item;
    if (index < 0 || index >= VXCountListViewItems(list) || !VXGetListViewItemData(list, index, &item))
      return 0;
    return uint32_t(item.value);
  }
  ControlWrapper w = controlOfType(window, itemId, kVXPopupMenu);
  MenuRef menu = w ? GetListButtonMenu(w) : nullptr;
  if (!menu || index < 0 || index >= CountMenuItems(menu))
    return 0;
  // A popup item keeps the number in its pointer-sized reference constant. VXSetListItemData
  // widens the 32 bits into it and the cast below takes them back unchanged.
  URefCon value = 0;
  if (GetMenuItemRefCon(menu, MenuItemIndex(index + 1), &value) != noErr)
    return 0;
  return uint32_t(reinterpret_cast<uintptr_t>(value));
}

void VXSetListItemData(VXWindow *window, uint16_t itemId, int16_t index, uint32_t data) {
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
  if (listBoxOf(window, itemId, &list, &info)) {
    ListBoxItem item;
    // Written back only when the value changes, so that the row is not redrawn for nothing.
    if (index >= 0 && index < VXCountListViewItems(list) && VXGetListViewItemData(list, index, &item) &&
        uint32_t(item.value) != data) {
      item.value = int32_t(data);
      VXSetListViewItemData(list, index, &item);
    }
    return;
  }
  // A popup's number is not part of what it draws, so unlike a list row it is stored without
  // comparing it first.
  ControlWrapper w = controlOfType(window, itemId, kVXPopupMenu);
  MenuRef menu = w ? GetListButtonMenu(w) : nullptr;
  if (!menu || index < 0 || index >= CountMenuItems(menu))
    return;
  (void)SetMenuItemRefCon(menu, MenuItemIndex(index + 1), reinterpret_cast<URefCon>(uintptr_t(data)));
}
