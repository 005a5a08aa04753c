// ServerWindow.h - the server window "Tolvane File Server" and its context:
// the record that ties the serial port, the 100 ms poll timer, the control
// panel strip, the current view, the printer and activity texts and the
// engine's state together; the window's events and menu commands, the
// commands it enables, and the poll timer that drives the engine.
//
// Lifecycle: created once by the start-up code after the settings are read
// [CreateServerContext] -> the window's create event builds the strip,
// shows the Directories view and starts the poll timer -> the window lives
// until the application quits (closing it asks to quit) -> the destroy
// event stops the timer, releases the view, closes the engine's open files
// and the serial port, frees the texts and the context.
#pragma once

#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "framework/draw/ColumnHeader.h"
#include "framework/window/EventLoops.h"
#include "framework/window/VXWindows.h"
#include "server/ServerContext.h"

struct DirPathList;
struct Stream;
#include "framework/draw/TextStyles.h"

// The views of the window's main area.
enum : int16_t {
  kServerViewNone = -1, // before the first view is set
  kServerViewDirectories = 0,
  kServerViewPrinter = 1,
  kServerViewActivity = 2,
};

// The context of the server window (zero-filled at creation); the window's
// user data.
struct ServerContext {
  ServerEngine engine;         // the engine's part: serial port, save flag, directories, FCBs
  VXTimer *timer;              // the 100 ms poll timer
  VXWindow *window;            // the server window
  VXWindow *controlPanel;      // the control panel strip (a divided child window)
  ColumnHeader columnHeader;   // the directory list's header, only in the Directories view
  VXEventHandler viewHandler;  // the current view's handler, seen before the window's; null for text views
  Stream *textStream;          // the stream under the Printer or Activity view; null otherwise
  Handle activityText;         // the activity log, only while the Activity view is shown
  Handle printerText;          // the captured printer output, for the window's whole life
  int16_t view;                // kServerView...
  int16_t portItem;            // the chosen port popup entry; 0 = no connection
  int16_t revealCountdown;     // poll ticks until the printer view shows its last line; 0 none
  int32_t clickedRow;          // the directory list's row clicked last; -1 none
  uint8_t pendingCR;           // a CR was captured and its line end is not written yet
  FileSpec printerFile;        // where the printer text was last saved
  uint8_t dragAccepted;        // the drag over the window carries a folder (Mac)
  uint8_t dragHilited;         // the drop highlight is shown (Mac)
};

inline constexpr char kServerWindowTitle[] = "Tolvane File Server";
// The Windows frame window carries the application's title; the server
// window inside it has none.
inline constexpr const char *kServerWindowShownTitle = VX_WINDOWS ? "" : kServerWindowTitle;
inline constexpr uint32_t kServerPollMilliseconds = 100;
inline constexpr int16_t kControlPanelHeight = 80; // pixels of the control panel strip

/// The directory list's column header style (bold application font, 9
/// points), made by the start-up code.
extern TextStyle *gListCaptionStyle;

/// Creates the context and the server window over the served directories
/// (owned by the caller for the whole run) and shows it; null when the
/// window cannot be made.
ServerContext *CreateServerContext(DirPathList *list);
/// The platform's frame around the server window, before it is made (the
/// Windows program leaves out its maximize and minimize boxes and its system
/// menu) and once it is shown (the Windows program maximises it inside the
/// frame and shows the frame).
void PrepareServerWindowFrame();
void ShowServerWindowFrame(VXWindow *window);
/// The server window's event handler.
uint8_t ServerWindowHandler(VXWindow *window, VXEvent *event);
/// The poll timer: serves the client while a port is open and counts the
/// printer view's reveal delay down.
VXErrorCode RunPolledServer(VXTimer *timer, void *context);
/// The window's prepare-command procedure.
uint8_t PrepCommand(PrepCommandRec *record);
/// The context of a server window, or null for any other window.
ServerContext *GetServerContext(VXWindow *window);
