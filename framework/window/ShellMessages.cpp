// ShellMessages.cpp - what both programs' shell requests share: the queue's ends (the Windows program's stays empty), the installed handlers, and the open application and quit handlers, which call the application's procedures.
#include "framework/window/ShellMessages.h"

#include "framework/window/Framework.h"

ShellMessage *gShellMsgQueueHead = nullptr;
ShellMessage *gShellMsgQueueTail = nullptr;
MXShellHandlers gMXShellHandlers = {};

uint8_t MXOpenAppAEHandler() {
  if (auto proc = reinterpret_cast<VXOpenAppProc>(_vx.openAppProc))
    proc();
  return 1;
}

uint8_t MXQuitAppAEHandler() {
  if (auto proc = reinterpret_cast<VXQuitAppProc>(_vx.quitProc))
    proc();
  else
    (void)VXQuit();
  return 1;
}
