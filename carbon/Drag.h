// Drag.h - the Drag Manager: receiving drags of files and data in windows.
//
// A window takes drags through its tracking handler (told when a drag enters
// the program's handlers, enters, moves in and leaves the window, and leaves
// the handlers) and its receive handler (asked to accept the drop). A drag
// holds items by reference number, each with data of one or more flavours.
// On the stand-in the tests play the user's drags (standin/StandinTest.h).
#pragma once

#include "carbon/Files.h"
#include "carbon/MacWindows.h"

typedef struct OpaqueDragRef *DragRef;
typedef URefCon DragItemRef;
typedef FourCharCode FlavorType;
typedef UInt32 FlavorFlags;
typedef UInt32 DragAttributes;
typedef SInt16 DragTrackingMessage;

enum : DragTrackingMessage {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5,
};

enum : DragAttributes {
  kDragHasLeftSenderWindow = 1u << 0,
  kDragInsideSenderApplication = 1u << 1,
  kDragInsideSenderWindow = 1u << 2,
};

inline constexpr FlavorType flavorTypeHFS = 0x68667320;      // 'hfs '
inline constexpr FlavorType kDragFlavorTypeHFS = 0x68667320; // 'hfs '

// The 'hfs ' flavour of a dragged file or folder.
struct HFSFlavor {
  OSType fileType;     // 'fold' for a folder, 'disk' for a volume
  OSType fileCreator;  // 'MACS' for folders and volumes
  UInt16 fdFlags;      // Finder flags
  FSSpec fileSpec;     // the item
};

inline constexpr OSErr badDragRefErr = -1850;
inline constexpr OSErr badDragItemErr = -1851;
inline constexpr OSErr badDragFlavorErr = -1852;
inline constexpr OSErr duplicateFlavorErr = -1853;
inline constexpr OSErr cantGetFlavorErr = -1854;
inline constexpr OSErr duplicateHandlerErr = -1855;
inline constexpr OSErr handlerNotFoundErr = -1856;
inline constexpr OSErr dragNotAcceptedErr = -1857;

typedef OSErr (*DragTrackingHandlerProcPtr)(DragTrackingMessage message, WindowRef theWindow,
                                            void *handlerRefCon, DragRef theDrag);
typedef DragTrackingHandlerProcPtr DragTrackingHandlerUPP;
typedef OSErr (*DragReceiveHandlerProcPtr)(WindowRef theWindow, void *handlerRefCon,
                                           DragRef theDrag);
typedef DragReceiveHandlerProcPtr DragReceiveHandlerUPP;
inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr p) { return p; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr p) { return p; }
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}

/// Handlers of a window (null: of every window of the program);
/// duplicateHandlerErr when the same handler is there already.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow,
                             void *handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow,
                            void *handlerRefCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow);

OSErr CountDragItems(DragRef theDrag, UInt16 *numItems);
/// The reference of item index (from 1).
OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef *theItemRef);
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16 *numFlavors);
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType *theType);
OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                     FlavorFlags *theFlags);
/// badDragFlavorErr when the item lacks the flavour.
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        Size *dataSize);
/// Copies at most *dataSize bytes from dataOffset; *dataSize becomes the
/// bytes copied.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void *dataPtr,
                    Size *dataSize, UInt32 dataOffset);
/// The mouse now and its pinned position (both global; either optional).
OSErr GetDragMouse(DragRef theDrag, Point *mouse, Point *globalPinnedMouse);
OSErr GetDragModifiers(DragRef theDrag, SInt16 *modifiers, SInt16 *mouseDownModifiers,
                       SInt16 *mouseUpModifiers);
OSErr GetDragAttributes(DragRef theDrag, DragAttributes *flags);
/// Highlights hiliteFrame (a region of the window's local coordinates)
/// during the drag, inside or around it.
OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef theDrag);
