// QuickDrawText.cpp - QuickDraw text over GDI: text settings, drawing, measuring and truncation.
//
// Text is drawn with ExtTextOutA at the pen location; the DC's
// TA_UPDATECP moves GDI's current position along the text and the pen
// follows it along the text's axis only. The port's font object is made
// again only when family, size, face, rotation or resolution changed.
// Rotation (degrees) and mirroring are the framework's extensions for
// rotated text.
//
// Divisions: settings; preparation; drawing; measuring; truncation.
#include "carbon/QuickDrawText.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

namespace {

// Only prepareTextDrawing gives this mode a meaning: it draws as srcOr in the system's gray text
// colour and leaves the port's own colour as it was.
constexpr SInt16 kGrayTextMode = 257;

// --- Settings -------------------------------------------------------------------------------

template <typename T> void setText(T VDRDrawState::*field, T value) {
  VDRPort *p = VDRCurrentPort();
  if (p && p->state.*field != value) {
    p->state.*field = value;
    p->dirty |= kVDRDirtyFont;
  }
}

} // namespace

void TextFont(SInt16 font) { setText(&VDRDrawState::textFont, font); }
void TextSize(SInt16 size) { setText(&VDRDrawState::textSize, size); }
void TextFace(StyleParameter face) { setText(&VDRDrawState::textFace, UInt8(face)); }
// The angle is stored as given; noteFont normalises it later, before it is compared or used for
// drawing.
void VDRTextRotation(SInt16 degrees) { setText(&VDRDrawState::textRotation, degrees); }
// Any nonzero flag is stored as 1, so two different true values don't count as a change.
void VDRTextMirror(Boolean flag) { setText(&VDRDrawState::textMirror, UInt8(flag ? 1 : 0)); }

// No dirty flag is needed here, because prepareTextDrawing derives the operation mode from
// textMode on each draw and compares it with opMode.
void TextMode(SInt16 mode) {
  if (VDRPort *p = VDRCurrentPort())
    p->state.textMode = mode;
}

namespace {

// A null port stands for the current port. The result is null when there is no port at all, which
// the getters below turn into 0.
const VDRDrawState *stateOf(CGrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : VDRCurrentPort();
  return p ? &p->state : nullptr;
}

} // namespace

SInt16 GetPortTextFont(CGrafPtr port) { return stateOf(port) ? stateOf(port)->textFont : 0; }
Style GetPortTextFace(CGrafPtr port) { return stateOf(port) ? stateOf(port)->textFace : 0; }
SInt16 GetPortTextMode(CGrafPtr port) { return stateOf(port) ? stateOf(port)->textMode : 0; }
SInt16 GetPortTextSize(CGrafPtr port) { return stateOf(port) ? stateOf(port)->textSize : 0; }

// --- Preparation ------------------------------------------------------------------------------

namespace {

// Marks the font dirty when it was made for other settings.
void noteFont(VDRPort *p) {
  // The normalised angle is kept in the port because mirroring and pen movement in StdText test it
  // against exactly 0, 90, 180 and 270. It must be refreshed before they run.
  p->normalisedRotation = VDRNormalizeAngle(p->state.textRotation);
  if (p->appliedFont != p->state.textFont || p->appliedSize != p->state.textSize ||
      p->appliedFace != p->state.textFace || p->appliedRotation != p->normalisedRotation ||
      p->appliedResolution != p->state.textResolution)
    p->dirty |= kVDRDirtyFont;
}

HDC prepareTextDrawing(VDRPort *p) {
  noteFont(p);
  SInt16 mode = p->state.textMode;
  // VDRSetOperationColours works from the port, so the gray is lent to foreColor for that one call
  // and the real colour is put back straight after.
  COLORREF savedFore = p->foreColor;
  if (mode == kGrayTextMode) {
    p->foreColor = GetSysColor(COLOR_GRAYTEXT);
    mode = srcOr;
  }
  VDRSetOperationColours(p, mode);
  p->foreColor = savedFore;
  if (p->opMode != (mode & 7)) {
    p->opMode = SInt16(mode & 7);
    p->dirty |= kVDRDirtyModes;
  }
  // Axis -1 means no mirroring. It stays that way on Windows 9x, with textMirror off, and at
  // angles other than the four right-angled ones. Axis 1 mirrors x for horizontal text, axis 0
  // mirrors y for vertical text.
  SInt8 axis = -1, offset = 1;
  if (!VDRIsWin9x() && p->state.textMirror) {
    switch (p->normalisedRotation) {
    case 0:
      axis = 1, offset = 1;
      break;
    case 180:
      axis = 1, offset = -1;
      break;
    case 90:
      axis = 0, offset = 1;
      break;
    case 270:
      axis = 0, offset = -1;
      break;
    default:
      break;
    }
  }
  if (axis != p->mirrorAxis || offset != p->mirrorOffset) {
    p->mirrorAxis = axis;
    p->mirrorOffset = offset;
    p->dirty |= kVDRDirtyMirror;
  }
  return VDRPreparePortDC(VDRPortRef(p), true,
                          kVDRDirtyFont | kVDRDirtyColours | kVDRDirtyModes | kVDRDirtyMirror);
}

} // namespace

void VDRPreparePortText(GrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : VDRCurrentPort();
  if (!p)
    return;
  // Measuring needs only the font, so colours, modes and mirroring are left for
  // prepareTextDrawing.
  noteFont(p);
  VDRPreparePortDC(VDRPortRef(p), false, kVDRDirtyFont);
}

// --- Drawing ----------------------------------------------------------------------------------

void StdText(SInt16 count, const void *textAddr, Point numer, Point denom) {
  VDRPort *p = VDRCurrentPort();
  if (!p || count <= 0 || !textAddr)
    return;
  Point32 saved;
  VDRScalePortText(VDRPortRef(p), numer, denom, &saved);
  HDC hdc = prepareTextDrawing(p);
  // The scale matters only while the DC is prepared. It is restored before the null test so that
  // the early return also leaves the port as it was.
  p->scaleV = saved.v;
  p->scaleH = saved.h;
  if (!hdc)
    return;
  const char *text = static_cast<const char *>(textAddr);
  if (p->state.penVisibility < 0) {
    SIZE size{0, 0};
    GetTextExtentPointA(hdc, text, count, &size);
    p->state.penH += size.cx;
    return;
  }
  SInt32 h = p->state.penH, v = p->state.penV;
  SInt32 x = h, y = v;
  // At 90 and 180 degrees the start moves one pixel across the text's direction; VDRGetTextBounds
  // has the same +1 in those two cases.
  if (p->normalisedRotation == 90)
    x += 1;
  else if (p->normalisedRotation == 180)
    y += 1;
  // A mirrored axis runs the other way: its coordinate is replaced.
  if (p->mirrorAxis == 1)
    x = -p->mirrorOffset - x;
  else if (p->mirrorAxis == 0)
    y = -p->mirrorOffset - y;
  // With TA_UPDATECP, ExtTextOutA ignores its own coordinates and starts at the current position,
  // so this move places the text.
  MoveToEx(hdc, x, y, nullptr);
  ExtTextOutA(hdc, 0, 0, 0, nullptr, text, UINT(count), nullptr);
  // Starting from x and y leaves the pen where it was if the position can't be read.
  POINT now{x, y};
  GetCurrentPositionEx(hdc, &now);
  // The replacement is its own inverse. With offset 1, a start of 10 becomes -11; text 20 wide
  // ends at 9, which turns back into -10, so the pen has moved 20 to the left.
  if (p->mirrorAxis == 1)
    now.x = -p->mirrorOffset - now.x;
  else if (p->mirrorAxis == 0)
    now.y = -p->mirrorOffset - now.y;
  // The coordinate across the text comes from the saved h or v, which drops the one-pixel shift
  // made before drawing. Otherwise the pen would creep sideways with each call.
  if (p->normalisedRotation == 90 || p->normalisedRotation == 270) {
    p->state.penV = now.y;
    p->state.penH = h;
  } else {
    p->state.penH = now.x;
    p->state.penV = v;
  }
}

void VDRDrawTextScaled(const void *text, SInt16 first, SInt16 count, Point numer, Point denom) {
  VDRPort *p = VDRCurrentPort();
  if (!p || !text)
    return;
  // A text procedure installed in the port replaces StdText and receives the count unchecked;
  // StdText itself ignores counts of zero or less.
  const char *start = static_cast<const char *>(text) + first;
  if (p->procs && p->procs->text)
    p->procs->text(count, start, numer, denom);
  else
    StdText(count, start, numer, denom);
}

void vdr::DrawText(const void *textBuf, SInt16 firstByte, SInt16 byteCount) {
  VDRDrawTextScaled(textBuf, firstByte, byteCount, Point{1, 1}, Point{1, 1});
}

void DrawString(ConstStr255Param s) {
  // The first byte of a Pascal string is its length, so the text starts at s + 1.
  if (s)
    DrawText(s + 1, 0, s[0]);
}

void DrawChar(CharParameter ch) {
  char c = char(ch);
  DrawText(&c, 0, 1);
}

// --- Measuring --------------------------------------------------------------------------------

SInt16 VDRTextWidthScaled(const void *text, SInt16 first, SInt16 count, Point numer, Point denom) {
  VDRPort *p = VDRCurrentPort();
  if (!p || !text || count <= 0)
    return 0;
  Point32 saved;
  VDRScalePortText(VDRPortRef(p), numer, denom, &saved);
  VDRPreparePortText(VDRPortRef(p));
  SIZE size{0, 0};
  if (p->hdc)
    GetTextExtentPoint32A(p->hdc, static_cast<const char *>(text) + first, count, &size);
  // Unlike in StdText, the scale is restored only after measuring.
  p->scaleV = saved.v;
  p->scaleH = saved.h;
  return SInt16(size.cx);
}

SInt16 TextWidth(const void *textBuf, SInt16 firstByte, SInt16 byteCount) {
  return VDRTextWidthScaled(textBuf, firstByte, byteCount, Point{1, 1}, Point{1, 1});
}

SInt16 StringWidth(ConstStr255Param s) { return s ? TextWidth(s + 1, 0, s[0]) : 0; }

SInt16 CharWidth(CharParameter ch) {
  char c = char(ch);
  return TextWidth(&c, 0, 1);
}

void VDRGetTextBounds(const void *text, SInt16 count, Point numer, Point denom, Rect *rect) {
  VDRPort *p = VDRCurrentPort();
  if (!rect)
    return;
  *rect = Rect{0, 0, 0, 0};
  if (!p || !text)
    return;
  Point32 saved;
  VDRScalePortText(VDRPortRef(p), numer, denom, &saved);
  VDRPreparePortText(VDRPortRef(p));
  HDC hdc = p->hdc;
  if (hdc) {
    POINT oldOrg;
    // With the viewport origin at zero, LPtoDP scales the extents without adding an offset to
    // them. The old origin is put back once the points are converted.
    SetViewportOrgEx(hdc, 0, 0, &oldOrg);
    SIZE ext{0, 0};
    GetTextExtentPoint32A(hdc, static_cast<const char *>(text), count, &ext);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    POINT pts[3] = {{ext.cx, ext.cy}, {0, tm.tmDescent}, {p->state.penH, p->state.penV}};
    LPtoDP(hdc, pts, 3);
    SetViewportOrgEx(hdc, oldOrg.x, oldOrg.y, nullptr);
    LONG w = pts[0].x, t = pts[0].y, d = pts[1].y, x = pts[2].x, y = pts[2].y;
    if (p->state.textMirror && !VDRIsWin9x())
      w = -w;
    Point a{0, 0}, b{0, 0};
    bool known = true;
    // Points are given as v, h. With the pen at x 100, y 50, width 40, height 12 and descent 3,
    // angle 0 gives corners (41, 100) and (53, 140). Pt2Rect sorts the corners, so the negative
    // width of mirrored text still makes a proper rectangle. Other angles leave the rectangle
    // empty.
    switch (VDRNormalizeAngle(p->state.textRotation)) {
    case 0:
      a = Point{SInt16(y - t + d), SInt16(x)};
      b = Point{SInt16(y + d), SInt16(x + w)};
      break;
    case 90:
      a = Point{SInt16(y), SInt16(x + 1 - d)};
      b = Point{SInt16(y + w), SInt16(x + t + 1 - d)};
      break;
    case 180:
      a = Point{SInt16(y + 1 - d), SInt16(x - w)};
      b = Point{SInt16(y + t + 1 - d), SInt16(x)};
      break;
    case 270:
      a = Point{SInt16(y - w), SInt16(x - t + d)};
      b = Point{SInt16(y), SInt16(x + d)};
      break;
    default:
      known = false;
      break;
    }
    if (known)
      Pt2Rect(a, b, rect);
  }
  p->scaleV = saved.v;
  p->scaleH = saved.h;
}

// --- Truncation -------------------------------------------------------------------------------

SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere) {
  VDRPort *p = VDRCurrentPort();
  if (!p || !theString)
    return truncErr;
  VDRPreparePortText(VDRPortRef(p));
  HDC hdc = p->hdc;
  if (!hdc)
    return truncErr;
  int length = theString[0];
  const char *text = reinterpret_cast<const char *>(theString + 1);
  int fit = 0;
  SIZE size{0, 0};
  GetTextExtentExPointA(hdc, text, length, width, &fit, nullptr, &size);
  if (fit >= length)
    return notTruncated;
  static const char kEllipsis[] = "...";
  SIZE dots{0, 0};
  GetTextExtentPoint32A(hdc, kEllipsis, 3, &dots);
  // The ellipsis is paid for first: a width of 60 with dots 9 wide leaves 51 for the text, and the
  // second measurement counts the characters that fit in that.
  int room = width - dots.cx;
  if (room <= 1)
    return truncErr;
  GetTextExtentExPointA(hdc, text, length, room, &fit, nullptr, &size);
  // Fewer than two remaining characters is an error, and the caller's string is still untouched at
  // this point.
  if (fit < 2)
    return truncErr;
  unsigned char out[256];
  int n = 0;
  if (truncWhere == truncMiddle) {
    int cut = length - fit;
    // With length 10 and fit 6, cut is 4 and at is 4: three characters stay in front, four are
    // dropped and the last three follow the dots.
    int at = length / 2 - cut / 2 + 1; // 1-based position of the first cut character
    std::memcpy(out + 1, text, size_t(at - 1));
    n = at - 1;
    std::memcpy(out + 1 + n, kEllipsis, 3);
    n += 3;
    int rest = length - (at - 1 + cut);
    std::memcpy(out + 1 + n, text + at - 1 + cut, size_t(rest));
    n += rest;
  } else {
    // Any code other than truncMiddle cuts at the end.
    std::memcpy(out + 1, text, size_t(fit));
    std::memcpy(out + 1 + fit, kEllipsis, 3);
    n = fit + 3;
  }
  n = std::min(n, 255);
  out[0] = UInt8(n);
  std::memcpy(theString, out, size_t(n) + 1);
  return truncated;
}
