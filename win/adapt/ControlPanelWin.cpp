// ControlPanelWin.cpp - the Windows strip's port control: button 6 asks for
// a COM port number in a dialog and opens that port; item 2 tells which
// port is connected. Two separator lines set the port's part of the strip
// apart from the buttons and from the views below.
#include "app/ControlPanel.h"

#include "app/ComPortDialog.h"
#include "app/ServerWindow.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ErrorReport.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Commands.h"
#include "server/SerialLink.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr uint16_t kItemSeparatorPane = 1;
constexpr int16_t kSeparatorTop = -1;
constexpr int16_t kSeparatorRight = 5000;

} // namespace

void CreatePortControls(ServerContext *context) { ShowComPortStatus(context); }

void HandlePortControl(ServerContext *context) { ChooseComPort(context); }

void DrawStripDecoration(VXWindow *strip) {
  Rect pane;
  VXGetItemPosition(strip, kItemSeparatorPane, &pane);
  VXDrawSeparator(pane.left, kSeparatorTop, pane.left, pane.bottom, true);
  VXDrawSeparator(0, pane.bottom, kSeparatorRight, pane.bottom, true);
}

void ChooseComPort(ServerContext *context) {
  const uint16_t number = AskComPortNumber(uint16_t(context->portItem));
  if (number == context->portItem)
    return;
  PortClose(&context->engine.port);
  context->portItem = 0;
  if (number > 0) {
    char name[16];
    std::snprintf(name, sizeof name, "##%u", unsigned(number));
    if (VXErrorCode err = PortOpen(name, kPortSpeed, &context->engine.port)) {
      if (err == ERROR_FILE_NOT_FOUND)
        (void)VXDisplayMessage(kPortOpenFailedMessage);
      else
        (void)VXErrorReport(err);
    } else {
      context->portItem = int16_t(number);
    }
  }
  ShowComPortStatus(context);
  PrepareMenuBar(kPrepareAllMenus);
}

void ShowComPortStatus(ServerContext *context) {
  if (!context->controlPanel)
    return;
  char text[32];
  if (context->portItem > 0)
    std::snprintf(text, sizeof text, kComPortConnectedFormat, int(context->portItem));
  else
    std::snprintf(text, sizeof text, "%s", kNoConnectionItem);
  (void)VXSetItemText(context->controlPanel, kItemPortStatus, text);
}
