// AboutBox.cpp - the about box.
#include "app/AboutBox.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/TextStyles.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// Shows a picture from a resource in a modal window, with text drawn over it. OpenAboutBox reads
// the size, expands the pixels and hands a record on its own stack to the window as user data. The
// create event turns the pixels into an image and frees them, update events draw the image and
// then the text, and the destroy event frees the image. The record must outlive the window, so a
// window left after the modal run is destroyed before OpenAboutBox returns.
constexpr int16_t kAboutWindowStyle = 2;
constexpr uint16_t kAboutPlacement = 2; // a third down the main screen
constexpr int16_t kAboutTextSizeExtra = 2;
constexpr int16_t kBoldFace = 1;
constexpr int32_t kPictureHeaderSize = 4;

// What the window's user data holds: the expanded pixels until the create
// event, the image afterwards.
struct AboutBoxData {
  Handle pixels;
  VXPixelImage *image;
  int16_t width, height;
};

} // namespace

void OpenAboutBox() {
  Handle resource = CopyAboutPictureResource();
  if (!resource)
    return;
  AboutBoxData data = {};
  const int32_t size = SizeOfHandle(resource);
  if (*resource && size >= kPictureHeaderSize) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(*resource);
    // The size is put together byte by byte, so it reads the same on any host: bytes 0x01 0x40
    // give 256 + 64 = 320.
    data.width = int16_t(bytes[0] << 8 | bytes[1]);
    data.height = int16_t(bytes[2] << 8 | bytes[3]);
    int32_t length = size - kPictureHeaderSize;
    // A damaged block gives no pixels: the box shows its text alone.
    data.pixels = ExpandDataBytes(gGenPool, bytes + kPictureHeaderSize, &length);
  }
  MemFree(resource);
  // A resource shorter than the header leaves both sizes 0 and ends here too.
  if (data.width <= 0 || data.height <= 0) {
    MemFree(data.pixels);
    return;
  }
  Rect rect = {0, 0, data.height, data.width};
  VXCalcDialogRect(kAboutWindowStyle, kAboutPlacement, &rect);
  VXWindow *window = VXCreateWindow(gGenPool, kVXClassDialog, kAboutWindowStyle, kVXCreateCloseBox, 1, 0,
                                    nullptr, &rect, kAboutWindowTitle, 0, &data, AboutDialogHandler);
  if (!window) {
    MemFree(data.pixels);
    return;
  }
  // The id is read now because the pointer may be stale once the modal run has ended.
  const int32_t id = window->id;
  VXShowWindow(window);
  VXRunModalWindow(window);
  // The window's data lives on this stack: the window goes with the run.
  if (VXWindow *left = VXGetWindowFromId(id))
    VXDestroyWindow(left);
}

uint8_t AboutDialogHandler(VXWindow *window, VXEvent *event) {
  auto *data = static_cast<AboutBoxData *>(window->userData);
  switch (event->kind) {
  case kVXEventCreate: {
    if (!data)
      return 0;
    data->image = NewAboutImage(data->width, data->height);
    if (data->image && data->pixels) {
      HandleLockGuard lock(data->pixels);
      const int32_t length = SizeOfHandle(data->pixels);
      // The swap works in place, so it must come before the copy into the image.
      if (kAboutPixelsSwapped)
        ByteSwapLongArray(*data->pixels, length);
      // The copy never exceeds the image: a short block leaves the rest blank.
      VXSetPixelImageBits(data->image, *data->pixels, std::min(length, AboutImageBytes(data->image)));
    }
    MemFree(data->pixels);
    // The null keeps OpenAboutBox from freeing the pixels again if the window cannot be made after
    // this event.
    data->pixels = nullptr;
    return 0;
  }
  case kVXEventDestroy:
    if (data) {
      VXDestroyPixelImage(data->image);
      data->image = nullptr;
    }
    // Later events then find no record instead of a pointer into the stack.
    window->userData = nullptr;
    return 0;
  case kVXEventUpdate: {
    if (data && data->image) {
      Rect source = {0, 0, data->height, data->width};
      Rect destination;
      VXGetContentRect(window, &destination);
      VXDrawPixels(data->image, &source, &destination, 0);
    }
    TextStyle style = *GetTempDefaultStyle(kAboutTextStyle);
    SetStyleFace(&style, kBoldFace);
    SetStyleSize(&style, int16_t(style.size + kAboutTextSizeExtra));
    VXSetTextStyle(&style);
    VXSetForeColor(kVXColorBlack);
    (void)CXSetAntiAliasText(VXGetWindowPort(window), 1);
    DrawAboutText();
    return 1;
  }
  case kVXEventMouseDown:
    (void)VXSendGoAway(window);
    return 1;
  default:
    return 0;
  }
}
