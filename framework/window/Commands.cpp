// Commands.cpp - menu commands and the prepare-command chain, shared by both programs.
//
// Divisions: the chain; preparing items and the menu bar; the default
// enabling; dispatching commands.
#include "framework/window/Commands.h"

#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "framework/window/WindowLookup.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <cstring>

// SetupPrepCommandChain rebuilds this shared array and its count, and PrepareMenuItem walks them.
// An item must therefore be prepared after a setup, and a second setup replaces the chain of the
// first.
PrepCommandEntry gPrepCommandProcs[kPrepCommandChainMax];
int16_t gPrepCommandProcCount = 0;
uint8_t gModalInFront = 0;

namespace {

constexpr MenuCommand kHICommandQuitID = 0x71756974;        // 'quit'
constexpr MenuCommand kHICommandPreferencesID = 0x70726566; // 'pref'

// Null procedures are skipped, and once 15 entries are in, further ones are dropped without
// notice.
void addEntry(VXWindow *window, PrepCommandProc procedure) {
  // The last place stays for the default procedure.
  if (procedure && gPrepCommandProcCount < kPrepCommandChainMax - 1)
    gPrepCommandProcs[gPrepCommandProcCount++] = {window, procedure};
}

// The front non-floating window is a framework dialog of style 2 or 3, or
// a foreign modal window.
uint8_t modalWindowActive() {
  WindowRef front = FrontNonFloatingWindow();
  if (!front)
    return 0;
  // A framework window is decided here by class and style alone. The Carbon window type is asked
  // only for a window that has no framework record and is not ours.
  if (VXWindow *window = VXGetWindowFromWindowRef(front))
    return window->windowClass == kVXClassDialog && (window->style == 2 || window->style == 3);
  return !CXIsWindowOurs(front) && (CXGetWindowType(front) & kCXTypeModal);
}

} // namespace

// --- The chain ---------------------------------------------------------------------------------------

PrepCommandProc VXSetPrepCommandProc(VXWindow *window, PrepCommandProc procedure) {
  PrepCommandProc previous;
  if (window) {
    previous = window->prepCommandProc;
    window->prepCommandProc = procedure;
  } else {
    // The application's procedure is kept under a generic pointer type, so it is cast on the way
    // in and cast back to the same type before anyone calls it.
    previous = reinterpret_cast<PrepCommandProc>(_vx.prepCommandProc);
    _vx.prepCommandProc = reinterpret_cast<VXProcPtr>(procedure);
  }
  return previous;
}

// The order of the entries is the order of precedence, from the most specific window out to the
// framework default. The chain record is cleared here, so callers must set their own fields, such
// as mode, afterwards.
uint8_t SetupPrepCommandChain(PrepCommandChain *chain) {
  gPrepCommandProcCount = 0;
  *chain = {};
  VXWindow *focus = nullptr, *controlWindow = nullptr;
  bool controlFocused = VXGetFocusWindow(nullptr, &focus, &controlWindow);
  // When the control sits in the focus window itself, the parent walk below adds that window, and
  // adding it here too would call its procedure twice.
  if (controlFocused && controlWindow && controlWindow != focus)
    addEntry(controlWindow, controlWindow->prepCommandProc);
  if (controlFocused && gVXControlCalls.focusItemControl)
    chain->focusControl = gVXControlCalls.focusItemControl(controlWindow);
  for (VXWindow *w = focus; w; w = w->parent)
    addEntry(w, w->prepCommandProc);
  addEntry(focus, reinterpret_cast<PrepCommandProc>(_vx.prepCommandProc));
  // This needs no bounds check: addEntry stops at 15 entries, so the index here is at most 15, the
  // last place of 16. The default procedure gets the control's window when a control has the
  // focus, because its edit commands ask about that field.
  gPrepCommandProcs[gPrepCommandProcCount++] = {controlFocused ? controlWindow : focus,
                                                DefaultPrepCommand};
  gModalInFront = modalWindowActive();
  return gModalInFront;
}

// --- Preparing items and the menu bar ---------------------------------------------------------------

uint8_t PrepareMenuItem(MenuWrapper menu, uint16_t item, uint16_t command, uint8_t *flag,
                        PrepCommandChain *chain) {
  // Both commands are noted as soon as they are met, whatever the procedures answer, so that
  // PrepareMenuBar does not prepare them a second time without a menu.
  if (command == kVXCmdPreferences)
    chain->metPreferences = 1;
  if (command == kVXCmdQuit)
    chain->metQuit = 1;
  char text[256];
  text[0] = 0;
  PrepCommandRec record = {};
  record.menu = menu;
  record.text = text;
  record.focusControl = chain->focusControl;
  record.command = command;
  record.item = item;
  // An item starts enabled, so a procedure that claims it without touching this field leaves it
  // enabled.
  record.enabled = 1;
  record.checked = menu ? VXGetMenuItemChecked(menu, 1, int16_t(item)) : 0;
  record.flag = flag ? *flag : 0;
  record.modalInFront = gModalInFront;
  record.mode = chain->mode;
  uint8_t wasChecked = record.checked;
  uint8_t wasEnabled = menu ? VXGetMenuItemEnabled(menu, 1, int16_t(item)) : 0;
  // All procedures share one record. What one writes before answering 0 is still there for the
  // next; DefaultPrepCommand overwrites enabled, but a check mark or text set earlier survives it.
  for (int16_t k = 0; k < gPrepCommandProcCount; ++k) {
    record.window = gPrepCommandProcs[k].window;
    if (gPrepCommandProcs[k].procedure(&record))
      break;
  }
  if (menu) {
    if (record.checked != wasChecked || record.flag)
      VXSetMenuItemChecked(menu, 1, int16_t(item), record.checked);
    // The forced terminator limits the new name to 255 characters, even if a procedure filled the
    // whole buffer.
    text[sizeof text - 1] = 0;
    if (item != 0 && text[0])
      VXSetMenuItemText(menu, 1, int16_t(item), text);
    // Only the truth values are compared, so an enabled value of 2 against a current 1 is no
    // change and causes no menu call.
    if ((record.enabled != 0) != (wasEnabled != 0)) {
      VXSetMenuItemEnabled(menu, 1, int16_t(item), record.enabled);
      // Position 0 is the menu title, which shows in the bar itself. The note makes PrepareMenuBar
      // redraw the bar once at the end.
      if (item == 0)
        chain->titleChanged = 1;
    }
  }
  // From 10.0 on, the system's own Quit and Preferences commands are set to the same state. This
  // also runs with a null menu, where it is the only visible result of the preparation.
  if (_mx.systemVersion > 0x0FFF && (command == kVXCmdQuit || command == kVXCmdPreferences)) {
    MenuCommand system = command == kVXCmdQuit ? kHICommandQuitID : kHICommandPreferencesID;
    if (record.enabled)
      EnableMenuCommand(nullptr, system);
    else
      DisableMenuCommand(nullptr, system);
  }
  // The flag is handed back as 0 or 1, and in any mode other than 0 it is cleared.
  if (flag)
    *flag = record.flag && chain->mode == 0;
  return 1;
}

namespace {

bool prepareTraversed(MenuWrapper wrapper, int16_t position, uint16_t command, uint8_t *, void *data) {
  uint8_t flag = 0;
  (void)PrepareMenuItem(wrapper, uint16_t(position), command, &flag,
                        static_cast<PrepCommandChain *>(data));
  return true;
}

} // namespace

void PrepareMenuBar(uint8_t mode) {
  PrepCommandChain chain;
  (void)SetupPrepCommandChain(&chain);
  // The mode must follow the setup, which clears the whole record.
  chain.mode = mode;
  bool redraw = false;
  if (MenuRef apple = VXGetAppleMenu()) {
    bool enabled = IsMenuItemEnabled(apple, 0);
    // The Apple menu should be enabled exactly when no modal window is in front. Equal values mean
    // it is in the wrong state: enabled with a modal window is switched off, disabled without one
    // is switched on.
    if (enabled == (gModalInFront != 0)) {
      if (enabled)
        DisableMenuItem(apple, 0);
      else
        EnableMenuItem(apple, 0);
      redraw = true;
    }
  }
  (void)VXTraverseBarMenus(prepareTraversed, &chain);
  // Quit and Preferences that no menu carried are still run through the chain, so that the
  // system's commands follow the program's state.
  if (_mx.systemVersion > 0x0FFF) {
    if (!chain.metQuit)
      (void)PrepareMenuItem(nullptr, 0, kVXCmdQuit, nullptr, &chain);
    if (!chain.metPreferences)
      (void)PrepareMenuItem(nullptr, 0, kVXCmdPreferences, nullptr, &chain);
  }
  if (redraw || chain.titleChanged)
    DrawMenuBar();
}

// --- The default enabling -----------------------------------------------------------------------------

uint8_t DefaultPrepCommand(PrepCommandRec *record) {
  uint16_t command = record->command;
  switch (command) {
  case kVXCmdFileMenu:
  case kVXCmdQuit:
  case kVXCmdAbout:
    record->enabled = !record->modalInFront;
    return 1;
  case kVXCmdEditMenu:
  case kVXCmdCut:
  case kVXCmdCopy:
  case kVXCmdPaste:
  case kVXCmdClear:
    // Enabled for a focused edit field: with a selection for cut, copy and
    // clear, with scrap text for paste.
    record->enabled = gVXControlCalls.editCommandEnabled
                          ? gVXControlCalls.editCommandEnabled(record->window, command)
                          : 0;
    return 1;
  default:
    // A command nobody claimed ends up disabled. Preferences, for example, stays disabled until a
    // procedure earlier in the chain claims it.
    record->enabled = 0;
    return 0;
  }
}

// --- Dispatching commands -------------------------------------------------------------------------------

uint8_t VXProcessMenuSelection(MenuRef nativeMenu, MenuItemIndex item, uint32_t carbonModifiers,
                               uint8_t popUp, uint8_t byKey) {
  if (popUp)
    return 0;
  int16_t family = 0;
  // Command 0 means the item carries no command, and the selection is left to the caller.
  uint16_t command = TranslateMenuSelection(nativeMenu, int16_t(item), &family);
  if (!command)
    return 0;
  // The window stays null, so DispatchCommandEx picks the target from the keyboard focus.
  VXCommandRequest request = {};
  request.command = command;
  request.menu = VXGetMenuHandleFromNative(nativeMenu);
  request.item = item;
  request.fontId = family;
  request.byKey = byKey;
  // The masks lie above the low byte (shiftKey is 0x200, optionKey 0x800), so storing the masked
  // value directly in a uint8_t would give 0.
  request.shift = (carbonModifiers & shiftKey) ? 1 : 0;
  request.option = (carbonModifiers & optionKey) ? 1 : 0;
  (void)DispatchCommandEx(&request);
  // The answer of the dispatch is dropped: 1 says that the item carried a command, not that a
  // window acted on it.
  return 1;
}

namespace {

// The window commands go to: the focused control's window, else the focus
// window.
VXWindow *commandTarget() {
  VXWindow *focus = nullptr, *controlWindow = nullptr;
  (void)VXGetFocusWindow(nullptr, &focus, &controlWindow);
  return controlWindow ? controlWindow : focus;
}

} // namespace

uint8_t DispatchCommandEx(const VXCommandRequest *request) {
  VXEvent event = {};
  event.kind = kVXEventCommand;
  event.command.menu = request->menu;
  event.command.command = request->command;
  event.command.item = request->item;
  event.command.fontId = request->fontId;
  event.command.byKey = request->byKey;
  event.command.shift = request->shift;
  event.command.option = request->option;
  VXWindow *window = request->window ? request->window : commandTarget();
  // With no window to start from, the event goes straight to the application level, where Quit,
  // for instance, still works.
  if (!window)
    return VXGlobalCommand(&event);
  return DispatchEvent(window, &event);
}

// The target is worked out afresh from the focus, so it need not be the window the event was first
// sent to.
uint8_t VXGlobalCommand(VXEvent *event) { return VXDefaultCommandHandler(commandTarget(), event); }

uint8_t VXDefaultCommandHandler(VXWindow *window, VXEvent *event) {
  switch (event->command.command) {
  case kVXCmdClose:
    // The close request goes to the top parent, so a command given in a child window closes the
    // whole window around it. The answer is 1 even if that window declines to close.
    if (!window)
      return 0;
    (void)VXSendGoAway(VXGetTopParent(window));
    return 1;
  case kVXCmdQuit:
    (void)VXQuit();
    return 1;
  case kVXCmdCloseAll:
  case kVXCmdCloseAllAndQuit:
    // The menu layer's standard commands, when a menu carries them.
    MXDoCommand(event->command.command);
    return 1;
  case kVXCmdCut:
  case kVXCmdCopy:
  case kVXCmdPaste:
  case kVXCmdClear:
    // Without a window or an installed edit hook the command counts as unhandled; otherwise the
    // hook's own answer is passed on.
    return window && gVXControlCalls.editCommand ? gVXControlCalls.editCommand(window, event->command.command)
                                                 : 0;
  default:
    return 0;
  }
}
