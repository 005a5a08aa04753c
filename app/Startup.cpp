// Startup.cpp - the server program's start-up and shutdown.
#include "app/Startup.h"

#include "app/ServerWindow.h"
#include "app/Settings.h"
#include "foundation/Memory.h"
#include "foundation/Signal.h"
#include "framework/draw/ErrorReport.h"
#include "framework/draw/TextStyles.h"
#include "framework/window/Framework.h"
#include "server/DirPaths.h"

namespace {

constexpr int16_t kBoldFace = 1;

} // namespace

int TolvaneServerMain() {
  PreparePlatformStart();
  InitMemoryManager(0, 0);
  (void)MemPoolSetPageSize(gGenPool, kGeneralPoolPageSize);
  InitSignals(kSignalFrames);
  InitVX(kApplicationName, kServerMenuBar);
  _vx.trackMouse = 1; // the list's cursor follows the mouse
  InstallPlatformHooks();
  gListCaptionStyle = CreateTextStyle(nullptr, GetTempDefaultStyle(kStyleApplSmall));
  if (gListCaptionStyle)
    (void)SetStyleFace(gListCaptionStyle, kBoldFace);
  // A damaged settings file still gives the records before the damage.
  DirPathList *list = nullptr;
  (void)LoadPathList(&list);
  if (!list)
    list = CreateDirPathList();
  (void)CreateServerContext(list);
  StartVX();
  // The old settings survive a failed write (it goes through a temporary
  // file); the user is told once.
  if (VXErrorCode err = SavePathList(list))
    (void)VXErrorReport(err);
  DestroyDirPathList(list);
  DestroyTextStyle(gListCaptionStyle);
  gListCaptionStyle = nullptr;
  return 0;
}
