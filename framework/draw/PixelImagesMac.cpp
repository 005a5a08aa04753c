// PixelImagesMac.cpp - the Mac program's pixel images: QuickDraw pixel maps over Memory Manager handles, shared colour tables and off-screen devices per depth, and images shown in off-screen windows.
#include "framework/draw/PixelImages.h"

#include "framework/draw/Coordinates.h"
#include "framework/draw/DrawInterface.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/MacMemory.h"

#include <cstring>

namespace {

// Builds pixel maps whose bits sit in relocatable handles and points the ports of off-screen
// windows at them. Creation takes a colour table and a device from a cache kept by depth and
// colour, so images share them, and destroying an image leaves them in the cache. Showing an image
// locks its bits and moves its bounds to the window's origin; replacing it unlocks the bits and
// moves the bounds back. Window and image point at each other, and VXSetWindowImage keeps both
// pointers in step.
constexpr uint16_t kFirstPixelFormatSystem = 0x1000; // 10.0: the pixel format is the depth
constexpr int kDepthCount = 6;                       // 1, 2, 4, 8, 16, 32

// The arrays are indexed by colour, so it must be exactly 0 or 1 by the time it gets here.
struct DepthCache {
  CTabHandle table[2]; // grey, colour
  GDHandle device[2];
  // Set before the first attempt, so a table the system could not give is not asked for again.
  bool tableTried[2];
};

DepthCache gDepthCaches[kDepthCount] = {};
VXPixelImage *gDefaultImage = nullptr;

int depthIndex(int16_t depth) {
  switch (depth) {
  case 1: return 0;
  case 2: return 1;
  case 4: return 2;
  case 8: return 3;
  case 16: return 4;
  case 32: return 5;
  default: return -1;
  }
}

// The shared colour table of (depth, colour): the system's grey ramp or
// colour table, made on first use; null when the system has none.
CTabHandle sharedTable(int16_t depth, uint8_t colour) {
  int i = depthIndex(depth);
  if (i < 0)
    return nullptr;
  DepthCache &c = gDepthCaches[i];
  if (!c.tableTried[colour]) {
    c.tableTried[colour] = true;
    // Depth 8 asks for table 72 in colour and 40 in grey.
    c.table[colour] = GetCTable(int16_t((colour ? 64 : 32) + depth));
  }
  return c.table[colour];
}

void setupPixelFormat(PixMap *pm, int16_t depth) {
  // Depth 16 gives three components of 5 bits and depth 32 three of 8; depth 8 stays indexed, with
  // one component of 8 bits.
  bool direct = depth > 8;
  pm->pixelType = direct ? RGBDirect : 0;
  pm->pixelSize = depth;
  pm->cmpCount = direct ? 3 : 1;
  pm->cmpSize = direct ? (depth == 16 ? 5 : 8) : depth;
  pm->pixelFormat = _vx.systemVersion >= kFirstPixelFormatSystem ? OSType(depth) : 0;
  pm->packSize = 0;
}

// The shared 1 x 1 off-screen device of (depth, colour), made on first use
// around a copy of an image's pixel map.
GDHandle sharedDevice(int16_t depth, uint8_t colour, PixMapHandle model) {
  int i = depthIndex(depth);
  if (i < 0)
    return nullptr;
  DepthCache &c = gDepthCaches[i];
  if (c.device[colour])
    return c.device[colour];
  auto device = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
  PixMapHandle pm = NewPixMap();
  if (!device || !pm) {
    if (device)
      DisposeHandle(reinterpret_cast<Handle>(device));
    if (pm)
      DisposePixMap(pm);
    return nullptr;
  }
  CTabHandle own = (*pm)->pmTable;
  **pm = **model;
  // The structure copy overwrote the new map's table pointer, so the table that came with the map
  // is freed here, unless both maps name the same one.
  if (own && own != (*pm)->pmTable)
    DisposeCTable(own);
  (*pm)->baseAddr = nullptr;
  (*pm)->bounds = {0, 0, 1, 1};
  (*pm)->rowBytes = SInt16(4 | 0x8000);
  GDevice &gd = **device;
  gd.gdType = depth <= 8 ? clutType : directType;
  gd.gdPMap = pm;
  gd.gdRect = {0, 0, 1, 1};
  gd.gdMode = -1;
  gd.gdResPref = 4;
  if (gd.gdType == clutType) {
    // MakeITable grows this handle to the size it needs, so two bytes are enough to start with.
    // Direct devices need no inverse table.
    gd.gdITable = reinterpret_cast<ITabHandle>(NewHandleClear(2));
    MakeITable((*pm)->pmTable, gd.gdITable, 4);
  }
  gd.gdFlags = SInt16((1 << noDriver) | (colour ? 1 << gdDevType : 0));
  c.device[colour] = device;
  return device;
}

void detach(VXPixelImage *image) {
  // The default image can stand in several windows at once, so it has no window link to clear.
  if (!image || image == gDefaultImage)
    return;
  image->window = nullptr;
  if (image->bits)
    HUnlock(image->bits);
  Rect &bounds = (*image->pixmap)->bounds;
  // Bounds running from left 30 to right 130 go back to 0 and 100; the size is kept.
  OffsetRect(&bounds, int16_t(-bounds.left), int16_t(-bounds.top));
}

} // namespace

VXPixelImage *VXCreatePixelImageEx(Pool pool, int16_t width, int16_t height, int16_t depth,
                                   uint8_t colour, int32_t mapThreshold) {
  if (width <= 0 || height <= 0)
    return nullptr;
  bool screenDepth = depth == 0;
  if (screenDepth) {
    depth = GetMainScreenDepth();
    colour = 1;
  }
  if (depth == 1)
    colour = 0;
  // Any non-zero value becomes 1, because colour indexes the cache arrays.
  colour = colour ? 1 : 0;
  // The row bytes are checked in 32 bits: cut to 16 first, a row of 80000
  // bytes would pass as 14464.
  int32_t rowBytes = VXCalcPixelRowBytes(width, depth);
  // At depth 32 a width of 4095 gives 16380 bytes and passes; 4096 gives 16384 and is refused. The
  // top bits of a pixel map's row bytes are flags, so longer rows would run into them.
  if (rowBytes >= kVXMaxRowBytes || depthIndex(depth) < 0)
    return nullptr;
  auto *image = reinterpret_cast<VXPixelImage *>(AllocPtrClear(pool, sizeof(VXPixelImage)));
  if (!image)
    return nullptr;
  // NewPixMap takes its pixel format from the current device, and an image at screen depth keeps
  // that format, so the device is reset first.
  ResetGDevice();
  image->pixmap = NewPixMap();
  VXSetWindow(_vx.currentWindow); // the framework window's device again
  if (!image->pixmap) {
    // The record was allocated zero-filled, so destroying it half-built skips the parts it never
    // got.
    VXDestroyPixelImage(image);
    return nullptr;
  }
  if (!screenDepth) {
    PixMap *pm = *image->pixmap;
    setupPixelFormat(pm, depth);
    if (CTabHandle table = sharedTable(depth, colour)) {
      if (pm->pmTable)
        DisposeCTable(pm->pmTable);
      pm->pmTable = table;
      // Tells VXDestroyPixelImage to leave the table alone. Without a shared table the map keeps
      // its own and the flag stays clear.
      image->flags |= kVXImageSharedTable;
    }
  }
  image->device = sharedDevice(depth, colour, image->pixmap);
  // File-mapped memory from the threshold on is not offered here: every
  // image keeps its bits in a zero-filled handle.
  (void)mapThreshold;
  // The product fits in 32 bits: at most 32767 rows of less than 16384 bytes each.
  image->bits = NewHandleClear(int32_t(height) * rowBytes);
  if (!image->bits) {
    VXDestroyPixelImage(image);
    return nullptr;
  }
  SetupMacImage(image, width, height, depth, int16_t(rowBytes));
  return image;
}

VXPixelImage *VXCreatePixelImage(Pool pool, int16_t width, int16_t height, uint8_t monochrome) {
  return VXCreatePixelImageEx(pool, width, height, monochrome ? 1 : 0, 1, 0);
}

void VXDestroyPixelImage(VXPixelImage *image) {
  if (!image)
    return;
  // The window lets go first, so its image pointer does not outlive the record.
  if (image->window)
    (void)VXSetWindowImage(image->window, nullptr);
  if (image->pixmap) {
    if (image->flags & kVXImageSharedTable)
      DisposePixMapExceptTable(image->pixmap);
    else
      DisposePixMap(image->pixmap);
  }
  if (image->bits)
    DisposeHandle(image->bits);
  if (image == gDefaultImage)
    gDefaultImage = nullptr;
  MemFreePtr(image);
}

int32_t CalcMacImageSize(int32_t width, int32_t height, int16_t depth, int32_t *rowBytes) {
  if (depth == 0)
    depth = GetMainScreenDepth();
  *rowBytes = VXCalcPixelRowBytes(width, depth);
  return height * *rowBytes;
}

void SetupMacImage(VXPixelImage *image, int16_t width, int16_t height, int16_t depth,
                   int16_t rowBytes) {
  PixMap *pm = *image->pixmap;
  // The high bit marks the structure as a PixMap rather than a BitMap: 100 row bytes are stored as
  // 0x8064. The image record keeps the plain number.
  pm->rowBytes = int16_t(rowBytes | 0x8000);
  pm->bounds = {0, 0, height, width};
  image->width = width;
  image->height = height;
  image->depth = depth;
  image->rowBytes = rowBytes;
  image->size = int32_t(height) * rowBytes;
}

// A shorter len fills the first len bytes and keeps the image's size: the
// rest of the picture stays as it was (blank for a new image).
void VXSetPixelImageBits(VXPixelImage *image, const void *src, int32_t len) {
  if (!image || !image->bits || len < 0 || len > image->size)
    return;
  // No lock is needed, since nothing moves memory during the copy.
  std::memcpy(*image->bits, src, size_t(len));
}

VXPixelImage *VXSetWindowImage(VXWindow *window, VXPixelImage *image) {
  if (!window || window->type != kVXWindowOffScreen)
    return nullptr;
  VXPixelImage *old = window->image;
  VXPixelImage *shown = image ? image : gDefaultImage;
  // Showing the same image again changes nothing, not even its bounds.
  if (shown == old)
    return old;
  detach(old);
  if (shown && shown != gDefaultImage) {
    // An image shown elsewhere is taken from that window first, which unlocks it and leaves that
    // window with the default image.
    if (shown->window && shown->window != window)
      (void)VXSetWindowImage(shown->window, nullptr);
    shown->window = window;
    // The pixel map holds a plain pointer to the bits, which would go stale if the handle moved;
    // it stays locked while shown.
    HLock(shown->bits);
    (*shown->pixmap)->baseAddr = *shown->bits;
    Point32 origin;
    VXGetOrigin(window, &origin);
    Point corner;
    Point32To16(&origin, &corner);
    Rect &bounds = (*shown->pixmap)->bounds;
    // With the origin at h 20, v 10, a 100 x 50 image gets left 20, top 10, right 120, bottom 60.
    OffsetRect(&bounds, int16_t(corner.h - bounds.left), int16_t(corner.v - bounds.top));
  }
  window->image = shown;
  if (!shown)
    return old;
  CGrafPtr previous = nullptr;
  // SetPortPix and the colour calls act on the current port, so the window's port is swapped in
  // until the work is done.
  QDSwapPort(window->port, &previous);
  SetPortPix(shown->pixmap);
  if (shown->device) {
    GDHandle saved = GetGDevice();
    SetGDevice(shown->device);
    // A port stores its colours as pixel values for a device, so they are read and set again to be
    // worked out for the image's depth.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    SetGDevice(saved);
  }
  Rect bounds = (*shown->pixmap)->bounds;
  SetPortBounds(window->port, &bounds);
  // The old visible region would clip drawing to the previous image's area, so it is replaced by
  // the whole of the new bounds.
  if (RgnHandle visible = NewRgn()) {
    RectRgn(visible, &bounds);
    SetPortVisibleRegion(window->port, visible);
    DisposeRgn(visible);
  }
  QDSwapPort(previous, nullptr);
  if (_vx.currentWindow == window)
    VXSetWindow(window);
  return old;
}

void VXInitPixelImages() {
  if (gDefaultImage)
    return;
  auto *image = reinterpret_cast<VXPixelImage *>(AllocPtrClear(nullptr, sizeof(VXPixelImage)));
  if (!image)
    return;
  image->pixmap = NewPixMap();
  if (!image->pixmap) {
    MemFreePtr(image);
    return;
  }
  setupPixelFormat(*image->pixmap, 1);
  if (CTabHandle table = sharedTable(1, 0)) {
    if ((*image->pixmap)->pmTable)
      DisposeCTable((*image->pixmap)->pmTable);
    (*image->pixmap)->pmTable = table;
    image->flags |= kVXImageSharedTable;
  }
  // The sizes describe one 4-byte row, but bits stays null, so VXSetPixelImageBits ignores this
  // image.
  SetupMacImage(image, 1, 1, 1, 4);
  gDefaultImage = image;
}

VXPixelImage *VXDefaultPixelImage() { return gDefaultImage; }
