// TextEngine.h - the framework's own text-editing engine: the record, its line layout, measuring and drawing, the selection and caret, editing keys, mouse selection, scrolling and the text-edit scrap.
//
// A record holds a text, a destination rect (the layout frame: line 0's top
// is its top, lines wrap at its width, scrolling moves it), a view rect (the
// visible area), a style, colours and a selection. Lines break at carriage
// returns and, unless the record is single-line, at the destination's
// width. A CR LF pair is one line break and one unit for moving and
// deleting. Every operation takes the record last; a null record makes it
// do nothing. Everything that draws or measures does so in the record's
// window (the current window at creation) with the record's style, colours
// and text mode, anti-aliased text off, clipped to the view rect unless
// kVXTENoClip; the port's own settings are put back afterwards.
#pragma once

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextStyles.h"

#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

#include "carbon/QuickDraw.h"

struct VXWindow;

// Feature bits (VXTEFeatureFlag).
inline constexpr uint16_t kVXTEOutlineInactive = 0x0001; // an inactive selection shows as an outline
inline constexpr uint16_t kVXTEAutoView = 0x0004;        // scroll to the selection after keys and drags
inline constexpr uint16_t kVXTEPassword = 0x0008;        // every character drawn and measured as a bullet
inline constexpr uint16_t kVXTENoClip = 0x0010;          // drawing is not clipped to the view rect
inline constexpr uint16_t kVXTENoErase = 0x1000;         // lines are drawn without erasing first

// VXTETextBox flags beside the feature bits.
inline constexpr uint16_t kVXTEBoxOneLine = 0x2000;      // one line, no word wrap
inline constexpr uint16_t kVXTEBoxNoAntiAlias = 0x4000;  // text drawn without anti-aliasing

// Justification.
inline constexpr int16_t kVXTEJustLeft = 0;
inline constexpr int16_t kVXTEJustRight = 1;
inline constexpr int16_t kVXTEJustCentre = 2;

inline constexpr int32_t kVXTEInitialLineStarts = 17; // room for line starts at creation
inline constexpr int32_t kVXTELineStartsGrowth = 16;  // starts added when the table is full
inline constexpr int32_t kVXTETextSlack = 64;         // bytes the text handle keeps beyond the length

// The record: one movable handle, this head followed by the line starts.
struct VXTERecord {
  Rect destRect;            // the layout frame
  Rect viewRect;            // the visible area
  VXWindow *window;         // the window drawn in (the current one at creation)
  Handle text;              // the characters; size between length and length + 64
  TextStyle *style;         // the record's own style
  VXColor foreColor;        // colours used while the record draws
  VXColor backColor;
  int32_t length;           // characters
  int32_t selStart;         // start <= end <= length; equal: a caret
  int32_t selEnd;
  Point caretPoint;         // v: the caret line's baseline, h: the caret's x
  int16_t lineHeight;       // ascent + descent + leading of the style
  int16_t ascent;
  int16_t justification;    // kVXTEJust...
  uint8_t doubleClick;      // the last click was a double click (a third selects a line)
  uint8_t active;           // shows a caret or an active selection
  uint8_t caretAtWrapEnd;   // a caret at a wrap point shows at the end of the upper line
  int32_t lastClickTime;    // ticks of the last mouse-up of VXTEClick
  int32_t lastClickOffset;  // offset of the last click (-1 at creation)
  int32_t nextBlink;        // ticks at which the caret blinks next
  int16_t caretShown;       // the caret is drawn now
  int16_t tabWidth;         // pixels between tab stops
  int16_t tabChars;         // the tab width in fixed-width characters (0: pixels set directly)
  int16_t singleLine;       // non-zero: lines break only at carriage returns
  uint16_t features;        // kVXTE... feature bits
  uint8_t textMode;         // the drawing text mode
  uint8_t fixedTabWidth;    // width of the style's fixed tab character
  int32_t lineCount;        // at least 1
  int32_t lineStarts[1];    // lineCount + 1 entries: each line's start, then the end of the last
};
typedef VXTERecord **VXTEHandle;

// The paste limits of VXTEPasteEx.
struct TEPasteFilter {
  int32_t maxLength;                  // of the whole text after the paste; negative: no limit
  uint8_t (*filter)(const char *ch);  // whether a character may be pasted; null: every one
};

// --- Record and layout ------------------------------------------------------------------------------

/// Clears the drawing state shared by all records (framework start-up).
void VXTEInit();
/// A new empty record in the current window; null when memory runs out.
VXTEHandle VXTENew(const Rect *destRect, const Rect *viewRect);
/// Frees the text, the style and the record.
void VXTEDispose(VXTEHandle te);
/// Replaces the text, puts the caret at the end and lays out all lines;
/// false (nothing changed) when memory runs out.
bool VXTESetText(const char *text, int32_t length, VXTEHandle te);
/// Copies at most size - 1 characters and a NUL; answers the characters copied.
int32_t VXTEGetTextAsString(VXTEHandle te, char *destination, int32_t size);
/// Lays out all lines again; memFullErr when the line table cannot grow
/// (the lines laid out so far are kept and the last runs to the end).
VXErrorCode VXTECalText(VXTEHandle te);
/// Draws the lines meeting rect (null: the view rect), then the selection
/// or caret.
void VXTEUpdate(const Rect *rect, VXTEHandle te);
/// Installs the parts (kStylePart...) of style, then recomputes the
/// metrics and the tab width and lays the text out again.
void VXTESetStyle(const TextStyle *style, uint32_t mask, VXTEHandle te);
void VXTECalcStyleMetrics(TextStyle *style, int16_t *outLineHeight, int16_t *outAscent);
/// Tab width = characters x the fixed tab character's width, or pixels
/// when characters is 0.
void VXTESetTabWidth(int16_t characters, int16_t pixels, VXTEHandle te);
/// Operation 1 sets the bits, 0 clears them, -1 answers whether any is set.
bool VXTEFeatureFlag(uint16_t bits, int16_t operation, VXTEHandle te);
void VXTEAutoView(bool on, VXTEHandle te);
int32_t VXTELineNumberFromIndex(int32_t offset, VXTEHandle te);
/// The offset nearest to a point.
int32_t VXTEGetOffset(Point point, VXTEHandle te);
/// The point of an offset (v the baseline); with out null the caret point
/// is stored (offset -1: the selection start).
void VXTEGetPoint(int32_t offset, Point *out, VXTEHandle te);
/// Draws a text in a rect in one call; tab < 0 is a width in pixels, > 0
/// in characters. The text is anti-aliased as the port is, unless flags
/// has kVXTEBoxNoAntiAlias.
void VXTETextBox(const char *text, int32_t length, const Rect *rect, int16_t justification,
                 int16_t tab, uint16_t flags);
int16_t VXMeasurePasswordChars(int32_t count, uint16_t measureFlags);
/// Draws count bullets at the pen.
void VXDrawPasswordChars(int32_t count);

// --- Selection, caret and editing --------------------------------------------------------------------

/// Orders the ends and limits them to the length; re-highlights.
void VXTESetSelect(int32_t start, int32_t end, VXTEHandle te);
void VXTEActivate(VXTEHandle te);
void VXTEDeactivate(VXTEHandle te);
/// Blinks the caret when due.
void VXTEIdle(VXTEHandle te);
/// Applies one framework key code (active records only).
void VXTEKey(uint16_t key, VXTEHandle te);
/// Applies a mouse-down at a point of the window and tracks the mouse until
/// the button is up (active records only); extend: shift held.
void VXTEClick(Point point, int32_t ignored, bool extend, VXTEHandle te);
/// Inserts at the selection start; the caret follows the new text.
void VXTEInsert(const char *text, int32_t length, VXTEHandle te);
/// Deletes the selection (active records only).
void VXTEDelete(VXTEHandle te);
void VXTECut(VXTEHandle te);
/// A non-empty selection goes to the text-edit scrap.
void VXTECopy(VXTEHandle te);
/// Replaces the selection with the scrap's text within the filter's limits
/// (null: none).
void VXTEPasteEx(VXTEHandle te, const TEPasteFilter *filter);
/// Puts the text-edit scrap on the system scrap as 'TEXT' (callers clear
/// the system scrap first); nothing for an empty text-edit scrap.
[[nodiscard]] VXErrorCode VXTEToScrap();
/// Replaces the text-edit scrap by the system scrap's text.
VXErrorCode VXTEFromScrap();
int32_t VXTEGetScrapLength();
void VXSetTEScrap(const char *data, int32_t length);
/// Moves the text by (dh, dv) pixels; the first line never moves below the
/// view's top, nor the left edge right of the view's left.
void VXTEScroll(int16_t dh, int16_t dv, VXTEHandle te);
/// With automatic view, scrolls the caret into view.
void VXTESelView(VXTEHandle te);

/// Set by VXTEGetOffset: the offset found ends a wrapped line's content;
/// the line found.
extern uint8_t gSetClickStuff;
extern int32_t gOffsetLineNum;
