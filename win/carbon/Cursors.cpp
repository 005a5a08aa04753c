// Cursors.cpp - Toolbox cursors over Windows cursors.
//
// A Toolbox cursor id names a Windows cursor: the four standard Toolbox
// cursors their Windows counterparts, the Windows system cursor ids
// themselves, and every other id the program's cursor resource of that id.
// A CursHandle is a handle to a record of the loaded Windows cursor; loaded
// cursors form one list, newest first, and stay loaded for the whole run.
// HideCursor and ShowCursor nest as on the Mac: the cursor shows while the
// level is 0, and ShowCursor never raises it above 0.
#include "carbon/Cursors.h"

#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <cstring>

// The record behind a cursor handle's master pointer.
struct VDRCursor {
  HCURSOR cursor;            // the Windows cursor
  Handle next;               // the next loaded cursor record, null at the end
  SInt16 id;                 // the Toolbox id it was loaded for
};

// The record behind a colour cursor: the program's cursor resource.
struct CCrsr {
  HCURSOR cursor; // the Windows cursor, null when the resource is missing
  SInt16 id;      // the resource id
};

namespace {

struct CursorState {
  Handle loaded;   // the newest loaded cursor record
  int hideLevel;   // 0 shown, below 0 hidden
} gCursors = {nullptr, 0};

VDRCursor *recordOf(Handle h) { return reinterpret_cast<VDRCursor *>(*h); }

// The Windows cursor resource of a Toolbox id: a system cursor (no module)
// or the program's own.
HCURSOR loadCursorOf(SInt16 id) {
  static const struct {
    SInt16 toolboxID;
    LPCSTR system;
  } kStandard[] = {
      {iBeamCursor, IDC_IBEAM}, {crossCursor, IDC_CROSS}, {plusCursor, IDC_CROSS},
      {watchCursor, IDC_WAIT},
  };
  for (const auto &s : kStandard)
    if (s.toolboxID == id)
      return LoadCursorA(nullptr, s.system);
  static const SInt16 kSystemIDs[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                      32644, 32645, 32646, 32648, 32650, 32651};
  for (SInt16 system : kSystemIDs)
    if (system == id)
      return LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
  return LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(UInt16(id)));
}

// The record that a cursor pointer (a handle's master pointer) belongs to.
const VDRCursor *findRecord(const Cursor *crsr) {
  for (Handle h = gCursors.loaded; h; h = recordOf(h)->next)
    if (reinterpret_cast<const Cursor *>(*h) == crsr)
      return recordOf(h);
  return nullptr;
}

} // namespace

// The system arrow, loaded once: a system cursor is shared and never
// destroyed, so the handle stays good for the whole run, and loading it
// again on every cursor change is a round trip to the window system.
HCURSOR VDRArrowCursor() {
  static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  return arrow;
}

// GetQDGlobalsArrow: the arrow carries no image here; any cursor that is
// not one of the layer's records shows as the arrow.
Cursor *GetQDGlobalsArrow(Cursor *arrow) {
  if (arrow)
    std::memset(arrow, 0, sizeof *arrow);
  return arrow;
}

namespace vdr {

// GetCursor: null when the cursor cannot be loaded; a record is loaded once.
CursHandle GetCursor(SInt16 cursorID) {
  for (Handle h = gCursors.loaded; h; h = recordOf(h)->next)
    if (recordOf(h)->id == cursorID)
      return reinterpret_cast<CursHandle>(h);
  HCURSOR cursor = loadCursorOf(cursorID);
  if (!cursor)
    return nullptr;
  Handle h = AllocHandleClear(nullptr, int32_t(sizeof(VDRCursor)));
  if (!h)
    return nullptr;
  *recordOf(h) = VDRCursor{cursor, gCursors.loaded, cursorID};
  gCursors.loaded = h;
  return reinterpret_cast<CursHandle>(h);
}

// SetCursor: a cursor of GetCursor shows its Windows cursor, anything else
// (the QuickDraw arrow) the arrow.
void SetCursor(const Cursor *crsr) {
  const VDRCursor *record = crsr ? findRecord(crsr) : nullptr;
  ::SetCursor(record ? record->cursor : VDRArrowCursor());
}

void ShowCursor() {
  if (gCursors.hideLevel >= 0)
    return;
  ++gCursors.hideLevel;
  ::ShowCursor(TRUE);
}

} // namespace vdr

void InitCursor() {
  ::SetCursor(VDRArrowCursor());
  while (gCursors.hideLevel < 0)
    vdr::ShowCursor();
}

void HideCursor() {
  --gCursors.hideLevel;
  ::ShowCursor(FALSE);
}

// ObscureCursor: no cursor until the mouse moves, when the window under it
// sets its cursor again.
void ObscureCursor() { ::SetCursor(nullptr); }

// GetCCursor: the program's cursor resource of that id; null when missing.
CCrsrHandle GetCCursor(SInt16 crsrID) {
  HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(UInt16(crsrID)));
  if (!cursor)
    return nullptr;
  Handle h = AllocHandleClear(nullptr, int32_t(sizeof(CCrsr)));
  if (!h)
    return nullptr;
  *reinterpret_cast<CCrsr *>(*h) = CCrsr{cursor, crsrID};
  return reinterpret_cast<CCrsrHandle>(h);
}

void SetCCursor(CCrsrHandle cCrsr) {
  if (cCrsr && *cCrsr)
    ::SetCursor((*cCrsr)->cursor);
}

// DisposeCCursor: the cursor resource itself is shared and stays loaded.
void DisposeCCursor(CCrsrHandle cCrsr) {
  if (cCrsr)
    MemFree(reinterpret_cast<Handle>(cCrsr));
}
