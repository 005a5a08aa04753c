// Scrap.cpp - the Scrap Manager over the Windows clipboard.
//
// Flavours map to clipboard formats ('TEXT' CF_TEXT, 'PICT' CF_ENHMETAFILE,
// 'DIBM' CF_DIB); a ScrapRef is the clipboard's sequence number, so it
// stays the same while the clipboard holds what this program put there and
// changes when another program replaces it. Every call opens and closes the
// clipboard itself; opens nest, and a clipboard that another program holds
// open is retried a few times before its error is answered.
//
// Divisions: the owner window; opening and the sequence number; flavours;
// the Scrap Manager calls.
#include "carbon/Scrap.h"

#include "carbon/core/CarbonCore.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr ScrapFlavorType kFlavorDIB = 0x4449424D; // 'DIBM'
constexpr int kOpenAttempts = 6;
constexpr DWORD kOpenRetryMs = 16 * 1000 / 60; // 16 ticks

struct ClipboardState {
  int nesting;             // opens of the clipboard still outstanding
  HWND owner;              // the window that owns what this program puts there
  bool sequenceLooked;     // whether the system's sequence call was looked up
  DWORD(WINAPI *sequenceProc)(); // GetClipboardSequenceNumber, or null
  UINT sequenceFormat;     // "VDR_SEQ#", registered when the system has no sequence call
  UInt32 sequenceCounter;  // the last private sequence number
} gClip = {0, nullptr, false, nullptr, 0, 1};

// --- The owner window ----------------------------------------------------------------

// The clipboard belongs to a window of this program: EmptyClipboard makes
// the opening window the owner, and without one SetClipboardData fails.
// That is the main frame window; before it exists (and in tests without
// one) a hidden message-only window of the layer's own.
HWND ownerWindow() {
  if (HWND frame = VDRGetFrameWindow())
    return frame;
  if (gClip.owner && IsWindow(gClip.owner))
    return gClip.owner;
  gClip.owner = CreateWindowExA(0, "STATIC", "VDRClipboardOwner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, VDRGetInstance(), nullptr);
  return gClip.owner;
}

// Closes on every exit a clipboard that it opened.
class ClipboardGuard {
public:
  ClipboardGuard() : status_(VDROpenClipboard()) {}
  ~ClipboardGuard() {
    if (status_ == noErr)
      (void)VDRCloseClipboard();
  }
  ClipboardGuard(const ClipboardGuard &) = delete;
  ClipboardGuard &operator=(const ClipboardGuard &) = delete;
  OSStatus status() const { return status_; }

private:
  OSStatus status_;
};

// Locks a global memory block for as long as it lives.
class GlobalLockGuard {
public:
  explicit GlobalLockGuard(HGLOBAL block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
  ~GlobalLockGuard() {
    if (data_)
      GlobalUnlock(block_);
  }
  GlobalLockGuard(const GlobalLockGuard &) = delete;
  GlobalLockGuard &operator=(const GlobalLockGuard &) = delete;
  const UInt8 *bytes() const { return static_cast<const UInt8 *>(data_); }
  UInt8 *writable() const { return static_cast<UInt8 *>(data_); }
  size_t size() const { return data_ ? GlobalSize(block_) : 0; }

private:
  HGLOBAL block_;
  void *data_;
};

// --- Flavours ----------------------------------------------------------------------------

// A flavour's datum on the open clipboard: its format's data and the size
// the scrap reports.
struct ClipDatum {
  UINT format; // clipboard format, 0 for an unlisted flavour
  HANDLE data; // the clipboard's data handle
  Size size;   // bytes the scrap reports
};

// The length of the text of a CF_TEXT block: up to its 0 byte, and never
// beyond the block, since another program's text may lack the 0.
Size textLength(HGLOBAL block) {
  GlobalLockGuard lock(block);
  if (!lock.bytes())
    return -1;
  const UInt8 *end = std::find(lock.bytes(), lock.bytes() + lock.size(), UInt8(0));
  return Size(end - lock.bytes());
}

// Looks a flavour up on the open clipboard: kVDRScrapNoFlavor for an
// unlisted flavour or an absent format, kVDRScrapUnreadable when the data
// cannot be had.
OSStatus findDatum(ScrapFlavorType flavor, ClipDatum *datum) {
  *datum = {VDRFlavorToClipboardFormat(flavor), nullptr, 0};
  if (!datum->format || !IsClipboardFormatAvailable(datum->format))
    return kVDRScrapNoFlavor;
  datum->data = GetClipboardData(datum->format);
  if (!datum->data)
    return kVDRScrapUnreadable;
  switch (datum->format) {
  case CF_TEXT:
    datum->size = textLength(datum->data);
    break;
  case CF_ENHMETAFILE:
    datum->size = Size(sizeof(HENHMETAFILE));
    break;
  default:
    datum->size = Size(GlobalSize(datum->data));
    break;
  }
  return datum->size < 0 ? kVDRScrapUnreadable : noErr;
}

// Opens the clipboard (open holds it until the caller is done) and looks a
// listed flavour up there; an unlisted flavour is refused before opening.
OSStatus openDatum(ScrapFlavorType flavor, std::optional<ClipboardGuard> &open, ClipDatum *datum) {
  if (!VDRFlavorToClipboardFormat(flavor))
    return kVDRScrapNoFlavor;
  open.emplace();
  if (open->status() != noErr)
    return open->status();
  return findDatum(flavor, datum);
}

// A movable, shareable global block of size zero-filled bytes, the first
// count taken from data; null when it cannot be had.
HGLOBAL newClipBlock(size_t size, const void *data, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, std::max<size_t>(size, 1));
  if (!block)
    return nullptr;
  GlobalLockGuard lock(block);
  if (!lock.writable()) {
    GlobalFree(block);
    return nullptr;
  }
  if (data && count)
    std::memcpy(lock.writable(), data, count);
  return block;
}

// Hands data to the clipboard, which then owns it; a refused datum is
// released (a metafile deleted, a global block freed).
OSStatus setClipData(UINT format, HANDLE data) {
  if (!data)
    return OSStatus(GetLastError());
  if (SetClipboardData(format, data))
    return noErr;
  OSStatus err = OSStatus(GetLastError());
  if (format == CF_ENHMETAFILE)
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  else
    GlobalFree(data);
  return err ? err : kVDRScrapUnreadable;
}

ScrapRef scrapOf(UInt32 sequence) { return reinterpret_cast<ScrapRef>(uintptr_t(sequence)); }

} // namespace

// --- Opening and the sequence number ------------------------------------------------

// VDRFlavorToClipboardFormat: 0 for a flavour that has no clipboard format.
UINT VDRFlavorToClipboardFormat(ScrapFlavorType flavor) {
  switch (flavor) {
  case kScrapFlavorTypeText:
    return CF_TEXT;
  case kScrapFlavorTypePicture:
    return CF_ENHMETAFILE;
  case kFlavorDIB:
    return CF_DIB;
  default:
    return 0;
  }
}

// VDROpenClipboard: another program may hold the clipboard for a moment.
OSStatus VDROpenClipboard() {
  if (gClip.nesting > 0) {
    ++gClip.nesting;
    return noErr;
  }
  DWORD err = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (OpenClipboard(ownerWindow())) {
      gClip.nesting = 1;
      return noErr;
    }
    err = GetLastError();
    Sleep(kOpenRetryMs);
  }
  return err ? OSStatus(err) : OSStatus(ERROR_ACCESS_DENIED);
}

OSStatus VDRCloseClipboard() {
  if (gClip.nesting <= 0)
    return kVDRClipboardNotOpen;
  if (--gClip.nesting > 0)
    return noErr;
  return CloseClipboard() ? noErr : OSStatus(GetLastError());
}

// VDRGetClipboardSequence: without the system's sequence call, a private
// format carries this program's number while the clipboard holds its data.
UInt32 VDRGetClipboardSequence() {
  if (!gClip.sequenceLooked) {
    gClip.sequenceLooked = true;
    if (HMODULE user = LoadLibraryA("User32.dll"))
      gClip.sequenceProc = reinterpret_cast<DWORD(WINAPI *)()>(
          reinterpret_cast<void *>(GetProcAddress(user, "GetClipboardSequenceNumber")));
  }
  if (gClip.sequenceProc)
    return UInt32(gClip.sequenceProc());
  if (!gClip.sequenceFormat)
    gClip.sequenceFormat = RegisterClipboardFormatA("VDR_SEQ#");
  UInt32 number = gClip.sequenceCounter + 1;
  if (HANDLE stored = GetClipboardData(gClip.sequenceFormat)) {
    GlobalLockGuard lock(stored);
    if (lock.size() >= 4)
      number = UInt32(lock.bytes()[0]) | UInt32(lock.bytes()[1]) << 8 |
               UInt32(lock.bytes()[2]) << 16 | UInt32(lock.bytes()[3]) << 24;
  } else {
    const UInt8 bytes[4] = {UInt8(number), UInt8(number >> 8), UInt8(number >> 16),
                            UInt8(number >> 24)};
    (void)setClipData(gClip.sequenceFormat, newClipBlock(4, bytes, 4));
  }
  gClip.sequenceCounter = number;
  return number;
}

// --- The Scrap Manager calls ----------------------------------------------------------

// GetCurrentScrap: the scrap is the clipboard's sequence number (0 when the
// clipboard cannot be opened).
OSStatus GetCurrentScrap(ScrapRef *scrap) {
  if (scrap)
    *scrap = nullptr;
  ClipboardGuard open;
  if (open.status() != noErr)
    return open.status();
  UInt32 sequence = VDRGetClipboardSequence();
  if (scrap)
    *scrap = scrapOf(sequence);
  return noErr;
}

// ClearCurrentScrap: the sequence is taken again after emptying, so that a
// private sequence number is on the emptied clipboard.
OSStatus ClearCurrentScrap() {
  ClipboardGuard open;
  if (open.status() != noErr)
    return open.status();
  (void)VDRGetClipboardSequence();
  if (!EmptyClipboard())
    return OSStatus(GetLastError());
  (void)VDRGetClipboardSequence();
  return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef, ScrapFlavorType flavorType, Size *byteCount) {
  if (byteCount)
    *byteCount = 0;
  std::optional<ClipboardGuard> open;
  ClipDatum datum;
  if (OSStatus err = openDatum(flavorType, open, &datum); err != noErr)
    return err;
  if (byteCount)
    *byteCount = datum.size;
  return noErr;
}

// GetScrapFlavorData: text is copied without its 0 byte, as much as the
// buffer holds; a picture is a copy of the clipboard's metafile that the
// caller owns; a bitmap needs room for the whole block.
OSStatus GetScrapFlavorData(ScrapRef, ScrapFlavorType flavorType, Size *byteCount,
                            void *destination) {
  if (!byteCount)
    return kVDRParamErr;
  Size room = std::max<Size>(*byteCount, 0);
  *byteCount = 0;
  std::optional<ClipboardGuard> open;
  ClipDatum datum;
  if (OSStatus err = openDatum(flavorType, open, &datum); err != noErr)
    return err;
  switch (datum.format) {
  case CF_TEXT: {
    GlobalLockGuard lock(datum.data);
    if (destination && lock.bytes())
      std::memcpy(destination, lock.bytes(), size_t(std::min(room, datum.size)));
    *byteCount = datum.size;
    return noErr;
  }
  case CF_ENHMETAFILE: {
    if (destination)
      std::memset(destination, 0, size_t(room));
    *byteCount = datum.size;
    HENHMETAFILE copy = CopyEnhMetaFileA(static_cast<HENHMETAFILE>(datum.data), nullptr);
    if (!copy)
      return OSStatus(GetLastError());
    if (!destination || room < datum.size) {
      DeleteEnhMetaFile(copy); // the caller could not take it
      return errDataSizeMismatch;
    }
    std::memcpy(destination, &copy, sizeof copy);
    return noErr;
  }
  default: {
    *byteCount = datum.size;
    if (!destination || room < datum.size)
      return errDataSizeMismatch;
    GlobalLockGuard lock(datum.data);
    if (!lock.bytes())
      return kVDRScrapUnreadable;
    std::memcpy(destination, lock.bytes(), size_t(datum.size));
    return noErr;
  }
  }
}

// PutScrapFlavor: the clipboard is not emptied here (callers clear it first
// with ClearCurrentScrap). Text goes on the clipboard with a 0 byte after it.
OSStatus PutScrapFlavor(ScrapRef, ScrapFlavorType flavorType, ScrapFlavorFlags, Size flavorSize,
                        const void *flavorData) {
  UINT format = VDRFlavorToClipboardFormat(flavorType);
  if (!format || flavorSize < 0 || (flavorSize > 0 && !flavorData))
    return kVDRScrapUnreadable;
  if (format == CF_ENHMETAFILE && size_t(flavorSize) < sizeof(HENHMETAFILE))
    return kVDRScrapUnreadable;
  ClipboardGuard open;
  if (open.status() != noErr)
    return open.status();
  if (format == CF_ENHMETAFILE) {
    HENHMETAFILE picture;
    std::memcpy(&picture, flavorData, sizeof picture);
    return setClipData(CF_ENHMETAFILE, CopyEnhMetaFileA(picture, nullptr));
  }
  size_t bytes = size_t(flavorSize) + (format == CF_TEXT ? 1 : 0);
  return setClipData(format, newClipBlock(bytes, flavorData, size_t(flavorSize)));
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType,
                             ScrapFlavorFlags *flavorFlags) {
  if (flavorFlags)
    *flavorFlags = kScrapFlavorMaskNone;
  Size size = 0;
  return GetScrapFlavorSize(scrap, flavorType, &size);
}

// GetScrapFlavorCount: the listed flavours whose formats are on the clipboard.
OSStatus GetScrapFlavorCount(ScrapRef, UInt32 *infoCount) {
  if (infoCount)
    *infoCount = 0;
  ClipboardGuard open;
  if (open.status() != noErr)
    return open.status();
  static const ScrapFlavorType kListed[] = {kScrapFlavorTypeText, kScrapFlavorTypePicture,
                                            kFlavorDIB};
  UInt32 count = 0;
  for (ScrapFlavorType flavor : kListed)
    if (IsClipboardFormatAvailable(VDRFlavorToClipboardFormat(flavor)))
      ++count;
  if (infoCount)
    *infoCount = count;
  return noErr;
}
