// Dialogs.h - the Dialog Manager's alerts.
//
// An alert shows a message and up to three buttons and waits until one is
// pressed; the answer is the button's item number. The stand-in shows no
// alert: it records each one and answers from a script that tests set
// (standin/StandinTest.h), pressing OK when the script says nothing.
#pragma once

#include "carbon/MacWindows.h"

typedef SInt16 DialogItemIndex;
typedef SInt16 AlertType;

/// A modal dialog's event filter: answers true when it handled the event
/// (and set *itemHit).
typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRecord *theEvent,
                                      DialogItemIndex *itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr p) { return p; }

enum : AlertType {
  kAlertStopAlert = 0,
  kAlertNoteAlert = 1,
  kAlertCautionAlert = 2,
  kAlertPlainAlert = 3,
};

// Items (button numbers) of a standard alert.
enum : DialogItemIndex {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4,
};

enum : SInt16 {
  kStdOkItemIndex = 1,
  kStdCancelItemIndex = 2,
};

// Button texts that stand for the system's own words.
#define kAlertDefaultOKText ((ConstStringPtr)(-1))
#define kAlertDefaultCancelText ((ConstStringPtr)(-1))
#define kAlertDefaultOtherText ((ConstStringPtr)(-1))

// Alert positions.
enum : UInt16 {
  kWindowDefaultPosition = 0,
  kWindowCenterMainScreen = 1,
  kWindowAlertPositionMainScreen = 2,
  kWindowStaggerMainScreen = 3,
  kWindowAlertPositionParentWindowScreen = 0x700A,
};

struct AlertStdAlertParamRec {
  Boolean movable;             // a movable alert
  Boolean helpButton;          // shows a help button
  ModalFilterUPP filterProc;   // event filter, or null
  ConstStringPtr defaultText;  // default button text, kAlertDefaultOKText, or null for none
  ConstStringPtr cancelText;   // cancel button text, kAlertDefaultCancelText, or null for none
  ConstStringPtr otherText;    // third button text, kAlertDefaultOtherText, or null for none
  SInt16 defaultButton;        // item of the default button (kAlertStdAlert...)
  SInt16 cancelButton;         // item of the cancel button, 0 for none
  UInt16 position;             // kWindowDefaultPosition ...
};

/// Shows an alert with a message and an explanation (both length-byte, the
/// explanation optional); param null means one OK button. The pressed item
/// goes to *outItemHit.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError,
                    ConstStr255Param inExplanation, const AlertStdAlertParamRec *inAlertParam,
                    SInt16 *outItemHit);
/// Alerts from 'ALRT' resources; the answer is the item pressed.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter);
/// The standard modal filter (Return and Enter press the default button,
/// Escape and command-period the cancel button).
OSErr GetStdFilterProc(ModalFilterUPP *theProc);
/// The text that ^0 to ^3 stand for in alert texts.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);
