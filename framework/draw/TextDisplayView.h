// TextDisplayView.h - a read-only, vertically scrolling display of a text held in a stream, one screen line a text line, made for texts that grow at their end (logs).
//
// A CR ends a line; a CR directly followed by LF ends it after the LF; a
// lone LF is an ordinary character. The text after the last CR is one more
// line, empty when the text ends with CR. Lines are shown without their
// line end. The view keeps the start of every line and only a few
// kilobytes of the text around the visible lines; appending rescans the
// last line only. The stream belongs to the client and must outlive the
// view; a client that changes the stream behind the view's back calls
// VXRecalcTextView.
#pragma once

#include "framework/draw/TextStyles.h"

#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "foundation/VXTypes.h"

#include "carbon/Controls.h"

struct VXEvent;

inline constexpr OSType kTextDisplayViewTag = 0x54657874; // 'Text'
inline constexpr int32_t kTextNoLineToRedraw = 0x7FFFFFFF;
inline constexpr int32_t kTextDisplayPadHeight = 2000;

// The view, the window's class info under 'Text' (zero-filled).
struct TextDisplayView {
  VXWindowClassInfo header;   // next, window, tag
  Pool pool;                  // the window's pool, for the view's blocks
  Handle cache;               // stream bytes from cacheStart to cacheEnd, or null
  Stream *stream;             // the text (not owned)
  Handle lineStarts;          // i32 entries (lines + 1), then each line's start, then the text's end
  VXEventHandler previousHandler; // the window's handler before the view
  ControlRef scrollBar;       // the view's vertical scroll bar
  int32_t cacheStart;         // stream offsets of the cached bytes
  int32_t cacheEnd;
  int32_t cacheSize;          // bytes the cache handle holds
  int32_t firstLineToRedraw;  // lowest line appended but not drawn; kTextNoLineToRedraw: none
  int32_t topLine;            // the first line shown (the scroll bar's value)
  int32_t lineCount;
  int16_t visibleLines;       // whole lines that fit in the view
  int16_t lineHeight;         // ascent + descent + leading of the style (at least 1)
  int16_t belowBaseline;      // descent + leading
  TextStyle *style;           // the view's copy of the style it draws in
};

/// Attaches a view over stream to the window's main view; the pad becomes
/// padWidth by 2000. memFullErr when the view's blocks cannot be had.
[[nodiscard]] VXErrorCode InstallTextDisplayView(VXWindow *window, int32_t padWidth, const TextStyle *style,
                                                 Stream *stream);
/// Restores the previous handler and frees the view's blocks (not the stream).
void UninstallTextDisplayView(VXWindow *window);
/// Appends count bytes at the stream's end; with drawNow the new lines are
/// drawn and the last line revealed now. Answers the stream's error.
[[nodiscard]] VXErrorCode AppendTextDisplayData(VXWindow *window, const void *bytes, int32_t count,
                                                uint8_t drawNow);
/// Cuts the stream to 0 and clears the view.
void EmptyTextDisplayView(VXWindow *window);
/// Rebuilds everything from the stream.
void VXRecalcTextView(VXWindow *window);
/// Lines; 0 without a view.
int32_t CountTextLines(VXWindow *window);
/// The stream offset of a line's start; -1 outside 0 .. count - 1.
int32_t VXGetTextViewLineStart(VXWindow *window, int32_t line);
/// Invalidates one visible line (0-based; negative: the whole view).
void InvalTextViewLine(VXWindow *window, int32_t line);
/// Scrolls so that the line (1-based) is visible.
void RevealTextLine(VXWindow *window, int32_t line);
/// The view's event handler.
uint8_t TextDispalyEventHandler(VXWindow *window, VXEvent *event);
