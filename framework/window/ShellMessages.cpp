// ShellMessages.cpp - the shell-request handlers that both programs share: open application and quit call the application's procedures.
#include "framework/window/ShellMessages.h"

#include "framework/window/Framework.h"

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
