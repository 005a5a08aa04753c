// Cursors.h - the cursor: black-and-white and colour cursors, visibility and obscuring.
//
// The cursor shown is the one set last. HideCursor and ShowCursor nest: the
// cursor shows while the level is 0. ObscureCursor hides it until the mouse
// moves. Cursor resources: 'CURS' (68 bytes: 32 bytes of image, 32 of mask,
// then the hot spot v, h as big-endian 16-bit values) and 'crsr' (colour).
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
void SetCursor(const Cursor *crsr);
/// Sets the arrow and makes the cursor visible (level 0).
void InitCursor();
void HideCursor();
void ShowCursor();
void ObscureCursor();
/// The 'CURS' resource cursorID as a cursor handle (a resource handle: not
/// to be disposed of); null when missing.
CursHandle GetCursor(SInt16 cursorID);
/// A colour cursor from 'crsr' resource crsrID, freed with DisposeCCursor;
/// null when missing.
CCrsrHandle GetCCursor(SInt16 crsrID);
void SetCCursor(CCrsrHandle cCrsr);
void DisposeCCursor(CCrsrHandle cCrsr);
