// ControlPanel.cpp - the control panel strip and the views of the server
// window's main area.
#include "app/ControlPanel.h"

#include "app/ActivityLog.h"
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "foundation/Memory.h"
#include "foundation/Serial.h"
#include "foundation/Streams.h"
#include "framework/draw/ColumnHeader.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ErrorReport.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextDisplayView.h"
#include "framework/draw/TextStyles.h"
#include "framework/draw/ToolTips.h"
#include "framework/draw/VXControls.h"
#include "framework/window/CXWindows.h"
#include "framework/window/Commands.h"
#include "framework/window/Geometry.h"
#include "server/SerialLink.h"

#include "carbon/MacErrors.h"

#include <algorithm>

namespace {

// Builds the strip of controls and swaps the window's main area between its three views.
// ControlPanelHandler creates the strip and passes the use of a control on to the port, directory,
// printer text or view code. SetWindowView takes the old view down, erases the area and builds the
// new view, with ReleaseViewData freeing what the old one owned. Both read context->view to know
// which view is live, so it changes only between the two halves.
struct ToolTipEntry {
  const char *text;
  uint16_t item;
};

const ToolTipEntry gToolTips[] = {
    {"Add Directory", kItemAddDirectory},
    {"Save Printer Text", kItemSavePrinterText},
    {"Copy Printer Text to Clipboard", kItemCopyPrinterText},
    {kPortToolTip, kItemPortControl},
};

constexpr uint32_t kTabControlFlags = kVXCreateSmall | kVXCreateVariant;
// top, left, bottom, right
constexpr Rect kTabControlRect = VX_WINDOWS ? Rect{54, 0, 90, 1600} : Rect{55, -1, 90, 1600};
constexpr uint16_t kTabTextStyle = VX_WINDOWS ? kStyleApplSmall : kStyleThemeSmallSystem;
constexpr int16_t kTabGapBelowButtons = 8;
constexpr int16_t kTabHeight = 40;
constexpr int16_t kTabLeftOverhang = 16;
constexpr int16_t kStripBackgroundBrush = 1;
constexpr int16_t kListCellExtra = -3; // rows: the style's line height plus 3
constexpr int16_t kHeaderBaselineOffset = 3;

ServerContext *contextOfStrip(VXWindow *strip) { return static_cast<ServerContext *>(strip->userData); }

void createTabs(VXWindow *strip) {
  Rect rect = kTabControlRect;
  ControlWrapper tabs = VXCreateControl(strip, kVXTabs, &rect, kViewTabLabels, kItemViewTabs,
                                        kTabControlFlags);
  if (!tabs)
    return;
  VXApplyItemTextStyle(strip, kItemViewTabs, GetTempDefaultStyle(kTabTextStyle), 7);
  if (!kTabsSpanTheStrip)
    return;
  // The tabs sit below the buttons, across the whole strip.
  Rect button, insets, content;
  // The Add Directory button must already be loaded, as its position decides where the tabs go.
  VXGetItemPosition(strip, kItemAddDirectory, &button);
  VXGetTabControlOuterMetrics(tabs, &insets);
  VXGetPanelContentRect(strip, &content);
  // With the button's bottom at 40 and a top inset of 5, the tabs run from 40 + 5 + 8 = 53 to 93.
  rect.top = int16_t(button.bottom + insets.top + kTabGapBelowButtons);
  rect.bottom = int16_t(rect.top + kTabHeight);
  rect.left = int16_t(content.left + insets.left - kTabLeftOverhang);
  rect.right = content.right;
  VXSetItemPosition(strip, kItemViewTabs, &rect);
}

void createStrip(VXWindow *strip) {
  ServerContext *context = contextOfStrip(strip);
  // This must be set before CreatePortControls: filling the port popup goes through
  // context->controlPanel and does nothing while it is null.
  context->controlPanel = strip;
  {
    CurrentWindowGuard current(strip);
    VXSetBackgroundBrush(kStripBackgroundBrush);
  }
  (void)VXLoadControls(strip, kControlPanelTemplate, 0, 0, 0);
  // A tip whose item is not on the strip is skipped, so the table may name controls that only one
  // program has.
  for (const ToolTipEntry &tip : gToolTips)
    if (ControlWrapper control = VXGetControl(strip, tip.item, nullptr))
      (void)CXAddViewToolTip(strip->view, kToolMainPane, kToolControl, control, tip.item, tip.text);
  CreatePortControls(context);
  createTabs(strip);
}

void installDirectoriesView(ServerContext *context) {
  VXWindow *window = context->window;
  context->viewHandler = PathListViewHandler;
  VXSetPadSize(window, kListPadWidth, kListPadHeight, 0);
  VXSetAltSize(window, 0, kListHeaderHeight);
  ScrollPadTo(window, 0, 0);
  (void)VXInstallListView(window, GetTempDefaultStyle(kStyleApplMedium), kListCellExtra, 0,
                          kPathListFlags, PathListViewHook);
  ColumnHeader header = VXCreateColumnHeader(gListCaptionStyle, nullptr);
  if (header) {
    (*header)->baselineOffset = kHeaderBaselineOffset;
    (void)VXAddHeaderColumnEx(header, kLockColumnLeft, "", kVXColumnAlignLeft);
    (void)VXAddHeaderColumnEx(header, kNameColumnLeft, " Client Name", kVXColumnAlignLeft);
    (void)VXAddHeaderColumnEx(header, kPathColumnLeft, " Directory Path", kVXColumnAlignLeft);
  }
  context->columnHeader = header;
  // The rows go in last, since they need the list view installed above.
  FillDirectoryRows(context);
}

// A text view over handle: a stream positioned at its end and the view.
void installTextView(ServerContext *context, Handle text, int32_t padWidth) {
  Stream *stream = nullptr;
  // On failure textStream stays null, which the log and printer code take to mean that no text is
  // on screen.
  if (CreateStream(kStreamKindHandle, intptr_t(text), &stream) != noErr)
    return;
  (void)SetStreamPosition(stream, GetStreamEnd(stream));
  context->textStream = stream;
  TextStyle *style = GetTempDefaultStyle(kStyleMonoSmall);
  SetStyleSize(style, kTextViewPointSize);
  if (InstallTextDisplayView(context->window, padWidth, style, stream) != noErr) {
    DisposeStream(stream);
    // The view was not installed, so nothing may go on appending through the stream just disposed.
    context->textStream = nullptr;
  }
}

bool isTextView(int16_t view) { return view == kServerViewPrinter || view == kServerViewActivity; }

} // namespace

uint8_t ControlPanelHandler(VXWindow *window, VXEvent *event) {
  ServerContext *context = contextOfStrip(window);
  if (!context)
    return 0;
  switch (event->kind) {
  case kVXEventCreate:
    createStrip(window);
    return 0;
  case kVXEventUpdate:
    DrawStripDecoration(window);
    return 0;
  case kVXEventControl:
    switch (event->control.item) {
    case kItemPortControl:
      HandlePortControl(context);
      return 1;
    case kItemAddDirectory:
      AskAddDirectory(context);
      return 1;
    case kItemSavePrinterText:
      SavePrintData(context);
      return 1;
    case kItemCopyPrinterText:
      CopyPrintDataToClip(context);
      return 1;
    case kItemViewTabs:
      // Choosing the tab already shown does nothing, because SetWindowView returns at once for the
      // current view.
      SetWindowView(context, VXGetSelectedTab(window, kItemViewTabs));
      return 1;
    default:
      return 0;
    }
  case kVXEventHotKey:
    return VXProcessTabNavigationKey(window, kItemViewTabs, event);
  default:
    return 0;
  }
}

// Closes the open port first and sets portItem only after a successful open. Going from entry 2 to
// an entry 3 that fails therefore ends with portItem 0 and the popup back on its first entry, not
// with port 2 open again.
void ChoosePort(ServerContext *context, int16_t entry) {
  // A negative entry is ignored, and choosing the current entry again does not interrupt the open
  // port.
  if (entry < 0 || entry == context->portItem)
    return;
  PortClose(&context->engine.port);
  context->portItem = 0;
  if (entry > 0) {
    char name[kSerialPortNameSize];
    // The text of the popup's entry is itself the name the port is opened by.
    VXGetListItem(context->controlPanel, kItemPortPopup, entry, name, sizeof name);
    VXErrorCode err = PortOpen(name, kPortSpeed, &context->engine.port);
    if (err) {
      VXSelectListItem(context->controlPanel, kItemPortPopup, 0, 1);
      if (err == fnfErr)
        (void)VXDisplayMessage(kPortOpenFailedMessage);
      else
        (void)VXErrorReport(err);
      PrepareMenuBar(kPrepareAllMenus);
      return;
    }
    context->portItem = entry;
  }
  PrepareMenuBar(kPrepareAllMenus);
}

void BuildPortListPopup(ServerContext *context) {
  VXWindow *strip = context->controlPanel;
  if (!strip)
    return;
  (void)VXSetListDrawingEnabled(strip, kItemPortPopup, 0, 0);
  VXRemoveListItem(strip, kItemPortPopup, 0, -1);
  const int16_t count = CountSerialPorts();
  // Entry 0 is a line without a port in both cases, so real ports start at 1 and ChoosePort can
  // take 0 as "none". Two ports give entries 0, 1 and 2.
  VXAddListItem(strip, kItemPortPopup, count > 0 ? kNoConnectionItem : kNoPortsItem, -1);
  VXSetItemEnabled(strip, kItemPortPopup, count > 0);
  for (int16_t i = 0; i < count; ++i) {
    char name[kSerialPortNameSize];
    // A port whose name cannot be read gets no entry, and the later ones move up. ChoosePort still
    // finds the right port, as it goes by the entry's text and not by this index.
    if (GetSerialPortName(i, name))
      VXAddListItem(strip, kItemPortPopup, name, -1);
  }
  VXSelectListItem(strip, kItemPortPopup, context->portItem, 1);
  (void)VXSetListDrawingEnabled(strip, kItemPortPopup, 1, 1);
}

void EnablePrinterButtons(ServerContext *context, bool enabled) {
  if (context->controlPanel) {
    VXSetItemEnabled(context->controlPanel, kItemSavePrinterText, enabled);
    VXSetItemEnabled(context->controlPanel, kItemCopyPrinterText, enabled);
  }
  PrepareMenuBar(kPrepareAllMenus); // Save Printer Text and Copy follow the buttons
}

// Works on the view still named in context->view and does not change that field. The Printer view
// loses only its stream: printerText stays, so the text is there again when the view is next
// opened.
void ReleaseViewData(ServerContext *context) {
  switch (context->view) {
  case kServerViewDirectories:
    (void)VXFlushListViewEditField(context->window);
    VXDestroyColumnHeader(context->columnHeader);
    context->columnHeader = nullptr;
    break;
  case kServerViewActivity:
    MemFree(context->activityText);
    context->activityText = nullptr;
    break;
  default:
    break;
  }
  if (isTextView(context->view)) {
    DisposeStream(context->textStream);
    context->textStream = nullptr;
  }
}

void SetWindowView(ServerContext *context, int16_t view) {
  // The range test relies on Directories being the lowest view number and Activity the highest.
  if (view == context->view || view < kServerViewDirectories || view > kServerViewActivity)
    return;
  VXWindow *window = context->window;
  const int16_t old = context->view;
  // The text view reads through textStream, so it is uninstalled before ReleaseViewData disposes
  // the stream.
  if (isTextView(old))
    UninstallTextDisplayView(window);
  // For the Directories view this must run while the list view is still installed, because it
  // flushes the name being edited.
  ReleaseViewData(context);
  // A reveal still counting down belongs to the view that is going away.
  if (old == kServerViewPrinter)
    context->revealCountdown = 0;
  if (old == kServerViewDirectories) {
    VXUnInstallListView(window);
    // Takes back the header height that installDirectoriesView set aside.
    VXSetAltSize(window, 0, 0);
  }
  {
    // The guard makes the window current for the drawing calls in this block. Colours and pen are
    // set afresh, so the erase does not depend on what the old view left behind.
    CurrentWindowGuard current(window);
    VXSetForeColor(kVXColorBlack);
    VXSetBackColor(kVXColorWhite);
    VXPenNormal();
    Rect content;
    VXGetContentRect(window, &content);
    VXRectDispatch(&content, kVXVerbErase);
  }
  VXSetPadSize(window, 0, 0, 0);
  context->viewHandler = nullptr;
  context->view = view; // the views' calls below see the view they build
  switch (view) {
  case kServerViewPrinter:
    installTextView(context, context->printerText, kPrinterPadWidth);
    break;
  case kServerViewActivity:
    // Each opening starts with a new empty log. If the handle cannot be made, the view is still
    // switched, but without a stream, and AppendActivityText drops its texts.
    context->activityText = AllocHandle(nullptr, 0);
    if (context->activityText)
      installTextView(context, context->activityText, kActivityPadWidth);
    break;
  // The range test above leaves only the Directories view for this case.
  default:
    installDirectoriesView(context);
    break;
  }
  CXInvalidateWindowRect(window->cxWindow, &gLargeClipRect);
  // Save and Copy follow the view, and the menus with them.
  EnablePrinterButtons(context, view == kServerViewPrinter && SizeOfHandle(context->printerText) > 0);
  InstallDirectoryDrop(context, view == kServerViewDirectories);
}
