// Dialogs.cpp - the stand-in's alerts: recorded and answered from a script.
//
// Each alert adds a record with its texts and buttons; it presses the next
// scripted item, or OK (item 1) when the script is used up. The
// standard modal filter handles no event (the stand-in has no alert window
// to give it one).
#include "carbon/Dialogs.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <string>
#include <vector>

using namespace standin;

namespace {

std::vector<StandinAlertRecord> gShown;
std::vector<SInt16> gAnswers;
std::string gParams[4]; // ParamText's ^0 to ^3

// A button text: the system's word for -1, none for null.
std::string buttonText(ConstStringPtr given, const char *systemWord) {
  if (given == reinterpret_cast<ConstStringPtr>(-1))
    return systemWord;
  return FromPascal(given);
}

SInt16 answer() {
  if (gAnswers.empty())
    return kAlertStdAlertOKButton;
  SInt16 item = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return item;
}

DialogItemIndex resourceAlert(AlertType type, SInt16 alertID) {
  StandinAlertRecord record{type, alertID, gParams[0], gParams[1], "OK", "", "", 1, 0, 0};
  record.answer = answer();
  gShown.push_back(record);
  return record.answer;
}

Boolean stdFilter(DialogRef, EventRecord *, DialogItemIndex *) { return false; }

} // namespace

namespace standin {

void ResetDialogs() {
  gShown.clear();
  gAnswers.clear();
  for (std::string &p : gParams)
    p.clear();
}

} // namespace standin

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError,
                    ConstStr255Param inExplanation, const AlertStdAlertParamRec *inAlertParam,
                    SInt16 *outItemHit) {
  StandinAlertRecord record{inAlertType, 0, FromPascal(inError), FromPascal(inExplanation), "OK", "", "",
                            kAlertStdAlertOKButton, 0, 0};
  if (inAlertParam) {
    record.defaultText = buttonText(inAlertParam->defaultText, "OK");
    record.cancelText = buttonText(inAlertParam->cancelText, "Cancel");
    record.otherText = buttonText(inAlertParam->otherText, "Don't Save");
    record.defaultButton = inAlertParam->defaultButton;
    record.cancelButton = inAlertParam->cancelButton;
  }
  record.answer = answer();
  gShown.push_back(record);
  if (outItemHit)
    *outItemHit = record.answer;
  return 0;
}

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP) { return resourceAlert(kAlertPlainAlert, alertID); }
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP) { return resourceAlert(kAlertStopAlert, alertID); }
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP) { return resourceAlert(kAlertNoteAlert, alertID); }
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP) {
  return resourceAlert(kAlertCautionAlert, alertID);
}

OSErr GetStdFilterProc(ModalFilterUPP *theProc) {
  if (!theProc)
    return paramErr;
  *theProc = stdFilter;
  return 0;
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
  gParams[0] = FromPascal(param0);
  gParams[1] = FromPascal(param1);
  gParams[2] = FromPascal(param2);
  gParams[3] = FromPascal(param3);
}

void StandinScriptAlertAnswers(const std::vector<SInt16> &items) {
  gAnswers.insert(gAnswers.end(), items.begin(), items.end());
}

const std::vector<StandinAlertRecord> &StandinAlertsShown() { return gShown; }
