// DirectoryListMac.cpp - the Mac form of dropping folders on the server
// window: the Drag Manager's tracking and receive handlers.
#include "app/DirectoryList.h"

#include "app/ServerWindow.h"

void ShellDropHandler(const FileSpec *, VXWindow *, int32_t, int32_t) {}

void InstallDirectoryDrop(ServerContext *, bool) {
  // FIXME: install the Drag Manager's tracking and receive handlers while
  // the Directories view is shown, once the drop handlers are built.
}
