// Navigation.cpp - the stand-in's Navigation Services: dialogs answered from a script and recorded.
//
// NavDialogRun calls the event procedure as a dialog would: kNavCBStart (the
// procedure may set the location and selection with NavCustomControl), then
// kNavCBUserAction with the scripted action, then kNavCBTerminate. The
// reply holds the scripted items as 'fsrf' descriptors. Without a script a
// dialog is cancelled.
#include "carbon/Navigation.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

using namespace standin;

// Each record is made by makeDialog and owned by gDialogs until NavDialogDispose or
// ResetNavigation deletes it. Both release saveNameString first, so any further owned reference
// added here needs releasing in both places.
struct __NavDialog {
  StandinNavRecord record;      // what the dialog asked, and its action
  NavEventUPP eventProc;        // the caller's event procedure
  void *clientData;             // its data
  StandinNavAnswer answer;      // the scripted answer
  bool ran;                     // NavDialogRun has run
  // Starts as the name in the options and can be replaced by the caller, by the event procedure or
  // by a scripted save. The reply takes its name from here, while record.saveName keeps the name
  // first asked for.
  std::string saveName;         // the save dialog's current name
  CFStringRef saveNameString;   // NavDialogGetSaveFileName's answer, owned here
  FSRef location;               // the location shown
  bool hasLocation;
};

namespace {

// Answers are taken in the order dialogs are run, not the order they are created.
std::deque<StandinNavAnswer> gAnswers;
// Holds copies made at the end of each run, so entries outlive their dialogs and a dialog that was
// never run has none.
std::vector<StandinNavRecord> gShown;
std::unordered_set<NavDialogRef> gDialogs;

// Looks the pointer up by value without dereferencing it, so a disposed dialog can be refused
// without touching freed memory. Null is refused with the same warning.
bool live(NavDialogRef d) {
  if (d && gDialogs.count(d))
    return true;
  Warn("navigation", "not a dialog: %p", static_cast<void *>(d));
  return false;
}

// Yields an empty string for null, and also when the Mac Roman form with its terminator does not
// fit the 1024 bytes or the text cannot be converted.
std::string text(CFStringRef s) {
  if (!s)
    return {};
  char buffer[1024];
  return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman) ? buffer : "";
}

NavDialogRef makeDialog(StandinNavKind kind, const NavDialogCreationOptions *options,
                        NavEventUPP eventProc, void *clientData) {
  // The braces zero the plain members: ran and hasLocation start false and saveNameString null,
  // which later tests rely on.
  auto *d = new __NavDialog{};
  d->record.kind = kind;
  // Until the dialog runs, NavDialogGetUserAction therefore reports no action and
  // NavDialogGetReply gives an invalid record.
  d->record.action = kNavUserActionNone;
  if (options) {
    d->record.windowTitle = text(options->windowTitle);
    d->record.actionLabel = text(options->actionButtonLabel);
    d->record.clientName = text(options->clientName);
    d->record.message = text(options->message);
    d->record.saveName = text(options->saveFileName);
    d->record.flags = options->optionFlags;
    for (CFIndex k = 0; k < CFArrayGetCount(options->popupExtension); ++k)
      d->record.popupLabels.push_back(
          text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options->popupExtension, k))));
  }
  d->saveName = d->record.saveName;
  d->eventProc = eventProc;
  d->clientData = clientData;
  // From here the entry points that check live() accept the dialog.
  gDialogs.insert(d);
  return d;
}

// The NavCBRec lives on this stack frame, so the procedure must not keep its address. Its context
// is the dialog, which lets the procedure call NavCustomControl on it.
void callBack(NavDialogRef d, NavEventCallbackMessage message, void *param, NavUserAction action) {
  if (!d->eventProc)
    return;
  NavCBRec rec{};
  rec.context = d;
  rec.eventData.eventDataParms.param = param;
  rec.userAction = action;
  d->eventProc(message, &rec, d->clientData);
}

} // namespace

namespace standin {

void ResetNavigation() {
  gAnswers.clear();
  gShown.clear();
  // The set is cleared only after the loop, since erasing entries while walking it would
  // invalidate the iterator. Dialogs still held by callers stop being live here.
  for (NavDialogRef d : gDialogs) {
    if (d->saveNameString)
      CFRelease(d->saveNameString);
    delete d;
  }
  gDialogs.clear();
}

} // namespace standin

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions *outOptions) {
  if (!outOptions)
    return paramErr;
  *outOptions = NavDialogCreationOptions{};
  outOptions->optionFlags = kNavDefaultNavDlogOptions;
  outOptions->location = Point{-1, -1};
  outOptions->modality = kWindowModalityAppModal;
  return 0;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions *inOptions,
                                NavTypeListHandle inTypeList, NavEventUPP inEventProc,
                                NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                void *inClientData, NavDialogRef *outDialog) {
  (void)inPreviewProc;
  // Checked before makeDialog, since a dialog registered without a place to return it could not be
  // disposed by the caller.
  if (!outDialog)
    return paramErr;
  NavDialogRef d = makeDialog(StandinNavKind::getFile, inOptions, inEventProc, inClientData);
  // Only the presence of a filter is noted; it is not kept or called.
  d->record.hadFilter = inFilterProc != nullptr;
  if (inTypeList && *inTypeList) {
    // Bounds the count before the list is read: -1 becomes 0 and records no types, 70 becomes 64.
    SInt16 count = std::clamp<SInt16>((*inTypeList)->osTypeCount, 0, 64);
    for (SInt16 k = 0; k < count; ++k)
      d->record.types.push_back((*inTypeList)->osType[k]);
  }
  *outDialog = d;
  return 0;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions *inOptions, OSType inFileType,
                                OSType inFileCreator, NavEventUPP inEventProc, void *inClientData,
                                NavDialogRef *outDialog) {
  if (!outDialog)
    return paramErr;
  NavDialogRef d = makeDialog(StandinNavKind::putFile, inOptions, inEventProc, inClientData);
  d->record.fileType = inFileType;
  d->record.fileCreator = inFileCreator;
  *outDialog = d;
  return 0;
}

OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions *inOptions,
                                     NavEventUPP inEventProc, NavObjectFilterUPP inFilterProc,
                                     void *inClientData, NavDialogRef *outDialog) {
  if (!outDialog)
    return paramErr;
  NavDialogRef d = makeDialog(StandinNavKind::chooseFolder, inOptions, inEventProc, inClientData);
  d->record.hadFilter = inFilterProc != nullptr;
  *outDialog = d;
  return 0;
}

OSStatus NavDialogRun(NavDialogRef inDialog) {
  if (!live(inDialog))
    return paramErr;
  if (inDialog->ran)
    return kNavWrongDialogStateErr;
  // Set before any callback, so an event procedure that runs the same dialog again gets
  // kNavWrongDialogStateErr and does not use up another answer.
  inDialog->ran = true;
  if (!gAnswers.empty()) {
    inDialog->answer = gAnswers.front();
    gAnswers.pop_front();
  } else {
    inDialog->answer = StandinNavAnswer{kNavUserActionCancel, {}, {}};
  }
  // Start comes before the scripted name and location are applied, so the script wins. If the
  // procedure sets "A" and a save-as answer names "B", the result is "B"; with an empty scripted
  // name "A" stands.
  callBack(inDialog, kNavCBStart, nullptr, kNavUserActionNone);
  if (inDialog->answer.action == kNavUserActionSaveAs && !inDialog->answer.saveName.empty())
    inDialog->saveName = inDialog->answer.saveName;
  if (!inDialog->answer.items.empty()) {
    inDialog->location = inDialog->answer.items.front();
    inDialog->hasLocation = true;
  }
  // Stored before the next callback so that the procedure can already ask for the action or the
  // reply while handling kNavCBUserAction.
  inDialog->record.action = inDialog->answer.action;
  callBack(inDialog, kNavCBUserAction, nullptr, inDialog->answer.action);
  callBack(inDialog, kNavCBTerminate, nullptr, inDialog->answer.action);
  // Recorded last, so the copy includes a start location set during the callbacks.
  gShown.push_back(inDialog->record);
  return 0;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
  return live(inDialog) ? inDialog->record.action : kNavUserActionNone;
}

OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord *outReply) {
  if (!live(inDialog) || !outReply)
    return paramErr;
  *outReply = NavReplyRecord{};
  NavUserAction action = inDialog->record.action;
  outReply->validRecord = action == kNavUserActionOpen || action == kNavUserActionChoose ||
                          action == kNavUserActionSaveAs;
  // The list is made even for a cancelled dialog, leaving an empty selection that NavDisposeReply
  // can dispose in the same way.
  AECreateList(nullptr, 0, false, &outReply->selection);
  if (outReply->validRecord)
    for (const FSRef &ref : inDialog->answer.items)
      AEPutPtr(&outReply->selection, 0, typeFSRef, &ref, sizeof ref);
  // The string is created anew for each reply and belongs to it; NavDisposeReply releases it.
  if (inDialog->record.kind == StandinNavKind::putFile && outReply->validRecord)
    outReply->saveFileName =
        CFStringCreateWithCString(nullptr, inDialog->saveName.c_str(), kCFStringEncodingMacRoman);
  return 0;
}

OSStatus NavDisposeReply(NavReplyRecord *inReply) {
  if (!inReply)
    return paramErr;
  AEDisposeDesc(&inReply->selection);
  if (inReply->saveFileName)
    CFRelease(inReply->saveFileName);
  // Keeps a second dispose of the same record from releasing the string twice.
  inReply->saveFileName = nullptr;
  return 0;
}

void NavDialogDispose(NavDialogRef inDialog) {
  if (!live(inDialog))
    return;
  if (inDialog->saveNameString)
    CFRelease(inDialog->saveNameString);
  gDialogs.erase(inDialog);
  delete inDialog;
}

// The caller borrows the result: it lasts until the next call for this dialog, its disposal or a
// reset, unless the caller retains it.
CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog) {
  if (!live(inPutFileDialog))
    return nullptr;
  if (inPutFileDialog->saveNameString)
    CFRelease(inPutFileDialog->saveNameString);
  inPutFileDialog->saveNameString =
      CFStringCreateWithCString(nullptr, inPutFileDialog->saveName.c_str(), kCFStringEncodingMacRoman);
  return inPutFileDialog->saveNameString;
}

OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName) {
  if (!live(inPutFileDialog))
    return paramErr;
  inPutFileDialog->saveName = text(inFileName);
  return 0;
}

WindowRef NavDialogGetWindow(NavDialogRef inDialog) {
  (void)inDialog;
  return nullptr;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void *parms) {
  if (!live(dialog))
    return paramErr;
  switch (selector) {
  case kNavCtlSetLocation: {
    auto *desc = static_cast<const AEDesc *>(parms);
    AEDesc ref{typeNull, nullptr};
    // Any descriptor that coerces to an FSRef will do; on failure the earlier location is left as
    // it was.
    if (!desc || AECoerceDesc(desc, typeFSRef, &ref) != 0)
      return kNavCustomControlMessageFailedErr;
    AEGetDescData(&ref, &dialog->location, sizeof dialog->location);
    AEDisposeDesc(&ref);
    dialog->hasLocation = true;
    // Only this selector fills the start location, so the record separates the caller's choice
    // from the scripted item that NavDialogRun later puts in location.
    dialog->record.startLocationSet = true;
    dialog->record.startLocation = dialog->location;
    return 0;
  }
  case kNavCtlGetLocation: {
    auto *desc = static_cast<AEDesc *>(parms);
    if (!desc || !dialog->hasLocation)
      return kNavCustomControlMessageFailedErr;
    // Makes a new descriptor holding a copy, which the caller must dispose.
    return AECreateDesc(typeFSRef, &dialog->location, sizeof dialog->location, desc);
  }
  case kNavCtlSetEditFileName:
    if (!parms)
      return paramErr;
    // parms points to a CFStringRef variable and is not the string itself.
    dialog->saveName = text(*static_cast<CFStringRef *>(parms));
    return 0;
  case kNavCtlGetEditFileName:
    if (!parms)
      return paramErr;
    *static_cast<CFStringRef *>(parms) = NavDialogGetSaveFileName(dialog);
    return 0;
  default:
    return 0;
  }
}

void StandinScriptNavAnswer(const StandinNavAnswer &answer) { gAnswers.push_back(answer); }

// Returns the live vector, not a copy: later runs add to it and ResetNavigation empties it.
const std::vector<StandinNavRecord> &StandinNavDialogsShown() { return gShown; }
