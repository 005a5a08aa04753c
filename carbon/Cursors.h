// Cursors.h - the cursor: black-and-white and colour cursors, visibility and obscuring.
//
// The cursor shown is the one set last. HideCursor and ShowCursor nest: the
// cursor shows while the level is 0. ObscureCursor hides it until the mouse
// moves. Cursor resources: 'CURS' (68 bytes: 32 bytes of image, 32 of mask,
// then the hot spot v, h as big-endian 16-bit values) and 'crsr' (colour).
//
// In the Windows program SetCursor, ShowCursor and GetCursor, Win32 names
// too, live in the layer's namespace vdr.
#pragma once

#include "carbon/QuickDraw.h"

typedef UInt16 Bits16[16];

struct Cursor {
  Bits16 data;   // image rows, most significant bit leftmost
  Bits16 mask;   // mask rows
  Point hotSpot; // the point that the mouse position names
};
typedef Cursor *CursPtr;
typedef CursPtr *CursHandle;

typedef struct CCrsr *CCrsrPtr;
typedef CCrsrPtr *CCrsrHandle;

// Standard cursor ids ('CURS' resources of the system).
enum : SInt16 {
  iBeamCursor = 1,
  crossCursor = 2,
  plusCursor = 3,
  watchCursor = 4,
};

/// The arrow cursor.
Cursor *GetQDGlobalsArrow(Cursor *arrow);
#if VX_WINDOWS
namespace vdr {
#endif
void SetCursor(const Cursor *crsr);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
/// Sets the arrow and makes the cursor visible (level 0).
void InitCursor();
void HideCursor();
#if VX_WINDOWS
namespace vdr {
#endif
void ShowCursor();
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void ObscureCursor();
/// The 'CURS' resource cursorID as a cursor handle (a resource handle: not
/// to be disposed of); null when missing.
#if VX_WINDOWS
namespace vdr {
#endif
CursHandle GetCursor(SInt16 cursorID);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
/// A colour cursor from 'crsr' resource crsrID, freed with DisposeCCursor;
/// null when missing.
CCrsrHandle GetCCursor(SInt16 crsrID);
void SetCCursor(CCrsrHandle cCrsr);
void DisposeCCursor(CCrsrHandle cCrsr);
