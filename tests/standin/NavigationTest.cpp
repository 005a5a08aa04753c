// Tests of the stand-in's Navigation Services: scripted answers, the event procedure and replies.
#include "carbon/Navigation.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs folder and save dialogs without a user: a test scripts an answer, creates the dialog from
// options, runs it and then reads the reply. The answer has to be scripted before NavDialogRun,
// because with none waiting the dialog counts as cancelled. What the dialog was given stays
// readable afterwards through StandinNavDialogsShown.
class Navigation : public ToolboxTest {};

// Passed by address as the dialog's user data, so it must outlive NavDialogRun. The event
// procedure reads start and writes the other two.
struct Calls {
  std::vector<NavEventCallbackMessage> messages;
  NavUserAction action = kNavUserActionNone;
  FSRef start{};
};

void eventProc(NavEventCallbackMessage message, NavCBRecPtr rec, void *data) {
  auto *calls = static_cast<Calls *>(data);
  calls->messages.push_back(message);
  if (message == kNavCBStart) {
    AEDesc location{typeNull, nullptr};
    // AECreateDesc copies the FSRef into the descriptor, which is owned here and disposed of once
    // the location has been passed on.
    AECreateDesc(typeFSRef, &calls->start, sizeof calls->start, &location);
    NavCustomControl(rec->context, kNavCtlSetLocation, &location);
    AEDisposeDesc(&location);
  }
  if (message == kNavCBUserAction)
    calls->action = rec->userAction;
}

// The caller owns the string and must release it.
CFStringRef makeString(const char *text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

TEST_F(Navigation, AChooseDialogAnswersTheScriptedFolder) {
  FSRef folder{};
  // The bytes have no meaning as a real folder; 42 here and 7 below only tell the chosen folder
  // from the start folder.
  folder.hidden[0] = 42;
  StandinScriptNavAnswer(StandinNavAnswer{kNavUserActionChoose, {folder}, {}});

  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  options.windowTitle = makeString("Choose a Directory");
  options.actionButtonLabel = makeString("Choose");
  Calls calls;
  calls.start.hidden[0] = 7;
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreateChooseFolderDialog(&options, eventProc, nullptr, &calls, &dialog), 0);
  // Released before the dialog runs, so the dialog must not lean on the caller's references; both
  // texts are still checked at the end.
  CFRelease(options.windowTitle);
  CFRelease(options.actionButtonLabel);
  ASSERT_EQ(NavDialogRun(dialog), 0);
  EXPECT_EQ(calls.messages, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBUserAction,
                                                                  kNavCBTerminate}));
  EXPECT_EQ(calls.action, kNavUserActionChoose);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionChoose);

  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), 0);
  EXPECT_TRUE(reply.validRecord);
  SInt32 count = 0;
  AECountItems(&reply.selection, &count);
  ASSERT_EQ(count, 1);
  FSRef chosen{};
  AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &chosen, sizeof chosen, nullptr);
  EXPECT_EQ(chosen.hidden[0], 42);
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);

  ASSERT_EQ(StandinNavDialogsShown().size(), 1u);
  const StandinNavRecord &shown = StandinNavDialogsShown()[0];
  EXPECT_EQ(shown.kind, StandinNavKind::chooseFolder);
  EXPECT_EQ(shown.windowTitle, "Choose a Directory");
  EXPECT_EQ(shown.actionLabel, "Choose");
  EXPECT_TRUE(shown.startLocationSet);
  EXPECT_EQ(shown.startLocation.hidden[0], 7);
}

TEST_F(Navigation, WithoutAScriptDialogsAreCancelled) {
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  options.saveFileName = makeString("Printer.txt");
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreatePutFileDialog(&options, 0x54455854, 0x2A2A2A2A, nullptr, nullptr, &dialog), 0);
  CFRelease(options.saveFileName);
  NavDialogRun(dialog);
  NavReplyRecord reply;
  NavDialogGetReply(dialog, &reply);
  EXPECT_FALSE(reply.validRecord);
  EXPECT_EQ(reply.saveFileName, nullptr);
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);
  // Read after the dialog is disposed of, so the record must not depend on the dialog's life.
  EXPECT_EQ(StandinNavDialogsShown().back().saveName, "Printer.txt");
  EXPECT_EQ(StandinNavDialogsShown().back().action, kNavUserActionCancel);
}

TEST_F(Navigation, ASaveDialogAnswersTheTypedName) {
  FSRef folder{};
  StandinScriptNavAnswer(StandinNavAnswer{kNavUserActionSaveAs, {folder}, "Log.txt"});
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  NavDialogRef dialog = nullptr;
  NavCreatePutFileDialog(&options, 0x54455854, 0x2A2A2A2A, nullptr, nullptr, &dialog);
  NavDialogRun(dialog);
  NavReplyRecord reply;
  NavDialogGetReply(dialog, &reply);
  // Stops here on an invalid reply, whose saveFileName may be null. The name belongs to the reply
  // and is therefore read before NavDisposeReply.
  ASSERT_TRUE(reply.validRecord);
  char name[64];
  ASSERT_TRUE(CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingMacRoman));
  EXPECT_STREQ(name, "Log.txt");
  NavDisposeReply(&reply);
  NavDialogDispose(dialog);
}

} // namespace
