// ControlPanel.h - the control panel strip at the top of the server window
// (the port popup, the Add Directory, Save and Copy buttons and the view
// tabs) and the switching of the window's main area between the
// Directories, Printer and Activity views.
//
// Each view has its data while it is shown: the Directories view the list
// view, the column header and the view handler; the Printer view a stream
// over the printer text; the Activity view a new, empty log and a stream
// over it.
#pragma once

#include "framework/window/VXEvents.h"

#include <cstdint>

struct ServerContext;

// Items of the strip (template 1000 and the tab control).
enum : uint16_t {
  kItemPortPopup = 2,
  kItemAddDirectory = 3,
  kItemSavePrinterText = 4,
  kItemCopyPrinterText = 5,
  kItemViewTabs = 20,
};
// The port's control: the Mac's popup; the Windows program's COM button,
// beside the port's status text (item 2).
inline constexpr uint16_t kItemPortControl = VX_WINDOWS ? 6 : kItemPortPopup;
inline constexpr uint16_t kItemPortStatus = 2;
inline constexpr const char *kPortToolTip = VX_WINDOWS ? "Choose COM Port" : "Choose Port";
// The Mac program has the port popup and its command (213); the Windows
// program chooses the port with its COM button.
inline constexpr bool kHasPortPopup = !VX_WINDOWS;
// The Mac program places the view tabs below the buttons and along the
// window's width, following its size; the Windows tabs keep the place the
// strip's template gives them.
inline constexpr bool kTabsSpanTheStrip = !VX_WINDOWS;

inline constexpr int16_t kControlPanelTemplate = 1000;
inline constexpr uint32_t kPortSpeed = 38400; // bits per second
inline constexpr char kViewTabLabels[] = "  Directories  |  Printer  |  Activity  ";
inline constexpr char kNoConnectionItem[] = "No Connection";
inline constexpr char kNoPortsItem[] = "No Ports Found";
inline constexpr char kPortOpenFailedMessage[] = "Unable to open the selected port.";
inline constexpr int32_t kPrinterPadWidth = 2400;
inline constexpr int32_t kActivityPadWidth = 1200;
inline constexpr int16_t kTextViewPointSize = VX_WINDOWS ? 10 : 11;
inline constexpr uint8_t kPrepareAllMenus = 1; // PrepareMenuBar: every menu

/// The strip's event handler.
uint8_t ControlPanelHandler(VXWindow *window, VXEvent *event);
/// Switches the main area to a view (kServerViewDirectories, ...).
void SetWindowView(ServerContext *context, int16_t view);
/// Frees the current view's data.
void ReleaseViewData(ServerContext *context);
/// The strip's port controls once it is made: the Mac fills the popup,
/// the Windows program shows the port's status (each program's form).
void CreatePortControls(ServerContext *context);
/// The port control was used (each program's form): the popup's entry is
/// opened, or the COM-port dialog asked.
void HandlePortControl(ServerContext *context);
/// The strip's update: the Windows program draws its separator lines
/// (each program's form).
void DrawStripDecoration(VXWindow *strip);
/// Fills the port popup again with the ports found now.
void BuildPortListPopup(ServerContext *context);
/// Enables or disables the Save and Copy buttons; the menus follow.
void EnablePrinterButtons(ServerContext *context, bool enabled);
/// Opens the port of a popup entry (0: none) after closing the open one;
/// a failure is shown and leaves no port chosen.
void ChoosePort(ServerContext *context, int16_t entry);

#if VX_WINDOWS
inline constexpr char kComPortConnectedFormat[] = "COM%d Connected";
/// Asks for a COM port number (the strip's button 6) and opens that port at
/// 38400 bps after closing the open one; 0 closes it. A failure is shown
/// and leaves no connection. The status text follows.
void ChooseComPort(ServerContext *context);
/// Shows the port's status in the strip: "COM%d Connected" or "No
/// Connection".
void ShowComPortStatus(ServerContext *context);
#endif
