// DirectoryListMac.cpp - the Mac form of dropping folders on the server
// window: the Drag Manager's tracking and receive handlers, installed while
// the Directories view is shown. A drag is accepted when any of its items
// is an existing folder; only an accepted drag is highlighted, over the
// view, and its folders are served when it is dropped.
#include "app/DirectoryList.h"

#include "app/ServerWindow.h"
#include "foundation/FileSystemMac.h"
#include "framework/draw/DrawInterface.h"
#include "framework/window/Geometry.h"

#include "carbon/Drag.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"

namespace {

WindowRef windowRefOf(const ServerContext *context) { return context->window->cxWindow->window; }

// The main view's rectangle in global coordinates.
Rect globalViewRect(const ServerContext *context) {
  Rect view, content;
  VXGetPanelContentRect(context->window, &view);
  (void)GetWindowBounds(windowRefOf(context), kWindowContentRgn, &content);
  OffsetRect(&view, content.left, content.top);
  return view;
}

} // namespace

/// The folder or file of a drag item (1-based) in spec: true when it is an
/// existing folder.
bool GetIndexedDragFile(DragRef drag, UInt16 index, FileSpec *spec) {
  DragItemRef item = 0;
  HFSFlavor flavor = {};
  Size size = sizeof flavor;
  if (GetDragItemReferenceNumber(drag, index, &item) != noErr ||
      GetFlavorData(drag, item, kDragFlavorTypeHFS, &flavor, &size, 0) != noErr || size < Size(sizeof flavor) ||
      MacFSSpecToFileSpec(&flavor.fileSpec, nullptr, nullptr, spec) != noErr)
    return false;
  bool isFolder = false;
  return VXFileExists(spec, &isFolder) && isFolder;
}

/// Shows or hides the drop highlight over the view.
void WindowDropHilite(ServerContext *context, DragRef drag, bool show) {
  if (show == (context->dragHilited != 0))
    return;
  if (show) {
    RgnHandle region = NewRgn();
    if (!region)
      return;
    Rect view;
    VXGetPanelContentRect(context->window, &view);
    RectRgn(region, &view);
    (void)ShowDragHilite(drag, region, true);
    DisposeRgn(region);
  } else {
    (void)HideDragHilite(drag);
  }
  context->dragHilited = show;
}

OSErr WindowDragAndDropTracker(DragTrackingMessage message, WindowRef, void *refCon, DragRef drag) {
  auto *context = static_cast<ServerContext *>(refCon);
  switch (message) {
  case kDragTrackingEnterHandler: {
    context->dragAccepted = 0;
    UInt16 count = 0;
    (void)CountDragItems(drag, &count);
    FileSpec spec;
    for (UInt16 i = 1; i <= count && !context->dragAccepted; ++i)
      context->dragAccepted = GetIndexedDragFile(drag, i, &spec);
    break;
  }
  case kDragTrackingEnterWindow:
    context->dragHilited = 0;
    break;
  case kDragTrackingInWindow: {
    if (!context->dragAccepted)
      break;
    Point mouse = {};
    (void)GetDragMouse(drag, &mouse, nullptr);
    const Rect view = globalViewRect(context);
    WindowDropHilite(context, drag, PtInRect(mouse, &view));
    break;
  }
  case kDragTrackingLeaveWindow:
    WindowDropHilite(context, drag, false);
    break;
  default:
    break;
  }
  return noErr;
}

OSErr WindowDropReceiver(WindowRef, void *refCon, DragRef drag) {
  auto *context = static_cast<ServerContext *>(refCon);
  if (!context->dragAccepted)
    return dragNotAcceptedErr;
  WindowDropHilite(context, drag, false);
  VXWindow *window = context->window;
  (void)VXEnableListViewDrawing(window, false, false);
  UInt16 count = 0;
  (void)CountDragItems(drag, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    FileSpec spec;
    Directory directory = {};
    if (GetIndexedDragFile(drag, i, &spec) && FolderSpecToDirectory(&spec, &directory))
      AddDirectory(context, &directory);
  }
  (void)VXEnableListViewDrawing(window, true, true);
  return noErr;
}

VXColor SelectedRowColor() { return VXGetMacHiliteColor(); }

VXColor RowTextColor(bool, bool valid) { return valid ? kVXColorBlack : kInvalidPathColor; }

void ShellDropHandler(const FileSpec *, VXWindow *, int32_t, int32_t) {}

void InstallDirectoryDrop(ServerContext *context, bool on) {
  if (!context->window || !context->window->cxWindow)
    return;
  WindowRef window = windowRefOf(context);
  if (on) {
    (void)InstallTrackingHandler(WindowDragAndDropTracker, window, context);
    (void)InstallReceiveHandler(WindowDropReceiver, window, context);
  } else {
    (void)RemoveTrackingHandler(WindowDragAndDropTracker, window);
    (void)RemoveReceiveHandler(WindowDropReceiver, window);
  }
}
