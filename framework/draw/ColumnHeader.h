// ColumnHeader.h - the column header above a list view: its rectangle, style and columns, hit-testing and drawing.
//
// A header is a passive record: the client creates it, draws it in its own
// update code, hit-tests mouse positions against it and lays its cells out
// by the column positions. It receives no events and belongs to no window.
// The record is one movable handle: the head, then the column entries
// packed one after the other, each {i16 left, i16 alignment, length-byte
// title, a fill byte to an even length}, (title length / 2) x 2 + 6 bytes.
#pragma once

#include "framework/draw/TextStyles.h"

#include "foundation/Memory.h"

#include "carbon/QuickDraw.h"

// The head of a header's handle; the column entries follow it.
struct ColumnHeaderHead {
  TextStyle *style;       // a private copy of the creator's style; none: the port's
  Rect rect;              // the header's area in the window's view coordinates
  int16_t baselineOffset; // titles sit at rect bottom - baselineOffset - 5
  int16_t columnCount;    // entries that follow
};
typedef ColumnHeaderHead **ColumnHeader;

// Title alignments.
enum : int16_t {
  kVXColumnAlignLeft = 0,
  kVXColumnAlignRight = 1,
  kVXColumnAlignCentre = 2,
};

// One column entry as VXGetColumnInfo copies it (the packed entry's bytes:
// left, alignment, then the length-byte title).
struct ColumnHeaderEntry {
  int16_t left;      // the column's left edge
  int16_t alignment; // kVXColumnAlign...
  uint8_t title[256]; // length byte and characters (only the entry's bytes are copied)
};

/// A header from the general pool with a copy of style and of rect (each
/// optional); null when memory runs out.
ColumnHeader VXCreateColumnHeader(const TextStyle *style, const Rect *rect);
/// Frees the style copy and the handle; null does nothing.
void VXDestroyColumnHeader(ColumnHeader header);
/// Appends a column at left with a title (at most 255 characters kept) and
/// an alignment; answers false when the handle cannot grow.
bool VXAddHeaderColumnEx(ColumnHeader header, int16_t left, const char *title, int16_t alignment);
/// The offset of entry n in the handle; with a destination, the entry's
/// bytes are copied there too. The caller keeps n below the count.
int32_t VXGetColumnInfo(ColumnHeader header, int16_t n, ColumnHeaderEntry *destination);
/// The left edge of column n; 0 when n is negative or not below the count.
int16_t VXGetColumnPosition(ColumnHeader header, int16_t n);
/// The column under point's horizontal position: -1 left of 0, else the
/// last column whose left edge is at or before it, the walk stopping at a
/// later column whose left edge is 0.
int16_t VXHitTestColumn(ColumnHeader header, Point point);
/// Draws the header in the current window's port.
void VXDrawColumnHeader(ColumnHeader header);
/// Draws one header background over rect, pressed or not.
void DrawThemeColumnHeader(const Rect *rect, bool pressed);

// --- Drawing, shared by the platforms' forms ----------------------------------------------------

/// Draws what separates column n from the one before it; right is where
/// the column ends (the next column's left, or past the header for the
/// last), area the header's whole background rect.
typedef void (*ColumnDividerProc)(const ColumnHeaderHead *head, const ColumnHeaderEntry &entry, int16_t right,
                                  const Rect &area);
/// The header's background, then for each column its divider and its title
/// at the place its alignment gives, in the header's style; the platform's
/// title colour is set by setTitleColor (optional) once the background is
/// drawn.
void DrawColumnHeaderWith(ColumnHeader header, ColumnDividerProc divider, void (*setTitleColor)());
