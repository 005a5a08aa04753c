// AboutBox.h - the about box: a modal window showing the program's picture
// ('IMAG' 1001) with its name and version drawn over it; a click anywhere
// closes it.
//
// 'IMAG' 1001: u16 width and height (big-endian), then a packed block
// (ExpandDataBytes) of the pixels, rows from the top: 32-bit big-endian
// pixels in the Mac program, 24-bit pixels in DIB order in the Windows
// program.
#pragma once

#include "framework/window/VXEvents.h"

#include <cstdint>

inline constexpr ResType kAboutPictureType = 0x494D4147; // 'IMAG'
inline constexpr int16_t kAboutPictureId = 1001;
inline constexpr char kAboutWindowTitle[] = "About Tolvane Server";
inline constexpr char kAboutText[] = "Tolvane File Server 1.01";
inline constexpr Rect kAboutTextRect = {150, 44, 400, 600}; // top, left, bottom, right
// The picture's pixels: their depth, and whether they are stored as
// big-endian 32-bit words that must be brought to host order.
inline constexpr int16_t kAboutPixelDepth = VX_WINDOWS ? 24 : 32;
inline constexpr bool kAboutPixelsSwapped = !VX_WINDOWS;

/// A copy of the picture resource in a new handle, or null (each program's
/// form).
Handle CopyAboutPictureResource();
/// A blank image of the picture's size and depth, or null (each program's form).
struct VXPixelImageRecord;
VXPixelImageRecord *NewAboutImage(int16_t width, int16_t height);
/// The bytes of the image's pixels: row bytes x height.
int32_t AboutImageBytes(const VXPixelImageRecord *image);

/// Builds the about box and runs it until it is closed.
void OpenAboutBox();
/// The about box's event handler.
uint8_t AboutDialogHandler(VXWindow *window, VXEvent *event);
