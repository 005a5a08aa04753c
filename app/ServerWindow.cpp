// ServerWindow.cpp - the server window, its context, its commands and the
// poll timer that drives the engine.
#include "app/ServerWindow.h"

#include "app/AboutBox.h"
#include "app/ActivityLog.h"
#include "app/ControlPanel.h"
#include "app/DirectoryList.h"
#include "foundation/Memory.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextDisplayView.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/ShellMessages.h"
#include "server/FCB.h"
#include "server/Requests.h"
#include "server/SerialLink.h"

TextStyle *gListCaptionStyle = nullptr;

namespace {

constexpr OSType kServerContextTag = 0x53727672; // 'Srvr'
constexpr uint32_t kServerWindowCreationFlags = 0x37; // grow box, zoom box, close box, both bars
constexpr int32_t kServerWindowValue = 1001;
constexpr Rect kServerWindowRect = {90, 100, 360, 640};   // top, left, bottom, right
constexpr Rect kServerWindowLimits = {120, 240, 5000, 5000}; // minimum v, h; maximum v, h
constexpr uint32_t kStripErasesBackground = 0x40;
constexpr uint8_t kStripAxis = 1; // a strip across the top
constexpr int16_t kTabsExtraWidth = 32;
constexpr uint8_t kFrontDocumentClasses = 7;

// The server window's class info: how a window is known as the server window.
struct ServerWindowInfo {
  // The header has to stay the first member: createWindow registers the address of the header, and
  // GetServerContext casts the pointer it gets back to the whole record.
  VXWindowClassInfo header;
  ServerContext *context;
};

bool printerHasText(const ServerContext *context) {
  // The handle is null when its allocation failed, so it is tested before its size is asked for.
  return context->printerText && SizeOfHandle(context->printerText) > 0;
}

// Empties whichever text view the window shows, so callers check context->view first. Zeroing
// revealCountdown keeps RunPolledServer from scrolling to a line that is gone, and zeroing
// pendingCR keeps a line end owed to the old text out of the new one.
void clearTextView(ServerContext *context) {
  EmptyTextDisplayView(context->window);
  EnablePrinterButtons(context, false);
  context->revealCountdown = 0;
  context->pendingCR = 0;
}

void createWindow(VXWindow *window, ServerContext *context) {
  // Stored before anything else because SetWindowView and the timer procedure receive only the
  // context and reach the window through it; CreateServerContext never sets this field itself.
  context->window = window;
  if (auto *info = reinterpret_cast<ServerWindowInfo *>(AllocPtrClear(gGenPool, sizeof(ServerWindowInfo)))) {
    info->context = context;
    VXSetWindowClassInfo(window, &info->header, kServerContextTag);
  }
  (void)VXSetPrepCommandProc(window, PrepCommand);
  _vx.oneShotPanelFlags = kStripErasesBackground;
  (void)VXCreateDividedChildWindow(0, 0, 0, window, kControlPanelHeight, kStripAxis, context,
                                   ControlPanelHandler);
  context->view = kServerViewNone;
  SetWindowView(context, kServerViewDirectories);
  (void)VXInstallTimerEx(kServerPollMilliseconds, 1, RunPolledServer, context, &context->timer);
}

void destroyWindow(VXWindow *window, ServerContext *context) {
  // The timer goes first, since its procedure works on the engine and the context that the
  // following lines take apart.
  VXKillTimer(context->timer);
  context->timer = nullptr;
  ReleaseViewData(context);
  // The drop handlers were installed with the context as their data and are removed through
  // context->window, so this has to come before the context is freed.
  InstallDirectoryDrop(context, false);
  // Files the client left open are closed; what they held is not written.
  CloseAllFCBs(&context->engine);
  DisposeDirItems(&context->engine);
  PortClose(&context->engine.port);
  MemFree(context->printerText);
  MemFree(context->activityText);
  MemFreePtr(context);
  // ServerWindowHandler returns at once on null user data, so an event arriving after this one
  // cannot reach the freed context.
  window->userData = nullptr;
  VXDestroyWindowClassInfo(window, kServerContextTag);
}

uint8_t doCommand(VXEvent *event) {
  // The target is the front document window, not the window the event came through. When that is
  // not a server window, the context is null and the command is left unhandled.
  ServerContext *context = GetServerContext(VXGetNextVisibleWindow(nullptr, kFrontDocumentClasses, 0));
  if (!context)
    return 0;
  switch (event->command.command) {
  case kVXCmdSavePrinterText:
    SavePrintData(context);
    return 1;
  case kVXCmdAddDirectory:
    AskAddDirectory(context);
    return 1;
  case kVXCmdPortPopup:
    if (!kHasPortPopup)
      return 0;
    BuildPortListPopup(context);
    return 1;
  case kVXCmdCopy:
    if (context->view != kServerViewPrinter)
      return 0;
    CopyPrintDataToClip(context);
    return 1;
  case kVXCmdClear:
    if (context->view == kServerViewPrinter || context->view == kServerViewActivity) {
      clearTextView(context);
      return 1;
    }
    // A negative selection means that no row is selected; Clear is then declined, not treated as a
    // deletion of nothing.
    if (context->view == kServerViewDirectories && VXGetListViewSelection(context->window, 0) >= 0) {
      DeleteSelectedPaths(context);
      return 1;
    }
    return 0;
  case kVXCmdAbout:
    OpenAboutBox();
    return 1;
  default:
    return 0;
  }
}

} // namespace

ServerContext *GetServerContext(VXWindow *window) {
  if (!window)
    return nullptr;
  auto *info = reinterpret_cast<ServerWindowInfo *>(VXGetWindowClassInfo(window, kServerContextTag));
  return info ? info->context : nullptr;
}

// The context travels as the window's user data, and the create event, handled in createWindow,
// fills in the window, the strip, the first view and the timer. If no window is made, the text
// handle and context are freed here; otherwise destroyWindow frees them.
ServerContext *CreateServerContext(DirPathList *list) {
  auto *context = reinterpret_cast<ServerContext *>(AllocPtrClear(gGenPool, sizeof(ServerContext)));
  if (!context)
    return nullptr;
  // The engine, text handle and view fields are set before the window is made, because handling
  // the create event already uses the context.
  InitServerEngine(&context->engine, &gServerHostProcs, context, list);
  context->printerText = AllocHandle(gGenPool, 0);
  // The zero-filled record would read as the Directories view with row 0 clicked, as both values
  // are valid, so this field and clickedRow need an explicit -1.
  context->view = kServerViewNone;
  context->clickedRow = -1;
  Rect rect = kServerWindowRect;
  PrepareServerWindowFrame();
  VXWindow *window = VXCreateDocumentWindow(kServerWindowCreationFlags, &rect, kServerWindowShownTitle, 0, 0,
                                            kServerWindowValue, context, ServerWindowHandler);
  if (!window) {
    MemFree(context->printerText);
    MemFreePtr(context);
    return nullptr;
  }
  VXShowWindow(window);
  ShowServerWindowFrame(window);
  Rect limits = kServerWindowLimits;
  VXSetMinMaxRect(window, &limits);
  VXSetShellMessageProcs(nullptr, nullptr, nullptr, nullptr, ShellDropHandler);
  return context;
}

uint8_t ServerWindowHandler(VXWindow *window, VXEvent *event) {
  auto *context = static_cast<ServerContext *>(window->userData);
  if (!context)
    return 0;
  // The view's handler sees each event first, and a nonzero result ends the handling. It therefore
  // has to return 0 for the destroy event, or destroyWindow would not run.
  if (context->viewHandler && context->viewHandler(window, event))
    return 1;
  switch (event->kind) {
  case kVXEventCreate:
    createWindow(window, context);
    return 0;
  case kVXEventClose:
    (void)VXQuit();
    // Closing only asks the application to quit; the teardown waits for the destroy event.
    return 1;
  case kVXEventDestroy:
    // The context is freed when this returns, so nothing after it may use the context.
    destroyWindow(window, context);
    return 0;
  case kVXEventActivate:
    if (event->activate.active && context->view == kServerViewDirectories)
      VXInvalListViewItem(window, -1);
    if (context->controlPanel)
      (void)VXSetWindowControlsActive(context->controlPanel, event->activate.active, 1);
    return 0;
  case kVXEventSize:
    if (kTabsSpanTheStrip && context->controlPanel) {
      Rect tabs;
      VXGetItemPosition(context->controlPanel, kItemViewTabs, &tabs);
      // With left at 10 and a new width of 540, right becomes 10 + 540 + 32 = 582, beyond the
      // window's width.
      tabs.right = int16_t(tabs.left + event->size.width + kTabsExtraWidth);
      VXSetItemPosition(context->controlPanel, kItemViewTabs, &tabs);
    }
    return 0;
  case kVXEventCommand:
    return doCommand(event);
  case kVXEventMouseMoved:
    if (context->view != kServerViewDirectories)
      VXSetWindowCursor(window, 0);
    return 0;
  default:
    return 0;
  }
}

VXErrorCode RunPolledServer(VXTimer *, void *data) {
  auto *context = static_cast<ServerContext *>(data);
  if (context->engine.port.ref != kNoSerialPort)
    PollRequests(&context->engine);
  // The countdown drops by one per tick, whether or not a port is open, and acts only on the step
  // from 1 to 0: a value of 3 fires on the third tick, about 300 ms later. If another view is
  // shown at that moment, the reveal is dropped, not postponed.
  if (context->revealCountdown > 0 && --context->revealCountdown == 0 &&
      context->view == kServerViewPrinter) {
    const int32_t lines = CountTextLines(context->window);
    if (lines > 0) {
      InvalTextViewLine(context->window, lines - 1);
      RevealTextLine(context->window, lines);
    }
  }
  return noErr;
}

// Returns 1 once it has decided the command's state in the record, and 0 to leave the command
// undecided.
uint8_t PrepCommand(PrepCommandRec *record) {
  ServerContext *context = GetServerContext(record->window);
  if (!context)
    return 0;
  const bool front = VXGetNextVisibleWindow(nullptr, kFrontDocumentClasses, 0) == context->window;
  // Even a command that fits the current view is disabled while another document window or a modal
  // one is in front.
  const uint8_t enabled = front && !record->modalInFront;
  const bool textView = context->view == kServerViewPrinter || context->view == kServerViewActivity;
  const bool printerText = context->view == kServerViewPrinter && printerHasText(context);
  if (VX_WINDOWS && record->command == kVXCmdHelpMenu) {
    record->enabled = enabled; // the Help menu's title, as the File menu's
    return 1;
  }
  switch (record->command) {
  case kVXCmdFileMenu:
  case kVXCmdQuit:
  case kVXCmdAddDirectory:
  case kVXCmdCloseAllAndQuit:
  case kVXCmdEditMenu:
    record->enabled = enabled;
    return 1;
  case kVXCmdSavePrinterText:
    record->enabled = enabled && printerText;
    return 1;
  case kVXCmdPortPopup:
    if (!kHasPortPopup)
      return 0;
    // A port can be chosen only while there is no connection, which is entry 0.
    record->enabled = enabled && context->portItem == 0;
    return 1;
  case kVXCmdCopy:
    // Without printer text Copy is left undecided, whereas Save above is explicitly disabled.
    if (!printerText)
      return 0;
    record->enabled = enabled;
    return 1;
  case kVXCmdClear:
    // The same condition as Clear in doCommand; change both together, or the menu will offer a
    // command that is then declined.
    if (!textView && !(context->view == kServerViewDirectories &&
                       VXGetListViewSelection(context->window, 0) >= 0))
      return 0;
    record->enabled = enabled;
    return 1;
  case kVXCmdAppleMenu:
    record->flag2 = 0;
    record->enabled = enabled;
    return 1;
  default:
    return 0;
  }
}
