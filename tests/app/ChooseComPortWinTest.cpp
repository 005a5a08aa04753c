// ChooseComPortWinTest.cpp - the strip's COM button over a real COM link:
// the whole program runs in the test's process while the line peer holds a
// pseudo-terminal pair behind a COM device of the prefix. The user clicks
// the button, types the link's number into the dialog and takes OK: the
// port opens, the strip says "COM<n> Connected", and a client on the pair's
// other end has its listing answered. The same dialog with 0 ("No
// Connection") closes the port, so that another program may open it.
#include "app/ComPortDialog.h"
#include "app/ControlPanel.h"
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "foundation/Serial.h"
#include "tests/app/ServerProgramWin.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TestInput.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kStepMilliseconds = 100;
constexpr int kGiveUpTicks = 1200; // two minutes: Wine is slow on a loaded machine
constexpr char kServedFolder[] = "comlink-folder";
constexpr char kServedName[] = "COMLINK-FOLDER";

ServerContext *serverContext() { return GetServerContext(VXGetNextVisibleWindow(nullptr, 7, 0)); }

VXWindow *comPortDialog() { return VXGetNextVisibleWindow(nullptr, kVXClassDialog, 0); }

std::string statusText(ServerContext *context) {
  char text[256] = {};
  VXGetItemText(context->controlPanel, kItemPortStatus, text);
  return text;
}

// A click on the strip's COM button, where the user sees it.
void clickComButton(ServerContext *context) {
  Rect button;
  VXGetItemPosition(context->controlPanel, kItemPortControl, &button);
  Rect strip;
  VXGetPanelContentRect(context->controlPanel, &strip);
  const Point middle = {int16_t(strip.top + (button.top + button.bottom) / 2),
                        int16_t(strip.left + (button.left + button.right) / 2)};
  (void)TestClick(context->window->cxWindow->window, middle);
}

// The number typed into the dialog's field as the user types it.
void typeNumber(VXWindow *dialog, int number) {
  (void)VXSetFocusItem(dialog, kComPortItemNumber);
  VXSelectItemText(dialog, kComPortItemNumber, 0, 32767);
  (void)TestTypeText(std::to_string(number).c_str());
}

std::string fieldText(VXWindow *dialog) {
  char text[256] = {};
  VXGetItemText(dialog, kComPortItemNumber, text);
  return text;
}

// Steps run one a tick from a thread timer inside the program's event loop
// (and inside the dialog's modal loop, which a step opens): a step answers
// false to be tried again at the next tick.
using Step = std::function<bool()>;
struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  int ticks = 0;
  bool running = false, quit = false;
};
Script *gScript = nullptr;

void CALLBACK runStep(HWND, UINT, UINT_PTR, DWORD) {
  Script *s = gScript;
  if (!s || s->quit || s->running)
    return;
  if (s->next >= s->steps.size() || ++s->ticks > kGiveUpTicks) {
    s->quit = true;
    (void)VXQuit();
    return;
  }
  const size_t step = s->next;
  s->running = true;
  const bool done = s->steps[step]();
  s->running = false;
  if (done && s->next == step)
    ++s->next;
}

// A step that works in the dialog once it is up.
Step inDialog(std::function<void(VXWindow *dialog)> work) {
  return [work] {
    VXWindow *dialog = comPortDialog();
    if (dialog)
      work(dialog);
    return dialog != nullptr;
  };
}

// A step that opens the dialog: the next ones run while it is up, whether
// the dialog runs inside the step or from the event loop after it.
Step opening(std::function<void()> open) {
  return [open] {
    Script *s = gScript;
    ++s->next;
    s->running = false;
    open();
    return false; // already counted
  };
}

TEST(ChooseComPortWinTest, TheChosenLinkOpensAndAnswersAClientAndNoConnectionClosesIt) {
  TestLine line;
  if (!line.ok())
    GTEST_SKIP() << line.unavailableReason();
  const int number = std::atoi(line.portName().c_str() + 2);
  ASSERT_GT(number, 0) << line.portName();
  CreateDirectoryA(kServedFolder, nullptr);
  char folderPath[MAX_PATH];
  GetFullPathNameA(kServedFolder, MAX_PATH, folderPath, nullptr);

  ServerContext *context = nullptr;
  std::string fieldTyped, statusOpen, statusClosed;
  bool portOpen = false, portClosed = false, answered = false, reopened = false;
  std::vector<std::string> listing;
  uint8_t listingStatus = 0xFF;

  Script script;
  script.steps = {
      // The program is up: the folder to list is served.
      [&] {
        context = serverContext();
        if (!context || !context->controlPanel || !VDRGetFrameWindow() ||
            !IsWindowVisible(VDRGetFrameWindow()))
          return false;
        FileSpec folder = {};
        if (PathNameToFileSpec(nullptr, folderPath, &folder))
          ShellDropHandler(&folder, context->window, 0, 1);
        return true;
      },
      opening([&] { clickComButton(context); }),
      inDialog([&](VXWindow *dialog) { typeNumber(dialog, number); }),
      inDialog([&](VXWindow *dialog) {
        fieldTyped = fieldText(dialog);
        (void)VXInvokePushButton(dialog, kComPortItemOK);
      }),
      // The dialog has ended and the port is open: the client lists the
      // served folders while the program's event loop serves it.
      [&] {
        if (comPortDialog() || context->portItem != number)
          return false;
        statusOpen = statusText(context);
        portOpen = context->engine.port.ref != kNoSerialPort;
        if (!portOpen)
          return true;
        SerialClient client(line, [&] {
          const uint32_t before = context->engine.port.writesDone;
          (void)TestPumpUntil([&] { return context->engine.port.writesDone != before; });
        });
        listing = client.listing('D', "", &listingStatus);
        answered = listingStatus == 0;
        return true;
      },
      opening([&] { clickComButton(context); }),
      inDialog([&](VXWindow *dialog) { typeNumber(dialog, 0); }),
      inDialog([&](VXWindow *dialog) { (void)VXInvokePushButton(dialog, kComPortItemOK); }),
      // Closed: another program may open the port now.
      [&] {
        if (comPortDialog() || context->portItem != 0)
          return false;
        statusClosed = statusText(context);
        portClosed = context->engine.port.ref == kNoSerialPort;
        SerialPortRef other = kNoSerialPort;
        reopened = OpenSerialPort(line.portName().c_str(), &other) == noErr;
        if (reopened)
          (void)CloseSerialPort(other);
        return true;
      },
  };
  gScript = &script;
  EXPECT_EQ(RunServerProgramWatched(kStepMilliseconds, runStep), 0);
  gScript = nullptr;

  ASSERT_EQ(script.next, script.steps.size()) << "stopped before step " << script.next;
  EXPECT_EQ(fieldTyped, std::to_string(number));
  EXPECT_TRUE(portOpen);
  EXPECT_EQ(statusOpen, "COM" + std::to_string(number) + " Connected");
  EXPECT_TRUE(answered) << "the listing's status: " << int(listingStatus);
  EXPECT_NE(std::find(listing.begin(), listing.end(), kServedName), listing.end());
  EXPECT_TRUE(portClosed);
  EXPECT_EQ(statusClosed, kNoConnectionItem);
  EXPECT_TRUE(reopened) << "the port was not let go";
}

} // namespace
