// DirectoryListWin.cpp - the Windows form of dropping folders on the server
// window: the shell hands over each dropped item; folders are served, other
// items are ignored. Drops are taken only while the Directories view is
// shown. Selected rows take the system's highlight colours.
#include "app/DirectoryList.h"

#include "app/ServerWindow.h"
#include "framework/draw/DrawInterface.h"

#include "win/carbon/CarbonPrivate.h"

VXColor SelectedRowColor() { return ColorFromCOLORREF(GetSysColor(COLOR_HIGHLIGHT)); }

VXColor RowTextColor(bool selected, bool valid) {
  if (selected)
    return ColorFromCOLORREF(GetSysColor(COLOR_HIGHLIGHTTEXT));
  return valid ? kVXColorBlack : kInvalidPathColor;
}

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
