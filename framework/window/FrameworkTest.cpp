// FrameworkTest.cpp - a fresh start of the framework's windows, menus, hot keys and shell messages between tests.
#include "framework/window/FrameworkTest.h"

#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/EventLoops.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/ShellMessages.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"

void VXTestResetFramework() {
  (void)VXDestroyAllWindows();
  while (_mx.windowList)
    CXDestroyWindow(_mx.windowList);
  gToolTipWindow = nullptr; // destroyed with the others; the next tip makes another
  if (gMenus) {
    while (Handle wrapper = static_cast<Handle>(LLPop(gMenus, false)))
      MemFree(wrapper);
    LLDispose(gMenus, false);
    gMenus = nullptr;
  }
  VXDestroyMenuBar(gCurrMenuList);
  gCurrMenuList = nullptr;
  gAppleMenu = nullptr;
  gAppleCommandCount = 0;
  CXInstallMenuHandlers(nullptr, nullptr);
  (void)CXSetRawKeyDownFilter(nullptr);
  if (gHotKeyRegistry) {
    LLDispose(gHotKeyRegistry, true);
    gHotKeyRegistry = nullptr;
  }
  while (ShellMessage *message = gShellMsgQueueHead) {
    gShellMsgQueueHead = message->next;
    MemFreePtr(message);
  }
  gShellMsgQueueTail = nullptr;
  _vx.openAppProc = _vx.openDocProc = _vx.printDocProc = _vx.quitProc = _vx.dropProc = nullptr;
  gPrepCommandProcCount = 0;
  (void)VXSetPrepCommandProc(nullptr, nullptr);
  VXTestForgetDoubleClick();
  gDragMouseInfo = nullptr;
  _vx.currentWindow = nullptr;
  _vx.scratchPort = nullptr; // the Toolbox's reset takes it; InitVX makes another
  _mx.mouseDownWindow = nullptr;
}
