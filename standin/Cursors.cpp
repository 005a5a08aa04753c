// Cursors.cpp - the stand-in's cursor: which cursor is set, its visibility, and the cursor resources.
//
// Nothing is shown; the state is kept for tests (StandinCursor). 'CURS'
// resources are read field by field from their big-endian form into cursor
// records of host order, kept per id for the program's life (as the
// Resource Manager keeps a resource); 'crsr' resources give colour cursor
// records that name their id.
#include "carbon/Cursors.h"

#include "carbon/Appearance.h"
#include "carbon/MacMemory.h"
#include "carbon/Resources.h"
#include "standin/ToolboxPrivate.h"

#include <cstring>
#include <map>

using namespace standin;

struct CCrsr {
  SInt16 resourceID; // the 'crsr' it came from
};

namespace {

constexpr ResType kCursorType = 0x43555253;      // 'CURS'
constexpr ResType kColourCursorType = 0x63727372; // 'crsr'
constexpr int32_t kCursorBytes = 68;

// The arrow: a right triangle pointing up and left, outlined by its mask.
Cursor makeArrow() {
  Cursor arrow{};
  for (int row = 1; row <= 11; ++row)
    for (int col = 1; col <= row && col < 12; ++col)
      arrow.data[row] |= UInt16(0x8000 >> col);
  for (int row = 0; row < 16; ++row) {
    UInt16 around = arrow.data[row] | UInt16(arrow.data[row] << 1) | UInt16(arrow.data[row] >> 1);
    if (row > 0)
      around |= arrow.data[row - 1];
    if (row < 15)
      around |= arrow.data[row + 1];
    arrow.mask[row] = around;
  }
  arrow.hotSpot = Point{1, 1};
  return arrow;
}

const Cursor &arrowCursor() {
  static const Cursor arrow = makeArrow();
  return arrow;
}

struct CursorState {
  StandinCursorState shown{StandinCursorKind::arrow, 0, 0, false, 0};
  std::map<SInt16, CursHandle> loaded; // 'CURS' cursors by id
} gCursor;

void setShown(StandinCursorKind kind, SInt16 id) {
  gCursor.shown.kind = kind;
  gCursor.shown.id = id;
  ++gCursor.shown.setCount;
}

} // namespace

namespace standin {

void ResetCursors() {
  gCursor.shown = StandinCursorState{StandinCursorKind::arrow, 0, 0, false, 0};
}

} // namespace standin

Cursor *GetQDGlobalsArrow(Cursor *arrow) {
  if (arrow)
    *arrow = arrowCursor();
  return arrow;
}

void SetCursor(const Cursor *crsr) {
  if (!crsr)
    return;
  if (std::memcmp(crsr, &arrowCursor(), sizeof(Cursor)) == 0) {
    setShown(StandinCursorKind::arrow, 0);
    return;
  }
  for (const auto &[id, handle] : gCursor.loaded)
    if (*handle == crsr || std::memcmp(*handle, crsr, sizeof(Cursor)) == 0) {
      setShown(StandinCursorKind::blackWhite, id);
      return;
    }
  setShown(StandinCursorKind::other, 0);
}

void InitCursor() {
  setShown(StandinCursorKind::arrow, 0);
  gCursor.shown.hideLevel = 0;
  gCursor.shown.obscured = false;
}

void HideCursor() { --gCursor.shown.hideLevel; }

void ShowCursor() {
  if (gCursor.shown.hideLevel < 0)
    ++gCursor.shown.hideLevel;
}

void ObscureCursor() { gCursor.shown.obscured = true; }

CursHandle GetCursor(SInt16 cursorID) {
  Handle resource = GetResource(kCursorType, cursorID);
  if (!resource || !*resource || GetResourceSizeOnDisk(resource) < kCursorBytes)
    return nullptr;
  CursHandle &cursor = gCursor.loaded[cursorID];
  if (!cursor)
    cursor = reinterpret_cast<CursHandle>(NewHandleClear(sizeof(Cursor)));
  if (!cursor)
    return nullptr;
  const auto *p = reinterpret_cast<const UInt8 *>(*resource);
  auto word = [p](int at) { return UInt16((p[at] << 8) | p[at + 1]); };
  for (int row = 0; row < 16; ++row) {
    (*cursor)->data[row] = word(2 * row);
    (*cursor)->mask[row] = word(32 + 2 * row);
  }
  (*cursor)->hotSpot = Point{SInt16(word(64)), SInt16(word(66))};
  return cursor;
}

CCrsrHandle GetCCursor(SInt16 crsrID) {
  Handle resource = GetResource(kColourCursorType, crsrID);
  if (!resource)
    return nullptr;
  auto cursor = reinterpret_cast<CCrsrHandle>(NewHandleClear(sizeof(CCrsr)));
  if (cursor)
    (*cursor)->resourceID = crsrID;
  return cursor;
}

void SetCCursor(CCrsrHandle cCrsr) {
  if (cCrsr && *cCrsr)
    setShown(StandinCursorKind::colour, (*cCrsr)->resourceID);
}

void DisposeCCursor(CCrsrHandle cCrsr) { DisposeHandle(reinterpret_cast<Handle>(cCrsr)); }

// SetThemeCursor belongs to the Appearance Manager but sets this state.
OSStatus SetThemeCursor(ThemeCursor inCursor) {
  if (inCursor > kThemeNotAllowedCursor)
    return appearanceBadCursorIndexErr;
  if (inCursor == kThemeArrowCursor)
    setShown(StandinCursorKind::arrow, 0);
  else
    setShown(StandinCursorKind::theme, SInt16(inCursor));
  return 0;
}

StandinCursorState StandinCursor() { return gCursor.shown; }
