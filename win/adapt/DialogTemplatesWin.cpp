// DialogTemplatesWin.cpp - the Windows program's dialog templates (its own little-endian 'XDLG' resources, scaled to the screen's resolution), its native dialog windows, and the Windows side of modal dialogs.
//
// The template is copied out of the program's resources into a framework
// handle and checked whole (DialogTemplates.cpp) before any item is parsed.
// There is no 'DLOG' path and no flipper: the data are little-endian as
// stored, which is the native order of the program.
//
// Divisions: resolution and scaling; loading and parsing; placing dialogs;
// creating dialogs; modal dialogs and keys.
#include "framework/draw/DialogTemplates.h"

#include "framework/draw/DialogTemplatesPrivate.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/VXControls.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/WindowLookup.h"

#include "foundation/PlatformHelpers.h"

#include "win/carbon/CarbonPrivate.h"

#include <bit>

static_assert(std::endian::native == std::endian::little,
              "'XDLG' templates are read in place as native little-endian data");

int16_t gVXScreenResolution = 0;

namespace {

constexpr const char *kXDLGTypeName = "XDLG";

// --- Resolution and scaling ------------------------------------------------------------------------

int16_t screenResolution() {
  if (gVXScreenResolution <= 0) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
      ReleaseDC(nullptr, screen);
    gVXScreenResolution = int16_t(dpi > 0 ? dpi : kVXDesignResolution);
  }
  return gVXScreenResolution;
}

} // namespace

void ScaleDialogRect(Rect *rect) {
  const int16_t dpi = screenResolution();
  if (dpi == kVXDesignResolution)
    return;
  const int16_t height = MulDiv16(int16_t(rect->bottom - rect->top), dpi, kVXDesignResolution);
  const int16_t width = MulDiv16(int16_t(rect->right - rect->left), dpi, kVXDesignResolution);
  rect->top = MulDiv16(rect->top, dpi, kVXDesignResolution);
  rect->left = MulDiv16(rect->left, dpi, kVXDesignResolution);
  rect->bottom = int16_t(rect->top + height);
  rect->right = int16_t(rect->left + width);
}

// --- Loading and parsing ---------------------------------------------------------------------------------

VXDialogTemplate *VXLoadDialogTemplate(int16_t id) {
  if (id < 1)
    return nullptr; // Windows resource numbers start at 1
  Handle copy = VDRCopyProgramResource(kXDLGTypeName, WORD(id));
  return MakeXDLGTemplate(copy);
}

VXDialogTemplate *MakeXDLGTemplate(Handle data) {
  VXDialogTemplate *dialog = MakeXDlgTemplate(data);
  if (dialog && !(dialog->flags & kDialogNoScaling))
    ScaleDialogRect(&dialog->rect);
  return dialog;
}

void VXDestroyDialogTemplate(VXDialogTemplate *dialog) {
  if (!dialog)
    return;
  if (dialog->items)
    MemFree(dialog->items);
  MemFreePtr(dialog);
}

uint8_t VXParseDialogTemplateItem(VXDialogTemplate *dialog, VXDialogItem *item) {
  *item = VXDialogItem{};
  if (!dialog || !dialog->items || dialog->current + 1 >= dialog->count || !ParseXDlgItem(dialog, item))
    return 0;
  dialog->current = int16_t(dialog->current + 1);
  if (!(dialog->flags & kDialogNoScaling))
    ScaleDialogRect(&item->rect);
  return 1;
}

// --- Placing dialogs ---------------------------------------------------------------------------------------

// VXCalcDialogRect: always within the work area a dialog of the style may
// use; the screen bits 0x400 and 0x800 mean nothing here.
void VXCalcDialogRect(int16_t windowStyle, uint16_t placement, Rect *rect) {
  const uint8_t code = uint8_t(placement & 0xFF);
  if (code == 0)
    return;
  Rect area;
  VXCalcMaxWindowRect(kVXClassDialog, windowStyle, 0, nullptr, &area);
  PlaceDialogRect(code, &area, rect);
}

// --- Creating dialogs ----------------------------------------------------------------------------------------

namespace {

constexpr uint16_t kPlacementTaskBar = 0x1000;   // the dialog shows in the task bar
constexpr uint16_t kPlacementMovable = 0x100;    // VXDoModalDialog: style 2 instead of 3
constexpr uint16_t kPlacementCloseBox = 0x200;   // VXDoModalDialog: a close box
constexpr int32_t kIdleCaretBlink = -2;          // the idle interval of the caret's blink
constexpr int16_t kDialogBackgroundBrush = 1;    // the button face (VXSetBackgroundBrush)

// Accepts every event while the dialog is being made, before its own
// handler is installed.
uint8_t placeholderHandler(VXWindow *, VXEvent *) { return 1; }

// The button-face colour as a QuickDraw colour.
RGBColor faceColour() {
  RGBColor rgb;
  VDRColorRefToRGB(GetSysColor(COLOR_BTNFACE), &rgb);
  return rgb;
}

// Item 1 as the default button, when it is a push button.
void makeDefaultButton(VXWindow *window) {
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, 1, &type);
  if (!w || type != kVXPushButton)
    return;
  Boolean yes = true;
  (void)SetControlData(w->control, 0, kVDRTagDefault, sizeof yes, &yes);
}

} // namespace

VXWindow *VXCreateDialog(int16_t templateId, uint8_t style, uint32_t options, uint16_t placement,
                         int32_t data, VXEventHandler handler, void *userData) {
  VXDialogTemplate *dialog = VXLoadDialogTemplate(templateId);
  if (!dialog)
    return nullptr;
  Rect rect = dialog->rect;
  VXCalcDialogRect(style, placement, &rect);
  VXWindow *window = VXCreateWindow(nullptr, kVXClassDialog, style, options, data, 0, nullptr, &rect,
                                    dialog->title, 0, userData, placeholderHandler);
  if (!window) {
    VXDestroyDialogTemplate(dialog);
    return nullptr;
  }
  WindowRef carbonWindow = window->cxWindow->window;
  if (placement & kPlacementTaskBar) {
    HWND hwnd = VDRHwndOf(VDRWin(carbonWindow));
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
  }
  // The port draws text at the screen's resolution, and the window's
  // content and erased background are the button face.
  VXWindow *previous = VXSetWindow(window);
  VDRDrawState state;
  VDRGetPortDrawState(&state);
  state.textResolution = screenResolution();
  VDRSetPortDrawState(&state);
  VXSetBackgroundBrush(kDialogBackgroundBrush);
  VXSetWindow(previous);
  const RGBColor face = faceColour();
  (void)SetWindowContentColor(carbonWindow, &face);
  SetControlStyleFromTemplate(window, dialog);
  const int16_t focus = CreateDialogTemplateControls(window, dialog, 0, 0, 1);
  VXDestroyDialogTemplate(dialog);
  makeDefaultButton(window);
  window->handler = handler;
  CXSetWindowIdleInterval(window->cxWindow, kIdleCaretBlink);
  if (!SendCreateEvent(window, focus, 1)) // shown by the default handling of the create event
    return nullptr;
  SendSizeEvent(window, 0);
  return window;
}

void VXDoModalDialog(int16_t templateId, uint16_t placement, VXEventHandler handler, void *userData) {
  const uint8_t style = (placement & kPlacementMovable) ? 2 : 3;
  const uint32_t options = (placement & kPlacementCloseBox) ? kVXCreateCloseBox : 0;
  VXWindow *window = VXCreateDialog(templateId, style, options, placement, 0, handler, userData);
  if (!window || VXGetNextVisibleWindow(nullptr, kAnyWindowClass, 0) != window)
    return;
  HiliteMenu(0);
  VXRunModalWindow(window);
}

// --- Modal dialogs and keys --------------------------------------------------------------------------------------

void VXRunModalWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen || VXGetNextVisibleWindow(nullptr, kAnyWindowClass, 0) != window)
    return;
  // Every other visible window and the frame are disabled while the loop
  // runs (what an earlier run left disabled is enabled first); they are
  // enabled again when the dialog goes, or here when it outlives its loop.
  EnableOtherWindows(window);
  DisableOtherWindows(window);
  const int32_t id = window->id;
  RunModalLoop(window);
  if (VXGetWindowFromId(id) == window)
    EnableOtherWindows(window);
}

uint8_t VXIsModalWindowActive() { return IsModalDialogWindow(ActiveNonFloatingWindow()); }

int16_t VXGetKeyDefaultButton(const VXEvent *event) {
  if (!event || event->kind != kVXEventKey)
    return 0;
  const uint16_t key = event->key.key;
  if (event->key.special)
    return key == kVXKeyEnter ? 1 : 0; // a translated key counts only when it is Enter
  return key == 13 ? 1 : key == 27 ? 2 : 0;
}
