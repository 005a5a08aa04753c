// DirectoryListWin.cpp - the Windows form of dropping folders on the server
// window: the shell hands over each dropped item; folders are served, other
// items are ignored. Drops are taken only while the Directories view is
// shown.
#include "app/DirectoryList.h"

#include "app/ServerWindow.h"

#include "win/carbon/CarbonPrivate.h"

void ShellDropHandler(const FileSpec *file, VXWindow *window, int32_t, int32_t) {
  ServerContext *context = GetServerContext(window);
  Directory directory = {};
  if (context && file && FolderSpecToDirectory(file, &directory))
    AddDirectory(context, &directory);
}

void InstallDirectoryDrop(ServerContext *context, bool on) {
  if (context->window && context->window->cxWindow)
    VDRSetWindowFileDrop(context->window->cxWindow->window, on);
}
