// TextProcs.h - the text procedures of the drawing table: text at the window's scales, rotated and mirrored text, and the picture comments of rotated text.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/QuickDraw.h"

/// degrees brought into 0..359.
int16_t NormalizeRotationDegrees(int16_t degrees);

struct VXWindow;
struct VXPixelImageRecord;

/// The two text slots of the table.
void VXStdText(const char *text, int16_t length);
void VXLStdText(const char *text, int16_t length);

/// Text mirrored about the pen (Mac, and Windows systems without world
/// transforms: rendered into a 1-bit image, flipped and copied back; other
/// Windows systems: by the Carbon layer); the pen moves backwards by the
/// text's width.
void DrawMirroredText(VXWindow *window, const char *text, int16_t length, Point numerator,
                      Point denominator);
/// Shared: the 1-bit image form of DrawMirroredText.
void DrawMirroredTextOffScreen(VXWindow *window, const char *text, int16_t length, Point numerator,
                               Point denominator);
/// Each program's: the text's bounds at the pen in the current port, the
/// side where it starts pinned to the pen.
void CalcTextImagingRect(const char *text, int16_t length, Point pen, int16_t rotation,
                         Point numerator, Point denominator, Rect *rect);
/// Each program's: the text drawn at the pen of the current (mirror image)
/// port, rotated by rotation degrees (0, 90, 180 or 270).
void DrawMirrorImageText(const char *text, int16_t length, int16_t rotation, Point numerator, Point denominator);
/// Each program's: a white 1-bit image of width x height, or null.
VXPixelImageRecord *NewMirrorImage(int16_t width, int16_t height);
#if !VX_WINDOWS
// The Mac program's ATSUI text and picture comments.
/// Text through ATSUI on the window's port (as a bitmap where a picture or
/// an old printer needs one).
void DrawTextATSUI(VXWindow *window, const char *text, int16_t length, Point numerator,
                   Point denominator);
/// Begins the picture comments of rotated or mirrored text; answers whether
/// one was begun (the caller then ends it with kind 151).
bool MacTextBeginPicComment(const char *text, int16_t length, int16_t rotation, bool mirrored,
                            Point numerator, Point denominator);
#endif

/// Mirror a 1-bit image left to right, and top to bottom.
void FlipImageX(VXPixelImageRecord *image);
void FlipImageY(VXPixelImageRecord *image);
/// The same on rows of 1-bit pixels (the first (width + 7) / 8 bytes of
/// each row take part); false when a scratch row cannot be had.
bool FlipRowsX(uint8_t *base, int32_t rowBytes, int32_t width, int32_t height);
bool FlipRowsY(uint8_t *base, int32_t rowBytes, int32_t width, int32_t height);

/// The off-screen window of mirrored text (made on first use).
extern VXWindow *gOffScreenMirrorWindow;

// Picture comment kinds.
inline constexpr int16_t kPicTextBegin = 150;
inline constexpr int16_t kPicTextEnd = 151;
inline constexpr int16_t kPicTextCenter = 154;
