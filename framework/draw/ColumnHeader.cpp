// ColumnHeader.cpp - the column header's record: creation, columns and hit-testing. Drawing is the platform's (ColumnHeaderMac.cpp).
#include "framework/draw/ColumnHeader.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include <cstring>

namespace {

constexpr int32_t kEntryFixedBytes = 4; // left and alignment

// The packed size of an entry whose title has length characters.
constexpr int32_t entrySize(int32_t length) { return length / 2 * 2 + 6; }

// The bytes are copied instead of read through a cast pointer, so nothing is assumed about their
// alignment.
int16_t readI16(const uint8_t *p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void writeI16(uint8_t *p, int16_t v) { std::memcpy(p, &v, sizeof v); }

// The pointer leads into a movable block and is good only until the handle moves or grows. The
// walks below therefore carry offsets from one step to the next.
const uint8_t *entryAt(ColumnHeader header, int32_t offset) {
  return reinterpret_cast<const uint8_t *>(*header) + offset;
}

} // namespace

ColumnHeader VXCreateColumnHeader(const TextStyle *style, const Rect *rect) {
  // The cleared block already means a header with no style, an empty rectangle and no columns.
  Handle h = AllocHandleClear(gGenPool, sizeof(ColumnHeaderHead));
  if (!h)
    return nullptr;
  ColumnHeader header = reinterpret_cast<ColumnHeader>(h);
  if (style) {
    // The style is copied before the header is dereferenced for the store, because allocating may
    // move the header's block.
    TextStyle *copy = CreateTextStyle(nullptr, style);
    if (!copy) {
      MemFree(h);
      return nullptr;
    }
    (*header)->style = copy;
  }
  if (rect)
    (*header)->rect = *rect;
  return header;
}

void VXDestroyColumnHeader(ColumnHeader header) {
  if (!header)
    return;
  if ((*header)->style)
    DestroyTextStyle((*header)->style);
  MemFree(reinterpret_cast<Handle>(header));
}

bool VXAddHeaderColumnEx(ColumnHeader header, int16_t left, const char *title, int16_t alignment) {
  size_t length = title ? std::strlen(title) : 0;
  if (length > 255)
    length = 255;
  // The longest title gives 254 + 6 = 260 bytes. Clearing them defines the fill byte: 4 characters
  // use 4 + 1 + 4 = 9 bytes and entrySize gives 10.
  uint8_t entry[entrySize(255)] = {};
  writeI16(entry, left);
  writeI16(entry + 2, alignment);
  entry[kEntryFixedBytes] = uint8_t(length);
  if (length)
    std::memcpy(entry + kEntryFixedBytes + 1, title, length);
  Handle h = reinterpret_cast<Handle>(header);
  if (!AppendHandle(h, entry, entrySize(int32_t(length))))
    return false;
  // The count rises only once the entry is in place. The header is dereferenced afresh, since
  // growing the handle may have moved it.
  ++(*header)->columnCount;
  return true;
}

int32_t VXGetColumnInfo(ColumnHeader header, int16_t n, ColumnHeaderEntry *destination) {
  // Entries differ in size, so reaching one means walking those before it: titles of 3 and 4
  // characters take 8 and 10 bytes, which puts entry 2 at 18 past the head.
  int32_t offset = sizeof(ColumnHeaderHead);
  for (int16_t i = 0; i < n; ++i)
    offset += entrySize(entryAt(header, offset)[kEntryFixedBytes]);
  if (destination) {
    const uint8_t *entry = entryAt(header, offset);
    destination->left = readI16(entry);
    destination->alignment = readI16(entry + 2);
    // No NUL is added, so readers must go by the length byte.
    std::memcpy(destination->title, entry + kEntryFixedBytes, 1 + entry[kEntryFixedBytes]);
  }
  return offset;
}

int16_t VXGetColumnPosition(ColumnHeader header, int16_t n) {
  if (n < 0 || n >= (*header)->columnCount)
    return 0;
  return readI16(entryAt(header, VXGetColumnInfo(header, n, nullptr)));
}

int16_t VXHitTestColumn(ColumnHeader header, Point point) {
  if (point.h < 0)
    return -1;
  int16_t count = (*header)->columnCount;
  // With left edges 0, 50 and 120, a point at 60 passes 50, stops at 120 and gives column 1. A
  // header without columns gives 0, like a hit on its first column.
  int16_t column = 0;
  int32_t offset = sizeof(ColumnHeaderHead);
  while (column + 1 < count) {
    int32_t next = offset + entrySize(entryAt(header, offset)[kEntryFixedBytes]);
    int16_t left = readI16(entryAt(header, next));
    if (left <= 0 || left > point.h)
      break;
    ++column;
    offset = next;
  }
  return column;
}

// --- Drawing ------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kTitleInset = 6;       // left-aligned titles start this far in
constexpr int16_t kTitleBaselineGap = 5; // above rect bottom - baseline offset

} // namespace

void DrawColumnHeaderWith(ColumnHeader header, ColumnDividerProc divider, void (*setTitleColor)()) {
  // The head pointer is held across drawing calls that may move memory, so the block stays locked
  // until the function returns.
  HandleLockGuard lock(reinterpret_cast<Handle>(header));
  ColumnHeaderHead *head = *header;
  Rect r = head->rect;
  InsetRect(&r, -2, 0);
  --r.top;
  if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen)
    SetupThePort();
  DrawThemeColumnHeader(&r, false);
  int16_t count = head->columnCount;
  if (count <= 0)
    return;

  // The header's style must be in force before VXMeasureText, since the title widths depend on it.
  TextStyle *saved = VXPreserveTextStyle();
  if (head->style)
    VXSetTextStyle(head->style);
  if (setTitleColor)
    setTitleColor();
  int16_t x = 0;
  for (int16_t n = 0; n < count; ++n) {
    ColumnHeaderEntry entry;
    (void)VXGetColumnInfo(header, n, &entry);
    bool last = n + 1 == count;
    int16_t nextLeft = last ? 0 : VXGetColumnPosition(header, int16_t(n + 1));
    // The divider comes before the title because it may paint over the column's whole area.
    divider(head, entry, last ? int16_t(head->rect.right + 2) : nextLeft, r);
    const char *title = reinterpret_cast<const char *>(entry.title + 1);
    int16_t length = entry.title[0];
    int16_t width = VXMeasureText(title, length, false);
    // If the next column starts at 100, edge is 96. A title 40 wide in a column from 0 then starts
    // at 56 when right-aligned and at (0 + 96 + 6) / 2 - 20 = 31 when centred.
    int16_t edge = last ? int16_t(head->rect.right - 2) : int16_t(nextLeft - 4);
    switch (entry.alignment) {
    case kVXColumnAlignLeft:
      x = int16_t(entry.left + kTitleInset);
      break;
    case kVXColumnAlignRight:
      x = int16_t(edge - width);
      break;
    case kVXColumnAlignCentre:
      x = int16_t((entry.left + edge + kTitleInset) / 2 - width / 2);
      break;
    default:
      break; // the previous title's x
    }
    VXMoveTo(x, head->rect.bottom - head->baselineOffset - kTitleBaselineGap);
    VXDrawText(title, length);
  }
  VXRestoreTextStyle(saved);
}
