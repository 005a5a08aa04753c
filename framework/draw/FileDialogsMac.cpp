// FileDialogsMac.cpp - the open and save dialogs over Navigation Services (the Mac program).
//
// Each call prepares the options the same way (application-modal, the
// program's name, the title without a trailing ":"), runs the dialog with
// MacNavEventHook, which moves it to the start folder and remembers the
// folder the user last looked at, and turns the reply into FileSpecs.
#include "framework/draw/FileDialogs.h"

#include "framework/window/Cursor.h"
#include "framework/window/Framework.h"

#include "foundation/FileSystemMac.h"

#include "carbon/Appearance.h"
#include "carbon/MacErrors.h"
#include "carbon/Navigation.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs the system's open, choose-folder and save dialogs for one caller at a time. An entry
// function fills a DialogState and the creation options, hands the state to Navigation Services as
// callback data, and reads it back once the dialog has closed. The state's location travels both
// ways: it goes in as the start folder and comes out as the folder last visited. The client's
// popup and filter live in globals that serve a single dialog and are cleared afterwards, so a
// client has to install them again before the next call.
constexpr OSType kApplicationType = 0x4150504C; // 'APPL'
constexpr OSType kAnyCreator = 0x2A2A2A2A;      // '****'
constexpr OSStatus kCancelled = -128;

// The filter's view of the open dialog: its types and whether the client
// or the application filter decides.
struct FilterData {
  const OSType *types; // the allowed types
  int count;           // 0: every type
  bool applications;   // the application filter
};

// The state of one dialog.
struct DialogState {
  int16_t flags;           // kVXAskStartAtSpec, kVXAskMultipleFiles, kVXAskSelectLocation
  uint8_t saveDialog;      // a put-file dialog
  uint8_t confirmed;       // the last user action was not a cancel
  uint8_t selectionPending; // the start selection is shown at the next event
  Directory location;      // the start folder, then the one the user last looked at
  const FilterData *filter; // what the item filter of an open dialog allows
};

// Packs four bytes with the first one highest, so "APPL" gives 0x4150504C. The uint8_t casts stop
// characters above 0x7F from sign-extending over the other bytes. Four readable bytes are
// required, since no terminator is looked for.
OSType codeAt(const char *text) {
  return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 |
         OSType(uint8_t(text[2])) << 8 | OSType(uint8_t(text[3]));
}

// Accepts short or null text by padding with spaces on the right: "PDF" becomes 0x50444620, and a
// null pointer becomes four spaces. Characters after the fourth are ignored.
OSType codeOf(const char *text) {
  char padded[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; text && i < 4 && text[i]; ++i)
    padded[i] = text[i];
  return codeAt(padded);
}

// The codes of a type list: length / 4 of them, at most 16.
int parseTypes(const char *typeList, OSType *codes) {
  // A null list yields no codes. Trailing characters that do not fill a group of four are dropped,
  // so "TEXTPICTab" (length 10) gives two codes. The codes array needs room for kVXMaxDialogTypes
  // entries.
  size_t length = typeList ? std::strlen(typeList) : 0;
  int count = int(std::min<size_t>(length / 4, kVXMaxDialogTypes));
  for (int i = 0; i < count; ++i)
    codes[i] = codeAt(typeList + 4 * i);
  return count;
}

// The caller owns the returned string and has to release it, either directly or by storing it in
// options that go through releaseOptions. The result is null when the string cannot be created.
CFStringRef macRoman(const char *text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

// Gives up one reference for each field that is set, so only strings and arrays the options own
// may be stored there. Fields are set to null after release, which makes a second call harmless.
void releaseOptions(NavDialogCreationOptions &options) {
  for (CFStringRef *s : {&options.clientName, &options.windowTitle, &options.actionButtonLabel,
                         &options.saveFileName})
    if (*s) {
      CFRelease(*s);
      *s = nullptr;
    }
  if (options.popupExtension) {
    CFRelease(options.popupExtension);
    options.popupExtension = nullptr;
  }
}

// Answers true only for a directory that is valid, is found on disk and is a folder; a file at
// that place does not count.
bool folderExists(const Directory &dir) {
  if (IsDirectoryInvalid(&dir))
    return false;
  bool isFolder = false;
  return FSObjectExists(&dir, nullptr, nullptr, &isFolder) && isFolder;
}

// The common preparation of every dialog.
void prepNavigationServices(NavDialogCreationOptions &options, DialogState &state,
                            const char *title, const char *actionLabel, const FileSpec *start) {
  (void)NavGetDefaultDialogCreationOptions(&options);
  options.modality = kWindowModalityAppModal;
  options.clientName = macRoman(_vx.appName);
  NavDialogOptionFlags flags = options.optionFlags;
  flags |= kNavDontAutoTranslate | kNavDontAddTranslateItems;
  // Multiple selection is cleared here with the other defaults and set again below when the caller
  // asked for it, so the clearing has to come first.
  flags &= ~(kNavAllFilesInPopup | kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
  if (!gClientPopupItems || gClientPopupCount <= 0)
    flags |= kNavNoTypePopup;
  else
    flags &= ~kNavNoTypePopup;
  if (state.flags & kVXAskMultipleFiles)
    flags |= kNavAllowMultipleFiles;
  options.optionFlags = flags;
  // The client's popup: the labels of its first 16 entries.
  if (gClientPopupItems && gClientPopupCount > 0) {
    // Labels are built in table order and a null label becomes an empty string, so the position of
    // a label in the popup is also its index in gClientPopupItems. startDialog and popupChosen
    // depend on that match.
    CFStringRef labels[kVXMaxPopupItems];
    CFIndex count = std::min<CFIndex>(gClientPopupCount, kVXMaxPopupItems);
    for (CFIndex k = 0; k < count; ++k)
      labels[k] = macRoman(gClientPopupItems[k].label ? gClientPopupItems[k].label : "");
    options.popupExtension =
        CFArrayCreate(nullptr, reinterpret_cast<const void **>(labels), count, &kCFTypeArrayCallBacks);
    // The array retains its labels through kCFTypeArrayCallBacks, so the references created here
    // are released and the array alone keeps the strings alive.
    for (CFIndex k = 0; k < count; ++k)
      if (labels[k])
        CFRelease(labels[k]);
  }
  if (title && *title) {
    // Works on a copy because the title belongs to the caller. At most 255 bytes are kept, and
    // just one trailing colon is removed: "Open:" becomes "Open".
    char text[256];
    std::strncpy(text, title, sizeof text - 1);
    text[sizeof text - 1] = 0;
    size_t length = std::strlen(text);
    if (length && text[length - 1] == ':')
      text[length - 1] = 0;
    options.windowTitle = macRoman(text);
  }
  if (actionLabel && *actionLabel)
    options.actionButtonLabel = macRoman(actionLabel);
  // The start folder is taken over only if it was asked for and still exists. Otherwise the flag
  // is dropped as well, so that startDialog does not send the dialog to the zeroed location.
  std::memset(&state.location, 0, sizeof state.location);
  if ((state.flags & kVXAskStartAtSpec) && start && folderExists(start->directory))
    state.location = start->directory;
  else
    state.flags &= ~kVXAskStartAtSpec;
}

// The descriptor holds its own copy of the reference and is disposed here. A failure leaves the
// dialog where it was, since the start folder is only a convenience.
void setLocation(NavDialogRef dialog, const FSRef &ref) {
  AEDesc desc = {typeNull, nullptr};
  if (AECreateDesc(typeFSRef, &ref, sizeof ref, &desc) != noErr)
    return;
  (void)NavCustomControl(dialog, kNavCtlSetLocation, &desc);
  AEDisposeDesc(&desc);
}

// Runs once the dialog exists, because the custom controls used here need its context. It selects
// the client's initial popup entry, then moves to the start folder.
void startDialog(NavCBRecPtr parms, DialogState &state) {
  if (gClientPopupItems && gClientInitialPopupItem != kVXNoPopupItem &&
      gClientInitialPopupItem < gClientPopupCount) {
    NavMenuItemSpec item = {};
    // The client's index travels in menuType, and popupChosen reads an index from the same field.
    item.menuType = OSType(gClientInitialPopupItem);
    (void)NavCustomControl(parms->context, kNavCtlSelectCustomType, &item);
  }
  if (state.flags & kVXAskStartAtSpec) {
    FSRef location;
    std::memcpy(&location, state.location.ref, sizeof location);
    FileSpec parent;
    bool isFolder = false;
    // When a location is to be selected, the dialog opens the parent and highlights the folder in
    // it: for a start folder Docs inside Work, it shows Work with Docs selected. A folder without
    // a usable name or parent is opened directly instead.
    if ((state.flags & kVXAskSelectLocation) && FSRefToFileSpec(&location, &parent, &isFolder) == noErr &&
        parent.name[0] && !IsDirectoryInvalid(&parent.directory)) {
      (void)SetThemeCursor(kThemeWatchCursor);
      FSRef parentRef;
      std::memcpy(&parentRef, parent.directory.ref, sizeof parentRef);
      setLocation(parms->context, parentRef);
      // The selection control takes a list of references, so even this single folder is wrapped in
      // an AEDescList.
      AEDescList selection = {typeNull, nullptr};
      if (AECreateList(nullptr, 0, false, &selection) == noErr) {
        (void)AEPutPtr(&selection, 0, typeFSRef, &location, sizeof location);
        (void)NavCustomControl(parms->context, kNavCtlSetSelection, &selection);
        AEDisposeDesc(&selection);
      }
      // The request is kept for the first kNavCBEvent, where MacNavEventHook shows the selection,
      // redraws the browser and clears the mark so that it happens once.
      state.selectionPending = 1;
    } else {
      setLocation(parms->context, location);
    }
  }
  VXSetCursor(0);
}

// Passes a popup choice to the client's handler, which in a save dialog may also change the file
// name and the selected part of it.
void popupChosen(NavCBRecPtr parms, DialogState &state) {
  auto *item = static_cast<NavMenuItemSpec *>(parms->eventData.eventDataParms.param);
  if (!item || !gClientPopupHandler || !gClientPopupItems)
    return;
  int32_t index = int32_t(item->menuType);
  // The index comes from the menu item, so it is checked against the client's table before it is
  // used to read an entry.
  if (index < 0 || index >= gClientPopupCount)
    return;
  int32_t value = gClientPopupItems[index].value;
  // An open dialog has no file name to edit, so the handler gets null for both name and range, and
  // its answer is ignored.
  if (!state.saveDialog) {
    (void)gClientPopupHandler(int16_t(index), value, nullptr, nullptr, gClientPopupReference);
    return;
  }
  // The handler edits this 256-byte buffer in place. The string from NavDialogGetSaveFileName is
  // borrowed and therefore not released, unlike the one created for the changed name.
  char name[256] = {};
  if (CFStringRef current = NavDialogGetSaveFileName(parms->context))
    (void)CFStringGetCString(current, name, sizeof name, kCFStringEncodingMacRoman);
  // Starts as an impossible range, so a handler that leaves it alone causes no selection. For
  // "Memo.txt", a range of {0, 4} selects "Memo". It is applied after the new name is set, because
  // it refers to that name.
  int16_t range[2] = {-1, -1};
  // A false answer leaves both the name and the selection in the dialog untouched.
  if (!gClientPopupHandler(int16_t(index), value, name, range, gClientPopupReference))
    return;
  if (CFStringRef changed = macRoman(name)) {
    (void)NavDialogSetSaveFileName(parms->context, changed);
    CFRelease(changed);
  }
  if (range[0] >= 0 && range[1] >= range[0])
    (void)NavCustomControl(parms->context, kNavCtlSelectEditFileName, range);
}

// Called at each user action, cancel included, while the dialog can still tell its current folder.
// The entry functions read the location after the dialog has finished.
void rememberLocation(NavCBRecPtr parms, DialogState &state) {
  state.confirmed = parms->userAction != kNavUserActionCancel;
  // The old folder is wiped before the query, so a failed query leaves a zeroed location and not
  // the start folder.
  std::memset(&state.location, 0, sizeof state.location);
  AEDesc desc = {typeNull, nullptr};
  if (NavCustomControl(parms->context, kNavCtlGetLocation, &desc) != noErr)
    return;
  FSRef ref;
  if (AEGetDescData(&desc, &ref, sizeof ref) == noErr)
    std::memcpy(state.location.ref, &ref, sizeof state.location.ref);
  AEDisposeDesc(&desc);
}

void MacNavEventHook(NavEventCallbackMessage message, NavCBRecPtr parms, void *data) {
  // The data is the address of the entry function's local DialogState, which therefore has to
  // outlive the dialog.
  DialogState &state = *static_cast<DialogState *>(data);
  switch (message) {
  case kNavCBStart:
    startDialog(parms, state);
    break;
  case kNavCBEvent:
    if (state.selectionPending) {
      state.selectionPending = 0;
      (void)NavCustomControl(parms->context, kNavCtlShowSelection, nullptr);
      (void)NavCustomControl(parms->context, kNavCtlBrowserRedraw, nullptr);
    }
    break;
  case kNavCBPopupMenuSelect:
    popupChosen(parms, state);
    break;
  case kNavCBUserAction:
    rememberLocation(parms, state);
    break;
  default:
    break;
  }
}

// Also resets the initial item, so a later dialog does not preselect an entry of a table that is
// gone.
void clearClientPopup() {
  gClientPopupItems = nullptr;
  gClientPopupCount = 0;
  gClientPopupHandler = nullptr;
  gClientPopupReference = nullptr;
  gClientInitialPopupItem = kVXNoPopupItem;
}

void clearClientFilter() {
  gClientFilterProc = nullptr;
  gClientFilterReference = nullptr;
}

// Answers whether an item is offered in an open dialog. Items that cannot be read or turned into a
// FileSpec are shown, so a failed lookup does not hide a file from the user.
Boolean glueFilter(AEDesc *theItem, void *info, void *callBackUD, NavFilterModes filterMode) {
  (void)info;
  (void)filterMode;
  const DialogState &state = *static_cast<const DialogState *>(callBackUD);
  if (!state.filter)
    return true;
  const FilterData &filter = *state.filter;
  FSRef ref;
  if (!theItem || AEGetDescData(theItem, &ref, sizeof ref) != noErr)
    return true;
  FileSpec spec;
  bool isFolder = false;
  if (FSRefToFileSpec(&ref, &spec, &isFolder) != noErr)
    return true;
  OSType type = codeOf(spec.type);
  if (filter.applications) {
    // Folders that are not applications, and items with a real creator.
    OSType creator = codeOf(spec.creator);
    if (isFolder)
      return type != kApplicationType;
    return creator != 0 && creator != 0x3F3F3F3F;
  }
  // Outside the application filter folders pass whatever their type, as the user has to be able to
  // walk through them.
  if (isFolder)
    return true;
  // The type test comes first, so the client's filter is asked only about named files of an
  // allowed type. A count of 0 skips the test.
  if (filter.count) {
    bool allowed = false;
    for (int i = 0; i < filter.count; ++i)
      allowed |= filter.types[i] == type;
    if (!allowed)
      return false;
  }
  if (!spec.name[0])
    return false;
  return !gClientFilterProc || gClientFilterProc(&spec, gClientFilterReference);
}

} // namespace

VXErrorCode VXAskOpenFiles(const char *title, const char *typeList, uint32_t flags, FileSpec *start,
                           int16_t *filterIndex, const char *defaultName, const char *actionLabel,
                           VXOpenFilesCallback callback, void *userData) {
  (void)filterIndex;
  (void)defaultName;
  (void)SetThemeCursor(kThemeWatchCursor);
  DialogState state = {};
  // Only the three dialog flags are kept before narrowing to 16 bits; other bits from the caller
  // are dropped.
  state.flags = int16_t(flags & (kVXAskStartAtSpec | kVXAskMultipleFiles | kVXAskSelectLocation));
  NavDialogCreationOptions options;
  prepNavigationServices(options, state, title, actionLabel, start);

  OSType codes[kVXMaxDialogTypes];
  int count = parseTypes(typeList, codes);
  // The application filter applies only when the list is exactly one code, the application type. A
  // list of that type plus another is treated as ordinary types.
  FilterData filter = {codes, count, count == 1 && codes[0] == kApplicationType};
  if (filter.applications) {
    // Lets packages appear as single items. On a system version below 0x1000 the application
    // filter is turned off again, and the code is then matched like any other type.
    options.optionFlags |= kNavSupportPackages;
    if (_vx.systemVersion < 0x1000)
      filter.applications = false;
  }
  // With a client filter the types are left out of the system's list, and glueFilter checks them
  // itself from FilterData. Without one the system does the matching.
  bool useTypeList = (!gClientFilterProc || filter.applications) && count > 0;
  NavTypeListHandle typeHandle = nullptr;
  NavTypeListPtr typeRecord = nullptr;
  if (useTypeList) {
    size_t bytes = sizeof(NavTypeList) + sizeof(OSType) * size_t(count);
    typeRecord = static_cast<NavTypeListPtr>(static_cast<void *>(AllocPtrClear(nullptr, int32_t(bytes))));
    if (typeRecord) {
      typeRecord->componentSignature = kAnyCreator;
      typeRecord->osTypeCount = int16_t(count);
      std::memcpy(typeRecord->osType, codes, sizeof(OSType) * size_t(count));
      // Navigation Services expects a handle, a pointer to a pointer, so the address of the local
      // typeRecord serves as one. The variable has to keep its value until the dialog is disposed.
      typeHandle = &typeRecord;
    }
  }
  NavObjectFilterUPP filterProc = (gClientFilterProc || filter.applications) ? glueFilter : nullptr;
  state.filter = &filter;

  NavDialogRef dialog = nullptr;
  OSStatus err = NavCreateGetFileDialog(&options, typeHandle, MacNavEventHook, nullptr, filterProc,
                                        &state, &dialog);
  if (err == noErr)
    err = NavDialogRun(dialog);
  // Written whatever the outcome, so the caller learns the last folder after a cancel too. If the
  // dialog never ran, this is still the prepared start location.
  if (start)
    start->directory = state.location;
  if (err == noErr) {
    NavReplyRecord reply;
    if (NavDialogGetReply(dialog, &reply) == noErr) {
      // A successful run does not prove a choice, so the reply has to be valid and the last action
      // has to be Open before files are delivered.
      if (reply.validRecord && callback && NavDialogGetUserAction(dialog) == kNavUserActionOpen) {
        SInt32 items = 0;
        (void)AECountItems(&reply.selection, &items);
        // Apple event lists count from 1 while the callback counts from 0: three files arrive as
        // 0, 1 and 2 of 3. A callback result other than noErr ends the loop and becomes the
        // function's result.
        for (SInt32 i = 1; i <= items && err == noErr; ++i) {
          FSRef ref;
          AEKeyword keyword;
          DescType type;
          Size size;
          if (OSStatus got = AEGetNthPtr(&reply.selection, i, typeFSRef, &keyword, &type, &ref,
                                         sizeof ref, &size);
              got != noErr) {
            err = got;
            break;
          }
          FileSpec spec;
          bool isFolder = false;
          if (VXErrorCode made = FSRefToFileSpec(&ref, &spec, &isFolder); made != noErr) {
            err = made;
            break;
          }
          OSType creator, type4;
          // A package is a folder, so its type and creator are asked for separately. The shifts
          // undo codeAt: 0x4150504C becomes 'A', 'P', 'P', 'L', and the fifth byte ends the text.
          if (isFolder && FSGetPackageType(&ref, &creator, &type4) == noErr) {
            for (int k = 0; k < 4; ++k) {
              spec.type[k] = char(type4 >> (24 - 8 * k));
              spec.creator[k] = char(creator >> (24 - 8 * k));
            }
            spec.type[4] = spec.creator[4] = 0;
          }
          err = callback(&spec, i - 1, items, userData);
        }
      }
      (void)NavDisposeReply(&reply);
    }
  }
  // The dialog goes first, since it was created with pointers to the type record and the options
  // released after it.
  if (dialog)
    NavDialogDispose(dialog);
  if (typeRecord)
    MemFreePtr(typeRecord);
  releaseOptions(options);
  clearClientFilter();
  clearClientPopup();
  VXSetCursor(0);
  return err;
}

bool VXAskFileOpen(const char *title, const char *typeList, uint32_t flags, FileSpec *spec,
                   int16_t *filterIndex) {
  // Only the exact folder type leads to the choose-folder dialog; a null list means files of every
  // type.
  if (!typeList || std::strcmp(typeList, kVXFolderType) != 0) {
    // The platform answers noErr for a cancelled dialog too: only a file
    // handed to the callback counts as chosen, and a cancel leaves the
    // caller's spec as it was but for the folder last looked at.
    FileSpec start = {};
    start.directory = spec->directory;
    FileSpec chosen = {};
    VXErrorCode err = VXAskOpenFiles(title, typeList, flags, &start, filterIndex, nullptr, nullptr,
                                     SimpleOpenFileHandler, &chosen);
    if (err == noErr && chosen.name[0]) {
      *spec = chosen;
      return true;
    }
    if (!IsDirectoryInvalid(&start.directory))
      spec->directory = start.directory;
    return false;
  }
  // A folder: the client's filter and popup do not apply.
  clearClientFilter();
  clearClientPopup();
  (void)SetThemeCursor(kThemeWatchCursor);
  // Only the name is cleared; the directory has to survive, because prepNavigationServices takes
  // the start folder from it.
  spec->name[0] = 0;
  DialogState state = {};
  state.flags = int16_t(kVXAskStartAtSpec | kVXAskSelectLocation);
  NavDialogCreationOptions options;
  prepNavigationServices(options, state, title, "Choose", spec);
  NavDialogRef dialog = nullptr;
  OSStatus err = NavCreateChooseFolderDialog(&options, MacNavEventHook, nullptr, &state, &dialog);
  if (err == noErr)
    err = NavDialogRun(dialog);
  // This is the folder last looked at, which stays in the spec after a cancel. A valid reply
  // replaces it below with the folder chosen.
  spec->directory = state.location;
  bool chosen = false;
  if (err == noErr) {
    NavReplyRecord reply;
    if (NavDialogGetReply(dialog, &reply) == noErr) {
      FSRef ref;
      AEKeyword keyword;
      DescType type;
      Size size;
      if (reply.validRecord &&
          AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) ==
              noErr) {
        std::memcpy(spec->directory.ref, &ref, sizeof spec->directory.ref);
        chosen = true;
      }
      (void)NavDisposeReply(&reply);
    }
  }
  if (dialog)
    NavDialogDispose(dialog);
  releaseOptions(options);
  VXSetCursor(0);
  return chosen;
}

bool VXAskFileSave(const char *title, const char *defaultName, const char *creator,
                   const char *type, bool startAtSpec, FileSpec *spec, int16_t *filterIndex) {
  (void)filterIndex;
  (void)SetThemeCursor(kThemeWatchCursor);
  DialogState state = {};
  state.flags = startAtSpec ? int16_t(kVXAskStartAtSpec) : int16_t(0);
  state.saveDialog = 1;
  NavDialogCreationOptions options;
  // Has to run before the spec is cleared below, because it copies the start folder out of the
  // same spec.
  prepNavigationServices(options, state, title, nullptr, spec);
  if (defaultName)
    options.saveFileName = macRoman(defaultName);
  *spec = FileSpec{};
  // One byte less than the field is copied into a zeroed spec, so the type and the creator stay
  // terminated even when the text is too long.
  if (type)
    std::strncpy(spec->type, type, sizeof spec->type - 1);
  if (creator)
    std::strncpy(spec->creator, creator, sizeof spec->creator - 1);
  NavDialogRef dialog = nullptr;
  OSStatus err = NavCreatePutFileDialog(&options, codeOf(type), kAnyCreator, MacNavEventHook,
                                        &state, &dialog);
  if (err == noErr)
    err = NavDialogRun(dialog);
  spec->directory = state.location;
  // Starts as cancelled, so each path that does not reach a valid Save reply with a name ends in
  // false.
  OSStatus result = kCancelled;
  if (err != noErr) {
    result = err;
  } else {
    NavReplyRecord reply;
    if (NavDialogGetReply(dialog, &reply) == noErr) {
      FSRef ref;
      AEKeyword keyword;
      DescType descType;
      Size size;
      if (reply.validRecord && NavDialogGetUserAction(dialog) == kNavUserActionSaveAs &&
          AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &descType, &ref, sizeof ref,
                      &size) == noErr) {
        // In a save reply the selection is the folder that will hold the file, and the name comes
        // separately in saveFileName.
        std::memcpy(spec->directory.ref, &ref, sizeof spec->directory.ref);
        char name[256] = {};
        if (reply.saveFileName)
          (void)CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingMacRoman);
        std::memcpy(spec->name, name, std::min(sizeof name, sizeof spec->name));
        spec->name[sizeof spec->name - 1] = 0;
        // An empty name, or one that cannot be converted to Mac Roman, counts as a cancel.
        result = name[0] ? noErr : kCancelled;
      }
      (void)NavDisposeReply(&reply);
    }
  }
  if (dialog)
    NavDialogDispose(dialog);
  releaseOptions(options);
  clearClientPopup();
  VXSetCursor(0);
  return result == noErr;
}
