// Drag.cpp - the stand-in's Drag Manager: handlers of windows, and drags that tests play.
//
// Tracking and receive handlers are kept per window (null: every window of
// the program) in installation order. A test begins a drag of files or
// folders, moves it over windows and drops it; each step calls the
// handlers of that window and then the program-wide ones.
#include "carbon/Drag.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

using namespace standin;

namespace {

constexpr OSType kFolderType = 0x666F6C64;   // 'fold'
constexpr OSType kFinderCreator = 0x4D414353; // 'MACS'

// Each entry carries one procedure: install is given either tracking or receive and null for the
// other, so a program that installs both kinds for a window has two entries. The pointers are held
// as void * so one list serves both, and must be cast back to their own UPP type before the call.
struct Handler {
  WindowRef window;       // null: every window
  void *tracking;         // DragTrackingHandlerUPP, or null
  void *receive;          // DragReceiveHandlerUPP, or null
  void *refCon;
};

std::vector<Handler> gHandlers;

// The map keeps flavors sorted by type code, so the index GetFlavorType takes follows that order
// and not the order in which flavors were added.
struct Item {
  std::map<FlavorType, std::vector<UInt8>> flavors;
};

} // namespace

struct OpaqueDragRef {
  std::vector<Item> items;   // item k has reference number k + 1
  Point mouse;               // global
  bool hiliteShown;          // ShowDragHilite is in force
  WindowRef hiliteWindow;    // where it is shown
};

namespace {

// Owns the live drags: StandinBeginDrag adds one, StandinEndDrag or ResetDrags deletes it.
std::unordered_set<DragRef> gDrags;

// Compares the pointer's value without reading through it, so a drag that has already ended can be
// passed in and gives null.
DragRef lookup(DragRef drag) { return drag && gDrags.count(drag) ? drag : nullptr; }

Item *itemOf(DragRef drag, DragItemRef ref) {
  if (!lookup(drag))
    return nullptr;
  auto index = uintptr_t(ref);
  // With two items, references 1 and 2 give items[0] and items[1]; 0 and 3 give null. The test for
  // at least 1 must come first, since index - 1 would wrap for 0.
  return index >= 1 && index <= drag->items.size() ? &drag->items[index - 1] : nullptr;
}

// The data of an item's flavor in *data: noErr, badDragItemErr for a stale
// drag or item, badDragFlavorErr for a flavor the item lacks.
OSErr flavorOf(DragRef drag, DragItemRef ref, FlavorType type, std::vector<UInt8> **data) {
  Item *item = itemOf(drag, ref);
  if (!item)
    return badDragItemErr;
  // The pointer handed back leads into the drag's own map, so it must not be kept after the drag
  // ends. On an error *data is left as it was.
  auto it = item->flavors.find(type);
  if (it == item->flavors.end())
    return badDragFlavorErr;
  *data = &it->second;
  return 0;
}

// A procedure may be installed once per window; refCon is not compared, so the same procedure with
// another refCon is still a duplicate. The null tests keep two receive entries from matching on
// their null tracking fields. The same procedure may be installed both for one window and for
// null.
OSErr install(WindowRef window, void *tracking, void *receive, void *refCon) {
  for (const Handler &h : gHandlers)
    if (h.window == window && ((tracking && h.tracking == tracking) || (receive && h.receive == receive)))
      return duplicateHandlerErr;
  gHandlers.push_back(Handler{window, tracking, receive, refCon});
  return 0;
}

// Matches as install does. A null procedure matches no entry and ends in handlerNotFoundErr.
OSErr remove(WindowRef window, void *tracking, void *receive) {
  auto it = std::find_if(gHandlers.begin(), gHandlers.end(), [&](const Handler &h) {
    return h.window == window && ((tracking && h.tracking == tracking) || (receive && h.receive == receive));
  });
  if (it == gHandlers.end())
    return handlerNotFoundErr;
  gHandlers.erase(it);
  return 0;
}

// The handlers that hear of a window's drags: its own, then the program's.
std::vector<Handler> handlersFor(WindowRef window) {
  // Returns copies, so a handler may install or remove handlers while the caller walks the list;
  // such a change takes effect from the next step.
  std::vector<Handler> out;
  for (const Handler &h : gHandlers)
    if (h.window == window)
      out.push_back(h);
  // Skipped when window is null, because the first loop has then already taken the program-wide
  // handlers and they would be called twice.
  for (const Handler &h : gHandlers)
    if (!h.window && window)
      out.push_back(h);
  return out;
}

} // namespace

namespace standin {

void ResetDrags() {
  for (DragRef d : gDrags)
    delete d;
  gDrags.clear();
  gHandlers.clear();
}

} // namespace standin

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow,
                             void *handlerRefCon) {
  if (!trackingHandler)
    return paramErr;
  return install(theWindow, reinterpret_cast<void *>(trackingHandler), nullptr, handlerRefCon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow,
                            void *handlerRefCon) {
  if (!receiveHandler)
    return paramErr;
  return install(theWindow, nullptr, reinterpret_cast<void *>(receiveHandler), handlerRefCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow) {
  return remove(theWindow, reinterpret_cast<void *>(trackingHandler), nullptr);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow) {
  return remove(theWindow, nullptr, reinterpret_cast<void *>(receiveHandler));
}

OSErr CountDragItems(DragRef theDrag, UInt16 *numItems) {
  if (!lookup(theDrag) || !numItems)
    return badDragRefErr;
  *numItems = UInt16(theDrag->items.size());
  return 0;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef *theItemRef) {
  if (!lookup(theDrag) || !theItemRef)
    return badDragRefErr;
  // Indexes start at 1 and the reference is the index itself, which itemOf turns back into a
  // position.
  if (index < 1 || index > theDrag->items.size())
    return badDragItemErr;
  *theItemRef = reinterpret_cast<DragItemRef>(uintptr_t(index));
  return 0;
}

OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16 *numFlavors) {
  Item *item = itemOf(theDrag, theItemRef);
  if (!item || !numFlavors)
    return badDragItemErr;
  *numFlavors = UInt16(item->flavors.size());
  return 0;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType *theType) {
  Item *item = itemOf(theDrag, theItemRef);
  if (!item || !theType)
    return badDragItemErr;
  if (index < 1 || index > item->flavors.size())
    return badDragFlavorErr;
  auto it = item->flavors.begin();
  std::advance(it, index - 1);
  *theType = it->first;
  return 0;
}

OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                     FlavorFlags *theFlags) {
  // The data is not used; the lookup is there so that a missing item or flavor gives its error.
  // Every flavor that exists has flags 0.
  std::vector<UInt8> *data = nullptr;
  if (OSErr err = flavorOf(theDrag, theItemRef, theType, &data); err != 0)
    return err;
  if (theFlags)
    *theFlags = 0;
  return 0;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        Size *dataSize) {
  std::vector<UInt8> *data = nullptr;
  if (OSErr err = flavorOf(theDrag, theItemRef, theType, &data); err != 0)
    return err;
  if (dataSize)
    *dataSize = Size(data->size());
  return 0;
}

OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void *dataPtr,
                    Size *dataSize, UInt32 dataOffset) {
  std::vector<UInt8> *data = nullptr;
  if (OSErr err = flavorOf(theDrag, theItemRef, theType, &data); err != 0)
    return err;
  // A negative size must be refused here, as the cast to size_t below would make it huge.
  if (!dataSize || *dataSize < 0)
    return paramErr;
  // *dataSize is the room on entry and the count on return. With 100 bytes of data, offset 80 and
  // room for 50, available is 20 and 20 bytes are copied. An offset at or past the end gives 0
  // bytes and no error; without the test the subtraction would wrap.
  size_t available = dataOffset < data->size() ? data->size() - dataOffset : 0;
  size_t n = std::min<size_t>(size_t(*dataSize), available);
  if (dataPtr && n)
    std::memcpy(dataPtr, data->data() + dataOffset, n);
  *dataSize = Size(n);
  return 0;
}

OSErr GetDragMouse(DragRef theDrag, Point *mouse, Point *globalPinnedMouse) {
  if (!lookup(theDrag))
    return badDragRefErr;
  if (mouse)
    *mouse = theDrag->mouse;
  // The pinned position is the same point as the mouse; no pinning is done.
  if (globalPinnedMouse)
    *globalPinnedMouse = theDrag->mouse;
  return 0;
}

OSErr GetDragModifiers(DragRef theDrag, SInt16 *modifiers, SInt16 *mouseDownModifiers,
                       SInt16 *mouseUpModifiers) {
  if (!lookup(theDrag))
    return badDragRefErr;
  for (SInt16 *out : {modifiers, mouseDownModifiers, mouseUpModifiers})
    if (out)
      *out = 0;
  return 0;
}

OSErr GetDragAttributes(DragRef theDrag, DragAttributes *flags) {
  if (!lookup(theDrag))
    return badDragRefErr;
  if (flags)
    *flags = kDragHasLeftSenderWindow;
  return 0;
}

OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside) {
  if (!lookup(theDrag))
    return badDragRefErr;
  theDrag->hiliteShown = true;
  Rect bounds{0, 0, 0, 0};
  // A null region is logged as the empty rectangle 0, 0, 0, 0.
  if (hiliteFrame)
    GetRegionBounds(hiliteFrame, &bounds);
  GrafPtr port;
  GetPort(&port);
  LogDraw(port, "ShowDragHilite", {bounds.top, bounds.left, bounds.bottom, bounds.right, inside});
  return 0;
}

OSErr HideDragHilite(DragRef theDrag) {
  if (!lookup(theDrag))
    return badDragRefErr;
  theDrag->hiliteShown = false;
  GrafPtr port;
  GetPort(&port);
  LogDraw(port, "HideDragHilite", {});
  return 0;
}

// --- Test interface -----------------------------------------------------------------------------

DragRef StandinBeginDrag(const std::vector<FSSpec> &items) {
  auto *drag = new OpaqueDragRef{};
  for (const FSSpec &spec : items) {
    HFSFlavor flavor{};
    flavor.fileSpec = spec;
    FSRef ref;
    FSCatalogInfo info{};
    // An item that can't be found still joins the drag, with its FSSpec and with type, creator and
    // flags left at zero.
    if (FSMakeFSRef(spec.vRefNum, spec.parID, spec.name, &ref) == 0 &&
        FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                         nullptr) == 0) {
      // Folders get a fixed type and creator; only files have theirs read from the Finder
      // information.
      if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        flavor.fileType = kFolderType;
        flavor.fileCreator = kFinderCreator;
      } else {
        FileInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        flavor.fileType = finder.fileType;
        flavor.fileCreator = finder.fileCreator;
        flavor.fdFlags = finder.finderFlags;
      }
    }
    Item item;
    // The flavor's data is the whole HFSFlavor record byte for byte, so GetFlavorDataSize answers
    // sizeof(HFSFlavor).
    const auto *bytes = reinterpret_cast<const UInt8 *>(&flavor);
    item.flavors[flavorTypeHFS].assign(bytes, bytes + sizeof flavor);
    drag->items.push_back(std::move(item));
  }
  // Until the drag is in the set, lookup rejects it and each call on it fails.
  gDrags.insert(drag);
  return drag;
}

OSErr StandinTrackDrag(DragRef drag, WindowRef window, DragTrackingMessage message, Point mouse) {
  if (!lookup(drag))
    return badDragRefErr;
  // Set before any handler runs, so that GetDragMouse called from a handler gives this step's
  // position.
  drag->mouse = mouse;
  OSErr first = 0;
  for (const Handler &h : handlersFor(window))
    if (h.tracking) {
      // The handler is told the window under the drag, not the one it was installed for, so a
      // program-wide handler can tell windows apart. An error doesn't stop the round: results 0,
      // -1, -2 call all three and return -1.
      OSErr err = reinterpret_cast<DragTrackingHandlerUPP>(h.tracking)(message, window, h.refCon, drag);
      if (err && !first)
        first = err;
    }
  return first;
}

OSErr StandinDropDrag(DragRef drag, WindowRef window) {
  if (!lookup(drag))
    return badDragRefErr;
  // Stops at the first receive handler that returns 0, so a window's own handler can keep a drop
  // from the program-wide ones. Without any receive handler the drop is not accepted. The drag
  // stays alive either way until StandinEndDrag.
  for (const Handler &h : handlersFor(window))
    if (h.receive &&
        reinterpret_cast<DragReceiveHandlerUPP>(h.receive)(window, h.refCon, drag) == 0)
      return 0;
  return dragNotAcceptedErr;
}

void StandinEndDrag(DragRef drag) {
  // A null or already ended drag is ignored, so ending twice does not delete twice.
  if (lookup(drag)) {
    gDrags.erase(drag);
    delete drag;
  }
}

bool StandinDragHiliteShown(DragRef drag) { return lookup(drag) && drag->hiliteShown; }
