// VXControls.cpp - control types, lookup and creation, template items and their meta-controls, destruction, and the progress bar's record.
//
// How a type becomes a platform control, and what text or labels it gets,
// is each program's own (VXControlsMac.cpp, win/adapt/VXControlsWin.cpp).
//
// Divisions: the type tables; lookup; creation; template items;
// destruction; the progress bar's record.
#include "framework/draw/VXControls.h"

#include "framework/draw/VXControlsPrivate.h"

#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DrawInterface.h"

#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"

#include "foundation/PlatformHelpers.h"
#include "foundation/Strings.h"

#include "carbon/MacErrors.h"
#include "carbon/Menus.h"
#include "carbon/Resources.h"

#include <cstring>

// --- The type tables ---------------------------------------------------------------------------------

const VXControlDefaults gControlDataMap[kVXControlTypeCount] = {
    {0, 0, 0},                                       // 0: no control
    {1, 1, kControlPushButtonProc},                  // push button
    {1, 1, kControlCheckBoxProc},                    // check box
    {1, 1, kControlRadioButtonProc},                 // radio button
    {0, 0, kControlScrollBarLiveProc},               // scroll bar
    {0, 0, kControlEditTextProc},                    // edit text
    {0, 0, kControlStaticTextProc},                  // static text
    {0, 0, kControlListBoxProc},                     // list box
    {0, 0, kControlPopupButtonProc + 1},             // popup menu (fixed width)
    {0, 1, kControlGroupBoxTextTitleProc},           // group box
    {0, 0, kControlIconNoTrackProc},                 // icon
    {0, 0, kControlTabLargeProc},                    // tabs
    {0, 0, kControlBevelButtonNormalBevelProc},      // bevel button
    {1, 0, kControlTriangleProc},                    // disclosure triangle
    {100, 0, kControlProgressBarProc},               // progress bar
    {0, 0, kControlUserPaneProc},                    // user pane
};

// Indexed by procID / 16, so each row covers sixteen procIDs: 80 to 95 all land in row 5, the
// progress bar. A 0 row has no framework type and reads back as kVXNoControl. Rows 0 and 23 are
// settled by the low four bits in VXControlTypeFromProcId, which never reads their entries here.
const uint8_t gControlResMap[kControlResMapSize] = {
    kVXPushButton,        // 0: by variant
    kVXScrollBar,         // 1
    kVXBevelButton,       // 2
    0,                    // 3
    kVXDisclosureTriangle, // 4
    kVXProgressBar,       // 5
    0, 0,                 // 6, 7
    kVXTabs,              // 8
    0,                    // 9
    kVXGroupBox,          // 10
    0, 0, 0, 0, 0,        // 11-15
    kVXUserPane,          // 16
    kVXEditText,          // 17
    kVXStaticText,        // 18
    0,                    // 19
    kVXIcon,              // 20
    0,                    // 21
    kVXListBox,           // 22
    kVXPushButton,        // 23: by variant
    kVXScrollBar,         // 24
    kVXPopupMenu,         // 25
    0,                    // 26
};

// Negative procIDs must be refused before the division, which rounds toward zero: -5 / 16 is 0 and
// would pass for a push button. At the other end 431 is the last procID with a row, since 432 / 16
// is 27.
VXControlType VXControlTypeFromProcId(int16_t procID) {
  if (procID < 0 || procID / 16 >= kControlResMapSize)
    return kVXNoControl;
  const int row = procID / 16;
  // The button rows share one definition among three types, told apart by the low four bits. 369
  // is 23 * 16 + 1, a check box, and 370 is a radio button; any other variant counts as a push
  // button.
  if (row == 0 || row == 23) {
    switch (procID & 15) {
    case 1:
      return kVXCheckBox;
    case 2:
      return kVXRadioButton;
    default:
      return kVXPushButton;
    }
  }
  return gControlResMap[row];
}

// Only the top byte of the item word can change here. The mask drops any id or type bits from the
// argument, so a careless caller cannot turn an item into another one. The wrapper must not be
// null.
ControlWrapper SetControlFlag(ControlWrapper wrapper, uint32_t bits, uint8_t on) {
  bits &= 0xFF000000;
  if (on)
    wrapper->itemWord |= bits;
  else
    wrapper->itemWord &= ~bits;
  return wrapper;
}

// --- Lookup -----------------------------------------------------------------------------------------------

View ControlsViewOf(VXWindow *window) {
  // Every lookup by window starts here, so a null window or one that is not on screen behaves as a
  // window with no controls.
  return window && window->type == kVXWindowOnScreen ? window->view : nullptr;
}

// Walks the view's list from its head, so if two controls share an id the one nearer the head is
// found and the other stays out of reach by id. The type is cleared first, which leaves
// kVXNoControl in outType on every failing path.
ControlWrapper VXGetControl(VXWindow *window, uint16_t itemId, VXControlType *outType) {
  if (outType)
    *outType = kVXNoControl;
  View view = ControlsViewOf(window);
  if (!view)
    return nullptr;
  for (ControlWrapper w = ViewControls(view); w; w = w->next)
    if (ItemIdOf(w) == itemId) {
      if (outType)
        *outType = ItemTypeOf(w);
      return w;
    }
  return nullptr;
}

VXControlType VXGetControlType(VXWindow *window, uint16_t itemId) {
  VXControlType type = kVXNoControl;
  (void)VXGetControl(window, itemId, &type);
  return type;
}

VXWindow *VXGetControlWindow(ControlWrapper wrapper) {
  if (!wrapper || !wrapper->view)
    return nullptr;
  // The view is a handle, hence the double dereference.
  return (*wrapper->view)->window;
}

// Answers the first non-zero result of proc and stops there. A 0 means either that the walk
// reached the end or that there was nothing to walk.
int32_t VXEnumControls(VXWindow *window, VXControlEnumProc proc, void *userData) {
  View view = ControlsViewOf(window);
  if (!view || !proc)
    return 0;
  for (ControlWrapper w = ViewControls(view); w;) {
    // Only w itself may go away during the call; the control after it must survive, because the
    // walk continues from it.
    ControlWrapper next = w->next; // proc may destroy w
    if (int32_t answer = proc(window, ItemIdOf(w), ItemTypeOf(w), userData))
      return answer;
    w = next;
  }
  return 0;
}

// --- Creation ------------------------------------------------------------------------------------------------

ControlWrapper VXCreateControl(VXWindow *window, VXControlType type, const Rect *rect, const char *text,
                               uint16_t itemId, uint32_t flags) {
  // Type 0 and the types past the table name no control.
  if (type == kVXNoControl || type >= kVXControlTypeCount)
    return nullptr;
  // The table row supplies the starting values, and the switch below then bends them by type and
  // flags. The low 16 bits of flags are an id for icons and bevel buttons only.
  const VXControlDefaults &defaults = gControlDataMap[type];
  int16_t procID = defaults.procID;
  int16_t maximum = defaults.maximum;
  int16_t value = 0;
  int16_t minimum = 0;
  const char *contents = nullptr;
  uint8_t placeTabs = 1;
  switch (type) {
  case kVXEditText:
    if (flags & kVXCreatePassword)
      procID = kControlEditTextPasswordProc;
    contents = text;
    break;
  case kVXStaticText:
    contents = text;
    break;
  case kVXListBox:
    if (flags & kVXCreateVariant)
      procID = kControlListBoxAutoSizeProc;
    break;
  // With a maximum of 1 from the table, a value of 1 starts the triangle in its open state.
  case kVXDisclosureTriangle:
    if (flags & kVXCreateVariant)
      value = 1;
    break;
  // An icon carries its resource id in the control value; FinishMadeControl copies it from there
  // into the icon property.
  case kVXIcon:
    value = int16_t(flags & kVXCreateIconMask);
    break;
  case kVXTabs:
    contents = text;
    if (flags & kVXCreateSmall)
      procID = kControlTabSmallProc;
    placeTabs = !(flags & kVXCreateVariant);
    break;
  // A bevel button's limits are not a range: the maximum carries the content id and the minimum
  // the behaviour bits. FinishMadeControl reads the maximum again for the icon property.
  case kVXBevelButton:
    maximum = int16_t(flags & kVXCreateIconMask);
    minimum = (flags & kVXCreateVariant) ? kControlBehaviorSticky : 0;
    if (flags & kVXCreateSmall)
      procID = kControlBevelButtonSmallBevelProc;
    break;
  default:
    break;
  }
  // Text for an untitled type is not lost for edit text, static text and tabs, which receive it
  // through contents. For the remaining untitled types it is ignored.
  const char *title = defaults.titled && text ? text : "";
  ControlWrapper wrapper =
      MakeControl(window, type, procID, itemId, rect, title, value, minimum, maximum, nullptr, placeTabs, contents);
  if (!wrapper)
    return nullptr;
  if (type == kVXStaticText && (flags & kVXCreateVariant))
    VXSetItemAlignment(window, itemId, teFlushRight);
  if (kProgressBarsTakeIndeterminate && type == kVXProgressBar && (flags & kVXCreateVariant)) {
    const Boolean indeterminate = true;
    (void)MXSetControlData(wrapper, kControlEntireControl, kControlProgressBarIndeterminateTag,
                           sizeof indeterminate, &indeterminate);
  }
  // Visibility comes last, after alignment and the indeterminate state are set. The same value
  // serves as the draw argument, so a hidden control asks for no drawing.
  const uint8_t shown = !(flags & kVXCreateHidden);
  VXSetControlVisibility(wrapper, shown, shown);
  return wrapper;
}

// A font, face or size in the spec takes precedence over the window's text style, and only then is
// the item marked as having its own style. With neither, the control keeps the style the platform
// gave it.
void ApplyControlCreationStyle(VXWindow *window, ControlWrapper wrapper, const ControlFontStyleRec *spec) {
  constexpr int16_t kSpecFontMasks = kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask;
  if (spec && (spec->flags & kSpecFontMasks)) {
    if (TextStyle *scratch = GetScratchStyle()) {
      VXControlFontSpec fontSpec{uint16_t(spec->flags & kSpecFontMasks), spec->font, spec->size, spec->style};
      InstallControlStyleInStyle(&fontSpec, scratch);
      SetControlStyle(wrapper, scratch, 7);
      (void)SetControlFlag(wrapper, kItemOwnStyle, 1);
      ReleaseScratchStyle(scratch);
    }
  } else if (window->textStyle) {
    SetControlStyle(wrapper, window->textStyle, 7);
  }
  // Justification is handled apart from the font, so a spec that sets only alignment still leaves
  // the control with the window's style.
  if (spec && (spec->flags & kControlUseJustMask))
    SetControlAlignment(wrapper, spec->just);
}

// Does the work that needs an existing control with its item word in place. The value and maximum
// are the ones passed at creation, not read back from the control.
void FinishMadeControl(VXWindow *window, ControlWrapper wrapper, VXControlType type, const Rect *rect,
                       int16_t value, int16_t maximum, uint8_t placeTabs) {
  const uint16_t itemId = ItemIdOf(wrapper);
  switch (type) {
  case kVXPopupMenu:
    // The menu id is derived from the item id: item 5 gets 0x4005. Once the control data call
    // succeeds the menu stays with the control until VXDestroyControlRef disposes of it; if the
    // call fails it is disposed of here, as nothing else refers to it.
    if (MenuRef menu = NewMenu(MenuID(itemId | 0x4000), reinterpret_cast<ConstStr255Param>("\0"))) {
      if (MXSetControlData(wrapper, kControlEntireControl, kControlPopupButtonMenuHandleTag, sizeof menu, &menu) !=
          noErr)
        DisposeMenu(menu);
    }
    break;
  case kVXIcon:
    (void)CXSetControlProperty(wrapper, kTagIconId, &value, sizeof value);
    break;
  case kVXTabs:
    if (placeTabs)
      VXSetItemPosition(window, itemId, rect);
    break;
  case kVXBevelButton:
    (void)CXSetControlProperty(wrapper, kTagIconId, &maximum, sizeof maximum);
    break;
  case kVXProgressBar:
    SetupProgressBarControl(wrapper);
    break;
  default:
    break;
  }
}

// Both VXCreateControl and CreateControlFromTemplate end here. The platform control comes first,
// then style, contents and the extras of its type; a null result means no control was made.
ControlWrapper MakeControl(VXWindow *window, VXControlType type, int16_t procID, uint16_t itemId,
                           const Rect *rect, const char *title, int16_t value, int16_t minimum,
                           int16_t maximum, const ControlFontStyleRec *fontSpec, uint8_t placeTabs,
                           const char *contents) {
  View view = ControlsViewOf(window);
  if (!view || !rect || type == kVXNoControl || type >= kVXControlTypeCount)
    return nullptr;
  // The guard puts the previous current window back on every return below, including the failed
  // one.
  CurrentWindowGuard current(window);
  // The id fills the low half and the type the next byte, so a popup menu (type 8) with id 5 gets
  // 0x00080005. The flag byte starts clear.
  const uint32_t itemWord = itemId | uint32_t(type) << kItemTypeShift;
  Str255 pTitle;
  StrCpyC2P(pTitle, title ? title : "");
  ControlWrapper wrapper =
      NewPlatformControl(view, type, procID, rect, pTitle, value, minimum, maximum, itemWord, contents);
  if (!wrapper)
    return nullptr;
  ApplyControlCreationStyle(window, wrapper, fontSpec);
  SetPlatformCreationContents(wrapper, type, procID, contents);
  FinishMadeControl(window, wrapper, type, rect, value, maximum, placeTabs);
  return wrapper;
}

// --- Template items ---------------------------------------------------------------------------------------------

VXControlType VXTranslateMetaControl(VXControlType type, VXDialogItem *item) {
  const char *text = item->text;
  // A push button titled "ICN#" plus a number becomes a bevel button showing that icon, and a
  // closing '^' makes it sticky. "ICN#200^" gives id 200 in the maximum and the sticky bit in the
  // minimum. An item 37 pixels high or more gets the normal bevel, a lower one the small bevel.
  if (type == kVXPushButton && StrCINCmp(text, "ICN#", 4) == 0) {
    item->procID = item->rect.bottom - item->rect.top > 36 ? kControlBevelButtonNormalBevelProc
                                                           : kControlBevelButtonSmallBevelProc;
    const size_t length = std::strlen(text);
    const bool sticky = length && text[length - 1] == '^';
    item->minimum = int16_t(kMetaBevelBehavior | (sticky ? kControlBehaviorSticky : 0));
    item->maximum = int16_t(StringToLong(text + 4, nullptr, 10));
    return kVXBevelButton;
  }
  // The remaining markers are recognised in static text only.
  if (type != kVXStaticText)
    return type;
  if (StrCINCmp(text, "$UserDrawn", 256) == 0) {
    item->procID = kControlUserPaneProc;
    return kVXUserPane;
  }
  if (StrCINCmp(text, "$ProgressBar", 256) == 0) {
    item->procID = kControlProgressBarProc;
    item->minimum = 0;
    item->value = 0;
    item->maximum = 100;
    return kVXProgressBar;
  }
  // The marker is "$Tab", one size letter, '|', then the labels. Testing text[4] first keeps
  // text[5] from being read past the end of a bare "$Tab". Any letter other than S or s means
  // large tabs.
  if (StrCINCmp(text, "$Tab", 4) == 0 && text[4] && text[5] == '|') {
    item->procID = (text[4] == 'S' || text[4] == 's') ? kControlTabSmallProc : kControlTabLargeProc;
    // Source and destination overlap, so this must be memmove; the extra byte moves the
    // terminator. "$TabS|Pages" becomes "Pages", which CreateControlFromTemplate then passes on as
    // the contents.
    std::memmove(item->text, text + 6, std::strlen(text + 6) + 1);
    return kVXTabs;
  }
  return type;
}

// The translation may rewrite the item's procID, limits and text, so it has to run before the
// title and contents are chosen. Answers the type actually made, or kVXNoControl.
VXControlType CreateControlFromTemplate(VXWindow *window, VXDialogItem *item, uint8_t translateMeta,
                                        uint8_t visible) {
  VXControlType type = VXControlTypeFromProcId(int16_t(item->procID));
  if (translateMeta)
    type = VXTranslateMetaControl(type, item);
  const char *title = "";
  const char *contents = nullptr;
  switch (type) {
  case kVXNoControl:
    return kVXNoControl;
  case kVXPushButton:
  case kVXCheckBox:
  case kVXRadioButton:
  case kVXGroupBox:
    title = item->text;
    break;
  case kVXEditText:
  case kVXStaticText:
  case kVXTabs:
    contents = item->text;
    break;
  default:
    break;
  }
  // Value and limits come from the template item, not from gControlDataMap.
  ControlWrapper wrapper = MakeControl(window, type, int16_t(item->procID), uint16_t(item->itemId), &item->rect,
                                       title, item->value, item->minimum, item->maximum, &item->fontStyle, 1,
                                       contents);
  if (!wrapper)
    return kVXNoControl;
  VXSetControlVisibility(wrapper, visible, visible);
  return type;
}

// --- Loading a template's controls ----------------------------------------------------------------------------

int16_t VXLoadControls(VXWindow *window, int16_t templateId, int16_t dh, int16_t dv, uint32_t flags) {
  if (!ControlsViewOf(window))
    return 0;
  VXDialogTemplate *dialog = VXLoadDialogTemplate(templateId);
  if (!dialog)
    return 0;
  // The window's control style is settled before any control is made, because
  // ApplyControlCreationStyle falls back on window->textStyle. A template without a style passes
  // null instead of leaving the window's earlier style in force.
  if (!(flags & kVXLoadKeepStyle)) {
    const ControlFontStyleRec &spec = dialog->fontStyle;
    TextStyle *scratch = spec.flags ? GetScratchStyle() : nullptr;
    if (scratch) {
      VXControlFontSpec fontSpec{uint16_t(spec.flags & 7), spec.font, spec.size, spec.style};
      InstallControlStyleInStyle(&fontSpec, scratch);
      VXSetWindowControlStyle(window, scratch);
      ReleaseScratchStyle(scratch);
    } else {
      VXSetWindowControlStyle(window, nullptr);
    }
  }
  // Set on the loaded template, so it must precede CreateDialogTemplateControls, which receives
  // it.
  if (flags & kVXLoadNoScaling)
    dialog->flags |= kDialogNoScaling;
  if (flags & kVXLoadFitWindow) {
    const int16_t width = int16_t(dialog->rect.right - dialog->rect.left);
    const int16_t height = int16_t(dialog->rect.bottom - dialog->rect.top);
    // A divided child is resized along one axis only: its height when the panel's axis is 1,
    // otherwise its width.
    if (window->windowClass == kVXClassDividedChild) {
      VXResizeDividedChildWindow(window, (*window->panel)->axis == 1 ? height : width);
    } else {
      Rect position;
      VXGetWindowPosition(window, &position);
      // The top left corner stays put: a window at left 100 with a template 300 wide ends at right
      // 400.
      position.right = int16_t(position.left + width);
      position.bottom = int16_t(position.top + height);
      VXSetWindowPosition(window, &position);
    }
  }
  const bool visible = !(flags & kVXLoadHidden);
  const int16_t focus = CreateDialogTemplateControls(window, dialog, dh, dv, visible);
  VXDestroyDialogTemplate(dialog);
  // A dialog made from its template starts with its first field focused,
  // unless a control already holds the focus.
  if (visible && !VXGetFocusItem(window, nullptr))
    FocusCreatedDialog(window, focus);
  return focus;
}

// --- Destruction -------------------------------------------------------------------------------------------------

void VXDestroyControlRef(ControlWrapper wrapper) {
  if (!wrapper)
    return;
  // What hangs on the control is released first, while the wrapper can still be asked for it;
  // MXDisposeControl comes last.
  switch (ItemTypeOf(wrapper)) {
  case kVXPopupMenu:
    if (MenuRef menu = GetListButtonMenu(wrapper)) {
      DisposeMenu(menu);
      // Clears the control's menu handle so that it does not refer to the disposed menu while the
      // control itself is being torn down.
      MenuRef none = nullptr;
      (void)SetControlData(wrapper->control, kControlEntireControl, kControlPopupButtonMenuHandleTag,
                           sizeof none, &none);
    }
    break;
  case kVXProgressBar:
    FreeProgressBarControl(wrapper);
    break;
  case kVXListBox:
    if (VXWindow *list = GetListBoxControlWindow(wrapper))
      VXDestroyWindow(list);
    break;
  default:
    break;
  }
  MXDisposeControl(wrapper);
}

void VXKillControls(VXWindow *window) {
  View view = ControlsViewOf(window);
  if (!view)
    return;
  // Takes the head of the list anew each time instead of following next, since destroying a list
  // box or any other control changes the list. The loop ends only because each destroyed control
  // leaves it.
  while (ControlWrapper w = ViewControls(view))
    VXDestroyControlRef(w);
}

// --- The progress bar's record -------------------------------------------------------------------------------------

void SetupProgressBarControl(ControlWrapper wrapper) {
  VXWindow *window = VXGetControlWindow(wrapper);
  // The record is a snapshot taken at creation: limits and value are read back from the finished
  // control, and later SetControlFlag calls do not reach its copy of the item word.
  auto record = reinterpret_cast<VXProgressRecord *>(AllocPtrClear(nullptr, sizeof(VXProgressRecord)));
  if (!record)
    return;
  record->window = window;
  record->itemWord = wrapper->itemWord;
  record->minimum = GetControl32BitMinimum(wrapper->control);
  record->maximum = GetControl32BitMaximum(wrapper->control);
  record->value = GetControl32BitValue(wrapper->control);
  // The property stores the pointer, not the record's contents. If it cannot be stored the record
  // is freed at once, and the bar lives on without one.
  if (CXSetControlProperty(wrapper, kTagProgressRecord, &record, sizeof record) != noErr)
    MemFreePtr(record);
}

void FreeProgressBarControl(ControlWrapper wrapper) {
  VXProgressRecord *record = nullptr;
  // A bar whose record was never attached has nothing to free.
  if (CXGetControlProperty(wrapper, kTagProgressRecord, &record, sizeof record) < 0 || !record)
    return;
  // The property goes before the memory, so it never holds a pointer to a freed record and a
  // second call finds nothing to do.
  CXRemoveControlProperty(wrapper, kTagProgressRecord);
  MemFreePtr(record);
}
