// DisplayList.h - the display-list recorder: the 16-bit drawing of a recording window as a compact byte stream of drawing commands.
//
// While a window's display-list state is set its 16-bit procedures hand
// their arguments here instead of drawing. Each shape, line or text is
// preceded by only those parts of the drawing state that changed since the
// last record (sampled from the state's port), and coordinates are written
// as signed byte deltas or byte sizes whenever they fit. Regions and pixel
// copies are not recorded. The real pen moves as drawing would.
//
// Stream format: records of an opcode byte, an operand byte and data, each
// of even length. Every multi-byte value is little-endian, 16-bit signed
// unless stated (the kDLOp... table below). The first failed write is kept
// in the state and stops all further writing.
#pragma once

#include "foundation/Streams.h"

#include "carbon/QuickDraw.h"

// Opcodes.
enum : uint8_t {
  kDLOpForeColor = 1,      // operand 0; 4 bytes VXColor
  kDLOpBackColor = 17,     // operand 0; 4 bytes VXColor
  kDLOpPenPattern = 128,   // operand 0; 8 bytes
  kDLOpDrawMode = 16,      // operand: the mode (framework numbering)
  kDLOpTextMode = 32,      // operand: the mode
  kDLOpFont = 19,          // operand n: the name, a NUL and a pad NUL to make n even
  kDLOpTextSize = 22,      // operand: size 1-255, else 0 and the size
  kDLOpFace = 40,          // operand 0; the face
  kDLOpPenSize = 6,        // operand: size 1-255, else 0 and the size
  kDLOpMoveRelative = 8,   // operand 0; dv, dh as signed bytes
  kDLOpMoveAbsolute = 2,   // operand 0; v, h
  kDLOpLineRelative = 24,  // operand 0; dv, dh as signed bytes
  kDLOpLineAbsolute = 18,  // operand 0; end v, end h
  kDLOpRoundLineRelative = 56, // operand: line flags; dv, dh as signed bytes
  kDLOpRoundLineAbsolute = 34, // operand: line flags; end v, end h
  kDLOpRect = 5,           // shape operand; geometry
  kDLOpOval = 21,          // shape operand; geometry
  kDLOpRRect = 133,        // shape operand; geometry, oval width, oval height
  kDLOpArc = 149,          // shape operand; geometry, start angle, arc angle
  kDLOpPoly = 4,           // operand: verb; count, then count points (v, h)
  kDLOpText = 134,         // operand: length below 256, else 0 and the length; characters; pad
  kDLOpTextAt = 150,       // operand: length + 4 (or 0 and it); v, h; characters; pad
  kDLOpTextRelative = 166, // operand: length + 2 (or 0 and it); dv, dh bytes; characters; pad
};

// Shape operand bits beside the verb (low nibble).
inline constexpr uint8_t kDLShortCorner = 0x10; // top, left as signed bytes
inline constexpr uint8_t kDLShortSize = 0x20;   // height, width as unsigned bytes

// Option flags of the state.
inline constexpr uint32_t kDLAbsoluteOnly = 0x10000;     // positions only in absolute form
inline constexpr uint32_t kDLNoColors = 0x1000000;       // colours are not recorded
inline constexpr uint32_t kDLNoPattern = 0x2000000;      // the pen pattern is not recorded
inline constexpr uint32_t kDLNoModes = 0x4000000;        // draw and text modes are not recorded
inline constexpr uint32_t kDLNoPenSize = 0x8000000;      // the pen size is not recorded
inline constexpr uint32_t kDLNoTextStyle = 0x10000000;   // font, size, face (and text mode) are not

// State parts (DLFlushState).
inline constexpr uint32_t kDLPartMode = 0x1;
inline constexpr uint32_t kDLPartPattern = 0x2;
inline constexpr uint32_t kDLPartPenSize = 0x4;
inline constexpr uint32_t kDLPartPosition = 0x8;
inline constexpr uint32_t kDLPartColors = 0x10;
inline constexpr uint32_t kDLPartText = 0x20;

// The display-list state of a recording window; whoever attaches it to the
// window owns it and chooses the initial last values.
struct DLRecordState {
  Stream *stream;          // where the records go
  CGrafPtr port;           // the port whose pen, colours, font and modes are sampled
  Point lastPosition;      // the pen position last recorded
  Pattern lastPattern;     // the pen pattern last recorded
  uint32_t lastForeColor;  // VXColor last recorded
  uint32_t lastBackColor;
  uint32_t options;        // kDL... options
  VXErrorCode firstError;  // the first failed write; nothing is written after it
  int16_t lastFont;        // family last recorded
  int16_t lastSize;
  int16_t lastFace;
  uint8_t lastDrawMode;
  uint8_t lastTextMode;
  int16_t lastPenSize;
  uint8_t positionLost;    // set after text: the next position is absolute
};

/// The state of the current recording call.
extern DLRecordState *gDLRecordState;

/// Whether the current window records a display list; sets gDLRecordState.
bool DLRecording();

void DLRecordLine(int16_t h, int16_t v, uint8_t lineFlags, bool round);
void DLRecordRect(const Rect *rect, uint8_t verb);
void DLRecordOval(const Rect *rect, uint8_t verb);
void DLRecordRRect(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, uint8_t verb);
void DLRecordArc(const Rect *rect, int16_t startAngle, int16_t arcAngle, uint8_t verb);
void DLRecordPoly(const Point *points, int16_t count, uint8_t verb);
void DLRecordText(const char *text, int16_t length);
/// Regions and pixel copies are not recorded.
void DLRecordRgn();
void DLRecordPixels();

// The pieces of a record.
void DLPut(const void *bytes, int32_t count);
void DLPutOpCode(uint8_t opcode, uint8_t operand);
void DLPutAlign(int32_t length);
void DLFlushState(uint32_t parts);
void DLFlushTextStyle();
void DLPutShapeHeader(uint8_t opcode, uint8_t operand);
void DLPutFramedShapeHeader(const Rect *rect, uint8_t operand, uint8_t opcode);
