// TextEngine.cpp - the framework's text-editing engine, shared by both programs.
//
// Divisions: drawing state; text and line helpers; fitting and layout;
// measuring and positions; drawing; the record; highlighting and the caret;
// editing; keys; the mouse; scrolling; the scrap; the text box and bullets.
//
// Rules that hold between calls:
//  1. lineStarts[0] = 0, the starts never decrease, and
//     lineStarts[lineCount] = length.
//  2. 0 <= selStart <= selEnd <= length.
//  3. caretShown says whether the caret's XOR stroke is on the screen now;
//     a redraw that erases the caret clears it.
// After an edit the whole text is laid out again and the view redrawn.
// How the caret and the selection look is each program's own
// (TextEngineMac.cpp, TextEngineWin.cpp); the engine only says when.
#include "framework/draw/TextEngine.h"
#include "framework/draw/TextEnginePrivate.h"

#include "framework/draw/TextMeasure.h"

#include "framework/window/Cursor.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXEvents.h"

#include "foundation/Ticks.h"

#include "carbon/Cursors.h"
#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"
#include "carbon/Regions.h"
#include "carbon/Scrap.h"
#include "carbon/TextEdit.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

// Keeps editable text in a relocatable record and turns keys, clicks and scrap transfers into
// changes of text, selection and scroll position. An interactive edit runs through hideSelection,
// replaceRange, layOut and storeCaretPoint to a redraw; drawing, hit-testing and highlighting then
// read the line starts that layOut left. Measuring and drawing need the record's port settings,
// which TEPortGuard sets and gTEPort remembers across nested calls. The old highlight or caret
// must be hidden while the old selection and layout still hold, because its place is computed from
// them.
uint8_t gSetClickStuff = 0;
// Set by VXTEGetOffset to the line it hit: 0 for a point above the text, the last line for a point
// below it. The next hit test overwrites it.
int32_t gOffsetLineNum = 0;

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr int16_t kMeasureLimit = 0x7FFF; // measuring takes at most this many characters

// --- Drawing state -----------------------------------------------------------------------------

// The port state saved by the outermost prepare (one per program).
struct TEPortState {
  int16_t nesting;       // prepares not yet restored
  VXWindow *window;      // the window current before
  VXColor fore, back;    // its colours
  TextStyle *style;      // its text style (a scratch style)
  int16_t textMode;      // its text mode
  CGrafPtr port;         // the record's port, whose anti-aliasing is off while prepared
  uint8_t antiAliased;   // that port's anti-aliased text before
  RgnHandle clip;        // its clip region
} gTEPort;

// The line starts are a variable-length tail of the record's own block, so block sizes are this
// offset plus four bytes an entry, not sizeof the record.
size_t headSize() { return offsetof(VXTERecord, lineStarts); }

// Switches to the record's window first, so the colours, style, mode and clip saved after that
// belong to the record's port. A nested call just counts and leaves the port as it is, so code
// inside a guard must keep working on the same record.
void prepare(VXTEHandle te) {
  if (gTEPort.nesting++ > 0)
    return;
  VXTERecord *r = *te;
  gTEPort.window = VXSetWindow(r->window);
  gTEPort.fore = VXGetForeColor();
  gTEPort.back = VXGetBackColor();
  gTEPort.style = VXPreserveTextStyle();
  gTEPort.textMode = VXGetTextMode();
  gTEPort.port = GetQDGlobalsThePort();
  gTEPort.antiAliased = CXSetAntiAliasText(gTEPort.port, 0);
  gTEPort.clip = NewRgn();
  VXGetClipRgn(gTEPort.clip);
  VXSetForeColor(r->foreColor);
  VXSetBackColor(r->backColor);
  VXSetTextStyle(r->style);
  VXSetTextMode(r->textMode);
  if (!(r->features & kVXTENoClip)) {
    RgnHandle clip = NewRgn();
    // The view rectangle is intersected with the clip already in force, so a record cannot draw
    // where its caller had clipped drawing away.
    RectRgn(clip, &r->viewRect);
    SectRgn(clip, gTEPort.clip, clip);
    VXSetClipRgn(clip);
    DisposeRgn(clip);
  }
}

void restore() {
  // A surplus call returns without touching the port, and so does an inner one; the outermost call
  // does the work. With a nesting of 2, the first restore leaves 1 and returns, and the second
  // reaches 0 and puts the settings back.
  if (gTEPort.nesting <= 0 || --gTEPort.nesting > 0)
    return;
  VXSetClipRgn(gTEPort.clip);
  DisposeRgn(gTEPort.clip);
  gTEPort.clip = nullptr;
  if (gTEPort.style)
    VXRestoreTextStyle(gTEPort.style);
  VXSetTextMode(gTEPort.textMode);
  (void)CXSetAntiAliasText(gTEPort.port, gTEPort.antiAliased);
  gTEPort.port = nullptr;
  VXSetForeColor(gTEPort.fore);
  VXSetBackColor(gTEPort.back);
  // The window goes back last, because the settings above were read from the record's port and
  // have to be put back while that port is still current.
  VXSetWindow(gTEPort.window);
}

// Prepares the port for a record for the guard's lifetime.
class TEPortGuard {
public:
  explicit TEPortGuard(VXTEHandle te) { prepare(te); }
  // A copy would run restore a second time for one prepare and upset the nesting count.
  TEPortGuard(const TEPortGuard &) = delete;
  TEPortGuard &operator=(const TEPortGuard &) = delete;
  ~TEPortGuard() { restore(); }
};

// --- Text and line helpers -----------------------------------------------------------------------

const char *chars(VXTEHandle te) { return *(*te)->text; }
int32_t lineStart(VXTEHandle te, int32_t line) { return (*te)->lineStarts[line]; }
bool wordWrap(VXTEHandle te) { return (*te)->singleLine == 0; }

// One unit forwards or backwards: a CR LF pair is one.
int32_t nextUnit(VXTEHandle te, int32_t offset) {
  // In "A CR LF B" offset 1 steps to 3, over the pair. An offset between CR and LF steps to 3 as
  // well, so a caret that lands there gets out again.
  const VXTERecord *r = *te;
  if (offset >= r->length)
    return r->length;
  const char *t = chars(te);
  if (t[offset] == kCR && offset + 1 < r->length && t[offset + 1] == kLF)
    return offset + 2;
  return offset + 1;
}

int32_t previousUnit(VXTEHandle te, int32_t offset) {
  if (offset <= 0)
    return 0;
  const char *t = chars(te);
  // Mirrors nextUnit: in "A CR LF B" offset 3 steps back to 1, so a backspace after a line end
  // removes both characters.
  if (offset >= 2 && t[offset - 1] == kLF && t[offset - 2] == kCR)
    return offset - 2;
  return offset - 1;
}

// A line that ends by wrapping: not the last, no carriage return at its end.
bool endsByWrap(VXTEHandle te, int32_t line) {
  const VXTERecord *r = *te;
  // The last line has no successor to wrap into, and single-line records break at carriage returns
  // alone, so neither counts as wrapped.
  if (!wordWrap(te) || line >= r->lineCount - 1)
    return false;
  int32_t end = r->lineStarts[line + 1];
  return end > r->lineStarts[line] && chars(te)[end - 1] != kCR;
}

// A wrap point: the start of a line that follows a wrapped line.
bool isWrapPoint(VXTEHandle te, int32_t offset, int32_t *outLine) {
  // An offset where a wrapped line ends and the next begins can be shown in two places. The line
  // number answered here is the lower line, and outLine receives it even when the result is false.
  int32_t line = VXTELineNumberFromIndex(offset, te);
  if (outLine)
    *outLine = line;
  return line > 0 && lineStart(te, line) == offset && endsByWrap(te, line - 1);
}

// The characters of a line shown and measured: without a final CR or a
// leading LF after a CR and, for a wrapped line, without one final tab and
// then its final spaces.
void lineContent(VXTEHandle te, int32_t line, int32_t *outStart, int32_t *outEnd) {
  const char *t = chars(te);
  int32_t s = lineStart(te, line), e = lineStart(te, line + 1);
  if (e > s && t[e - 1] == kCR)
    --e;
  if (s < e && s > 0 && t[s] == kLF && t[s - 1] == kCR)
    ++s;
  if (endsByWrap(te, line)) {
    if (e > s && t[e - 1] == '\t')
      --e;
    while (e > s && t[e - 1] == ' ')
      --e;
  }
  *outStart = s;
  *outEnd = e;
}

uint16_t measureFlags(VXTEHandle te) {
  const VXTERecord *r = *te;
  uint16_t flags = 0;
  if (r->features & kVXTEPassword)
    flags |= kVXLinePassword;
  // Centred and right-aligned lines get their left edge from their measured width, so a tab there
  // cannot depend on its position. getLineLimit makes the same choice for tabs; the two must
  // agree, or lines would be broken at one width and drawn at another.
  if (r->justification != kVXTEJustLeft)
    flags |= kVXTabsFixed;
  return flags;
}

// The width of characters of the text (port prepared).
int16_t measureRange(VXTEHandle te, int32_t from, int32_t to) {
  // The count is passed on as a 16-bit number, so a longer range is measured by its first 32767
  // characters. An empty or reversed range has width 0.
  int32_t n = std::min<int32_t>(to - from, kMeasureLimit);
  if (n <= 0)
    return 0;
  return VXMeasureTextLine(chars(te) + from, int16_t(n), (*te)->tabWidth, measureFlags(te));
}

// --- Fitting and layout --------------------------------------------------------------------------------

// What fitting found.
struct LineLimit {
  // Counted from the text pointer given to getLineLimit, not from the start of the record's text;
  // the same holds for afterSpaces.
  int32_t count;         // characters that fit (a carriage return included)
  bool all;              // every character fits
  bool endedByCR;        // the count ends with a carriage return
  bool halfFits;         // more than half of the character that did not fit would
  int32_t afterSpaces;   // index after the last space run (0: none)
};

int16_t charWidth(VXTEHandle te, char ch) {
  return VXMeasureChar((*te)->features & kVXTEPassword ? kVXBulletChar : ch, false);
}

// How many of n characters fit in maxWidth pixels (port prepared). The
// characters are measured in chunks of about as many as the narrowest
// character ("|") could fill; a chunk's position table lies on the stack up
// to 256 bytes. When a larger table cannot be had, one character counts as
// fitting, so the caller lays the text out a character a line.
LineLimit getLineLimit(VXTEHandle te, const char *text, int32_t n, int32_t maxWidth) {
  LineLimit limit{0, false, false, false, 0};
  int16_t bar = charWidth(te, '|');
  // With 200 pixels and a bar 4 pixels wide the chunk is 200 / 4 + 1 = 51 characters. The clamp
  // gives at least 1 for a negative width and keeps run lengths within 16 bits.
  int32_t chunk = maxWidth / std::max<int16_t>(bar, 1) + 1;
  chunk = std::clamp<int32_t>(chunk, 1, kMeasureLimit - 1);
  VXTextPosition stackPositions[256 / sizeof(VXTextPosition)];
  VXTextPosition *positions = stackPositions;
  Ptr allocated = nullptr;
  // A run of n characters has n + 1 edges, so the table needs one entry more than the longest run.
  size_t needed = size_t(std::min(chunk, n) + 1) * sizeof(VXTextPosition);
  if (needed > sizeof stackPositions) {
    allocated = AllocPtr(nullptr, int32_t(needed));
    if (!allocated) {
      limit.count = std::min<int32_t>(n, 1);
      limit.all = n <= 1;
      return limit;
    }
    positions = reinterpret_cast<VXTextPosition *>(allocated);
  }
  PtrGuard freePositions(allocated);
  const VXTERecord *r = *te;
  bool password = r->features & kVXTEPassword;
  int16_t bullet = password ? charWidth(te, kVXBulletChar) : 0;
  int32_t x = 0, i = 0;
  while (i < n) {
    char ch = text[i];
    if (ch == kCR) {
      // The carriage return counts as fitting whatever the width, since it takes no room. Here all
      // is set when it is also the last character.
      limit.count = i + 1;
      limit.endedByCR = true;
      limit.all = i + 1 == n;
      return limit;
    }
    if (ch == '\t') {
      // The left-aligned width depends on x, the distance already used on this line, so a tab has
      // to be handled by itself between runs.
      int32_t w = r->justification != kVXTEJustLeft
                      ? r->fixedTabWidth
                      : VXCalcTabCharacterWidth(int16_t(x), r->tabWidth, kVXMinimumTabGap);
      if (x + w > maxWidth) {
        limit.count = i;
        limit.halfFits = x + w / 2 < maxWidth;
        return limit;
      }
      x += w;
      ++i;
      continue;
    }
    // A run up to the next tab or carriage return, at most one chunk.
    int32_t runEnd = i;
    while (runEnd < n && runEnd - i < chunk && text[runEnd] != kCR && text[runEnd] != '\t')
      ++runEnd;
    int32_t runLength = runEnd - i;
    if (!password)
      VXGetTextExtents(text + i, int16_t(runLength), positions, false);
    for (int32_t k = 0; k < runLength; ++k) {
      // Character k of the run lies between positions[k] and positions[k + 1], relative to the
      // run's start; x is the width of everything before the run. In a password field the edges
      // are multiples of the bullet width and no table is filled.
      int32_t left = password ? k * bullet : positions[k];
      int32_t right = password ? (k + 1) * bullet : positions[k + 1];
      if (x + right > maxWidth) {
        limit.count = i + k;
        limit.halfFits = x + (left + right) / 2 < maxWidth;
        return limit;
      }
      // Recorded at the last space of a run, and reached only when that space fits. A run of
      // spaces that crosses the right edge is therefore not recorded here; getLineEndIndex sees a
      // space at the break instead.
      if (text[i + k] == ' ' && (i + k + 1 >= n || text[i + k + 1] != ' '))
        limit.afterSpaces = i + k + 1;
    }
    x += password ? runLength * bullet : positions[runLength];
    i = runEnd;
  }
  limit.count = n;
  limit.all = true;
  return limit;
}

// The end of the line that starts at start (port prepared).
int32_t getLineEndIndex(VXTEHandle te, int32_t start) {
  const VXTERecord *r = *te;
  const char *t = chars(te);
  int32_t length = r->length;
  // Without wrapping, a line ends after its carriage return or at the end of the text, and nothing
  // is measured.
  if (!wordWrap(te)) {
    const void *cr = std::memchr(t + start, kCR, size_t(length - start));
    return cr ? int32_t(static_cast<const char *>(cr) - t) + 1 : length;
  }
  // A line break falls directly after the CR, so the LF of a pair opens the next line. It is
  // stepped over before fitting and takes no width.
  int32_t from = start;
  if (from < length && from > 0 && t[from] == kLF && t[from - 1] == kCR)
    ++from;
  // The one pixel less matches the one-pixel inset of left-aligned text in lineStartPosition: a
  // rectangle from 10 to 110 leaves 99 pixels.
  int32_t width = r->destRect.right - r->destRect.left - 1;
  LineLimit limit = getLineLimit(te, t + from, length - from, width);
  if (limit.all || limit.endedByCR)
    return from + limit.count;
  // Past the test above, at least one character did not fit, so breakAt is below length and may be
  // read.
  int32_t breakAt = from + limit.count;
  // A tab that does not fit stays at the end of this line, and lineContent leaves it out of the
  // display, so the next line does not begin with it.
  if (t[breakAt] == '\t')
    return breakAt + 1;
  // Spaces that cross the edge all stay on this line. If three characters of "ab  cd" fit, the
  // break at 3 moves on to 4 and the next line starts with "c".
  if (t[breakAt] == ' ') {
    while (breakAt < length && t[breakAt] == ' ')
      ++breakAt;
    return breakAt;
  }
  // Otherwise the break goes back behind the last space that fitted. With room for five
  // characters, "abc def" stops at "e", afterSpaces is 4, and "def" starts the next line.
  if (limit.afterSpaces > 0)
    return from + limit.afterSpaces;
  // A word with no space before it is cut where it stops fitting. If not even one character fits,
  // one is taken regardless, so a very narrow rectangle still gives lines that advance.
  return limit.count > 0 ? breakAt : nextUnit(te, breakAt) > breakAt ? breakAt + 1 : breakAt;
}

// Makes room for entries line starts; false when the record cannot grow.
bool reserveLineStarts(VXTEHandle te, int32_t entries) {
  // The capacity is worked out from the block's size and stored nowhere. Growing may move the
  // record, so pointers taken from *te before the call must be read again.
  int32_t have = (SizeOfHandle(reinterpret_cast<Handle>(te)) - int32_t(headSize())) / 4;
  if (entries <= have)
    return true;
  // Grows by at least the fixed step, so a long text does not resize the record for each new line.
  int32_t want = have + std::max(kVXTELineStartsGrowth, entries - have);
  return ResizeHandle(reinterpret_cast<Handle>(te), int32_t(headSize()) + want * 4);
}

// Rebuilds the whole table from the start of the text. It reads the record through te after each
// reservation, because reserving can move the block. Nothing is drawn, and callers refresh the
// caret point themselves.
VXErrorCode layOut(VXTEHandle te) {
  TEPortGuard port(te);
  int32_t length = (*te)->length;
  const bool endsWithCR = length > 0 && chars(te)[length - 1] == kCR;
  int32_t count = 0, position = 0;
  VXErrorCode result = noErr;
  for (;;) {
    // Two entries: this line's start and the closing entry that holds the text length. When
    // growing fails, the closing entry reserved with the line before is still there to be filled.
    if (!reserveLineStarts(te, count + 2)) {
      result = memFullErr; // the last line laid out runs to the end
      break;
    }
    (*te)->lineStarts[count++] = position;
    // Reached with an empty text, which so gets one line starting at 0; later positions are below
    // length.
    if (position >= length)
      break;
    // The minimum of one character guarantees progress, or the loop could stay at one position for
    // ever.
    int32_t end = std::max(getLineEndIndex(te, position), position + 1);
    // "ab CR" has length 3: its first line ends at 3, a second line starting at 3 is added, and
    // the table becomes 0, 3, 3. The caret after the final return thus has a line to stand on.
    if (end >= length) {
      if (endsWithCR && reserveLineStarts(te, count + 2))
        (*te)->lineStarts[count++] = length; // the empty line after the final return
      break;
    }
    position = end;
  }
  (*te)->lineCount = count;
  (*te)->lineStarts[count] = length;
  return result;
}

// --- Measuring and positions ------------------------------------------------------------------------

int16_t lineStartPosition(VXTEHandle te, int32_t line) {
  const VXTERecord *r = *te;
  int16_t left = r->destRect.left;
  if (r->justification == kVXTEJustLeft)
    return int16_t(left + 1);
  int32_t s, e;
  lineContent(te, line, &s, &e);
  int32_t free = (r->destRect.right - r->destRect.left) - measureRange(te, s, e);
  if (r->justification == kVXTEJustRight)
    return int16_t(left + free);
  return int16_t(left + 1 + (free - 1) / 2);
}

int16_t lineTop(VXTEHandle te, int32_t line) {
  return int16_t((*te)->destRect.top + line * (*te)->lineHeight);
}

// Answers the left edge of the character at an offset and the baseline of its line, not the line's
// top; callers subtract the ascent for the top.
Point pointOf(VXTEHandle te, int32_t offset) {
  TEPortGuard port(te);
  int32_t line = VXTELineNumberFromIndex(offset, te);
  // At a wrap point caretAtWrapEnd picks the upper line. With "abcdef" wrapped at 3, offset 3 is
  // then shown after "c" instead of before "d".
  if ((*te)->caretAtWrapEnd && line > 0 && isWrapPoint(te, offset, nullptr))
    --line;
  int32_t s, e;
  lineContent(te, line, &s, &e);
  // An offset in characters that are not shown, such as the spaces at the end of a wrapped line,
  // is placed at the nearest shown edge.
  int32_t at = std::clamp(offset, s, e);
  Point p;
  p.h = int16_t(lineStartPosition(te, line) + measureRange(te, s, at));
  p.v = int16_t(lineTop(te, line) + (*te)->ascent);
  return p;
}

// Must follow changes of layout or selection and come before the caret is drawn, since the stroke
// is made at the stored point.
void storeCaretPoint(VXTEHandle te) { (*te)->caretPoint = pointOf(te, (*te)->selStart); }

// --- Drawing -------------------------------------------------------------------------------------------

void hiliteRange(VXTEHandle te, int32_t a, int32_t b, bool show);
void xorCaret(VXTEHandle te);

} // namespace

// Draws with the port as it stands: the caller has prepared it, set the clip and erased the
// background if needed. Selection and caret are not drawn here.
void DrawTELines(VXTEHandle te, const Rect *rect) {
  const VXTERecord *r = *te;
  if (r->lineHeight <= 0)
    return;
  int32_t first = std::max<int32_t>(0, (rect->top - r->destRect.top) / r->lineHeight);
  int32_t last = std::min<int32_t>(r->lineCount - 1, (rect->bottom - r->destRect.top - 1) / r->lineHeight);
  uint16_t flags = measureFlags(te);
  for (int32_t line = first; line <= last; ++line) {
    int32_t s, e;
    lineContent(te, line, &s, &e);
    if (e <= s)
      continue;
    // A Point holds v before h, so the baseline comes first.
    Point origin{int16_t(lineTop(te, line) + (*te)->ascent), lineStartPosition(te, line)};
    VXDrawTextLine(origin, 0, chars(te) + s, int16_t(std::min<int32_t>(e - s, kMeasureLimit)),
                   (*te)->tabWidth, 0, flags);
  }
}

namespace {

// Shows the selection or the caret as the record's state says.
void showSelection(VXTEHandle te) {
  // A caret is drawn for an active record when none is on the screen; a second XOR would remove
  // it. A range is painted for inactive records too.
  const VXTERecord *r = *te;
  if (r->selStart == r->selEnd) {
    if (r->active && !r->caretShown)
      xorCaret(te);
  } else {
    hiliteRange(te, r->selStart, r->selEnd, true);
  }
}

// Takes the selection or the caret off the screen.
void hideSelection(VXTEHandle te) {
  // Must run before the selection, the text or the active state changes, because it finds what to
  // remove from their present values.
  const VXTERecord *r = *te;
  if (r->selStart == r->selEnd) {
    if (r->caretShown)
      xorCaret(te);
  } else {
    hiliteRange(te, r->selStart, r->selEnd, false);
  }
}

void redrawView(VXTEHandle te) { VXTEUpdate(nullptr, te); }

} // namespace

// --- The record --------------------------------------------------------------------------------------------

void VXTEInit() {
  // Also sets the nesting count to 0, so it must not run between a prepare and its restore: that
  // restore would then return without putting the port back.
  if (gTEPort.clip)
    DisposeRgn(gTEPort.clip);
  gTEPort = {};
}

VXTEHandle VXTENew(const Rect *destRect, const Rect *viewRect) {
  if (!destRect || !viewRect)
    return nullptr;
  Handle record = AllocHandleClear(gGenPool, int32_t(headSize()) + kVXTEInitialLineStarts * 4);
  Handle text = AllocHandle(gGenPool, kVXTETextSlack);
  TextStyle *current = GetScratchStyle();
  if (current)
    VXGetTextStyle(current);
  TextStyle *style = current ? CreateTextStyle(gGenPool, current) : nullptr;
  if (current)
    ReleaseScratchStyle(current);
  // The three blocks are had together or not at all; whatever was allocated is freed before null
  // is returned.
  if (!record || !text || !style) {
    if (record)
      MemFree(record);
    if (text)
      MemFree(text);
    if (style)
      DestroyTextStyle(style);
    return nullptr;
  }
  VXTEHandle te = reinterpret_cast<VXTEHandle>(record);
  VXTERecord *r = *te;
  r->destRect = *destRect;
  r->viewRect = *viewRect;
  // The new record takes over the window, colours, text mode and style that are current now, so
  // the caller sets these up first.
  r->window = _vx.currentWindow;
  r->text = text;
  r->style = style;
  r->foreColor = VXGetForeColor();
  r->backColor = VXGetBackColor();
  r->textMode = uint8_t(VXGetTextMode());
  r->tabChars = 4;
  r->lineCount = 1;
  r->lastClickTime = int32_t(TickCount());
  r->nextBlink = r->lastClickTime;
  // No hit test answers -1, so the first click cannot pass for the second half of a double click.
  r->lastClickOffset = -1;
  // The style passed is the record's own, so nothing is copied; the call serves to derive line
  // height, ascent and tab width and to lay out the empty text.
  VXTESetStyle(style, kStylePartFont | kStylePartSize | kStylePartFace, te);
  storeCaretPoint(te);
  return te;
}

void VXTEDispose(VXTEHandle te) {
  if (!te)
    return;
  // The text and the style are reached through the record, so the record's block goes last.
  MemFree((*te)->text);
  DestroyTextStyle((*te)->style);
  MemFree(reinterpret_cast<Handle>(te));
}

// Replaces the text and puts the caret at its end without drawing; the caller updates the view.
// The source must not lie in the record's own text, which the resize may move. On false the old
// text and selection remain.
bool VXTESetText(const char *text, int32_t length, VXTEHandle te) {
  if (!te || length < 0 || (length > 0 && !text))
    return false;
  if (!ResizeHandle((*te)->text, length + kVXTETextSlack))
    return false;
  if (length)
    std::memcpy(*(*te)->text, text, size_t(length));
  VXTERecord *r = *te;
  r->length = length;
  r->selStart = r->selEnd = length;
  r->caretAtWrapEnd = 0;
  (void)layOut(te);
  storeCaretPoint(te);
  return true;
}

int32_t VXTEGetTextAsString(VXTEHandle te, char *destination, int32_t size) {
  if (!te || !destination || size <= 0)
    return 0;
  // One byte is kept for the closing zero: a size of 8 takes at most 7 characters, and the result
  // is the number copied without the zero.
  int32_t n = std::min((*te)->length, size - 1);
  std::memcpy(destination, chars(te), size_t(n));
  destination[n] = 0;
  return n;
}

VXErrorCode VXTECalText(VXTEHandle te) {
  if (!te)
    return noErr;
  VXErrorCode err = layOut(te);
  storeCaretPoint(te);
  return err;
}

void VXTEUpdate(const Rect *rect, VXTEHandle te) {
  if (!te)
    return;
  Rect area = (*te)->viewRect;
  // A null rectangle stands for the whole view. One that does not touch the view ends the call
  // before the port is prepared.
  if (rect && !SectRect(rect, &area, &area))
    return;
  TEPortGuard port(te);
  RgnHandle saved = NewRgn();
  VXGetClipRgn(saved);
  RgnHandle clip = NewRgn();
  RectRgn(clip, &area);
  SectRgn(clip, saved, clip);
  VXSetClipRgn(clip);
  DisposeRgn(clip);
  const bool erase = !((*te)->features & kVXTENoErase);
  if (erase)
    VXRectDispatch(&area, kVXVerbErase);
  DrawTELines(te, &area);
  // Inside the clip the highlight and the caret are redrawn; a caret shown
  // outside the area stays shown.
  if ((*te)->selStart != (*te)->selEnd) {
    // The text was just drawn afresh, so the highlight is put on again. The narrowed clip keeps it
    // from being applied twice outside the area.
    hiliteRange(te, (*te)->selStart, (*te)->selEnd, true);
  } else if (erase && (*te)->caretShown) {
    // Erasing removed just the part of the caret inside the area, and the clip limits this XOR to
    // the same part. xorCaret flips caretShown to 0 although the caret is now whole, so the flag
    // is set back. Without an erase the XOR would wipe the caret out, hence the condition.
    xorCaret(te);
    (*te)->caretShown = 1;
  }
  VXSetClipRgn(saved);
  DisposeRgn(saved);
  // Waits for the wider clip: drawn under the narrowed one, a caret could be cut off and still be
  // marked as shown.
  if ((*te)->selStart == (*te)->selEnd && (*te)->active && !(*te)->caretShown)
    xorCaret(te);
}

void VXTECalcStyleMetrics(TextStyle *style, int16_t *outLineHeight, int16_t *outAscent) {
  TextStyleMetrics m{};
  GetStyleMetrics(style, &m);
  // The height is the distance between baselines: ascent 10, descent 3, no extra and leading 1
  // give 14. Either result pointer may be null.
  if (outLineHeight)
    *outLineHeight = int16_t(m.ascent + m.descent + TEExtraDescent(style) + m.leading);
  if (outAscent)
    *outAscent = m.ascent;
}

void VXTESetStyle(const TextStyle *style, uint32_t mask, VXTEHandle te) {
  if (!te || !style)
    return;
  // Passing the record's own style recomputes the metrics without copying it onto itself.
  if (style != (*te)->style)
    InstallStyleInStyle(style, (*te)->style, mask);
  int16_t lineHeight = 0, ascent = 0;
  VXTECalcStyleMetrics((*te)->style, &lineHeight, &ascent);
  (*te)->lineHeight = lineHeight;
  (*te)->ascent = ascent;
  {
    // The tab width has to be measured in the new style, which this guard installs when it is the
    // outermost one. The result is stored in one byte, hence the limit of 255.
    TEPortGuard port(te);
    (*te)->fixedTabWidth = uint8_t(std::clamp<int16_t>(VXCalcFixedTabCharacterWidth(), 0, 255));
  }
  // Passing both present values keeps the kind of tab: a width in characters is worked out anew
  // from the new style, one in pixels stays. The call also lays out the text again.
  VXTESetTabWidth((*te)->tabChars, (*te)->tabWidth, te);
}

void VXTESetTabWidth(int16_t characters, int16_t pixels, VXTEHandle te) {
  if (!te)
    return;
  VXTERecord *r = *te;
  r->tabChars = characters;
  // A nonzero character count wins over the pixels: 4 characters of 7 pixels give 28. The layout
  // must follow, as line breaks depend on tab widths.
  r->tabWidth = characters != 0 ? int16_t(characters * r->fixedTabWidth) : pixels;
  (void)VXTECalText(te);
}

bool VXTEFeatureFlag(uint16_t bits, int16_t operation, VXTEHandle te) {
  if (!te)
    return false;
  VXTERecord *r = *te;
  // Tells whether at least one of the bits was set before the call. Operation 1 sets them, 0
  // clears them, and another value just asks. Nothing is redrawn or laid out.
  bool was = (r->features & bits) != 0;
  if (operation == 1)
    r->features |= bits;
  else if (operation == 0)
    r->features &= uint16_t(~bits);
  return was;
}

void VXTEAutoView(bool on, VXTEHandle te) { (void)VXTEFeatureFlag(kVXTEAutoView, on ? 1 : 0, te); }

int32_t VXTELineNumberFromIndex(int32_t offset, VXTEHandle te) {
  if (!te)
    return 0;
  const VXTERecord *r = *te;
  if (offset <= 0 || r->length <= 0 || r->lineCount <= 1)
    return 0;
  if (offset >= r->length)
    return r->lineCount - 1;
  int32_t low = 0, high = r->lineCount - 1;
  while (low < high) {
    // Looks for the last start not beyond the offset. Rounding up is needed because low can be set
    // to middle: with low 0 and high 1, rounding down would give 0 again without end. For starts
    // 0, 4, 9 and offset 5 it tries 1, then 2, and answers 1.
    int32_t middle = (low + high + 1) / 2;
    if (r->lineStarts[middle] <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

int32_t VXTEGetOffset(Point point, VXTEHandle te) {
  // Reset before the tests, so it tells about this call alone. Callers that want it read it
  // straight after the call, since another hit test overwrites it.
  gSetClickStuff = 0;
  if (!te)
    return 0;
  TEPortGuard port(te);
  const VXTERecord *r = *te;
  int32_t dy = point.v - r->destRect.top;
  // A point above the text answers the start and one below the last line answers the length,
  // whatever its horizontal position.
  if (dy < 0 || r->lineHeight <= 0) {
    gOffsetLineNum = 0;
    return 0;
  }
  int32_t line = dy / r->lineHeight;
  if (line >= r->lineCount) {
    gOffsetLineNum = r->lineCount - 1;
    return r->length;
  }
  gOffsetLineNum = line;
  int32_t s, e;
  lineContent(te, line, &s, &e);
  int32_t x = point.h - lineStartPosition(te, line);
  int32_t offset = s;
  int32_t left = 0;
  for (int32_t i = s; i < e; i = nextUnit(te, i)) {
    // Measured from the line's start each time rather than summed up, because a tab's width can
    // depend on where it stands. A character is passed once x lies beyond its middle: with
    // characters 10 wide, x = 14 passes the first and stays before the second, giving offset 1.
    int32_t right = measureRange(te, s, nextUnit(te, i));
    if (x - left <= (right - left) / 2)
      break;
    offset = nextUnit(te, i);
    left = right;
  }
  // The end of a wrapped line may also be the start of the next one. The flag tells the caller
  // that the point was on the upper line.
  if (offset == e && endsByWrap(te, line))
    gSetClickStuff = 1;
  return offset;
}

void VXTEGetPoint(int32_t offset, Point *out, VXTEHandle te) {
  if (!te)
    return;
  // Without a destination the result becomes the record's caret point, and a negative offset then
  // means the start of the selection.
  if (!out) {
    (*te)->caretPoint = pointOf(te, offset < 0 ? (*te)->selStart : offset);
    return;
  }
  *out = pointOf(te, offset);
}

// --- Highlighting and the caret -------------------------------------------------------------------

namespace {

// XORs the caret at the caret point; toggles caretShown.
void xorCaret(VXTEHandle te) {
  const VXTERecord *r = *te;
  // Does nothing for an inactive record or a range, so a shown caret must be taken off before
  // either state is entered. The blink time starts anew with each stroke.
  if (!r->active || r->selStart != r->selEnd)
    return;
  TEPortGuard port(te);
  VXPenState pen;
  VXGetPenState(&pen);
  DrawTECaretStroke(te);
  VXSetPenState(&pen);
  (*te)->caretShown = int16_t(!(*te)->caretShown);
  (*te)->nextBlink = int32_t(TickCount() + GetCaretTime());
}

// Shows or removes the highlight of the range a..b (a < b). Its area: the
// first line from a, the lines between over the view's width, the last
// line up to b, within the view rect.
void hiliteRange(VXTEHandle te, int32_t a, int32_t b, bool show) {
  if (a >= b)
    return;
  const VXTERecord *r = *te;
  TEPortGuard port(te);
  int16_t lh = r->lineHeight;
  Rect view = r->viewRect;
  Point pa = pointOf(te, a), pb = pointOf(te, b);
  int32_t la = VXTELineNumberFromIndex(a, te), lb = VXTELineNumberFromIndex(b, te);
  const char *t = chars(te);
  bool endsAtLineStart =
      lb > la && (b == lineStart(te, lb) || (b == lineStart(te, lb) + 1 && t[b - 1] == kLF && b >= 2 && t[b - 2] == kCR));
  Rect rects[3];
  int n = 0;
  int16_t topA = int16_t(pa.v - r->ascent), topB = int16_t(pb.v - r->ascent);
  if (la == lb) {
    rects[n++] = {topA, pa.h, int16_t(topA + lh), pb.h};
  } else {
    // A range over several lines gets up to three rectangles. The middle one is left out when the
    // two lines are neighbours, as topB then equals topA + lh.
    rects[n++] = {topA, pa.h, int16_t(topA + lh), view.right};
    if (topB > topA + lh)
      rects[n++] = {int16_t(topA + lh), view.left, topB, view.right};
    if (!endsAtLineStart)
      rects[n++] = {topB, view.left, int16_t(topB + lh), pb.h};
  }
  RgnHandle region = NewRgn(), piece = NewRgn();
  for (int i = 0; i < n; ++i) {
    Rect clipped;
    if (!SectRect(&rects[i], &view, &clipped))
      continue;
    RectRgn(piece, &clipped);
    // The pieces are joined into one region so that the selection is painted in a single call.
    UnionRgn(region, piece, region);
  }
  PaintTESelection(te, region, show);
  DisposeRgn(piece);
  DisposeRgn(region);
}

// Moves the selection to start..end (ordered, limited), redrawing its
// highlight when it shows.
void setSelection(VXTEHandle te, int32_t start, int32_t end, bool wrapEnd) {
  VXTERecord *r = *te;
  start = std::clamp<int32_t>(start, 0, r->length);
  end = std::clamp<int32_t>(end, 0, r->length);
  if (start > end)
    std::swap(start, end);
  // Returns without drawing when nothing changes. The wrap flag takes part in the test, because
  // the caret can move between two lines while its offset stays the same.
  if (start == r->selStart && end == r->selEnd && uint8_t(wrapEnd) == r->caretAtWrapEnd)
    return;
  TEPortGuard port(te);
  // The old highlight goes while the old offsets are still stored; then the caret point is
  // renewed, as showSelection may draw the caret there.
  hideSelection(te);
  r = *te;
  r->selStart = start;
  r->selEnd = end;
  // The flag has a meaning for a caret alone, so a range clears it. This keeps pointOf from moving
  // a range's ends up a line.
  r->caretAtWrapEnd = start == end && wrapEnd;
  storeCaretPoint(te);
  showSelection(te);
}

} // namespace

void VXTESetSelect(int32_t start, int32_t end, VXTEHandle te) {
  if (te)
    setSelection(te, start, end, false);
}

void VXTEActivate(VXTEHandle te) {
  if (!te || (*te)->active)
    return;
  TEPortGuard port(te);
  (*te)->caretShown = 0;
  hideSelection(te); // the inactive outline, if any
  (*te)->active = 1;
  showSelection(te);
}

void VXTEDeactivate(VXTEHandle te) {
  if (!te || !(*te)->active)
    return;
  TEPortGuard port(te);
  // Hiding comes before active is cleared, since xorCaret refuses to work on an inactive record
  // and the caret would stay on the screen.
  hideSelection(te);
  (*te)->active = 0;
  (*te)->caretShown = 0;
  showSelection(te); // the inactive outline, if any
}

void VXTEIdle(VXTEHandle te) {
  if (!te)
    return;
  const VXTERecord *r = *te;
  if (!r->active || r->selStart != r->selEnd)
    return;
  // The signed difference stays right when the tick counter wraps: a blink due at 0xFFFFFFF0 and a
  // present count of 5 differ by 21, so the caret is due.
  if (int32_t(TickCount() - uint32_t(r->nextBlink)) < 0)
    return;
  storeCaretPoint(te);
  xorCaret(te);
}

// --- Editing -----------------------------------------------------------------------------------------------

namespace {

// Replaces start..end by n bytes of text (null: none); the caret follows
// them. False, with nothing changed, when the text cannot grow.
bool replaceRange(VXTEHandle te, int32_t start, int32_t end, const char *text, int32_t n) {
  VXTERecord *r = *te;
  // Needs 0 <= start <= end <= length, and text outside the record's own block. Replacing 2..5 of
  // 10 characters by one gives 10 - 3 + 1 = 8, and the 5 characters from 5 on move to 3. Drawing
  // is left to the callers.
  int32_t newLength = r->length - (end - start) + n;
  int32_t size = SizeOfHandle(r->text);
  if (newLength > size || size > newLength + kVXTETextSlack) {
    // Growing takes some slack along, so the next few characters typed need no resize. It comes
    // before a byte is moved, which is what leaves the text whole on failure.
    if (newLength > size && !ResizeHandle((*te)->text, newLength + kVXTETextSlack))
      return false;
  }
  r = *te;
  char *t = *r->text;
  // The tail moves before the new text is copied, which would otherwise overwrite it. The two
  // places can overlap, hence memmove.
  std::memmove(t + start + n, t + end, size_t(r->length - end));
  if (n)
    std::memcpy(t + start, text, size_t(n));
  r->length = newLength;
  // Gives room back after the tail has moved down; shrinking earlier could cut it off. A failure
  // leaves a larger block and does no harm.
  if (SizeOfHandle(r->text) > newLength + kVXTETextSlack)
    (void)ResizeHandle(r->text, newLength + kVXTETextSlack); // shrinking keeps the data
  r = *te;
  r->selStart = r->selEnd = start + n;
  r->caretAtWrapEnd = 0;
  (void)layOut(te);
  storeCaretPoint(te);
  return true;
}

// Deletes the selection, or with an empty one and a direction one unit
// before (-1) or after (+1) the caret.
void doDeletion(VXTEHandle te, int direction) {
  const VXTERecord *r = *te;
  if (!r->active)
    return;
  int32_t start = r->selStart, end = r->selEnd;
  // A selected range is deleted whatever the direction. With direction 0 and just a caret, start
  // and end stay equal and nothing happens.
  if (start == end) {
    if (direction < 0)
      start = previousUnit(te, start);
    else if (direction > 0)
      end = nextUnit(te, end);
  }
  if (start == end)
    return;
  TEPortGuard port(te);
  hideSelection(te);
  (void)replaceRange(te, start, end, nullptr, 0);
  redrawView(te);
}

void replaceSelection(VXTEHandle te, const char *text, int32_t n) {
  // If the text cannot grow, the redraw brings back the old text with its selection, which
  // hideSelection had taken off.
  TEPortGuard port(te);
  hideSelection(te);
  (void)replaceRange(te, (*te)->selStart, (*te)->selEnd, text, n);
  redrawView(te);
}

} // namespace

void VXTEInsert(const char *text, int32_t length, VXTEHandle te) {
  if (!te || !text || length <= 0)
    return;
  TEPortGuard port(te);
  hideSelection(te);
  int32_t at = (*te)->selStart;
  (void)replaceRange(te, at, at, text, length);
  redrawView(te);
}

void VXTEDelete(VXTEHandle te) {
  if (te)
    doDeletion(te, 0);
}

// --- Keys ----------------------------------------------------------------------------------------------------

namespace {

constexpr uint16_t kKeyBackspace = 8;
constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kKeyForwardDelete = 127;

// The offset one line height above (-1) or below (+1) a point; 0 above the
// first line, the length below the last. *outWrapEnd: it ends a wrapped line.
int32_t offsetBesideLine(VXTEHandle te, int32_t from, int direction, bool *outWrapEnd) {
  *outWrapEnd = false;
  // The horizontal position is taken from the caret as it stands and is not remembered between
  // keys, so passing through a short line changes the column.
  Point p = pointOf(te, from);
  int32_t line = VXTELineNumberFromIndex(from, te);
  if ((*te)->caretAtWrapEnd && isWrapPoint(te, from, nullptr))
    --line;
  if (direction < 0 && line == 0)
    return 0;
  if (direction > 0 && line >= (*te)->lineCount - 1)
    return (*te)->length;
  // The point is a baseline, and one line height more or less gives the baseline of the
  // neighbouring line, which the hit test resolves to an offset.
  p.v = int16_t(p.v + direction * (*te)->lineHeight);
  int32_t offset = VXTEGetOffset(p, te);
  *outWrapEnd = gSetClickStuff;
  return offset;
}

void arrowKey(VXTEHandle te, uint16_t key) {
  const VXTERecord *r = *te;
  int32_t start = r->selStart, end = r->selEnd;
  bool shift = (GetCurrentKeyModifiers() & shiftKey) != 0;
  bool wrapEnd = false;
  // With shift held, left and up move the start back and right and down move the end on, so these
  // keys extend the selection.
  if (shift) {
    switch (key) {
    case kVXKeyLeft: start = previousUnit(te, start); break;
    case kVXKeyRight: end = nextUnit(te, end); break;
    case kVXKeyUp: start = offsetBesideLine(te, start, -1, &wrapEnd); break;
    case kVXKeyDown: end = offsetBesideLine(te, end, +1, &wrapEnd); break;
    }
    setSelection(te, start, end, false);
    return;
  }
  int32_t caret = start;
  int32_t line = 0;
  switch (key) {
  case kVXKeyLeft:
    if (start != end) {
      caret = start;
    } else if (isWrapPoint(te, start, &line) && !r->caretAtWrapEnd) {
      int32_t s, e;
      lineContent(te, line - 1, &s, &e);
      // Left from the start of a wrapped line goes to the end of the text shown above. In "ab  cd"
      // with starts 0 and 4 it goes from 4 to 2, over the hidden spaces. Without such spaces the
      // offset stays and just the wrap flag changes.
      caret = e;
      wrapEnd = e == start;
    } else {
      caret = previousUnit(te, start);
    }
    break;
  case kVXKeyRight:
    if (start != end) {
      caret = end;
    } else if (r->caretAtWrapEnd && isWrapPoint(te, start, nullptr)) {
      caret = start; // now shown at the start of the lower line
    } else {
      int32_t here = VXTELineNumberFromIndex(start, te);
      int32_t s, e;
      lineContent(te, here, &s, &e);
      // The counterpart of the step to the left: in "ab  cd" right from 2 goes to 4, because
      // positions within the hidden spaces would all look alike.
      if (endsByWrap(te, here) && start >= e && start < lineStart(te, here + 1)) {
        caret = lineStart(te, here + 1); // from the trailing spaces to the next line
      } else {
        caret = nextUnit(te, start);
        // Reaching a wrap point first shows the caret at the upper line's end. With "abcdef"
        // wrapped at 3, right goes from 2 to 3 above, then to 3 below, then to 4.
        wrapEnd = isWrapPoint(te, caret, nullptr);
      }
    }
    break;
  case kVXKeyUp:
    caret = offsetBesideLine(te, start, -1, &wrapEnd);
    break;
  case kVXKeyDown:
    caret = offsetBesideLine(te, end, +1, &wrapEnd);
    break;
  }
  setSelection(te, caret, caret, wrapEnd);
}

} // namespace

void VXTEKey(uint16_t key, VXTEHandle te) {
  if (!te || !(*te)->active)
    return;
  ObscureCursor();
  TEPortGuard port(te);
  switch (key) {
  case kKeyBackspace:
    doDeletion(te, -1);
    break;
  case kKeyForwardDelete:
    doDeletion(te, +1);
    break;
  case kVXKeyClear:
    doDeletion(te, 0);
    break;
  case kVXKeyLeft:
  case kVXKeyRight:
  case kVXKeyUp:
  case kVXKeyDown:
    arrowKey(te, key);
    break;
  default:
    // The special keys were taken by the cases above; the forward delete code, 127, would
    // otherwise pass this range test and be inserted as text.
    if (key == kKeyTab || key == kKeyReturn || (key >= 32 && key <= 255)) {
      char ch = char(key);
      replaceSelection(te, &ch, 1);
    }
    break;
  }
  const VXTERecord *r = *te;
  // A key that changed nothing can leave the caret in the dark half of its blink, so it is shown
  // here.
  if (r->selStart == r->selEnd && !r->caretShown)
    xorCaret(te);
  VXTESelView(te);
}

// --- The mouse -------------------------------------------------------------------------------------------

namespace {

enum class ClickUnit { character, word, line };

bool isWordChar(char ch) {
  // isalnum needs a value from 0 to 255, so a negative char is converted first. Bytes from 128 up
  // count as word characters.
  unsigned char c = static_cast<unsigned char>(ch);
  return c >= 128 || std::isalnum(c) || c == '_';
}

// The word (or, on a character that is no word character, that character)
// around an offset.
void wordAround(VXTEHandle te, int32_t offset, int32_t *outStart, int32_t *outEnd) {
  const char *t = chars(te);
  int32_t length = (*te)->length;
  int32_t s = offset, e = offset;
  // Looks to both sides, so in "foo bar" offset 5 gives 4..7 and offset 3, just behind "foo",
  // gives 0..3. At the end of the text after a non-word character the range is empty.
  while (s > 0 && isWordChar(t[s - 1]))
    --s;
  while (e < length && isWordChar(t[e]))
    ++e;
  if (s == e && e < length)
    e = nextUnit(te, e);
  *outStart = s;
  *outEnd = e;
}

void lineAround(VXTEHandle te, int32_t offset, int32_t *outStart, int32_t *outEnd) {
  int32_t line = VXTELineNumberFromIndex(offset, te);
  *outStart = lineStart(te, line);
  *outEnd = lineStart(te, line + 1);
}

// The range from the anchor to an offset, widened to whole units.
void extendByUnit(VXTEHandle te, ClickUnit unit, int32_t anchorStart, int32_t anchorEnd, int32_t offset,
                  int32_t *outStart, int32_t *outEnd) {
  // With the word 4..7 of "foo bar baz" as the anchor, an offset of 9 gives 4..11 and an offset of
  // 1 gives 0..7, so the word first clicked stays selected in both directions.
  int32_t s = offset, e = offset;
  if (unit == ClickUnit::word)
    wordAround(te, offset, &s, &e);
  else if (unit == ClickUnit::line)
    lineAround(te, offset, &s, &e);
  *outStart = std::min(anchorStart, s);
  *outEnd = std::max(anchorEnd, e);
}

// While dragging with automatic view, outside the view: one step towards
// the mouse where the text goes on.
void autoScrollTE(VXTEHandle te, Point mouse) {
  const VXTERecord *r = *te;
  if (!(r->features & kVXTEAutoView) || PtInRect(mouse, &r->viewRect))
    return;
  int16_t textBottom = int16_t(r->destRect.top + r->lineCount * r->lineHeight);
  // Vertical scrolling is tried first; sideways scrolling is reached when neither vertical case
  // applies.
  if (mouse.v >= r->viewRect.bottom && textBottom > r->viewRect.bottom) {
    VXTEScroll(0, int16_t(-r->lineHeight), te);
  } else if (mouse.v < r->viewRect.top && r->destRect.top < r->viewRect.top) {
    VXTEScroll(0, r->lineHeight, te);
  } else {
    int16_t step;
    {
      TEPortGuard port(te);
      step = VXMeasureChar('_', false);
    }
    if (mouse.h < r->viewRect.left && r->destRect.left < r->viewRect.left)
      VXTEScroll(step, 0, te);
    else if (mouse.h >= r->viewRect.right && r->destRect.right > r->viewRect.right)
      VXTEScroll(int16_t(-step), 0, te);
    else
      return;
    VXDelay(1); // sleeps: a held button never spins the loop on a clock that stands still
  }
}

} // namespace

void VXTEClick(Point point, int32_t ignored, bool extend, VXTEHandle te) {
  (void)ignored;
  if (!te || !(*te)->active)
    return;
  TEPortGuard port(te);
  int32_t offset = VXTEGetOffset(point, te);
  // Taken at once, because later hit tests in this method change the global.
  bool atWrapEnd = gSetClickStuff;
  int32_t previous = (*te)->lastClickOffset;
  (*te)->lastClickOffset = offset;
  if ((*te)->caretShown)
    xorCaret(te);
  ClickUnit unit = ClickUnit::character;
  int32_t anchorStart = offset, anchorEnd = offset;
  // lastClickTime is set when the button is released, so the time runs from the last release to
  // this press. Unsigned subtraction keeps it right when the tick counter wraps.
  bool quick = uint32_t(TickCount() - uint32_t((*te)->lastClickTime)) <= GetDblTime();
  if (!extend && (*te)->length > 0 && quick && offset == previous) {
    // A second quick click on the same offset takes the word and a third the line. The third
    // clears the flag, so a fourth takes the word again.
    if ((*te)->doubleClick) {
      unit = ClickUnit::line;
      (*te)->doubleClick = 0;
      lineAround(te, offset, &anchorStart, &anchorEnd);
    } else {
      unit = ClickUnit::word;
      (*te)->doubleClick = 1;
      wordAround(te, offset, &anchorStart, &anchorEnd);
    }
    setSelection(te, anchorStart, anchorEnd, false);
  } else {
    (*te)->doubleClick = 0;
    if (extend) {
      const VXTERecord *r = *te;
      // The end away from the click stays fixed. With 5..9 selected, a click at 12 gives 5..12,
      // one at 2 gives 2..9, and one at 7 keeps 9 and gives 7..9.
      int32_t anchor = offset >= r->selEnd ? r->selStart : r->selEnd;
      anchorStart = anchorEnd = anchor;
      setSelection(te, anchor, offset, false);
    } else {
      setSelection(te, offset, offset, atWrapEnd);
      // The caret was hidden above, and setSelection returns early when the click hits the present
      // offset, so it may still be missing here.
      if (!(*te)->caretShown)
        xorCaret(te);
    }
  }
  Point last = point;
  Rect lastDest = (*te)->destRect;
  while (Button()) {
    Point mouse;
    (void)VXGetMouse(&mouse);
    autoScrollTE(te, mouse);
    const Rect &dest = (*te)->destRect;
    // A still mouse can point at other text after an automatic scroll, so the text's position is
    // compared as well as the mouse.
    if (mouse.v == last.v && mouse.h == last.h && dest.top == lastDest.top && dest.left == lastDest.left)
      continue;
    last = mouse;
    lastDest = dest;
    int32_t s, e;
    extendByUnit(te, unit, anchorStart, anchorEnd, VXTEGetOffset(mouse, te), &s, &e);
    setSelection(te, s, e, false);
  }
  (*te)->lastClickTime = int32_t(TickCount());
}

// --- Scrolling -------------------------------------------------------------------------------------------

void VXTEScroll(int16_t dh, int16_t dv, VXTEHandle te) {
  if (!te || !(*te)->window || (dh == 0 && dv == 0))
    return;
  VXTERecord *r = *te;
  // Positive amounts move the text right and down, no further than the view's own edge: with the
  // text's top at -30 and the view's at 0, a request of 50 becomes 30. Negative amounts pass
  // through unlimited.
  dh = int16_t(std::min<int32_t>(dh, r->viewRect.left - r->destRect.left));
  dv = int16_t(std::min<int32_t>(dv, r->viewRect.top - r->destRect.top));
  if (dh == 0 && dv == 0)
    return;
  OffsetRect(&r->destRect, dh, dv);
  // The stored caret point moves with the text, because the redraw strokes a shown caret at that
  // point.
  r->caretPoint.h = int16_t(r->caretPoint.h + dh);
  r->caretPoint.v = int16_t(r->caretPoint.v + dv);
  redrawView(te);
}

void VXTESelView(VXTEHandle te) {
  if (!te || !((*te)->features & kVXTEAutoView))
    return;
  const VXTERecord *r = *te;
  int16_t lh = r->lineHeight;
  if (lh <= 0)
    return;
  Point caret = pointOf(te, r->selStart);
  int32_t top = caret.v - r->ascent;
  int32_t dv = 0, dh = 0;
  if (top < r->viewRect.top) {
    dv = r->viewRect.top - top;
  } else if (caret.v > r->viewRect.bottom) {
    int32_t rows = std::max(1, (r->viewRect.bottom - r->viewRect.top) / lh);
    dv = r->viewRect.top + (rows - 1) * lh - top;
  } else {
    int32_t misalignment = (r->viewRect.top - r->destRect.top) % lh;
    if (misalignment < 0)
      misalignment += lh;
    dv = misalignment;
  }
  if (caret.h > r->viewRect.right)
    dh = -((caret.h - r->viewRect.right) / lh + 2) * lh;
  else if (caret.h <= r->viewRect.left)
    dh = ((r->viewRect.left - caret.h) / lh + 2) * lh;
  VXTEScroll(int16_t(dh), int16_t(dv), te);
}

// --- The scrap ---------------------------------------------------------------------------------------------

void VXTECut(VXTEHandle te) {
  if (!te)
    return;
  // Copying comes first, as the deletion removes its source. On an inactive record the text is
  // copied but not deleted, because doDeletion does nothing there.
  VXTECopy(te);
  VXTEDelete(te);
}

void VXTECopy(VXTEHandle te) {
  if (!te)
    return;
  const VXTERecord *r = *te;
  // With nothing selected the scrap keeps what it had.
  if (r->selEnd > r->selStart)
    VXSetTEScrap(chars(te) + r->selStart, r->selEnd - r->selStart);
}

void VXTEPasteEx(VXTEHandle te, const TEPasteFilter *filter) {
  if (!te)
    return;
  // The smaller of the recorded length and the handle's size is used, so the copy cannot read
  // beyond the block.
  int32_t scrapLength = std::min<int32_t>(VXTEGetScrapLength(), int32_t(GetHandleSize(TEScrapHandle())));
  if (scrapLength <= 0)
    return;
  const VXTERecord *r = *te;
  int32_t n = scrapLength;
  if (filter && filter->maxLength >= 0) {
    // The selected text will be replaced, so its length counts as room: a limit of 10, a text of 8
    // and a selection of 3 leave 5. A longer scrap is cut to fit; a negative limit means none.
    int32_t room = filter->maxLength + (r->selEnd - r->selStart) - r->length;
    if (room <= 0)
      return;
    n = std::min(n, room);
  }
  Ptr copy = AllocPtr(nullptr, n);
  if (!copy)
    return;
  PtrGuard freeCopy(copy);
  std::memcpy(copy, *TEScrapHandle(), size_t(n));
  if (filter && filter->filter) {
    int32_t accepted = 0;
    // The filter sees one character at a time, and the first refusal ends the paste there: what
    // came before is inserted, the rest dropped. If the first is refused, the selection stays
    // untouched.
    while (accepted < n && filter->filter(copy + accepted))
      ++accepted;
    n = accepted;
  }
  if (n > 0)
    replaceSelection(te, copy, n);
}

VXErrorCode VXTEToScrap() {
  int32_t length = std::min<int32_t>(TEGetScrapLength(), int32_t(GetHandleSize(TEScrapHandle())));
  if (length <= 0)
    return noErr;
  ScrapRef scrap = nullptr;
  if (OSStatus err = GetCurrentScrap(&scrap); err != noErr)
    return err;
  return PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, length, *TEScrapHandle());
}

VXErrorCode VXTEFromScrap() { return TEFromScrap(); }

int32_t VXTEGetScrapLength() { return TEGetScrapLength(); }

void VXSetTEScrap(const char *data, int32_t length) {
  Handle scrap = TEScrapHandle();
  if (length < 0 || (length > 0 && !data))
    return;
  SetHandleSize(scrap, length);
  // If the scrap could not be resized, its length is set to 0, so that a later paste finds nothing
  // instead of old bytes.
  if (MemError() != noErr || GetHandleSize(scrap) != length) {
    TESetScrapLength(0);
    return;
  }
  if (length)
    std::memcpy(*scrap, data, size_t(length));
  TESetScrapLength(length);
}

// --- The text box and bullets ------------------------------------------------------------------------------

void VXTETextBox(const char *text, int32_t length, const Rect *rect, int16_t justification, int16_t tab,
                 uint16_t flags) {
  if (!rect)
    return;
  const bool erase = !(flags & kVXTENoErase);
  if (!text || length <= 0) {
    if (erase)
      VXRectDispatch(rect, kVXVerbErase);
    return;
  }
  const bool oneLine = flags & kVXTEBoxOneLine;
  // One left-aligned line without returns or tabs needs no layout, so it is drawn directly in the
  // port's current style and no record is allocated.
  if (oneLine && justification == kVXTEJustLeft && !std::memchr(text, kCR, size_t(length)) &&
      !std::memchr(text, '\t', size_t(length))) {
    RgnHandle saved = NewRgn();
    VXGetClipRgn(saved);
    if (!(flags & kVXTENoClip)) {
      RgnHandle clip = NewRgn();
      RectRgn(clip, rect);
      SectRgn(clip, saved, clip);
      VXSetClipRgn(clip);
      DisposeRgn(clip);
    }
    TextStyleMetrics m{};
    GetStyleMetrics(nullptr, &m);
    if (erase)
      VXRectDispatch(rect, kVXVerbErase);
    // The same inset and baseline as a record's first line, so both ways of drawing put the text
    // in the same place.
    VXMoveTo(rect->left + 1, rect->top + m.ascent);
    const CGrafPtr port = GetQDGlobalsThePort();
    const bool plain = flags & kVXTEBoxNoAntiAlias;
    const uint8_t antiAliased = plain ? CXSetAntiAliasText(port, 0) : 0;
    VXDrawText(text, int16_t(std::min<int32_t>(length, kMeasureLimit)));
    if (plain)
      (void)CXSetAntiAliasText(port, antiAliased);
    VXSetClipRgn(saved);
    DisposeRgn(saved);
    return;
  }
  const uint8_t wasAntiAliased = CXGetAntiAliasText(GetQDGlobalsThePort());
  VXTEHandle te = VXTENew(rect, rect);
  if (!te)
    return;
  (*te)->justification = justification;
  (*te)->singleLine = oneLine;
  (*te)->features = uint16_t(flags & ~(kVXTEBoxOneLine | kVXTEBoxNoAntiAlias));
  // A negative tab is a width in pixels, a positive one a count of characters, and 0 leaves the
  // four characters set by VXTENew.
  if (tab < 0)
    VXTESetTabWidth(0, int16_t(-tab), te);
  else if (tab > 0)
    VXTESetTabWidth(tab, 0, te);
  {
    // The record's port set-up turns anti-aliasing off; the box's text
    // keeps the port's setting unless the caller asks for none.
    TEPortGuard prepared(te);
    // This guard is the outermost, so the nested ones in the calls below do not switch
    // anti-aliasing off again. Its restore puts the port's own setting back.
    if (wasAntiAliased && !(flags & kVXTEBoxNoAntiAlias))
      (void)CXSetAntiAliasText(gTEPort.port, 1);
    // The record is not active and its selection is empty, so neither caret nor highlight appears
    // in the box.
    if (VXTESetText(text, length, te)) {
      if (flags & kVXTENoClip) {
        Rect plane = {-32000, -32000, 32000, 32000};
        VXTEUpdate(&plane, te);
      } else {
        VXTEUpdate(rect, te);
      }
    }
  }
  VXTEDispose(te);
}

int16_t VXMeasurePasswordChars(int32_t count, uint16_t measureFlags) {
  if (count <= 0)
    return 0;
  return int16_t(count * VXMeasureChar(kVXBulletChar, measureFlags & kVXLineUnscaled));
}

// Bullets are drawn from one 32-byte run, as many times as needed.
void VXDrawPasswordChars(int32_t count) {
  static char bullets[32];
  // The array starts out as zeros and is filled at the first call; later calls find it ready.
  if (bullets[0] != kVXBulletChar)
    std::memset(bullets, kVXBulletChar, sizeof bullets);
  // A count of 70 is drawn as 32, 32 and 6; zero or less draws nothing.
  for (int32_t left = count; left > 0; left -= int32_t(sizeof bullets))
    VXDrawText(bullets, int16_t(std::min<int32_t>(left, int32_t(sizeof bullets))));
}
