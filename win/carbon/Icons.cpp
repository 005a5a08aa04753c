// Icons.cpp - icons by resource id: loading at the size wanted, a small cache, and drawing through a one-image image list.
//
// Ids below 0x7F00 are the program's icon groups, ids from 0x7F00 up the
// system's predefined icons. On a true-colour display an icon is loaded
// with LoadImageA at the group's best size; on a palette display the
// group's image for the display is read from its RT_ICON resource into a
// device-dependent colour bitmap and a monochrome mask. Entries are
// reference counted; the cache keeps at most 16 bitmap entries, most
// recently used first. Drawing goes through one image list of one image,
// made again only when the size or the blending changes.
//
// Divisions: cache entries; group directories; reading icon images;
// loading; drawing.
#include "carbon/Icons.h"

#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// One icon of the cache.
struct VDRIconEntry {
  VDRIconEntry *next;   // next entry of the cache list, most recently used first
  SInt16 references;    // 1 for the caller that loaded it, plus 1 while cached
  SInt16 iconId;        // the icon group id asked for
  HICON icon;           // the loaded icon, or null for an entry of bitmaps
  HBITMAP mask;         // monochrome mask (bitmap entries)
  HBITMAP colour;       // device-dependent colour bitmap (bitmap entries)
  SInt16 imageId;       // the RT_ICON image of a palette display, else 0
  SInt16 width;         // pixels
  SInt16 height;
};

namespace {

constexpr SInt16 kFirstSystemIcon = 0x7F00;
constexpr int kMostBitmapEntries = 16;

struct IconState {
  VDRIconEntry *cache;   // most recently used first
  int bitmapEntries;     // bitmap entries in the cache
  HIMAGELIST list;       // the one-image image list
  int listWidth;         // its size and flags
  int listHeight;
  UInt8 listFlags;       // 1 made for blending, 2 holds an HICON
  SInt16 listIconId;     // the icon id it holds
  int forcePalette;      // tests: -1 as the display says, 0 or 1 forced
} gIcons = {nullptr, 0, nullptr, 0, 0, 0, 0, -1};

bool paletteDisplay() {
  if (gIcons.forcePalette >= 0)
    return gIcons.forcePalette != 0;
  HDC screen = GetDC(nullptr);
  bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, screen);
  return palette;
}

HMODULE moduleOf(SInt16 iconId) {
  return iconId >= 0 && iconId < kFirstSystemIcon ? GetModuleHandleA(nullptr) : nullptr;
}

void releaseEntry(VDRIconEntry *entry);

// --- Cache entries ----------------------------------------------------------------------------

void addToCache(VDRIconEntry *entry) {
  ++entry->references;
  entry->next = gIcons.cache;
  gIcons.cache = entry;
  if (entry->icon)
    return;
  if (++gIcons.bitmapEntries <= kMostBitmapEntries)
    return;
  // Evict the bitmap entry furthest back (after the front one).
  VDRIconEntry **victim = nullptr;
  for (VDRIconEntry **link = &gIcons.cache->next; *link; link = &(*link)->next)
    if (!(*link)->icon)
      victim = link;
  if (!victim) {
    gIcons.bitmapEntries = 1;
    return;
  }
  VDRIconEntry *old = *victim;
  *victim = old->next;
  --gIcons.bitmapEntries;
  releaseEntry(old);
}

void releaseEntry(VDRIconEntry *entry) {
  if (--entry->references > 0)
    return;
  if (entry->mask)
    DeleteObject(entry->mask);
  if (entry->colour)
    DeleteObject(entry->colour);
  MemFreePtr(entry); // a shared HICON is not destroyed
}

VDRIconEntry *findCached(SInt16 iconId, SInt16 imageId) {
  for (VDRIconEntry **link = &gIcons.cache; *link; link = &(*link)->next) {
    VDRIconEntry *e = *link;
    if (e->iconId != iconId || e->imageId != imageId)
      continue;
    *link = e->next;
    e->next = gIcons.cache;
    gIcons.cache = e;
    ++e->references;
    return e;
  }
  return nullptr;
}

// --- Group directories -----------------------------------------------------------------------

UInt16 le16(const UInt8 *p) { return UInt16(p[0] | p[1] << 8); }
UInt32 le32(const UInt8 *p) { return UInt32(p[0] | p[1] << 8 | p[2] << 16) | UInt32(p[3]) << 24; }

// The bytes of a resource of the module, or null.
const UInt8 *resourceBytes(HMODULE module, LPCSTR type, int id, DWORD *size) {
  HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(id), type) : nullptr;
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  *size = found ? SizeofResource(module, found) : 0;
  return loaded ? static_cast<const UInt8 *>(LockResource(loaded)) : nullptr;
}

} // namespace

// VDRBestIconSize: the group's entry nearest to the wanted size; false when
// the program has no such group (the wanted size then stays).
bool VDRBestIconSize(SInt16 iconId, int width, int height, int *outWidth, int *outHeight) {
  *outWidth = width;
  *outHeight = height;
  DWORD size = 0;
  const UInt8 *group = resourceBytes(moduleOf(iconId), MAKEINTRESOURCEA(14), iconId, &size);
  if (!group || size < 6)
    return false;
  int count = le16(group + 4);
  if (count == 0 || size < 6 + 14 * DWORD(count))
    return false;
  int bestW = 9999, bestH = 9999, chosen = 0;
  for (int i = 0; i < count; ++i) {
    const UInt8 *e = group + 6 + 14 * i;
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    int dw = std::abs(w - width), dh = std::abs(h - height);
    if (dw == 0 && dh == 0) {
      chosen = i;
      break;
    }
    if (dw < bestW || dh < bestH)
      chosen = i;
    bestW = std::min(bestW, dw);
    bestH = std::min(bestH, dh);
  }
  const UInt8 *e = group + 6 + 14 * chosen;
  *outWidth = e[0] ? e[0] : 256;
  *outHeight = e[1] ? e[1] : 256;
  return true;
}

// --- Reading icon images ---------------------------------------------------------------------

// VDRRepackIconMask: the AND mask of an icon image (bottom-up rows, each
// padded to 32 bits) as the rows of a monochrome bitmap (top-down, each
// padded to 16 bits). Reading the image's rows at 16-bit padding would
// garble every icon narrower than 17 pixels.
void VDRRepackIconMask(const UInt8 *mask, int width, int height, UInt8 *out) {
  size_t inRow = size_t((width + 31) / 32) * 4, outRow = size_t((width + 15) / 16) * 2;
  for (int y = 0; y < height; ++y)
    std::memcpy(out + size_t(y) * outRow, mask + size_t(height - 1 - y) * inRow, outRow);
}

namespace {

// The colour bitmap and mask of an 8-bit RT_ICON image; false for other
// depths or damaged images.
bool readImage(const UInt8 *image, DWORD size, HBITMAP *colour, HBITMAP *mask, int *outWidth,
               int *outHeight) {
  if (size < 40)
    return false;
  UInt32 headerSize = le32(image);
  int width = int(le32(image + 4)), height = int(le32(image + 8)) / 2;
  int bits = le16(image + 14);
  UInt32 used = le32(image + 32);
  if (bits != 8 || width <= 0 || width > 256 || height <= 0 || height > 256 || headerSize < 40 ||
      headerSize > size)
    return false;
  UInt32 colours = used ? std::min<UInt32>(used, 256) : 256;
  size_t colourRow = size_t(width + 3) & ~size_t(3);
  size_t maskRow = size_t((width + 31) / 32) * 4;
  size_t offset = headerSize + 4 * size_t(colours);
  if (offset + colourRow * height + maskRow * height > size)
    return false;
  // The header, as a DIB of the colour rows alone (the height halved).
  UInt8 stackInfo[40 + 4 * 256];
  std::memcpy(stackInfo, image, 40);
  stackInfo[8] = UInt8(height);
  stackInfo[9] = UInt8(height >> 8);
  stackInfo[10] = stackInfo[11] = 0;
  std::memcpy(stackInfo + 40, image + headerSize, 4 * size_t(colours));
  stackInfo[32] = UInt8(colours);
  stackInfo[33] = UInt8(colours >> 8);
  stackInfo[34] = stackInfo[35] = 0;
  stackInfo[0] = 40;
  stackInfo[1] = stackInfo[2] = stackInfo[3] = 0;
  // The colours map through the layer's palette, as the ports draw with it.
  HDC screen = GetDC(nullptr);
  HPALETTE previous = VDRSelectLayerPalette(screen);
  *colour = CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER *>(stackInfo), CBM_INIT,
                           image + offset, reinterpret_cast<BITMAPINFO *>(stackInfo), DIB_RGB_COLORS);
  if (previous)
    SelectPalette(screen, previous, FALSE);
  ReleaseDC(nullptr, screen);
  size_t outRow = size_t((width + 15) / 16) * 2;
  UInt8 stackMask[1024];
  UInt8 *packed = outRow * height <= sizeof stackMask
                      ? stackMask
                      : reinterpret_cast<UInt8 *>(AllocPtr(nullptr, int32_t(outRow * height)));
  if (packed) {
    VDRRepackIconMask(image + offset + colourRow * height, width, height, packed);
    *mask = CreateBitmap(width, height, 1, 1, packed);
    if (packed != stackMask)
      MemFreePtr(packed);
  }
  *outWidth = width;
  *outHeight = height;
  return *colour && *mask;
}

} // namespace

// --- Loading ---------------------------------------------------------------------------------------

// VDRGetIcon: a retained entry (VDRReleaseIcon drops it) or null.
VDRIconEntry *VDRGetIcon(SInt16 iconId, int width, int height) {
  HMODULE module = moduleOf(iconId);
  bool palette = module && paletteDisplay();
  SInt16 imageId = 0;
  DWORD groupSize = 0;
  if (palette) {
    const UInt8 *group = resourceBytes(module, MAKEINTRESOURCEA(14), iconId, &groupSize);
    if (!group)
      return nullptr;
    imageId = SInt16(LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group), TRUE, width, height,
                                                 LR_DEFAULTCOLOR));
    if (!imageId)
      return nullptr;
  }
  if (VDRIconEntry *cached = findCached(iconId, imageId))
    return cached;
  HICON icon = nullptr;
  HBITMAP colour = nullptr, mask = nullptr;
  int w = width, h = height;
  bool bitmaps = false;
  if (palette) {
    DWORD size = 0;
    const UInt8 *image = resourceBytes(module, MAKEINTRESOURCEA(3), imageId, &size);
    if (!image)
      return nullptr;
    bitmaps = readImage(image, size, &colour, &mask, &w, &h);
    if (!bitmaps) {
      if (colour)
        DeleteObject(colour);
      if (mask)
        DeleteObject(mask);
      colour = mask = nullptr;
    }
  }
  if (!bitmaps) {
    int bw = width, bh = height;
    (void)VDRBestIconSize(iconId, width, height, &bw, &bh);
    icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(UInt16(iconId)), IMAGE_ICON, bw,
                                         bh, LR_SHARED));
    if (!icon)
      return nullptr;
    ICONINFO info = {};
    if (GetIconInfo(icon, &info)) {
      BITMAP bm = {};
      GetObjectA(info.hbmMask, sizeof bm, &bm);
      w = bm.bmWidth;
      h = bm.bmHeight / 2;
      if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight;
      }
      if (info.hbmMask)
        DeleteObject(info.hbmMask);
      if (info.hbmColor)
        DeleteObject(info.hbmColor);
    }
  }
  auto *entry = reinterpret_cast<VDRIconEntry *>(AllocPtrClear(nullptr, int32_t(sizeof(VDRIconEntry))));
  if (!entry) {
    if (colour)
      DeleteObject(colour);
    if (mask)
      DeleteObject(mask);
    return nullptr;
  }
  *entry = VDRIconEntry{nullptr, 1, iconId, icon, mask, colour, bitmaps ? imageId : SInt16(0),
                        SInt16(w), SInt16(h)};
  addToCache(entry);
  return entry;
}

void VDRReleaseIcon(VDRIconEntry *entry) {
  if (entry)
    releaseEntry(entry);
}

// VDRPurgeIconCache: releases every entry only the cache still holds.
void VDRPurgeIconCache() {
  for (VDRIconEntry **link = &gIcons.cache; *link;) {
    VDRIconEntry *e = *link;
    if (e->references > 1) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    if (!e->icon)
      --gIcons.bitmapEntries;
    releaseEntry(e);
  }
}

void VDRIconSize(const VDRIconEntry *entry, int *width, int *height) {
  *width = entry ? entry->width : 0;
  *height = entry ? entry->height : 0;
}

void VDRTestForcePaletteDisplay(int palette) { gIcons.forcePalette = palette; }

// --- Drawing -----------------------------------------------------------------------------------------

namespace {

constexpr UInt8 kListBlends = 0x01;
constexpr UInt8 kListHoldsIcon = 0x02;

bool blendingSystem() {
  const VDRSystemVersion &v = VDRGetSystemVersion();
  return v.platformId >= VER_PLATFORM_WIN32_NT && v.majorVersion >= 5;
}

// A bitmap scaled to width x height at its own depth (1 bit for a mask).
HBITMAP scaled(HBITMAP source, int fromW, int fromH, int width, int height, bool monochrome) {
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP result = monochrome ? CreateBitmap(width, height, 1, 1, nullptr)
                              : CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, result);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, fromW, fromH, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return result;
}

// The box of the opaque (0) pixels of a mask, in target-size pixels;
// the whole mask when all of it is transparent.
RECT opaqueBox(HBITMAP mask, int maskW, int maskH, int width, int height) {
  RECT box = {0, 0, width, height};
  if (!mask || maskW <= 0 || maskH <= 0)
    return box;
  BITMAPINFO info = VDRTopDownInfo32(maskW, maskH);
  size_t bytes = size_t(maskW) * size_t(maskH) * 4;
  auto *pixels = reinterpret_cast<UInt32 *>(AllocPtr(nullptr, int32_t(bytes)));
  if (!pixels)
    return box;
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, mask, 0, UINT(maskH), pixels, &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  int left = maskW, top = maskH, right = -1, bottom = -1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < maskW; ++x)
      if ((pixels[size_t(y) * maskW + x] & 0xFFFFFF) == 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  MemFreePtr(pixels);
  if (right < 0)
    return box;
  return RECT{MulDiv(left, width, maskW), MulDiv(top, height, maskH),
              MulDiv(right + 1, width, maskW), MulDiv(bottom + 1, height, maskH)};
}

// Puts the entry into image 0 of the image list (a new image at -1);
// scaled bitmaps made for it are handed back for deletion.
void putImage(VDRIconEntry *entry, int index, int width, int height, HBITMAP *scaledColour,
              HBITMAP *scaledMask) {
  if (entry->icon) {
    ImageList_ReplaceIcon(gIcons.list, index, entry->icon);
    return;
  }
  HBITMAP colour = entry->colour, mask = entry->mask;
  if (entry->width != width || entry->height != height) {
    colour = *scaledColour = scaled(entry->colour, entry->width, entry->height, width, height, false);
    mask = *scaledMask = scaled(entry->mask, entry->width, entry->height, width, height, true);
  }
  if (index < 0)
    ImageList_Add(gIcons.list, colour, mask);
  else
    ImageList_Replace(gIcons.list, index, colour, mask);
}

} // namespace

// VDRDrawIconDC: draws an entry into a DC at rect; with centre, the opaque
// pixels are centred in the rectangle. Transform 2 blends 50 % with white,
// any other non-zero transform with black.
void VDRDrawIconDC(HDC dc, const Rect *rect, VDRIconEntry *entry, SInt16 transform, bool centre) {
  if (!dc || !rect || !entry)
    return;
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0)
    return;
  UInt8 flags = UInt8((transform && blendingSystem() ? kListBlends : 0) |
                      (entry->icon ? kListHoldsIcon : 0));
  if (gIcons.list && (gIcons.listWidth != width || gIcons.listHeight != height ||
                      gIcons.listFlags != flags)) {
    ImageList_Destroy(gIcons.list);
    gIcons.list = nullptr;
  }
  HBITMAP scaledColour = nullptr, scaledMask = nullptr;
  if (!gIcons.list) {
    HDC screen = GetDC(nullptr);
    bool eightBit = GetDeviceCaps(screen, BITSPIXEL) == 8;
    ReleaseDC(nullptr, screen);
    UINT listFlags = (flags & kListBlends) ? ILC_MASK | ILC_COLOR8 : ILC_COLORDDB | ILC_MASK;
    if (eightBit)
      listFlags |= ILC_PALETTE;
    gIcons.list = ImageList_Create(width, height, listFlags, 1, 1);
    if (!gIcons.list)
      return;
    gIcons.listWidth = width;
    gIcons.listHeight = height;
    gIcons.listFlags = flags;
    gIcons.listIconId = entry->iconId;
    putImage(entry, -1, width, height, &scaledColour, &scaledMask);
  } else if (gIcons.listIconId != entry->iconId) {
    putImage(entry, 0, width, height, &scaledColour, &scaledMask);
    gIcons.listIconId = entry->iconId;
  }
  int dx = 0, dy = 0;
  if (centre) {
    RECT box;
    if (entry->icon) {
      ICONINFO info = {};
      GetIconInfo(entry->icon, &info);
      BITMAP bm = {};
      GetObjectA(info.hbmMask, sizeof bm, &bm);
      int maskH = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      box = opaqueBox(info.hbmMask, bm.bmWidth, maskH, width, height);
      if (info.hbmMask)
        DeleteObject(info.hbmMask);
      if (info.hbmColor)
        DeleteObject(info.hbmColor);
    } else {
      box = opaqueBox(entry->mask, entry->width, entry->height, width, height);
    }
    dx = (width - (box.right - box.left)) / 2 - box.left;
    dy = (height - (box.bottom - box.top)) / 2 - box.top;
  }
  bool blend = (flags & kListBlends) != 0;
  ImageList_DrawEx(gIcons.list, 0, dc, rect->left + dx, rect->top + dy, 0, 0, CLR_NONE,
                   blend ? (transform == 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)) : CLR_NONE,
                   blend ? ILD_BLEND50 : ILD_NORMAL);
  if (scaledColour)
    DeleteObject(scaledColour);
  if (scaledMask)
    DeleteObject(scaledMask);
}

// VDRDrawIcon: into the current port, its DC prepared with clip and origin.
// A blend draws through the image list's own colours, so the layer's palette
// is selected into the port's DC again afterwards.
void VDRDrawIcon(const Rect *rect, VDRIconEntry *entry, SInt16 transform, bool centre) {
  HDC dc = VDRPreparePortDC(nullptr, true, 0);
  VDRDrawIconDC(dc, rect, entry, transform, centre);
  if (transform)
    (void)VDRSelectLayerPalette(dc);
}

// PlotIconID: resNotFound when there is no icon of that id.
OSErr PlotIconID(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                 SInt16 theResID) {
  if (!theRect)
    return kVDRParamErr;
  VDRIconEntry *entry =
      VDRGetIcon(theResID, theRect->right - theRect->left, theRect->bottom - theRect->top);
  if (!entry)
    return -192; // resNotFound
  VDRDrawIcon(theRect, entry, transform, align == 1);
  VDRReleaseIcon(entry);
  return noErr;
}
