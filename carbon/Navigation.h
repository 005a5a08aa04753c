// Navigation.h - Navigation Services: the open, save and choose-folder dialogs.
//
// A dialog is made from creation options, run (application-modally, the
// call returns when the user has acted), asked for the user's action and
// reply, and disposed of. The event procedure sees the dialog's start, its
// popup choices and the user's action. The stand-in shows nothing: it
// answers each dialog from a script that tests set (standin/StandinTest.h),
// cancelling by default, and records what each dialog asked.
#pragma once

#include "carbon/AppleEvents.h"
#include "carbon/CFCollections.h"
#include "carbon/MacWindows.h"

typedef struct __NavDialog *NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
typedef UInt32 NavUserAction;
typedef SInt32 NavEventCallbackMessage;
typedef SInt32 NavCustomControlMessage;
typedef UInt32 NavTranslationOptions;
typedef UInt32 NavFilterModes;
typedef struct FileTranslationSpec **FileTranslationSpecArrayHandle;

enum : NavDialogOptionFlags {
  kNavDefaultNavDlogOptions = 0x000000E4,
  kNavNoTypePopup = 0x00000001,
  kNavDontAutoTranslate = 0x00000002,
  kNavDontAddTranslateItems = 0x00000004,
  kNavAllFilesInPopup = 0x00000010,
  kNavAllowStationery = 0x00000020,
  kNavAllowPreviews = 0x00000040,
  kNavAllowMultipleFiles = 0x00000080,
  kNavAllowInvisibleFiles = 0x00000100,
  kNavDontResolveAliases = 0x00000200,
  kNavSelectDefaultLocation = 0x00000400,
  kNavSelectAllReadableItem = 0x00000800,
  kNavSupportPackages = 0x00001000,
  kNavAllowOpenPackages = 0x00002000,
  kNavDontAddRecents = 0x00004000,
  kNavDontUseCustomFrame = 0x00008000,
  kNavDontConfirmReplacement = 0x00010000,
  kNavPreserveSaveFileExtension = 0x00020000,
};

enum : NavUserAction {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionSaveAs = 3,
  kNavUserActionChoose = 4,
  kNavUserActionNewFolder = 5,
  kNavUserActionSaveChanges = 6,
  kNavUserActionDontSaveChanges = 7,
  kNavUserActionDiscardChanges = 8,
  kNavUserActionReviewDocuments = 9,
  kNavUserActionDiscardDocuments = 10,
};

enum : NavEventCallbackMessage {
  kNavCBEvent = 0,
  kNavCBCustomize = 1,
  kNavCBStart = 2,
  kNavCBTerminate = 3,
  kNavCBAdjustRect = 4,
  kNavCBNewLocation = 5,
  kNavCBShowDesktop = 6,
  kNavCBSelectEntry = 7,
  kNavCBPopupMenuSelect = 8,
  kNavCBAccept = 9,
  kNavCBCancel = 10,
  kNavCBAdjustPreview = 11,
  kNavCBUserAction = 12,
  kNavCBOpenSelection = (SInt32)0x80000000,
};

enum : NavCustomControlMessage {
  kNavCtlShowDesktop = 0,
  kNavCtlSortBy = 1,
  kNavCtlSortOrder = 2,
  kNavCtlScrollHome = 3,
  kNavCtlScrollEnd = 4,
  kNavCtlPageUp = 5,
  kNavCtlPageDown = 6,
  kNavCtlGetLocation = 7,      // parms: AEDesc * (typeFSRef) receives the location
  kNavCtlSetLocation = 8,      // parms: AEDesc * of the new location
  kNavCtlGetSelection = 9,
  kNavCtlSetSelection = 10,    // parms: AEDescList * of items to select
  kNavCtlShowSelection = 11,
  kNavCtlOpenSelection = 12,
  kNavCtlEjectVolume = 13,
  kNavCtlNewFolder = 14,
  kNavCtlCancel = 15,
  kNavCtlAccept = 16,
  kNavCtlIsPreviewShowing = 17,
  kNavCtlAddControl = 18,
  kNavCtlAddControlList = 19,
  kNavCtlGetFirstControlID = 20,
  kNavCtlSelectCustomType = 21,
  kNavCtlSelectAllType = 22,
  kNavCtlGetEditFileName = 23,
  kNavCtlSetEditFileName = 24,
  kNavCtlSelectEditFileName = 25,
  kNavCtlBrowserSelectAll = 26,
  kNavCtlGotoParent = 27,
  kNavCtlSetActionState = 28,
  kNavCtlBrowserRedraw = 29,
  kNavCtlTerminate = 30,
};

enum : NavTranslationOptions {
  kNavTranslateInPlace = 0,
  kNavTranslateCopy = 1,
};

inline constexpr OSStatus kNavWrongDialogStateErr = -5694;
inline constexpr OSStatus kNavWrongDialogClassErr = -5695;
inline constexpr OSStatus kNavInvalidSystemConfigErr = -5696;
inline constexpr OSStatus kNavCustomControlMessageFailedErr = -5697;
inline constexpr OSStatus kNavInvalidCustomControlMessageErr = -5698;
inline constexpr OSStatus kNavMissingKindStringErr = -5699;

struct NavDialogCreationOptions {
  UInt16 version;                  // 0
  NavDialogOptionFlags optionFlags; // kNav... bits
  Point location;                  // -1, -1: the default place
  CFStringRef clientName;          // the program's name in the title
  CFStringRef windowTitle;         // title, or null
  CFStringRef actionButtonLabel;   // label of the default button, or null
  CFStringRef cancelButtonLabel;   // label of the cancel button, or null
  CFStringRef saveFileName;        // default name of a save dialog
  CFStringRef message;             // prompt, or null
  UInt32 preferenceKey;            // which remembered settings to use
  CFArrayRef popupExtension;       // extra popup items: an array of their labels (strings)
  WindowModality modality;         // kWindowModalityAppModal ...
  WindowRef parentWindow;          // the sheet's window
  char reserved[16];
};

struct NavReplyRecord {
  UInt16 version;                 // 0
  Boolean validRecord;            // the user chose something
  Boolean replacing;              // a save replaces an existing file
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;           // the chosen items as 'fsrf' descriptors
  ScriptCode keyScript;
  FileTranslationSpecArrayHandle fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;       // the save dialog's name (owned by the reply)
  Boolean saveFileExtensionHidden;
  UInt8 reserved2;
  char reserved[225];
};

struct NavTypeList {
  OSType componentSignature;   // the program's creator
  SInt16 reserved;
  SInt16 osTypeCount;          // entries of osType
  OSType osType[1];
};
typedef NavTypeList *NavTypeListPtr;
typedef NavTypeListPtr *NavTypeListHandle;

union NavEventDataInfo {
  EventRecord *event; // kNavCBEvent
  void *param;        // the message's datum (NavMenuItemSpec *, ...)
};
struct NavEventData {
  NavEventDataInfo eventDataParms;
  SInt16 itemHit;
};

struct NavCBRec {
  UInt16 version;
  NavDialogRef context;       // the dialog
  WindowRef window;           // its window
  Rect customRect;
  Rect previewRect;
  NavEventData eventData;     // the message's datum
  NavUserAction userAction;   // kNavCBUserAction: what the user did
  char reserved[218];
};
typedef NavCBRec *NavCBRecPtr;

// What a popup choice carries (kNavCBPopupMenuSelect: param points at a
// NavMenuItemSpec).
struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;
  Str255 menuItemName;
  char reserved[245];
};

typedef void (*NavEventProcPtr)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                void *callBackUD);
typedef NavEventProcPtr NavEventUPP;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr p) { return p; }
inline void DisposeNavEventUPP(NavEventUPP) {}

/// Whether an item shows; info is the item's NavFileOrFolderInfo.
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc *theItem, void *info, void *callBackUD,
                                          NavFilterModes filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr p) { return p; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
typedef void *NavPreviewUPP;

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions *outOptions);
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions *inOptions,
                                NavTypeListHandle inTypeList, NavEventUPP inEventProc,
                                NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                void *inClientData, NavDialogRef *outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions *inOptions, OSType inFileType,
                                OSType inFileCreator, NavEventUPP inEventProc, void *inClientData,
                                NavDialogRef *outDialog);
OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions *inOptions,
                                     NavEventUPP inEventProc, NavObjectFilterUPP inFilterProc,
                                     void *inClientData, NavDialogRef *outDialog);
/// Runs the dialog: the event procedure gets kNavCBStart, then
/// kNavCBUserAction with the user's action, then kNavCBTerminate.
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
/// The reply of an open, choose or save action (validRecord false after a
/// cancel); freed with NavDisposeReply.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord *outReply);
OSStatus NavDisposeReply(NavReplyRecord *inReply);
void NavDialogDispose(NavDialogRef inDialog);
/// The save dialog's file name (owned by the dialog).
CFStringRef NavDialogGetSaveFileName(NavDialogRef inPutFileDialog);
OSStatus NavDialogSetSaveFileName(NavDialogRef inPutFileDialog, CFStringRef inFileName);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);
/// Asks a running dialog to do something (kNavCtl...).
OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void *parms);
