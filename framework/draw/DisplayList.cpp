// DisplayList.cpp - the display-list recorder, shared by both programs: state records written only when they change, shapes, lines, polygons and texts in their shortest form.
#include "framework/draw/DisplayList.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "carbon/QuickDrawText.h"

#include <cstring>

// Turns drawing calls into byte records in a window's stream. DLRecording must succeed first,
// because it points gDLRecordState at the state that the other routines use unchecked. A record
// function writes whatever drawing state has changed, then an opcode and operand, then its data,
// and all of it goes out through DLPut. The last values kept in the state decide what counts as
// changed, so they must follow what a reader of the stream would hold.
DLRecordState *gDLRecordState = nullptr;

namespace {

// With 253 characters n is (253 + 2) & ~1 = 254; with 254 it would be 256, which wraps to 0 in the
// operand byte.
constexpr int32_t kMaxFontNameLength = 253; // the font record's operand (n) must stay a byte

// -128 counts as too far, so it takes the long form.
bool fitsByte(int32_t delta) { return delta >= -127 && delta <= 127; }

// Shifts, not a memory copy, fix the order as low byte first on either processor: 300 becomes 2C
// 01.
void put16(int32_t value) {
  uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
  DLPut(bytes, 2);
}

void put32(uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                      uint8_t(value >> 24)};
  DLPut(bytes, 4);
}

// Nothing is checked here; callers test both values with fitsByte first, or high bits would be
// lost.
void putSignedBytes(int32_t first, int32_t second) {
  uint8_t bytes[2] = {uint8_t(int8_t(first)), uint8_t(int8_t(second))};
  DLPut(bytes, 2);
}

// A size record (text size, pen size): the size as operand when it fits a
// byte, else 0 and the size.
void putSized(uint8_t opcode, int16_t size) {
  // The short form starts at 1, so operand 0 can only mean that a 16-bit size follows. Size 12 is
  // operand 12 alone; size 300 is operand 0, then 2C 01.
  if (size >= 1 && size <= 255) {
    DLPutOpCode(opcode, uint8_t(size));
  } else {
    DLPutOpCode(opcode, 0);
    put16(size);
  }
}

// Both deltas must fit, since they share one record form. They arrive as 32-bit differences, so
// distant 16-bit coordinates cannot wrap into range.
bool relativeAllowed(int32_t dv, int32_t dh) {
  return !(gDLRecordState->options & kDLAbsoluteOnly) && fitsByte(dv) && fitsByte(dh);
}

// Only the high byte of each component survives, so colours that differ just in their low bytes
// compare equal and write no new record.
VXColor colorOf(const RGBColor &rgb) {
  VXColor color;
  RGBColorToColor(&rgb, &color);
  return color;
}

Point penOf(CGrafPtr port) {
  Point pen;
  GetPortPenLocation(port, &pen);
  return pen;
}

} // namespace

// When this returns false gDLRecordState keeps its former value, so callers must go by the result
// and not by the pointer.
bool DLRecording() {
  VXWindow *window = _vx.currentWindow;
  if (!window || !window->displayList)
    return false;
  gDLRecordState = static_cast<DLRecordState *>(window->displayList);
  return true;
}

// --- Record pieces -------------------------------------------------------------------------

void DLPut(const void *bytes, int32_t count) {
  // Since the first error makes later calls do nothing, callers can write a whole record without
  // checking. The last values go on changing after a failure, so firstError alone tells that the
  // stream is incomplete.
  DLRecordState *s = gDLRecordState;
  if (s->firstError != noErr || count <= 0)
    return;
  if (VXErrorCode err = StreamWrite(s->stream, bytes, count); err != noErr)
    s->firstError = err;
}

void DLPutOpCode(uint8_t opcode, uint8_t operand) {
  uint8_t bytes[2] = {opcode, operand};
  DLPut(bytes, 2);
}

// Takes the length of the data only; opcode and operand are two bytes and do not alter whether the
// record is even.
void DLPutAlign(int32_t length) {
  if (length & 1) {
    uint8_t zero = 0;
    DLPut(&zero, 1);
  }
}

void DLFlushTextStyle() {
  DLRecordState *s = gDLRecordState;
  int16_t family = GetPortTextFont(s->port);
  if (family != s->lastFont) {
    // Noted before the name is looked up, so a family without a name writes nothing and is not
    // looked up again until the family changes.
    s->lastFont = family;
    Str255 name;
    if (CBFMGetFontFamilyName(family, name) == noErr && name[0]) {
      int32_t length = name[0] > kMaxFontNameLength ? kMaxFontNameLength : name[0];
      // Six letters give n = 8, two zeros; five letters give n = 6, one zero.
      int32_t n = (length + 2) & ~1; // the NUL, and a second one to make it even
      DLPutOpCode(kDLOpFont, uint8_t(n));
      DLPut(name + 1, length);
      static const uint8_t kZeros[2] = {0, 0};
      DLPut(kZeros, n - length);
    }
  }
  int16_t size = GetPortTextSize(s->port);
  if (size != s->lastSize) {
    s->lastSize = size;
    putSized(kDLOpTextSize, size);
  }
  int16_t face = int16_t(GetPortTextFace(s->port));
  if (face != s->lastFace) {
    s->lastFace = face;
    DLPutOpCode(kDLOpFace, 0);
    put16(face);
  }
}

// Each part is compared with its last value, and stored and written only if different. A part
// switched off by an option leaves its last value alone.
void DLFlushState(uint32_t parts) {
  DLRecordState *s = gDLRecordState;
  if ((parts & kDLPartColors) && !(s->options & kDLNoColors)) {
    RGBColor rgb;
    VXColor fore = colorOf(*GetPortForeColor(s->port, &rgb));
    if (fore != s->lastForeColor) {
      s->lastForeColor = fore;
      DLPutOpCode(kDLOpForeColor, 0);
      put32(fore);
    }
    VXColor back = colorOf(*GetPortBackColor(s->port, &rgb));
    if (back != s->lastBackColor) {
      s->lastBackColor = back;
      DLPutOpCode(kDLOpBackColor, 0);
      put32(back);
    }
  }
  if ((parts & kDLPartPattern) && !(s->options & kDLNoPattern)) {
    VXPenState pen;
    VXGetPenState(&pen);
    if (std::memcmp(&pen.pattern, &s->lastPattern, sizeof(Pattern)) != 0) {
      s->lastPattern = pen.pattern;
      DLPutOpCode(kDLOpPenPattern, 0);
      DLPut(pen.pattern.pat, sizeof pen.pattern.pat);
    }
  }
  if ((parts & kDLPartMode) && !(s->options & kDLNoModes)) {
    // Modes count from patCopy, so patCopy itself is recorded as 0.
    uint8_t mode = uint8_t(GetPortPenMode(s->port) - patCopy);
    if (mode != s->lastDrawMode) {
      s->lastDrawMode = mode;
      DLPutOpCode(kDLOpDrawMode, mode);
    }
  }
  if ((parts & kDLPartText) && !(s->options & kDLNoTextStyle)) {
    DLFlushTextStyle();
    // Text mode needs both options clear: kDLNoTextStyle skips this whole block, and kDLNoModes
    // skips just the mode.
    uint8_t mode = uint8_t(GetPortTextMode(s->port));
    if (!(s->options & kDLNoModes) && mode != s->lastTextMode) {
      s->lastTextMode = mode;
      DLPutOpCode(kDLOpTextMode, mode);
    }
  }
  if ((parts & kDLPartPenSize) && !(s->options & kDLNoPenSize)) {
    Point size;
    GetPortPenSize(s->port, &size);
    if (size.v != s->lastPenSize) {
      s->lastPenSize = size.v;
      putSized(kDLOpPenSize, size.v);
    }
  }
  if (parts & kDLPartPosition) {
    Point pen = penOf(s->port);
    // From v 10, h 20 to v 15, h 18 the deltas are 5 and -2, written as 05 FE. After text the old
    // position means nothing to a reader, so the absolute form is forced.
    if (s->positionLost || pen.v != s->lastPosition.v || pen.h != s->lastPosition.h) {
      int32_t dv = pen.v - s->lastPosition.v, dh = pen.h - s->lastPosition.h;
      if (!s->positionLost && relativeAllowed(dv, dh)) {
        DLPutOpCode(kDLOpMoveRelative, 0);
        putSignedBytes(dv, dh);
      } else {
        DLPutOpCode(kDLOpMoveAbsolute, 0);
        put16(pen.v);
        put16(pen.h);
      }
      s->positionLost = 0;
      s->lastPosition = pen;
    }
  }
}

void DLPutShapeHeader(uint8_t opcode, uint8_t operand) {
  static const uint32_t kFlushByVerb[] = {
      kDLPartColors | kDLPartPattern | kDLPartMode | kDLPartPenSize, // frame
      kDLPartColors | kDLPartPattern | kDLPartMode,                  // paint
      kDLPartColors,                                                 // erase
      0,                                                             // invert
  };
  // Flag bits in the high nibble are masked off before the table is indexed. Verbs above 3 flush
  // nothing, and no verb flushes the position, because shapes carry their own coordinates.
  uint8_t verb = operand & 0xF;
  if (verb < 4 && kFlushByVerb[verb])
    DLFlushState(kFlushByVerb[verb]);
  DLPutOpCode(opcode, operand);
}

void DLPutFramedShapeHeader(const Rect *rect, uint8_t operand, uint8_t opcode) {
  int32_t height = rect->bottom - rect->top, width = rect->right - rect->left;
  bool shortCorner = fitsByte(rect->top) && fitsByte(rect->left);
  // Empty or inverted rectangles fail the positive test and keep their exact bottom and right in
  // the long form. Painting top 10, left 20, bottom 60, right 220 gives operand 0x31 and the bytes
  // 0A 14 32 C8.
  bool shortSize = height > 0 && width > 0 && height < 256 && width < 256;
  DLPutShapeHeader(opcode, uint8_t(operand | (shortCorner ? kDLShortCorner : 0) |
                                   (shortSize ? kDLShortSize : 0)));
  if (shortCorner) {
    putSignedBytes(rect->top, rect->left);
  } else {
    put16(rect->top);
    put16(rect->left);
  }
  if (shortSize) {
    uint8_t size[2] = {uint8_t(height), uint8_t(width)};
    DLPut(size, 2);
  } else {
    put16(rect->bottom);
    put16(rect->right);
  }
}

// --- Records -------------------------------------------------------------------------------

void DLRecordLine(int16_t h, int16_t v, uint8_t lineFlags, bool round) {
  DLRecordState *s = gDLRecordState;
  // Must come before the deltas: it makes lastPosition the line's real starting point and clears
  // positionLost.
  DLFlushState(kDLPartColors | kDLPartPattern | kDLPartMode | kDLPartPenSize | kDLPartPosition);
  int32_t dv = v - s->lastPosition.v, dh = h - s->lastPosition.h;
  s->lastPosition = {v, h};
  // Moving the real pen to the end keeps it equal to lastPosition, so a line that continues from
  // there needs no move record.
  VXMoveTo(h, v);
  uint8_t operand = round ? lineFlags : 0;
  if (relativeAllowed(dv, dh)) {
    DLPutOpCode(round ? kDLOpRoundLineRelative : kDLOpLineRelative, operand);
    putSignedBytes(dv, dh);
  } else {
    DLPutOpCode(round ? kDLOpRoundLineAbsolute : kDLOpLineAbsolute, operand);
    put16(v);
    put16(h);
  }
}

void DLRecordRect(const Rect *rect, uint8_t verb) { DLPutFramedShapeHeader(rect, verb, kDLOpRect); }

void DLRecordOval(const Rect *rect, uint8_t verb) { DLPutFramedShapeHeader(rect, verb, kDLOpOval); }

void DLRecordRRect(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, uint8_t verb) {
  DLPutFramedShapeHeader(rect, verb, kDLOpRRect);
  put16(ovalWidth);
  put16(ovalHeight);
}

void DLRecordArc(const Rect *rect, int16_t startAngle, int16_t arcAngle, uint8_t verb) {
  DLPutFramedShapeHeader(rect, verb, kDLOpArc);
  put16(startAngle);
  put16(arcAngle);
}

void DLRecordPoly(const Point *points, int16_t count, uint8_t verb) {
  if (count <= 0)
    return;
  DLPutShapeHeader(kDLOpPoly, verb);
  put16(count);
  // Points are always full 16-bit pairs, v before h, however close together they lie.
  for (int16_t i = 0; i < count; ++i) {
    put16(points[i].v);
    put16(points[i].h);
  }
  // Framing leaves the pen at the last point. positionLost is not cleared, so a poly drawn after
  // text still leaves the next position to be written absolutely.
  if (verb == 0) {
    gDLRecordState->lastPosition = points[count - 1];
    VXMoveTo(points[count - 1].h, points[count - 1].v);
  }
}

void DLRecordText(const char *text, int16_t length) {
  DLRecordState *s = gDLRecordState;
  // A negative length means the text ends with a zero byte. Empty text returns before the flush
  // and leaves no trace in the stream.
  int32_t n = length < 0 ? int32_t(std::strlen(text)) : length;
  if (n == 0)
    return;
  // The position is left out because the text opcodes below carry it themselves.
  DLFlushState(kDLPartColors | kDLPartText);
  Point pen = penOf(s->port);
  int32_t dv = pen.v - s->lastPosition.v, dh = pen.h - s->lastPosition.h;
  bool moved = dv != 0 || dh != 0;
  auto putLength = [&](uint8_t opcode, int32_t value) {
    if (value < 256) {
      DLPutOpCode(opcode, uint8_t(value));
    } else {
      DLPutOpCode(opcode, 0);
      put16(value);
    }
  };
  // Five characters with the pen moved by dv 0, dh 12 give operand 7, the bytes 00 0C, the
  // characters and one pad byte.
  if (s->positionLost || (moved && !relativeAllowed(dv, dh))) {
    putLength(kDLOpTextAt, n + 4);
    put16(pen.v);
    put16(pen.h);
  } else if (moved) {
    putLength(kDLOpTextRelative, n + 2);
    putSignedBytes(dv, dh);
  } else {
    putLength(kDLOpText, n);
  }
  DLPut(text, n);
  // The position bytes and any length word are even in number, so the characters alone decide the
  // padding.
  DLPutAlign(n);
  s->lastPosition = pen;
  VXMove(VXMeasureText(text, int16_t(n), false), 0);
  // The pen now stands at a measured width that the stream does not hold, so no delta may be taken
  // from it.
  s->positionLost = 1;
}

// No state is flushed either; pending changes wait for the next record that needs them.
void DLRecordRgn() {}

void DLRecordPixels() {}
