// DrawInterface.h - the portable drawing interface: the current drawing window, the dispatchers into its procedure table, colours, modes, pen, text style and rotation, origin, clip, scrolling, erasing, flushing, icons, separators and small rectangle functions.
//
// Every drawing call goes to the current drawing window (VXSetWindow; null:
// the hidden scratch port) and its shapes, lines, texts, regions and pixel
// copies through that window's table of drawing procedures (GrafProcs.h).
// Callers that switch windows restore the previous one. Framework draw
// modes are QuickDraw pattern modes minus 8; text modes are QuickDraw
// source modes unchanged.
#pragma once

#include "framework/draw/GrafProcs.h"
#include "framework/draw/TextStyles.h"

#include "carbon/QuickDraw.h"
#include "carbon/ToolboxUtils.h"

struct VXWindow;
struct VXEvent;

// A colour: 0x00RRGGBB in the low 24 bits, or a top byte 1 to 6 naming a
// standard colour (gStdFullColors). The named values below are plain RGB
// with a tag byte.
typedef uint32_t VXColor;
inline constexpr VXColor kVXColorRed = 0x01000000;
inline constexpr VXColor kVXColorGreen = 0x02000000;
inline constexpr VXColor kVXColorBlue = 0x03000000;
inline constexpr VXColor kVXColorCyan = 0x04000000;
inline constexpr VXColor kVXColorMagenta = 0x05000000;
inline constexpr VXColor kVXColorYellow = 0x06000000;
inline constexpr VXColor kVXColorBlack = 0x07000000;
inline constexpr VXColor kVXColorGrey = 0x09808080;
inline constexpr VXColor kVXColorLightGrey = 0x0ABBBBBB;
inline constexpr VXColor kVXColorWhite = 0x0BFFFFFF;

inline constexpr int kVXStdColorCount = 6;

// The pen, read and set as a whole.
struct VXPenState {
  Pattern pattern; // the pen pattern
  int32_t v;       // the pen location
  int32_t h;
  uint8_t mode;    // framework draw mode
  int32_t size;    // one value for both axes
};

// Window flags the drawing layer reads (beside kVXWindowScaled).
inline constexpr uint32_t kVXWindowEraseByView = 0x2;        // the view's draw-content message erases
inline constexpr uint32_t kVXWindowPenNotScaled = 0x80;      // pen sizes are not scaled
inline constexpr uint32_t kVXWindowATSUIText = 0x2000;       // text always through ATSUI
inline constexpr uint32_t kVXWindowRoundLineStrokes = 0x4000; // round lines as strokes and caps
inline constexpr uint32_t kVXWindowRotatedTextBitmap = 0x8000; // printing: rotated text as a bitmap
inline constexpr uint32_t kVXWindowLinesToPath = 0x80000;    // 32-bit lines add to the Quartz path

extern RGBColor gStdFullColors[kVXStdColorCount]; // the standard colours 1-6 (VXInitGraf)
extern const Rect gLargeClipRect;                 // {-32767, -32767, 32767, 32767}: no clip
extern uint8_t gDrawingCaretLine;                 // set around the caret stroke
extern RgnHandle gScaledDrawRgn;                  // scratch region of scaled drawing
extern GDHandle gLastScreenDevice;                // saved while an off-screen image's device is current
extern int16_t realSystemFont;                    // read once from the Script Manager
extern int16_t realSysFontSize;
extern int16_t realApplFont;

// --- Current window and dispatch -----------------------------------------------------------

/// Makes window (null: the scratch port) current; answers the previous one.
VXWindow *VXSetWindow(VXWindow *window);
/// Selects the saved screen device again, if one is saved, and forgets it.
void ResetGDevice();
/// The current window's procedure table (the standard one without a window).
const VXGrafProcs *VXCurrentGrafProcs();
void VXDrawText(const char *text, int16_t length);
void VXLineTo(int16_t h, int16_t v);
/// A line by (dh, dv) from the port's pen.
void VXLine(int16_t dh, int16_t dv);
void VXRectDispatch(const Rect *rect, VXVerb verb);
void VXPolyDispatch(const Point *points, int16_t count, VXVerb verb);
void VXRgnDispatch(RgnHandle region, VXVerb verb);
void VXDrawPixels(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                  uint8_t mode);

// --- Colours and modes ---------------------------------------------------------------------

void VXSetForeColor(VXColor color);
/// The background pattern becomes white, then the colour is set.
void VXSetBackColor(VXColor color);
VXColor VXGetForeColor();
VXColor VXGetBackColor();
VXColor VXGetMacHiliteColor();
/// Answers the previous mode (framework numbering).
uint8_t VXSetDrawMode(uint8_t mode);
uint8_t VXGetDrawMode();
int16_t VXSetTextMode(int16_t mode);
int16_t VXGetTextMode();
/// The high byte of each component; top byte 0.
void RGBColorToColor(const RGBColor *rgb, VXColor *out);
/// A standard colour for top bytes 1-6, else each byte widened (c x 0x101).
void ColorToRGBColor(VXColor color, RGBColor *out);

// --- Pen (the window's QZ port follows) ------------------------------------------------------

void VXMoveTo(int32_t h, int32_t v);
void VXMove(int32_t dh, int32_t dv);
void VXSetPenWidth(int16_t width);
void VXPenNormal();
void VXGetPenState(VXPenState *state);
void VXSetPenState(const VXPenState *state);
void VXLGetPenPosition(Point32 *point32);

// --- Text style ---------------------------------------------------------------------------------

void VXSetTextStyle(const TextStyle *style);
/// The current port's font (0 and 1 as the real families they stand for),
/// size (0 as the system size) and face.
void VXGetTextStyle(TextStyle *style);
/// A scratch style holding the current text style; VXRestoreTextStyle
/// applies it and gives it back.
TextStyle *VXPreserveTextStyle();
void VXRestoreTextStyle(TextStyle *style);
/// Exchanges the current window's text rotation (degrees); answers the previous.
int16_t VXSetTextRotation(int16_t degrees);

// --- Window-level operations ---------------------------------------------------------------------

void VXGetOrigin(VXWindow *window, Point32 *out);
void VXSetOrigin(VXWindow *window, int32_t h, int32_t v);
void VXGetClipRgn(RgnHandle region);
/// Null, or the wide-open rectangle, is no clip.
void VXSetClipRgn(RgnHandle region);
/// The region scaled for the window (a new copy unless inPlace); answers
/// the region worked on.
RgnHandle VXScaleRgn(VXWindow *window, RgnHandle region, bool inPlace);
/// Scrolls rect (pad coordinates) of an on-screen window by (dh, dv); the
/// exposed area goes to updateRgn (in the caller's coordinates) and, with
/// invalidate, into the window's update region.
void VXScrollRect(VXWindow *window, const Rect *rect, int16_t dh, int16_t dv,
                  RgnHandle updateRgn, bool invalidate);
/// Erases before an update; answers the window that was current, which is
/// current again.
VXWindow *VXEraseUpdate(VXWindow *window, VXEvent *updateEvent);
void VXFlushGraphics(VXWindow *window);
void VXDrawIcon(int16_t iconId, const Rect *rect, bool selected);
void VXSetBackgroundBrush(int16_t brush);
void VXDrawSeparator(int16_t firstH, int16_t firstV, int16_t secondH, int16_t secondV,
                     bool theme);
/// The bounds of the screen that shows most of rect (the main screen
/// without its menu bar); answers whether any screen does.
bool VXGetScreenBoundsForRect(const Rect *rect, Rect *out);
/// Sets the drawing layer up once at framework start-up.
void VXInitGraf();

// --- Rectangle functions ---------------------------------------------------------------------------

/// True unless left < right and top < bottom.
bool CBEmptyRect(const Rect *rect);
void CBPt2Rect(Point pt1, Point pt2, Rect *out);
void CBUnionRect(const Rect *a, const Rect *b, Rect *out);

// --- What the two programs' forms share -------------------------------------------------------------

/// Moves an on-screen window's view so that its panes show (h, v) at the
/// origin: the main pane on both axes, the top strip across, the left
/// strip down.
void SetViewOrigin32(VXWindow *window, int32_t h, int32_t v);
/// Gives style a port's family, size and face (the family change marks its
/// metrics stale).
void StorePortTextStyle(TextStyle *style, int16_t family, int16_t size, int16_t face);
/// The two lines of a plain separator across rect: grey, then white one
/// pixel to the right of a vertical one or below a horizontal one.
void DrawSeparatorLines(const Rect *rect, bool vertical);

/// The start-up both programs' VXInitGraf share: the polygon handle, the
/// standard colours, the scaling region and the controls' input calls.
void InitDrawingState();

#if defined(_WIN32)
/// A Win32 colour (0x00BBGGRR) as a VXColor (0x00RRGGBB).
VXColor ColorFromCOLORREF(uint32_t colorref);
#endif

/// The platform's hex text of the standard colours (36 bytes of big-endian
/// 16-bit components, red, green and blue of colours 1 to 6).
extern const char *const kVXStdColorHex;
/// Fills gStdFullColors from a hex text.
void VXFillStdColors(const char *hex);
