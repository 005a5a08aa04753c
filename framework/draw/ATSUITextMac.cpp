// ATSUITextMac.cpp - the Mac program's ATSUI text: conversion, the one style and layout, rendering and measuring.
//
// Divisions: module state; conversion; style and layout; rendering;
// measuring and drawing; attributes.
#include "framework/draw/ATSUIText.h"

#include "framework/draw/TextProcs.h"

#include "foundation/Memory.h"

#include "carbon/CoreFoundation.h"
#include "carbon/ToolboxUtils.h"
#include "carbon/Fonts.h"
#include "carbon/QuickDrawText.h"

#include <cmath>
#include <cstring>

namespace {

// --- Module state --------------------------------------------------------------------------

constexpr int32_t kStackText = 256;       // texts shorter than this convert on the stack
// ATSTextInit also stores this value as the last applied size, so a later request for exactly 9
// points is skipped as unchanged.
constexpr Fixed kInitialSize = 9 << 16;    // points of the style when it is made
constexpr double kPi = 3.14159265358979323846;

// One style and one layout serve all the text here, so each preparation overwrites what the last
// one left. The values below record what was last applied, so that unchanged attributes are not
// set again. Code that changes either object directly must update the matching value too, or a
// later request will be wrongly skipped.
ATSUStyle gATSStyle = nullptr;
ATSUTextLayout gATSLayout = nullptr;

int16_t gStyleTxFont = -1;   // family last applied (-1: none yet)
int16_t gStyleTxFace = -1;   // face last applied
Fixed gStyleTxSizeFixed = 0; // size last applied
RGBColor gStyleTxColor = {0, 0, 0};
// Needed beside gStyleTxColor because that starts as black: without the flag, a first request for
// black would compare equal and never reach the style.
bool gStyleColorSet = false; // a colour was applied

UniCharCount gLayoutCharCount = 0;   // characters of the current text
bool gLayoutHasGC = false;           // a Quartz context is set on the layout
int32_t gLayoutRawTxAngle = 0;       // rotation last given (degrees)
// RenderATSLayout and ATSCalcTextBounds branch on this value, so it must come from a PrepATSLayout
// call for the same text.
int16_t gLayoutNrmTxAngle = 0;       // it normalised to 0..359
bool gLayoutTurnedOnGC = false;      // the rotation was set for drawing on a context
Fixed gLayoutTxWidth = 0;            // line width last set

// The string wraps backingBuffer instead of holding characters of its own. Both stay allocated
// between conversions, and the buffer is replaced only by a larger one.
CFMutableStringRef cfString = nullptr;
UniChar *backingBuffer = nullptr;    // the string's characters (AllocPtr)
int32_t backingSize = 0;             // UTF-16 units of the backing buffer

// Bit 15 marks a negative length, which asks for the text to be measured: -1 runs strlen, 5 is
// taken as it stands. The result has 32 bits because a measured text may be longer than 32767.
int32_t textLength(const char *text, int16_t length) {
  return length & 0x8000 ? int32_t(std::strlen(text)) : length;
}

// A NUL-terminated copy of a text: on the stack when short.
class TerminatedText {
public:
  TerminatedText(const char *text, int32_t length) {
    // The strict comparison leaves room for the NUL: 255 characters fill the 256-byte array
    // exactly, and 256 go to a block of 257. When the allocation fails data_ is null, which the
    // caller must check through get().
    data_ = length < kStackText ? stack_ : AllocPtr(nullptr, length + 1);
    if (data_) {
      std::memcpy(data_, text, size_t(length));
      data_[length] = 0;
    }
  }
  // Copying is barred because data_ may point into the object's own stack_, or at a block that two
  // destructors would then free.
  TerminatedText(const TerminatedText &) = delete;
  TerminatedText &operator=(const TerminatedText &) = delete;
  ~TerminatedText() {
    if (data_ && data_ != stack_)
      MemFreePtr(data_);
  }
  const char *get() const { return data_; }

private:
  char stack_[kStackText];
  char *data_;
};

// UTF-16 characters for a text: on the stack for short texts, else a block
// of 2 x length + 2 bytes.
class UnicodeText {
public:
  explicit UnicodeText(int32_t length) {
    // Capacity counts UTF-16 units, not bytes: a length of 300 gives 301 units in a block of 602
    // bytes.
    capacity_ = length < kStackText ? kStackText : length + 1;
    data_ = length < kStackText ? stack_
                                : reinterpret_cast<UniChar *>(AllocPtr(nullptr, 2 * length + 2));
  }
  UnicodeText(const UnicodeText &) = delete;
  UnicodeText &operator=(const UnicodeText &) = delete;
  ~UnicodeText() {
    if (data_ && data_ != stack_)
      MemFreePtr(data_);
  }
  UniChar *get() { return data_; }
  UniCharCount capacity() const { return UniCharCount(capacity_); }

private:
  UniChar stack_[kStackText];
  UniChar *data_;
  int32_t capacity_;
};

} // namespace

// --- Conversion ----------------------------------------------------------------------------

namespace {

// The style and layout are made again when the Toolbox was reset under
// them (their handles no longer name live objects).
bool styleAndLayoutLive() {
  if (!gATSStyle || !gATSLayout)
    return false;
  Fixed width = 0;
  // The call is only a probe and the width it reads is dropped. Any other result counts as live,
  // even an error saying that the width was never set.
  return ATSUGetLayoutControl(gATSLayout, kATSULineWidthTag, sizeof width, &width, nullptr) !=
         kATSUInvalidTextLayoutErr;
}

} // namespace

// PrepATSUStyle and PrepATSLayout both call this first, so neither depends on an earlier set-up
// call. While the pair is live it returns without touching the recorded values.
OSStatus ATSTextInit() {
  if (styleAndLayoutLive())
    return noErr;
  // These values described the former objects. Left alone, a rotation or width equal to the old
  // one would be taken as already set and never reach the new layout.
  gLayoutHasGC = false;
  gLayoutRawTxAngle = 0;
  gLayoutNrmTxAngle = 0;
  gLayoutTxWidth = 0;
  gStyleColorSet = false;
  ATSUStyle style = nullptr;
  if (OSStatus err = ATSUCreateStyle(&style); err != noErr)
    return err;
  ATSUFontID font = 0;
  int16_t remaining = 0;
  OSStatus err = ATSGetFontAndStyle(systemFont, normal, &font, &remaining);
  if (err == noErr)
    err = SetLongStyleAttribute(style, kATSUFontTag, font);
  if (err == noErr)
    err = SetFixedStyleAttribute(style, kATSUSizeTag, kInitialSize);
  ATSUTextLayout layout = nullptr;
  if (err == noErr)
    err = ATSUCreateTextLayout(&layout);
  // The layout is the last thing made, so on failure only the style needs disposal. The globals
  // are assigned after every step has succeeded, so they never hold half of a new pair.
  if (err != noErr) {
    (void)ATSUDisposeStyle(style);
    return err;
  }
  gATSStyle = style;
  gATSLayout = layout;
  gStyleTxFont = systemFont;
  gStyleTxFace = normal;
  gStyleTxSizeFixed = kInitialSize;
  return noErr;
}

// The converted characters are counted from the string, not from length: a
// NUL inside the text ends the conversion there.
OSStatus ATSTextToUnicode(const char *text, int16_t length, UniChar *characters,
                          UniCharCount maximum, UniCharCount *count) {
  *count = 0;
  int32_t n = textLength(text, length);
  if (n <= 0)
    return noErr;
  TerminatedText copy(text, n);
  if (!copy.get())
    return kStatusNoMemory;
  // MacRoman uses one byte for each character and each becomes one UTF-16 unit, so n units are
  // enough. The floor of 256 lets short texts share a buffer: after a text of 300, one of 200
  // reuses the 300 units.
  if (backingSize < n) {
    int32_t units = n > kStackText ? n : kStackText;
    auto *buffer = reinterpret_cast<UniChar *>(AllocPtr(nullptr, units * int32_t(sizeof(UniChar))));
    // The new block is obtained before the old one is freed, so a failure here leaves the string
    // on a buffer that still exists.
    if (!buffer)
      return kStatusNoMemory;
    if (backingBuffer)
      MemFreePtr(backingBuffer);
    backingBuffer = buffer;
    backingSize = units;
    if (cfString)
      CFStringSetExternalCharactersNoCopy(cfString, backingBuffer, 0, backingSize);
  }
  if (!cfString) {
    // kCFAllocatorNull keeps Core Foundation from freeing or reallocating the buffer, which came
    // from AllocPtr and is freed by this function.
    cfString = CFStringCreateMutableWithExternalCharactersNoCopy(nullptr, backingBuffer, 0,
                                                                 backingSize, kCFAllocatorNull);
    if (!cfString)
      return kStatusNoMemory;
  } else {
    // Setting the length to 0 empties the string. Without this the append below would add to the
    // characters of the previous text.
    CFStringSetExternalCharactersNoCopy(cfString, backingBuffer, 0, backingSize);
  }
  CFStringAppendCString(cfString, copy.get(), kCFStringEncodingMacRoman);
  CFIndex converted = CFStringGetLength(cfString);
  // Text beyond the caller's maximum is dropped without an error; count tells how many units were
  // delivered.
  UniCharCount take = UniCharCount(converted) < maximum ? UniCharCount(converted) : maximum;
  CFStringGetCharacters(cfString, CFRange{0, CFIndex(take)}, characters);
  *count = take;
  return noErr;
}

// --- Style and layout ----------------------------------------------------------------------

OSStatus PrepATSUStyle(Point numerator, Point denominator, bool withoutColour) {
  if (OSStatus err = ATSTextInit(); err != noErr)
    return err;
  CGrafPtr port = GetQDGlobalsThePort();
  int16_t family = GetPortTextFont(port);
  int16_t face = int16_t(GetPortTextFace(port));
  if (family != gStyleTxFont || face != gStyleTxFace) {
    gStyleTxFont = family;
    gStyleTxFace = face;
    ATSUFontID font = 0;
    int16_t remaining = 0;
    if (OSStatus err = ATSGetFontAndStyle(family, face, &font, &remaining); err != noErr)
      return err;
    // Only the face bits that the chosen font does not supply are imitated: bold italic asked of a
    // font that is already bold sets just the italic flag. The false flags are passed as well,
    // because they clear what the former face had set.
    Boolean faces[5] = {Boolean((remaining & bold) != 0), Boolean((remaining & italic) != 0),
                        Boolean((remaining & underline) != 0),
                        Boolean((remaining & condense) != 0), Boolean((remaining & extend) != 0)};
    const ATSUAttributeTag tags[6] = {kATSUQDBoldfaceTag, kATSUQDItalicTag,
                                      kATSUQDUnderlineTag, kATSUQDCondensedTag,
                                      kATSUQDExtendedTag, kATSUFontTag};
    const ByteCount sizes[6] = {1, 1, 1, 1, 1, sizeof(ATSUFontID)};
    const ATSUAttributeValuePtr values[6] = {&faces[0], &faces[1], &faces[2],
                                             &faces[3], &faces[4], &font};
    if (OSStatus err = ATSUSetAttributes(gATSStyle, 6, tags, sizes, values); err != noErr)
      return err;
  }
  int16_t size = GetPortTextSize(port);
  if (size == 0) {
    // A port size of 0 stands for the script's preferred size, taken from the low word of the
    // script variable. TextSize writes it into the port, so the port keeps the explicit size after
    // this call.
    size = int16_t(GetScriptVariable(FontToScript(family), smScriptPrefFondSize) & 0x7FFF);
    TextSize(size);
  }
  // Only the vertical ratio scales the text: 12 points at 2:1 is 12 x 0x20000 = 0x180000, which is
  // 24 points. The product is formed in 64 bits before it is narrowed to Fixed.
  Fixed scaled = Fixed((int64_t(size) * FixRatio(numerator.v, denominator.v)));
  if (scaled != gStyleTxSizeFixed) {
    if (OSStatus err = SetFixedStyleAttribute(gATSStyle, kATSUSizeTag, scaled); err != noErr)
      return err;
    gStyleTxSizeFixed = scaled;
  }
  // Measuring skips the colour because it does not alter the extent. The style then keeps the last
  // colour drawn, and gStyleTxColor still matches it.
  if (!withoutColour) {
    RGBColor fore;
    GetPortForeColor(port, &fore);
    if (!gStyleColorSet || std::memcmp(&fore, &gStyleTxColor, sizeof fore) != 0) {
      const ATSUAttributeTag tag = kATSUColorTag;
      const ByteCount size = sizeof(RGBColor);
      const ATSUAttributeValuePtr value = &fore;
      if (OSStatus err = ATSUSetAttributes(gATSStyle, 1, &tag, &size, &value); err != noErr)
        return err;
      gStyleTxColor = fore;
      gStyleColorSet = true;
    }
  }
  return noErr;
}

// The layout keeps the pointer and makes no copy, so the characters must outlive the measuring or
// rendering that follows. The text is set first because the style run covers its range, 0 to
// count.
OSStatus PrepATSLayout(CGContextRef context, const UniChar *characters, UniCharCount count,
                       int16_t rotation) {
  if (OSStatus err = ATSTextInit(); err != noErr)
    return err;
  if (OSStatus err = ATSUSetTextPointerLocation(gATSLayout, characters, 0, count, count);
      err != noErr)
    return err;
  gLayoutCharCount = count;
  if (OSStatus err = ATSUSetRunStyle(gATSLayout, gATSStyle, 0, count); err != noErr)
    return err;
  ATSUAttributeTag tags[2];
  ByteCount sizes[2];
  ATSUAttributeValuePtr values[2];
  ItemCount n = 0;
  // A null context is passed on when an earlier call had set one; otherwise the layout would go on
  // drawing into that earlier context.
  if (context || gLayoutHasGC) {
    tags[n] = kATSUCGContextTag;
    sizes[n] = sizeof(CGContextRef);
    values[n] = &context;
    ++n;
    gLayoutHasGC = context != nullptr;
  }
  // A half turn is a line rotation without a context but a turned context
  // with one, so it is set again when the context comes or goes.
  Fixed angle = 0;
  int16_t normalised = NormalizeRotationDegrees(rotation);
  // The comparison uses the rotation as given, so 360 after 0 is set again although both normalise
  // to 0.
  if (rotation != gLayoutRawTxAngle ||
      (normalised == 180 && gLayoutTurnedOnGC != (context != nullptr))) {
    gLayoutRawTxAngle = rotation;
    gLayoutNrmTxAngle = normalised;
    gLayoutTurnedOnGC = context != nullptr;
    int16_t r = gLayoutNrmTxAngle;
    // A half turn on a context turns the context instead (RenderATSLayout).
    int16_t degrees = r == 0 || (r == 180 && context) ? 0 : int16_t(360 - r);
    // A rotation of 90 gives 360 - 90 = 270, stored as 270 << 16.
    angle = Fixed(degrees) << 16;
    tags[n] = kATSULineRotationTag;
    sizes[n] = sizeof(Fixed);
    values[n] = &angle;
    ++n;
  }
  // The values array points at the locals context and angle, so they must still be in scope here.
  // With n at 0 nothing has changed and the layout is left as it is.
  return n ? ATSUSetLayoutControls(gATSLayout, n, tags, sizes, values) : noErr;
}

// --- Rendering -----------------------------------------------------------------------------

OSStatus RenderATSLayout(CGContextRef context, int16_t nudge, CGPoint *advance) {
  *advance = CGPointMake(0, 0);
  OSStatus err = noErr;
  // Quartz and ATSUI are given the same start point, the latter in Fixed. The text position read
  // back afterwards is where the drawing ended, and the advance is worked out from it.
  auto drawOnContext = [&](double x, double y) {
    CGContextSetTextPosition(context, x, y);
    err = ATSUDrawText(gATSLayout, kATSUFromTextBeginning, kATSUToTextEnd, Fixed(x * 65536),
                       Fixed(y * 65536));
    return CGContextGetTextPosition(context);
  };
  auto drawAtPen = [&]() {
    err = ATSUDrawText(gATSLayout, kATSUFromTextBeginning, kATSUToTextEnd,
                       kATSUUseGrafPortPenLoc, kATSUUseGrafPortPenLoc);
  };
  if (gLayoutNrmTxAngle == 90 && nudge != 0) {
    if (context) {
      // The nudge moves the start point, so it is taken off again to leave the distance the text
      // itself covered.
      CGPoint end = drawOnContext(nudge, 0);
      *advance = CGPointMake(end.x - nudge, end.y);
    } else {
      Move(nudge, 0);
      drawAtPen();
      // Moves are relative, so the opposite move removes just the nudge and keeps whatever
      // distance the drawing moved the pen.
      Move(int16_t(-nudge), 0);
    }
  } else if (gLayoutNrmTxAngle == 180 && context) {
    // The context is turned back straight after drawing, even when ATSUDrawText failed, so the
    // caller's matrix is kept. In the turned system the text runs towards positive x, so an end at
    // 50 is an advance of -50 for the caller.
    CGContextRotateCTM(context, kPi);
    CGPoint end = drawOnContext(0, nudge);
    CGContextRotateCTM(context, -kPi);
    *advance = CGPointMake(-end.x, end.y - nudge);
  } else if (gLayoutNrmTxAngle == 180 && nudge != 0) {
    Move(0, nudge);
    drawAtPen();
    Move(0, int16_t(-nudge));
  } else if (context) {
    *advance = drawOnContext(0, 0);
  } else {
    drawAtPen();
  }
  // A width given to ATSSetTextWidth holds for one rendering. Without this reset the next text
  // would be fitted to it too.
  ATSSetTextWidth(0);
  return err;
}

int16_t ATSNudge(Point numerator, Point denominator) {
  // The nudge is the whole part of the vertical scale: 3:1 gives 3, 3:2 gives 1, and a reduction
  // gives 0. The zero test comes first to keep the division defined.
  if (denominator.v == 0 || numerator.v < denominator.v)
    return 0;
  return int16_t(numerator.v / denominator.v);
}

// --- Measuring and drawing -----------------------------------------------------------------

namespace {

// Converts, prepares the style (with or without colour) and the layout.
OSStatus prepare(CGContextRef context, const char *text, int32_t n, int16_t rotation,
                 Point numerator, Point denominator, bool withoutColour, UnicodeText &chars) {
  // The caller owns chars because the layout points into it after this function returns. The first
  // step that fails ends the chain and its error is passed up.
  if (!chars.get())
    return kStatusNoMemory;
  UniCharCount count = 0;
  if (OSStatus err = ATSTextToUnicode(text, int16_t(n), chars.get(), chars.capacity(), &count);
      err != noErr)
    return err;
  if (OSStatus err = PrepATSUStyle(numerator, denominator, withoutColour); err != noErr)
    return err;
  return PrepATSLayout(context, chars.get(), count, rotation);
}

} // namespace

OSStatus ATSCalcTextBounds(const char *text, int16_t length, int16_t rotation, Point numerator,
                           Point denominator, Rect *rect) {
  *rect = Rect{0, 0, 0, 0};
  int32_t n = textLength(text, length);
  if (n <= 0)
    return noErr;
  UnicodeText chars(n);
  if (OSStatus err = prepare(nullptr, text, n, rotation, numerator, denominator, true, chars);
      err != noErr)
    return err;
  // Measuring from 0, 0 gives a rectangle relative to the pen, which a caller must shift to the
  // pen's place.
  if (OSStatus err = ATSUMeasureTextImage(gATSLayout, kATSUFromTextBeginning, kATSUToTextEnd, 0,
                                          0, rect);
      err != noErr)
    return err;
  // These are the offsets RenderATSLayout applies, so the rectangle covers where the text lands:
  // at 3:1 a quarter turn moves it 3 to the right.
  int16_t nudge = ATSNudge(numerator, denominator);
  if (gLayoutNrmTxAngle == 90)
    OffsetRect(rect, nudge, 0);
  else if (gLayoutNrmTxAngle == 180)
    OffsetRect(rect, 0, nudge);
  return noErr;
}

OSStatus ATSDrawText(CGContextRef context, const char *text, int16_t length, int16_t rotation,
                     Point numerator, Point denominator, CGPoint *advance) {
  // The advance is optional and is cleared before anything can fail, so empty text and early
  // errors report no movement.
  CGPoint moved = CGPointMake(0, 0);
  if (advance)
    *advance = moved;
  int32_t n = textLength(text, length);
  if (n <= 0)
    return noErr;
  UnicodeText chars(n);
  if (OSStatus err = prepare(context, text, n, rotation, numerator, denominator, false, chars);
      err != noErr)
    return err;
  OSStatus err = RenderATSLayout(context, ATSNudge(numerator, denominator), &moved);
  if (advance)
    *advance = moved;
  return err;
}

OSStatus ATSDrawTextAsBitmap(const char *text, int16_t length, int16_t rotation, Point numerator,
                             Point denominator) {
  Rect bounds;
  if (OSStatus err = ATSCalcTextBounds(text, length, rotation, numerator, denominator, &bounds);
      err != noErr)
    return err;
  if (EmptyRect(&bounds))
    return noErr;
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  Point pen;
  GetPen(&pen);
  // The bounds go from pen-relative to port coordinates. The offscreen world is made with the same
  // rectangle, so the pen position and both CopyBits rectangles need no conversion.
  OffsetRect(&bounds, pen.h, pen.v);
  GWorldPtr world = nullptr;
  if (QDErr err = NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0); err != noErr)
    return err;
  // The offscreen copy takes the port's font so that it renders the same.
  int16_t font = GetPortTextFont(port), size = GetPortTextSize(port);
  Style face = GetPortTextFace(port);
  SInt16 mode = GetPortTextMode(port);
  // The port's text settings have to be read before this switch, since TextFont and the calls
  // after it act on the offscreen world.
  SetGWorld(world, nullptr);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  // A new world's pixels are not defined, so they are cleared before the text goes in.
  EraseRect(&bounds);
  MoveTo(pen.h, pen.v);
  CGPoint moved;
  OSStatus err = ATSDrawText(nullptr, text, length, rotation, numerator, denominator, &moved);
  // The caller's port comes back before the copy, and also when drawing failed. The world is
  // disposed of on both paths.
  SetGWorld(port, device);
  if (err == noErr)
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &bounds, &bounds,
             mode, nullptr);
  DisposeGWorld(world);
  return err;
}

void ATSSetTextWidth(Fixed width) {
  if (!gATSLayout || width == gLayoutTxWidth)
    return;
  const ATSUAttributeTag tag = kATSULineWidthTag;
  const ByteCount size = sizeof(Fixed);
  const ATSUAttributeValuePtr value = &width;
  // The width is recorded only on success, so a failed setting is tried again at the next call.
  if (ATSUSetLayoutControls(gATSLayout, 1, &tag, &size, &value) == noErr)
    gLayoutTxWidth = width;
}

// --- Attributes ----------------------------------------------------------------------------

OSStatus ATSGetFontAndStyle(int16_t family, int16_t face, ATSUFontID *font,
                            int16_t *remainingFace) {
  FMFont fmFont = kInvalidFont;
  FMFontStyle intrinsic = 0;
  // Intrinsic holds the face bits the font has by itself. Face 3, bold and italic, with a font
  // that is bold (1) leaves 2, italic. On failure the whole face is handed back.
  OSStatus err = FMGetFontFromFontFamilyInstance(family, face, &fmFont, &intrinsic);
  *font = fmFont;
  *remainingFace = err == noErr ? int16_t(face & ~intrinsic) : face;
  return err;
}

// ATSUI copies the value during the call, so the address of a parameter is good enough.
OSStatus SetLongStyleAttribute(ATSUStyle style, ATSUAttributeTag tag, uint32_t value) {
  const ByteCount size = sizeof value;
  const ATSUAttributeValuePtr pointer = &value;
  return ATSUSetAttributes(style, 1, &tag, &size, &pointer);
}

OSStatus SetFixedStyleAttribute(ATSUStyle style, ATSUAttributeTag tag, Fixed value) {
  const ByteCount size = sizeof value;
  const ATSUAttributeValuePtr pointer = &value;
  return ATSUSetAttributes(style, 1, &tag, &size, &pointer);
}
