// StartupMac.cpp - the Mac program's additions at start-up: the stand-in's
// automation reads the texts of the Printer and Activity views through the
// view-text hook.
#include "app/Startup.h"

#include "app/ServerWindow.h"
#include "foundation/Memory.h"
#include "framework/window/VXWindows.h"
#include "standin/StandinTest.h"

#include <cstring>
#include <string>

namespace {

// "activity": the log (empty unless the Activity view is shown);
// "printer": the captured printer text, a pending CR not yet written.
bool serverViewText(WindowRef windowRef, const char *view, std::string *text) {
  ServerContext *context = GetServerContext(VXGetWindowFromWindowRef(windowRef));
  if (!context || !view)
    return false;
  Handle handle = nullptr;
  if (std::strcmp(view, "activity") == 0)
    handle = context->view == kServerViewActivity ? context->activityText : nullptr;
  else if (std::strcmp(view, "printer") == 0)
    handle = context->printerText;
  else
    return false;
  text->clear();
  if (handle && *handle)
    text->assign(*handle, size_t(SizeOfHandle(handle)));
  return true;
}

} // namespace

void PreparePlatformStart() {}

void InstallPlatformHooks() { StandinSetViewTextHook(serverViewText); }
