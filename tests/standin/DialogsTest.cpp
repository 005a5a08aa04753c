// Tests of the stand-in's alerts: what they show and the scripted answers.
#include "carbon/Dialogs.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// A test raises alerts, takes each answer from the hit argument or the return value, then reads
// StandinAlertsShown, which lists the alerts in the order raised. The exact sizes asserted rely on
// the list being empty when a test begins.
class Alerts : public ToolboxTest {};

TEST_F(Alerts, StandardAlertsRecordTheirTextsAndPressOKUnlessScripted) {
  SInt16 hit = 0;
  EXPECT_EQ(StandardAlert(kAlertNoteAlert, PString("Error:  File not found."), nullptr, nullptr, &hit), 0);
  EXPECT_EQ(hit, kAlertStdAlertOKButton);

  AlertStdAlertParamRec param{};
  param.defaultText = kAlertDefaultOKText;
  param.cancelText = kAlertDefaultCancelText;
  param.otherText = nullptr;
  // The two buttons are swapped so that default and OK differ. An unscripted alert answers OK all
  // the same, which shows that the answer does not come from defaultButton.
  param.defaultButton = kAlertStdAlertCancelButton;
  param.cancelButton = kAlertStdAlertOKButton;
  StandardAlert(kAlertStopAlert, PString("Quit?"), PString("Files are open."), &param, &hit);
  EXPECT_EQ(hit, kAlertStdAlertOKButton); // even where Cancel is the default

  // The size is asserted first because the lines below index the list.
  ASSERT_EQ(StandinAlertsShown().size(), 2u);
  const StandinAlertRecord &note = StandinAlertsShown()[0];
  EXPECT_EQ(note.type, kAlertNoteAlert);
  EXPECT_EQ(note.error, "Error:  File not found.");
  EXPECT_EQ(note.explanation, "");
  EXPECT_EQ(note.defaultText, "OK");
  EXPECT_EQ(note.cancelText, "");
  const StandinAlertRecord &stop = StandinAlertsShown()[1];
  EXPECT_EQ(stop.explanation, "Files are open.");
  EXPECT_EQ(stop.cancelText, "Cancel");
  EXPECT_EQ(stop.otherText, "");
  EXPECT_EQ(stop.defaultButton, kAlertStdAlertCancelButton);
}

TEST_F(Alerts, ScriptedAnswersComeFirstInOrder) {
  // Two answers for three alerts: StandardAlert takes 2, StopAlert takes 3, and NoteAlert falls
  // back to 1, the OK button.
  StandinScriptAlertAnswers({2, 3});
  SInt16 hit = 0;
  StandardAlert(kAlertCautionAlert, PString("a"), nullptr, nullptr, &hit);
  EXPECT_EQ(hit, 2);
  EXPECT_EQ(StopAlert(8999, nullptr), 3);
  EXPECT_EQ(NoteAlert(128, nullptr), 1); // the script is used up
  ASSERT_EQ(StandinAlertsShown().size(), 3u);
  EXPECT_EQ(StandinAlertsShown()[1].alertID, 8999);
  EXPECT_EQ(StandinAlertsShown()[1].type, kAlertStopAlert);
}

} // namespace
