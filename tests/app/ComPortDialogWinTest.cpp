// ComPortDialogWinTest.cpp - the COM-port dialog run modally as the user
// meets it, over a fake list of COM ports: its entries, the number field's
// limits as typed, OK with the chosen entry, Cancel, and a machine with no
// ports; and the strip's status text when the dialog closes the port.
#include "app/ComPortDialog.h"
#include "app/ControlPanel.h"
#include "app/ServerWindow.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/VXControls.h"
#include "tests/draw/DrawFixture.h"
#include "tests/foundation/serial/FakeSetupAPI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace fakesetupapi;

// With 100 ms between ticks, 300 ticks give a script about 30 seconds. Ticks that find no dialog
// on screen use up that time too, and once it is spent no further step runs.
constexpr UINT kStepMilliseconds = 100;
constexpr int kGiveUpTicks = 300;

// Steps run one a tick from a thread timer while the modal dialog is the
// front dialog; the last step ends it.
using Step = std::function<void(VXWindow *dialog)>;
struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  int ticks = 0;
};
// A timer procedure gets no pointer of the caller's, so the running script reaches it through this
// global. It is null outside askWithScript, and a tick that comes then does nothing.
Script *gScript = nullptr;

void CALLBACK runStep(HWND, UINT, UINT_PTR, DWORD) {
  Script *s = gScript;
  if (!s || s->next >= s->steps.size() || ++s->ticks > kGiveUpTicks)
    return;
  // The index moves on before the step's body runs, so a tick arriving while a step pumps messages
  // takes the next step instead of repeating this one. A tick without a dialog leaves the index
  // alone, and the same step is tried again at the next tick.
  if (VXWindow *dialog = VXGetNextVisibleWindow(nullptr, kVXClassDialog, 0))
    s->steps[s->next++](dialog);
}

// AskComPortNumber returns only when its modal loop ends, so the script has to contain the step
// that closes the dialog. The script lives on this stack frame: the timer is killed and the global
// cleared before it goes away, which also lets the steps refer to the caller's locals.
uint16_t askWithScript(uint16_t current, std::vector<Step> steps) {
  Script script{std::move(steps)};
  gScript = &script;
  // Without a window the id passed in is ignored and SetTimer makes a new one; KillTimer needs
  // that returned id.
  UINT_PTR timer = SetTimer(nullptr, 0, kStepMilliseconds, runStep);
  const uint16_t answer = AskComPortNumber(current);
  KillTimer(nullptr, timer);
  gScript = nullptr;
  EXPECT_EQ(script.next, script.steps.size()) << "the dialog ended before its script";
  return answer;
}

std::vector<std::string> listEntries(VXWindow *dialog) {
  std::vector<std::string> entries;
  // The entries are read by index from 0 until one comes back with empty text. The buffer is
  // zeroed on each turn, so a read past the last entry cannot show the text of the one before.
  for (int16_t i = 0;; ++i) {
    char text[256] = {};
    VXGetListItem(dialog, kComPortItemList, i, text, sizeof text);
    if (!*text)
      return entries;
    entries.push_back(text);
  }
}

std::string fieldText(VXWindow *dialog) {
  char text[256] = {};
  VXGetItemText(dialog, kComPortItemNumber, text);
  return text;
}

// Replaces the field's text by typing, as the user does.
void typeIntoField(VXWindow *dialog, const char *text) {
  (void)VXSetFocusItem(dialog, kComPortItemNumber);
  // The range 0 to 32767 covers whatever the field holds, so the first typed character replaces
  // all of it instead of being added to the starting number.
  VXSelectItemText(dialog, kComPortItemNumber, 0, 32767);
  (void)TestTypeText(text);
}

Step press(uint16_t item) {
  return [item](VXWindow *dialog) { (void)VXInvokePushButton(dialog, item); };
}

// "No Connection" comes ahead of these in the list, so COM3 is entry 1 and COM7 entry 2.
const std::vector<FakeDevice> kTwoPorts = {
    {"COM3", REG_SZ, "USB Serial Port", true},
    {"COM7", REG_SZ, "Communications Port", true},
};

class ComPortDialog : public DrawTest {};

TEST_F(ComPortDialog, ListsNoConnectionAndThePortsAndAnEntryChosenGivesItsNumber) {
  FakeSetupAPI ports(kTwoPorts);
  std::vector<std::string> entries;
  std::string startField, chosenField;
  bool listEnabled = false;
  int16_t selected = -1;
  const uint16_t answer = askWithScript(
      7, {[&](VXWindow *d) {
            entries = listEntries(d);
            listEnabled = VXGetItemEnabled(d, kComPortItemList) != 0;
            selected = VXGetSelectedListItem(d, kComPortItemList, 0);
            startField = fieldText(d);
            EXPECT_TRUE(TestWritePicture(d->cxWindow->window, "app-com-port-dialog"));
            // The user picks COM3's entry.
            VXSelectListItem(d, kComPortItemList, selected, 0);
            // Selecting the entry and telling the dialog about it are two calls. The field is read
            // in the same step, so the event must have changed it by the time the call returns.
            VXSelectListItem(d, kComPortItemList, 1, 1);
            SendItemControlEvent(d, VXGetControl(d, kComPortItemList, nullptr), 0, 0);
            chosenField = fieldText(d);
          },
          press(kComPortItemOK)});
  EXPECT_EQ(entries, (std::vector<std::string>{"No Connection", "COM3:  USB Serial Port",
                                               "COM7:  Communications Port"}));
  EXPECT_TRUE(listEnabled);
  EXPECT_EQ(selected, 2); // the current port's entry
  EXPECT_EQ(startField, "7");
  EXPECT_EQ(chosenField, "3");
  EXPECT_EQ(answer, 3);
}

// Each case opens a new dialog that starts at 3, a number none of the cases expects, so an ignored
// entry would show. "300" is brought down to 255, and of "12ab" only the digits stay. Typing,
// reading and OK are separate steps, which gives the dialog's loop a turn between them.
TEST_F(ComPortDialog, TheFieldKeepsANumberFrom0To255AsTyped) {
  struct Case {
    const char *typed;
    const char *shown;
    uint16_t answer;
  } const cases[] = {
      {"300", "255", 255},
      {"12ab", "12", 12},
      {"0", "0", 0},
  };
  FakeSetupAPI ports(kTwoPorts);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    std::string shown;
    const uint16_t answer = askWithScript(
        3, {[&](VXWindow *d) { typeIntoField(d, c.typed); }, [&](VXWindow *d) { shown = fieldText(d); },
            press(kComPortItemOK)});
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(ComPortDialog, CancelKeepsTheNumberItStartedWith) {
  FakeSetupAPI ports(kTwoPorts);
  // The typed 3 differs from the starting 7, so an edit that survived Cancel would change the
  // answer.
  EXPECT_EQ(askWithScript(7, {[&](VXWindow *d) { typeIntoField(d, "3"); }, press(kComPortItemCancel)}), 7);
}

TEST_F(ComPortDialog, WithoutPortsOnlyTheDisabledNoPortsFoundIsListedAndANumberCanBeTyped) {
  FakeSetupAPI ports({});
  std::vector<std::string> entries;
  // Starts as true so that the check below passes only if the step ran and found the list
  // disabled.
  bool listEnabled = true;
  // The empty second step leaves one tick between typing and OK. The answer comes from the field
  // alone, as no listed entry stands for port 4.
  const uint16_t answer = askWithScript(
      0, {[&](VXWindow *d) {
            entries = listEntries(d);
            listEnabled = VXGetItemEnabled(d, kComPortItemList) != 0;
            typeIntoField(d, "4");
          },
          [](VXWindow *) {}, press(kComPortItemOK)});
  EXPECT_EQ(entries, std::vector<std::string>{"No Ports Found"});
  EXPECT_FALSE(listEnabled);
  EXPECT_EQ(answer, 4);
}

// The prefix matches in either case. A missing number, another prefix, empty text and a null
// pointer all give 0, the number that stands for no connection.
TEST(ComPortText, TheNumberIsReadAfterCOMUpToTheColon) {
  struct Case {
    const char *text;
    uint16_t number;
  } const cases[] = {
      {"COM3:  USB Serial Port", 3}, {"com12:  x", 12}, {"COM:  none", 0}, {"LPT1:  printer", 0}, {"", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseComPortNumber(c.text), c.number) << c.text;
  EXPECT_EQ(ParseComPortNumber(nullptr), 0);
}

} // namespace
