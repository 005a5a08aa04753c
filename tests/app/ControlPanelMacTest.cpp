// ControlPanelMacTest.cpp - the control panel strip: its controls and
// tooltips, the port popup's entries and choices, the buttons, the view
// tabs, and a client served over a pseudo-terminal chosen in the popup.
#include "ServerAppFixture.h"

#include "app/ActivityLog.h"
#include "framework/draw/ToolTips.h"
#include "tests/support/SerialClient.h"

#include "foundation/Serial.h"

#include "carbon/IOKit.h"
#include "carbon/Menus.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class ControlPanelTest : public ServerAppTest {
protected:
  // The environment variable and the device root belong to the process and outlast the fixture, so
  // they are reset here or the next test would see this one's ports.
  void TearDown() override {
    ServerAppTest::TearDown();
    unsetenv("STANDIN_SERIAL_PORTS");
    StandinSetDeviceRoot(nullptr);
  }
  std::vector<std::string> PopupEntries() const {
    std::vector<std::string> entries;
    ControlWrapper popup = VXGetControl(context_->controlPanel, kItemPortPopup, nullptr);
    // The menu behind the popup gives the count, so the loop asks for no entry past the end and an
    // entry with empty text would still be listed.
    const int16_t n = int16_t(CountMenuItems(GetListButtonMenu(popup)));
    for (int16_t i = 0; i < n; ++i) {
      char text[256];
      VXGetListItem(context_->controlPanel, kItemPortPopup, i, text, sizeof text);
      entries.push_back(text);
    }
    return entries;
  }
  // Chooses entry index (from 0) of the port popup as the user does.
  void ChoosePopupEntry(int16_t index) {
    ControlWrapper popup = VXGetControl(context_->controlPanel, kItemPortPopup, nullptr);
    // Menu items count from 1 and popup entries from 0, so entry 0, "No Connection", is menu item
    // 1. The choice is scripted before the click because the click is what brings the menu up.
    StandinScriptMenuSelection(GetMenuID(GetListButtonMenu(popup)), MenuItemIndex(index + 1));
    ClickStripItem(kItemPortPopup);
  }
  // Lets the poll timer serve a request once it has reached the port.
  void ServeClient() {
    // An error from the port counts as no data yet and is tried again each millisecond. After five
    // seconds the poll runs regardless, so a request that never arrives cannot hold the test in
    // this loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int32_t pending = 0;
    while ((CountPendingSerialData(context_->engine.port.ref, &pending) != noErr || pending <= 0) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Poll();
  }
  // Lists the pseudo-terminal's server end as a port and finds its entry.
  int16_t OfferLine(const TestLine &line) {
    // The variable has to be set before the command, which rebuilds the entries from it.
    setenv("STANDIN_SERIAL_PORTS", line.portName().c_str(), 1);
    EXPECT_EQ(StandinChooseMenuCommand(kVXCmdPortPopup), noErr);
    RunEvents();
    const std::vector<std::string> entries = PopupEntries();
    const std::string name = line.portName();
    // An entry matches when the port's name ends with it: for /dev/ttys003 both "ttys003" and the
    // full path would do. The search starts at 1 because entry 0 is "No Connection".
    for (size_t i = 1; i < entries.size(); ++i)
      if (name.size() >= entries[i].size() && name.compare(name.size() - entries[i].size(), entries[i].size(), entries[i]) == 0)
        return int16_t(i);
    // The caller must check for -1 before choosing, since this failure does not stop the test by
    // itself.
    ADD_FAILURE() << "the line is not offered";
    return -1;
  }
};

TEST_F(ControlPanelTest, StripHoldsTheTemplatesControlsTheTabsAndTheirTooltips) {
  // A null tip marks a control that must have no tooltip; the lookup then gives a negative index.
  const struct {
    uint16_t item;
    VXControlType type;
    const char *tip;
  } kItems[] = {{kItemPortPopup, kVXPopupMenu, "Choose Port"},
                {kItemAddDirectory, kVXBevelButton, "Add Directory"},
                {kItemSavePrinterText, kVXBevelButton, "Save Printer Text"},
                {kItemCopyPrinterText, kVXBevelButton, "Copy Printer Text to Clipboard"},
                {kItemViewTabs, kVXTabs, nullptr}};
  VXWindow *strip = context_->controlPanel;
  ASSERT_NE(strip, nullptr);
  for (const auto &c : kItems) {
    SCOPED_TRACE(c.item);
    ControlWrapper control = VXGetControl(strip, c.item, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(VXGetControlType(strip, c.item), c.type);
    const int16_t tool = CXGetControlsToolTip(strip->view, control);
    if (!c.tip) {
      EXPECT_LT(tool, 0);
      continue;
    }
    ASSERT_GE(tool, 0);
    // A tooltip's record starts with a fixed header and its text follows directly, hence the
    // offset in the comparison.
    const uint8_t *entry = GetToolTipToolPtr(ToolTipTable((*strip->view)->tooltips), tool);
    EXPECT_STREQ(reinterpret_cast<const char *>(entry + kToolHeaderBytes), c.tip);
  }
  EXPECT_EQ(VXGetTabCount(strip, kItemViewTabs), 3);
  EXPECT_EQ(VXGetSelectedTab(strip, kItemViewTabs), 0);
  EXPECT_TRUE(StripItemEnabled(kItemAddDirectory));
  EXPECT_FALSE(StripItemEnabled(kItemSavePrinterText));
  EXPECT_FALSE(StripItemEnabled(kItemCopyPrinterText));
  // The tabs lie below the buttons, across the strip.
  EXPECT_GT(StripControl(kItemViewTabs).bounds.top, StripControl(kItemAddDirectory).bounds.top);
}

// A view's data lasts only while the view needs it: leaving Directories drops the list view and
// the column header, and returning drops the printer's text stream and the activity text. Pointers
// to any of these must not be kept across a switch.
TEST_F(ControlPanelTest, TabsSwitchTheViewAndBuildEachViewsData) {
  ClickTab(kServerViewPrinter);
  EXPECT_EQ(context_->view, kServerViewPrinter);
  EXPECT_NE(context_->textStream, nullptr);
  EXPECT_EQ(VXGetListView(window_), nullptr);
  EXPECT_EQ(context_->columnHeader, nullptr);
  ClickTab(kServerViewActivity);
  EXPECT_EQ(context_->view, kServerViewActivity);
  EXPECT_NE(context_->activityText, nullptr);
  ClickTab(kServerViewDirectories);
  EXPECT_EQ(context_->view, kServerViewDirectories);
  EXPECT_EQ(context_->textStream, nullptr);
  EXPECT_EQ(context_->activityText, nullptr);
  EXPECT_NE(VXGetListView(window_), nullptr);
  EXPECT_NE(context_->columnHeader, nullptr);
  EXPECT_EQ(context_->viewHandler, PathListViewHandler);
}

TEST_F(ControlPanelTest, PopupWithoutPortsShowsADisabledNoPortsEntry) {
  // Both sources of ports have to be empty here, the device root as well as the variable, or the
  // popup would list something.
  StandinSetDeviceRoot(temp_.hostPath().c_str()); // a machine without serial devices
  unsetenv("STANDIN_SERIAL_PORTS");
  BuildPortListPopup(context_);
  EXPECT_EQ(PopupEntries(), std::vector<std::string>{"No Ports Found"});
  EXPECT_FALSE(StripItemEnabled(kItemPortPopup));
}

TEST_F(ControlPanelTest, PortThatCannotBeOpenedIsShownOnceAndLeavesNoConnection) {
  // A character device that is no serial line.
  setenv("STANDIN_SERIAL_PORTS", "/dev/null", 1);
  BuildPortListPopup(context_);
  const std::vector<std::string> entries = PopupEntries();
  // The entries are in popup order, so the distance from the start is the index to choose.
  const auto it = std::find(entries.begin(), entries.end(), "/dev/null");
  ASSERT_NE(it, entries.end());
  // Alerts of earlier steps may already be recorded, so the count is taken first and exactly one
  // more is expected.
  const size_t alerts = StandinAlertsShown().size();
  ChoosePopupEntry(int16_t(it - entries.begin()));
  // Three places hold the choice: the context's item, the engine's port and the popup's selection.
  // After a failed open all of them must be back at no connection, or the strip would show a port
  // that is not open.
  EXPECT_EQ(context_->portItem, 0);
  EXPECT_EQ(context_->engine.port.ref, kNoSerialPort);
  EXPECT_EQ(VXGetSelectedListItem(context_->controlPanel, kItemPortPopup, 0), 0);
  ASSERT_EQ(StandinAlertsShown().size(), alerts + 1);
  const std::string &message = StandinAlertsShown().back().error;
  // Either the fixed message or one made from an error is accepted. Searching backwards from
  // position 0 can only match at the start, so this is a prefix test.
  EXPECT_TRUE(message == kPortOpenFailedMessage || message.rfind("Error:  ", 0) == 0) << message;
}

TEST_F(ControlPanelTest, ChosenLineIsServedUntilNoConnectionIsChosen) {
  TestLine line;
  if (!line.ok())
    GTEST_SKIP() << line.unavailableReason();
  MakeFolder("games");
  temp_.write("games/HELLO.BAS", "10 PRINT\n");
  AddFolder(temp_.hostPath("games").string());
  const int16_t entry = OfferLine(line);
  // This rules out both -1, when the line was not found, and 0, which would choose "No
  // Connection".
  ASSERT_GT(entry, 0);
  EXPECT_EQ(PopupEntries()[0], "No Connection");

  ChoosePopupEntry(entry);
  // The chosen item is the entry's position in the popup, not a number taken from the port's name.
  ASSERT_EQ(context_->portItem, entry);
  ASSERT_NE(context_->engine.port.ref, kNoSerialPort);
  // The port list can only be rebuilt while no port is chosen.
  PrepCommandRec record = {};
  record.window = window_;
  record.command = kVXCmdPortPopup;
  // The record goes in enabled, so finding it disabled proves that the handler cleared it.
  record.enabled = 1;
  ASSERT_TRUE(PrepCommand(&record));
  EXPECT_FALSE(record.enabled);

  // The activity text exists only in this view, so it is opened before the client sends anything;
  // the log line is looked for there afterwards.
  ClickTab(kServerViewActivity);
  // Client and program share this thread, so the client's callback is what gives the program its
  // turn to answer.
  SerialClient client(line, [this] { ServeClient(); });
  EXPECT_EQ(client.listing('D', ""), std::vector<std::string>{"GAMES"});
  // The result is optional, which keeps a missing answer apart from a status of 0. The file
  // listing after it depends on this change, as it names no folder of its own.
  EXPECT_EQ(client.changeDirectory("GAMES"), std::optional<uint8_t>(0));
  EXPECT_EQ(client.listing('F', ""), std::vector<std::string>{"HELLO.BAS"});
  EXPECT_NE(ActivityText().find("Set Current Directory: \"GAMES\"\r"), std::string::npos) << ActivityText();

  ChoosePopupEntry(0);
  EXPECT_EQ(context_->portItem, 0);
  EXPECT_EQ(context_->engine.port.ref, kNoSerialPort);
  // The earlier call left this at 0. It is set again so that the check shows the handler no longer
  // clears it once the port is closed.
  record.enabled = 1;
  ASSERT_TRUE(PrepCommand(&record));
  EXPECT_TRUE(record.enabled);
}

} // namespace

namespace {

// Whether any pixel of a row of the window's port, between two columns, is dark.
bool DarkPixelIn(CGrafPtr port, int y0, int y1, int x0, int x1) {
  // The end row and end column are left out, so ranges that touch do not share pixels.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = StandinPixel(port, x, y);
      // All three colour bytes must be below 0x60 (96). 0x202020 counts as dark, while pure blue,
      // 0x0000FF, does not because one byte is 255.
      if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60)
        return true;
    }
  return false;
}

TEST_F(ControlPanelTest, EachViewIsPainted) {
  MakeFolder("games");
  AddFolder(temp_.hostPath("games").string());
  // Adding a folder starts an edit of its client name. It is committed and the focus taken away,
  // so that the picture shows plain rows without an open edit field.
  ASSERT_TRUE(VXFlushListViewEditField(window_));
  (void)VXSetListViewEditFocus(window_, -1, 0);
  AddFolder(MakeFolder("vault"));
  ASSERT_TRUE(VXFlushListViewEditField(window_));
  (void)VXSetListViewEditFocus(window_, -1, 0);
  // The lock is set directly in the data, which draws nothing, so the rows are invalidated and the
  // events run before the picture is taken.
  FirstDirPath(list_)->locked = 1;
  VXInvalListViewItem(window_, -1);
  RunEvents();
  CGrafPtr port = GetWindowPort(window_->cxWindow->window);
  ASSERT_TRUE(StandinWriteWindowPNG(window_->cxWindow->window, "app-view-directories.png"));
  // Below the strip and the header: the first row's client name and path.
  Rect panel, pane;
  VXGetPanelContentRect(window_, &panel);
  VXGetContentRect(window_, &pane);
  // The list's pane is measured from the panel's top, and pixels from the window's, so the two
  // offsets are added.
  const int rowTop = panel.top + pane.top;
  EXPECT_TRUE(DarkPixelIn(port, rowTop, rowTop + 16, kNameColumnLeft + 3, kNameColumnLeft + 60));
  EXPECT_TRUE(DarkPixelIn(port, rowTop, rowTop + 16, kPathColumnLeft + 3, kPathColumnLeft + 60));
  // Two rows end above this band. Dark pixels here would mean a third row, or rows taller than the
  // checks assume.
  EXPECT_FALSE(DarkPixelIn(port, rowTop + 40, rowTop + 60, kNameColumnLeft + 3, 500)) << "no third row";

  // These arrive while the Directories view is showing. The engine has to keep them, and the
  // printer view shows them when it is built.
  RecordPrinterChar(&context_->engine, 'O');
  RecordPrinterChar(&context_->engine, 'K');
  ClickTab(kServerViewPrinter);
  RunEvents();
  ASSERT_TRUE(StandinWriteWindowPNG(window_->cxWindow->window, "app-view-printer.png"));
  // The column header is gone in this view, so the text starts right at the panel's top.
  EXPECT_TRUE(DarkPixelIn(port, panel.top, panel.top + 16, 0, 30));

  ClickTab(kServerViewActivity);
  // The view is switched first, so the activity text is there to take the line.
  LogOut(&context_->engine, "Set Current Directory: \"GAMES\"\r");
  RunEvents();
  ASSERT_TRUE(StandinWriteWindowPNG(window_->cxWindow->window, "app-view-activity.png"));
  EXPECT_TRUE(DarkPixelIn(port, panel.top, panel.top + 16, 0, 200));
  // The single line fits in the first 20 pixels, so the band from 20 to 40 stays blank unless the
  // entry was written twice or wrapped.
  EXPECT_FALSE(DarkPixelIn(port, panel.top + 20, panel.top + 40, 0, 200)) << "one line";
}

} // namespace
