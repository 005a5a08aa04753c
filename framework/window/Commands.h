// Commands.h - menu commands and the prepare-command chain.
//
// A menu item carries a 16-bit command number. Choosing it sends a command
// event (kind 15) to the window with the keyboard focus; from there it
// travels up the parent windows to the application level, where the
// standard commands get their default action. Before a menu opens every
// item is prepared by a chain of procedures (the focused control's window,
// the focus window and its parents, the application, the framework
// default); the first that claims the item decides whether it is enabled
// and checked, and may rename it.
#pragma once

#include "foundation/VXTypes.h"

#include "framework/window/VXEvents.h"

#include "carbon/Menus.h"

// Standard command numbers.
enum : uint16_t {
  kVXCmdFileMenu = 200,
  kVXCmdClose = 203,
  kVXCmdCloseAll = 204,
  kVXCmdSavePrinterText = 205,
  kVXCmdQuit = 208,
  kVXCmdAddDirectory = 211,
  kVXCmdCloseAllAndQuit = 212,
  kVXCmdPortPopup = 213,
  kVXCmdEditMenu = 300,
  kVXCmdUndo = 301,
  kVXCmdCut = 302,
  kVXCmdCopy = 303,
  kVXCmdPaste = 304,
  kVXCmdClear = 305,
  kVXCmdHelpMenu = 400,
  kVXCmdPreferences = 307,
  kVXCmdFontItem = 8000,
  kVXCmdAppleMenu = 8999,
  kVXCmdAbout = 32050,
};

struct ControlWrapperRec;

// What a prepare-command procedure sees and answers for one item.
struct PrepCommandRec {
  MenuWrapper menu;            // the framework menu, null for a command in no menu
  VXWindow *window;            // the window of the chain entry being called
  char *text;                  // 256 bytes, empty on entry; a string written here renames the item
  ControlWrapperRec *focusControl; // the control with the keyboard focus, or null
  uint16_t command;
  uint16_t item;               // the item's position; 0 the menu title
  uint8_t enabled;             // 1 on entry; out
  uint8_t checked;             // in and out
  uint8_t flag;                // the traversal's flag for this item
  uint8_t flag2;               // its second byte
  uint8_t modalInFront;        // a modal window is in front
  uint8_t mode;                // the argument of PrepareMenuBar
};

inline constexpr int kPrepCommandChainMax = 16;

// One entry of the chain.
struct PrepCommandEntry {
  VXWindow *window;
  PrepCommandProc procedure;
};

// What PrepareMenuBar hands down the traversal.
struct PrepCommandChain {
  ControlWrapperRec *focusControl; // the focused control, or null
  uint8_t mode;                    // the preparation mode
  uint8_t titleChanged;            // a menu title's enabling changed
  uint8_t metQuit;                 // command 208 was met
  uint8_t metPreferences;          // command 307 was met
};

extern PrepCommandEntry gPrepCommandProcs[kPrepCommandChainMax];
extern int16_t gPrepCommandProcCount;
extern uint8_t gModalInFront;

/// Sets the window's procedure (null window: the application's); answers
/// the previous one.
PrepCommandProc VXSetPrepCommandProc(VXWindow *window, PrepCommandProc procedure);
/// Builds the chain; answers whether a modal window is in front.
uint8_t SetupPrepCommandChain(PrepCommandChain *chain);
/// Prepares every item of every menu of the current menu bar.
void PrepareMenuBar(uint8_t mode);
/// Prepares one item through the chain; answers 1.
uint8_t PrepareMenuItem(MenuWrapper menu, uint16_t item, uint16_t command, uint8_t *flag,
                        PrepCommandChain *chain);
/// The framework's default enabling; non-zero when it claims the item.
uint8_t DefaultPrepCommand(PrepCommandRec *record);

/// Translates a menu selection into a command and dispatches it; 1 when
/// it was a command that was handled. A selection from a pop-up menu
/// context is not handled.
uint8_t VXProcessMenuSelection(MenuRef nativeMenu, MenuItemIndex item, uint32_t carbonModifiers,
                               uint8_t popUp, uint8_t byKey);

// A command to dispatch.
struct VXCommandRequest {
  VXWindow *window; // null: the focused control's window, else the focus window
  uint16_t command;
  MenuWrapper menu;
  uint16_t item;
  int16_t fontId;
  uint8_t byKey;
  uint8_t shift;
  uint8_t option;
};

uint8_t DispatchCommandEx(const VXCommandRequest *request);
uint8_t VXGlobalCommand(VXEvent *event);
/// 203 closes the window's top parent, 208 quits, 302-305 go to the
/// focused edit field; 1 for what it handled.
uint8_t VXDefaultCommandHandler(VXWindow *window, VXEvent *event);
