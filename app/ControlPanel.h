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

inline constexpr int16_t kControlPanelTemplate = 1000;
inline constexpr uint32_t kPortSpeed = 38400; // bits per second
inline constexpr char kViewTabLabels[] = "  Directories  |  Printer  |  Activity  ";
inline constexpr char kNoConnectionItem[] = "No Connection";
inline constexpr char kNoPortsItem[] = "No Ports Found";
inline constexpr char kPortOpenFailedMessage[] = "Unable to open the selected port.";
inline constexpr int32_t kPrinterPadWidth = 2400;
inline constexpr int32_t kActivityPadWidth = 1200;
inline constexpr int16_t kTextViewPointSize = 11;
inline constexpr uint8_t kPrepareAllMenus = 1; // PrepareMenuBar: every menu

/// The strip's event handler.
uint8_t ControlPanelHandler(VXWindow *window, VXEvent *event);
/// Switches the main area to a view (kServerViewDirectories, ...).
void SetWindowView(ServerContext *context, int16_t view);
/// Frees the current view's data.
void ReleaseViewData(ServerContext *context);
/// Fills the port popup again with the ports found now.
void BuildPortListPopup(ServerContext *context);
/// Enables or disables the Save and Copy buttons.
void EnablePrinterButtons(ServerContext *context, bool enabled);
/// Opens the port of a popup entry (0: none) after closing the open one;
/// a failure is shown and leaves no port chosen.
void ChoosePort(ServerContext *context, int16_t entry);
