// PlatformHelpersMac.cpp - the Mac program's Toolbox helpers: system version, ports, resources, the menu bar's menus, screens, custom controls, Apple event file references and processes.
#include "foundation/PlatformHelpers.h"

#include "carbon/AppleEvents.h"
#include "carbon/Collections.h"
#include "carbon/Gestalt.h"
#include "carbon/MacErrors.h"
#include "carbon/Menus.h"
#include "carbon/Processes.h"
#include "carbon/QuickDraw.h"

#include <cstring>

namespace {

constexpr OSType kGestaltBlueBox = 0x62626F78;     // 'bbox': the Classic environment
constexpr OSType kSizeResource = 0x53495A45;       // 'SIZE'
constexpr OSType kFinderSignature = 0x4D414353;    // 'MACS'
constexpr OSType kFinderType = 0x464E4452;         // 'FNDR'
constexpr OSType kApplicationType = 0x4150504C;    // 'APPL'
constexpr SInt16 kStandardColorTable = 33;
constexpr UInt32 kCustomControlsVersion = 0x0850;  // Mac OS 8.5

// Filled once by GetMacOSVersion. The other two fields mean something only while known is true,
// because a version of 0 is also a valid cached answer.
struct VersionCache {
  bool known;       // the version has been read
  UInt32 version;   // Gestalt 'sysv'
  Boolean isClassic; // running in the Classic environment
};
VersionCache gVersion = {false, 0, false};

// The menu bar's menus, read from a copy of the menu list.
struct BarMenus {
  Handle list = GetMenuBar();
  BarMenus() = default;
  BarMenus(const BarMenus &) = delete;
  BarMenus &operator=(const BarMenus &) = delete;
  // Releases only the copied list. A MenuRef taken from it belongs to the live menu bar and
  // outlives this object, which lets GetIndexedMenu return one from a temporary.
  ~BarMenus() {
    if (list)
      (void)DisposeMenuBar(list);
  }
  SInt16 count() const {
    if (!list || !*list)
      return 0;
    auto *header = reinterpret_cast<const MenuBarHeader *>(*list);
    // lastMenu is a byte offset, not an index: it equals the size of all the records after the
    // header, so three menus give 3 * sizeof(MenuBarMenu) and the division answers 3.
    return SInt16(header->lastMenu / sizeof(MenuBarMenu));
  }
  MenuRef menu(SInt16 index) const {
    // The range check also covers a missing list, since count() is then 0 and every index fails.
    if (index < 0 || index >= count())
      return nullptr;
    auto *menus = reinterpret_cast<const MenuBarMenu *>(*list + sizeof(MenuBarHeader));
    return menus[index].menu;
  }
};

// Restores the current port and its clip at scope exit.
class PortClipGuard {
public:
  // The clip belongs to the port, so the window's port must be current before GetClip saves it.
  // The destructor undoes this in reverse: clip first, while that port is still current, then the
  // caller's port.
  explicit PortClipGuard(WindowRef window) {
    GetPort(&port_);
    SetPortWindowPort(window);
    clip_ = NewRgn();
    if (clip_)
      GetClip(clip_);
  }
  PortClipGuard(const PortClipGuard &) = delete;
  PortClipGuard &operator=(const PortClipGuard &) = delete;
  ~PortClipGuard() {
    if (clip_) {
      SetClip(clip_);
      DisposeRgn(clip_);
    }
    SetPort(port_);
  }

private:
  GrafPtr port_ = nullptr;
  RgnHandle clip_ = nullptr;
};

// Makes the application's resource file current for its lifetime (before
// Mac OS X a control definition may come from the current file only).
class AppResFileGuard {
public:
  AppResFileGuard() : saved_(CurResFile()) {
    // Finds the application's file through its own 'SIZE' resource -1. The lookup runs on first
    // use only and its answer is kept; without that resource it is -1 and the current file stays
    // as it was.
    static const ResFileRefNum kAppFile = [] {
      Handle size = GetResource(kSizeResource, -1);
      return size ? HomeResFile(size) : ResFileRefNum(-1);
    }();
    if (kAppFile >= 0)
      UseResFile(kAppFile);
  }
  AppResFileGuard(const AppResFileGuard &) = delete;
  AppResFileGuard &operator=(const AppResFileGuard &) = delete;
  ~AppResFileGuard() { UseResFile(saved_); }

private:
  ResFileRefNum saved_;
};

// Packs the control's initial state into a new collection that the caller must dispose of. It is
// all or nothing: if one item cannot be added, the collection is released and null returned.
Collection customControlData(ConstStr255Param title, Boolean visible, SInt16 value,
                             SInt16 minimum, SInt16 maximum, SRefCon refCon) {
  Collection data = NewCollection();
  if (!data)
    return nullptr;
  static const unsigned char kNoTitle[1] = {0};
  ConstStr255Param text = title ? title : kNoTitle;
  // The collection items carry 32-bit numbers, so the 16-bit arguments are widened first and each
  // item's size is taken from the wide copy.
  SInt32 value32 = value, min32 = minimum, max32 = maximum;
  struct Item {
    CollectionTag tag;
    SInt32 size;
    const void *data;
  } items[] = {
      {kControlCollectionTagTitle, SInt32(text[0] + 1), text},
      {kControlCollectionTagVisibility, sizeof visible, &visible},
      {kControlCollectionTagValue, sizeof value32, &value32},
      {kControlCollectionTagMinimum, sizeof min32, &min32},
      {kControlCollectionTagMaximum, sizeof max32, &max32},
      {kControlCollectionTagRefCon, sizeof refCon, &refCon},
  };
  for (const Item &item : items) {
    if (AddCollectionItem(data, item.tag, 0, item.size, item.data) != noErr) {
      DisposeCollection(data);
      return nullptr;
    }
  }
  return data;
}

ControlRef createCustomControl(WindowRef window, const Rect *bounds, const ControlDefSpec *def,
                               Collection data) {
  ControlRef control = nullptr;
  if (CreateCustomControl(window, bounds, def, data, &control) != noErr)
    return nullptr;
  return control;
}

} // namespace

OSErr GetMacOSVersion(UInt32 *version, Boolean *isClassic) {
  if (!gVersion.known) {
    SInt32 sysv = 0;
    OSErr err = Gestalt(gestaltSystemVersion, &sysv);
    // A missing selector is a lasting answer and is cached as version 0. Other errors return
    // before known is set, so the next call asks Gestalt again.
    if (err != noErr && err != gestaltUndefSelectorErr)
      return err;
    gVersion.version = err == noErr ? UInt32(sysv) : 0;
    SInt32 blueBox = 0;
    // The version test comes first, so 'bbox' is asked for only below 0x1000: 0x0922 goes on to
    // test bit 0, while 0x1040 gives false at once.
    gVersion.isClassic = gVersion.version < 0x1000 && Gestalt(kGestaltBlueBox, &blueBox) == noErr &&
                         (blueBox & 1) != 0;
    gVersion.known = true;
  }
  if (version)
    *version = gVersion.version;
  if (isClassic)
    *isClassic = gVersion.isClassic;
  return noErr;
}

void ForgetMacOSVersion() { gVersion = {false, 0, false}; }

void GetPortOrigin(CGrafPtr port, Point32 *origin) {
  Rect bounds = {0, 0, 0, 0};
  GetPortBounds(port, &bounds);
  *origin = {bounds.top, bounds.left};
}

void DisposePixMapExceptTable(PixMapHandle pixMap) {
  if (!pixMap)
    return;
  // DisposePixMap also disposes of the table in pmTable. Putting a fresh one there first makes
  // that the table destroyed, and the shared one survives for its other users.
  if (*pixMap)
    (*pixMap)->pmTable = GetCTable(kStandardColorTable); // the shared table stays
  DisposePixMap(pixMap);
}

Handle GetLoadedResource(ResType type, ResID id) {
  Handle h = GetResource(type, id);
  // Purging empties the master pointer but leaves the handle valid, so LoadResource refills the
  // same handle. It stays purgeable if it was before, so callers should not assume the data remain
  // for ever.
  if (h && !*h)
    LoadResource(h);
  return h && *h ? h : nullptr;
}

SInt16 CountBarMenus() { return BarMenus().count(); }

MenuRef GetIndexedMenu(SInt16 index) { return BarMenus().menu(index); }

void GetMainScreenBounds(Boolean full, Rect *rect) {
  *rect = {0, 0, 0, 0};
  GDHandle device = GetMainDevice();
  if (!device || !*device)
    return;
  *rect = (*device)->gdRect;
  if (!full)
    rect->top = SInt16(rect->top + GetMBarHeight());
}

SInt16 GetMainScreenDepth() {
  GDHandle device = GetMainDevice();
  // Each handle on the way to the pixel map is checked before it is followed. The 0 returned on
  // failure makes IsMainScreenColor answer false.
  if (!device || !*device || !(*device)->gdPMap || !*(*device)->gdPMap)
    return 0;
  return (*(*device)->gdPMap)->pixelSize;
}

Boolean IsMainScreenColor() { return GetMainScreenDepth() > 3; }

ControlRef NewCustomControl(WindowRef window, const Rect *bounds, ConstStr255Param title,
                            Boolean visible, SInt16 value, SInt16 minimum, SInt16 maximum,
                            SRefCon refCon, ControlDefUPP defProc) {
  UInt32 version = 0;
  // A system whose version selector is missing reports 0 and is therefore turned away here too.
  if (GetMacOSVersion(&version, nullptr) != noErr || version < kCustomControlsVersion)
    return nullptr;
  Collection data = customControlData(title, visible, value, minimum, maximum, refCon);
  if (!data)
    return nullptr;
  ControlDefSpec def = {};
  def.defType = kControlDefProcPtr;
  def.u.defProc = defProc;
  ControlRef control = nullptr;
  {
    // The inner block bounds the guards: the port and clip come back first, then the resource
    // file, all before the collection is disposed of.
    AppResFileGuard resFile; // before 10.0 only; harmless after
    if (visible) {
      control = createCustomControl(window, bounds, &def, data);
    } else {
      // Made with an empty clip, so that it draws nothing, then hidden.
      PortClipGuard port(window);
      if (RgnHandle empty = NewRgn()) {
        // SetClip copies the region into the port, so the empty one can be released straight away.
        SetClip(empty);
        DisposeRgn(empty);
      }
      control = createCustomControl(window, bounds, &def, data);
      if (control)
        (void)SetControlVisibility(control, false, false);
    }
  }
  // Reached whether or not the control was made, so the collection is released on both outcomes.
  DisposeCollection(data);
  return control;
}

FSRef *ExtractFSRefFromAEDesc(const AEDesc *desc, FSRef *ref) {
  // ref must not be null: it is cleared before the descriptor is looked at.
  std::memset(ref, 0, sizeof *ref);
  if (!desc)
    return nullptr;
  if (desc->descriptorType == typeFSRef)
    return AEGetDescData(desc, ref, sizeof *ref) == noErr ? ref : nullptr;
  AEDesc coerced;
  AEInitializeDesc(&coerced);
  if (AECoerceDesc(desc, typeFSRef, &coerced) != noErr)
    return nullptr;
  // The error is kept aside so that the coerced copy is disposed of on success and failure alike.
  OSErr err = AEGetDescData(&coerced, ref, sizeof *ref);
  (void)AEDisposeDesc(&coerced);
  if (err != noErr) {
    std::memset(ref, 0, sizeof *ref);
    return nullptr;
  }
  return ref;
}

OSErr GetProcessWithSignature(OSType creator, ProcessInfoRec *info) {
  UInt32 wantedType = creator == kFinderSignature ? kFinderType : kApplicationType;
  // Starting from kNoProcess makes the first GetNextProcess call return the first process in the
  // list.
  ProcessSerialNumber psn = {0, kNoProcess};
  OSErr err;
  while ((err = GetNextProcess(&psn)) == noErr) {
    // Cleared on every pass, so nothing of a rejected process remains and the name and file
    // pointers are null when GetProcessInformation reads the record.
    std::memset(info, 0, sizeof *info);
    info->processInfoLength = sizeof *info; // no name or file buffers
    // A process whose information cannot be read is passed over and does not end the walk; only an
    // error from GetNextProcess, including the one at the end of the list, does.
    if (GetProcessInformation(&psn, info) == noErr && info->processSignature == creator &&
        info->processType == wantedType)
      return noErr;
  }
  std::memset(info, 0, sizeof *info);
  return err;
}
