// ServerWindowMacTest.cpp - the server window: its place and limits, the
// commands it claims and enables in each view, Clear in the text views,
// closing it to quit, and the about box.
#include "ServerAppFixture.h"

#include "app/AboutBox.h"
#include "app/ActivityLog.h"
#include "framework/draw/PixelImages.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"

#include "carbon/QuickDrawText.h"

namespace {

// What the server window's prepare-command procedure answers for a command.
struct Prepared {
  // True when the procedure answers non-zero, meaning that it takes the command as its own.
  bool claimed;
  // Compared by the table test only when the command is claimed.
  bool enabled;
};

class ServerWindowTest : public ServerAppTest {
protected:
  // Sends the window's prepare-command procedure a hand-made record, with no menu involved, and
  // returns its answer together with the flag it left in the record.
  Prepared Prepare(uint16_t command) {
    PrepCommandRec record = {};
    record.window = window_;
    record.command = command;
    // Starts enabled, so a false result can only mean that the procedure cleared the flag itself.
    record.enabled = 1;
    const bool claimed = PrepCommand(&record) != 0;
    return {claimed, record.enabled != 0};
  }
};

TEST_F(ServerWindowTest, WindowIsTheTitledDocumentWithTheStripAndTheDirectoriesView) {
  StandinWindowInfo info = StandinWindowInfoOf(window_->cxWindow->window);
  EXPECT_EQ(info.title, kServerWindowTitle);
  EXPECT_TRUE(info.visible);
  EXPECT_EQ(info.content.left, 100);
  EXPECT_EQ(info.content.top, 90);
  ASSERT_NE(context_->controlPanel, nullptr);
  EXPECT_EQ(context_->controlPanel->windowClass, kVXClassDividedChild);
  EXPECT_EQ(context_->view, kServerViewDirectories);
  EXPECT_NE(context_->timer, nullptr);
  // The window leads back to the very context that made it, not to a copy.
  EXPECT_EQ(GetServerContext(window_), context_);
}

TEST_F(ServerWindowTest, CommandsAreClaimedAndEnabledByView) {
  // Each row sets up a view and the printer text, then names one command and the answer expected.
  // Save appears three times because it needs both the printer view and some text: either one
  // alone leaves it claimed but disabled.
  const struct {
    const char *name;
    int16_t view;
    bool printed;
    uint16_t command;
    Prepared expected;
  } kCases[] = {
      {"quit", kServerViewDirectories, false, kVXCmdQuit, {true, true}},
      {"add directory", kServerViewActivity, false, kVXCmdAddDirectory, {true, true}},
      {"save without text", kServerViewPrinter, false, kVXCmdSavePrinterText, {true, false}},
      {"save with text", kServerViewPrinter, true, kVXCmdSavePrinterText, {true, true}},
      {"save in another view", kServerViewActivity, true, kVXCmdSavePrinterText, {true, false}},
      {"copy in the directories", kServerViewDirectories, true, kVXCmdCopy, {false, true}},
      {"copy in the printer view", kServerViewPrinter, true, kVXCmdCopy, {true, true}},
      {"clear without a selection", kServerViewDirectories, false, kVXCmdClear, {false, true}},
      {"clear in the activity view", kServerViewActivity, false, kVXCmdClear, {true, true}},
      {"port list without a port", kServerViewDirectories, false, kVXCmdPortPopup, {true, true}},
      {"undo", kServerViewDirectories, false, kVXCmdUndo, {false, true}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // All rows share one window, so each row sets the view and the text anew. The printer text is
    // set last, so that it holds exactly one byte or none when the command is prepared, whatever
    // emptying the view did before.
    SetWindowView(context_, c.view);
    EmptyTextDisplayView(window_);
    SetHandleContent(context_->printerText, c.printed ? "x" : nullptr, c.printed ? 1 : 0);
    const Prepared got = Prepare(c.command);
    EXPECT_EQ(got.claimed, c.expected.claimed);
    // An unclaimed command has no enabled state of its own to check. The second value in rows such
    // as undo is therefore only a filler.
    if (got.claimed) {
      EXPECT_EQ(got.enabled, c.expected.enabled);
    }
  }
}

TEST_F(ServerWindowTest, ClearEmptiesTheActivityLog) {
  // The tab comes first because Clear goes by the view: the table above has it claimed in the
  // activity view, but not in the directories view without a selection.
  ClickTab(kServerViewActivity);
  AppendActivityText(context_, "Set Current Directory: \"GAMES\"\r");
  // The text ends in a return, so the count is the line itself plus the empty line after it.
  // Emptied text still counts as one line, hence the 1 after Clear.
  ASSERT_EQ(CountTextLines(window_), 2);
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdClear), noErr);
  RunEvents();
  EXPECT_EQ(ActivityText(), "");
  EXPECT_EQ(CountTextLines(window_), 1);
}

TEST_F(ServerWindowTest, AboutBoxShowsThePictureAndClosesOnAClick) {
  // The about box runs modally: a timer of the test looks at it and clicks it.
  struct Watcher {
    // The timer procedure is a static function and reaches its results through the data pointer,
    // so this object has to outlive the timer.
    VXWindow *server = nullptr;
    int firings = 0;
    bool seen = false;
    Point size = {};
    uint32_t pixel = 0;
    int texts = 0;      // the name and version drawn
    int antiAliased = 0; // of them, with anti-aliased text
    static void fire(CXTimer *, void *data) {
      auto *w = static_cast<Watcher *>(data);
      ++w->firings;
      for (const StandinWindowInfo &info : StandinWindows()) {
        // Once the box has been seen it is neither measured nor clicked again, however often the
        // timer still fires.
        if (!info.visible || info.title != kAboutWindowTitle || w->seen)
          continue;
        w->seen = true;
        CGrafPtr port = GetWindowPort(info.window);
        (void)StandinWritePortPNG(port, "app-about-box.png");
        // Point takes the vertical part first, so this is height, then width: 298 and 587 in the
        // checks below.
        w->size = {int16_t(info.content.bottom - info.content.top), int16_t(info.content.right - info.content.left)};
        w->pixel = StandinPixel(port, 300, 100);
        for (const StandinDrawCall &call : StandinDrawLog()) {
          // The draw log also holds other ports and other texts, so only the about text drawn in
          // this box is counted.
          if (call.port != port || call.text != kAboutText)
            continue;
          ++w->texts;
          w->antiAliased += (call.textFlags & kQDUseCGTextRendering) != 0;
        }
        (void)StandinClick(Point{int16_t(info.content.top + 10), int16_t(info.content.left + 10)}, 0);
      }
      // Closing here starts at firing 101, so a count of at most 100 at the end shows that the
      // click closed the box.
      if (w->firings > 100) // a safety net: the box never stays for ever
        if (VXWindow *box = VXGetNextVisibleWindow(nullptr, 8, 0); box && box != w->server)
          (void)VXSendGoAway(box);
    }
  } watcher;
  watcher.server = window_;
  CXTimer *timer = nullptr;
  // Installed before the command is chosen, because the box runs its own loop and nothing after
  // the command could click it.
  ASSERT_EQ(CXInstallTimer(50, 0, Watcher::fire, &watcher, &timer), noErr);
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdAbout), noErr);
  RunEvents();
  CXKillTimer(timer);
  ASSERT_TRUE(watcher.seen);
  EXPECT_EQ(watcher.size.v, 298);
  EXPECT_EQ(watcher.size.h, 587);
  EXPECT_LE(watcher.firings, 100) << "the click closed the about box";
  EXPECT_NE(watcher.pixel & 0xFFFFFF, 0xFFFFFFu) << "the picture is drawn";
  EXPECT_GT(watcher.texts, 0) << "the name and version are drawn";
  // Equal counts would also hold at zero and zero, which is why the check above first asks for at
  // least one text.
  EXPECT_EQ(watcher.antiAliased, watcher.texts) << "anti-aliased";
  for (const StandinWindowInfo &info : StandinWindows())
    EXPECT_NE(info.title, kAboutWindowTitle);
}

} // namespace
