// EditControlMacTest.cpp - the framework's edit field driven as a user drives it through the stand-in's input, in a window and in the dialog 8100: typing, clicks, double and shift-clicks, arrows, the clipboard commands through the scrap and the Edit menu, the caret blinking on the test clock, Return and Escape, password fields, and the field's tagged data, focus and drawing.
#include "tests/draw/ControlsFixture.h"
#include "tests/draw/TextInput.h"
#include "tests/draw/WindowInk.h"
#include "tests/support/TestInput.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/TextEngine.h"

#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/EventLoops.h"

#include "carbon/core/CarbonTest.h"
#include "carbon/MacErrors.h"
#include "carbon/Scrap.h"

#include <string>
#include <vector>

namespace {

constexpr Rect kFieldRect = {20, 20, 40, 220}; // one line high, in window coordinates
constexpr ResType kUnknownTag = 0x7A7A7A7A;    // no tag of the field

class EditField : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    field = make(kVXEditText, kFieldRect, "", 1);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(GetEditControlTE(field->control), nullptr);
  }
  void TearDown() override {
    WriteWindowPicture(window, "EditControl");
    StandinSetKeyModifiers(btnState);
    ControlsTest::TearDown();
  }

  VXTEHandle te() const { return GetEditControlTE(field->control); }
  Point global(int16_t v, int16_t h) const { return WindowGlobal(window, v, h); }
  Point globalOf(int32_t offset) const { return RecordGlobal(window, te(), offset); }
  void type(const std::string &s) {
    PostText(s);
    RunEvents();
  }
  void key(char c, UInt32 keyCode, UInt32 modifiers = 0) {
    PostKey(c, keyCode, modifiers);
    RunEvents();
    StandinSetKeyModifiers(btnState);
  }
  void click(Point at, UInt32 modifiers = 0) {
    PostClick(at, modifiers);
    RunEvents();
    StandinSetKeyModifiers(btnState);
  }
  std::string text() const { return info(field).text; }
  std::pair<int, int> selection() const {
    int16_t start = 0, end = 0;
    VXGetItemTextSelection(window, 1, &start, &end);
    return {start, end};
  }
  std::string scrapText() const {
    std::vector<uint8_t> data;
    StandinScrapFlavor(kScrapFlavorTypeText, &data);
    return std::string(data.begin(), data.end());
  }
  // The Edit menu's enabling of a command, as the menus are prepared.
  uint8_t enabled(uint16_t command) {
    PrepCommandChain chain;
    (void)SetupPrepCommandChain(&chain);
    PrepCommandRec record = {};
    char textBuffer[256] = "";
    record.text = textBuffer;
    record.command = command;
    record.enabled = 1;
    for (int i = 0; i < gPrepCommandProcCount; ++i) {
      record.window = gPrepCommandProcs[i].window;
      if (gPrepCommandProcs[i].procedure(&record))
        break;
    }
    return record.enabled;
  }
  void command(uint16_t id) {
    VXCommandRequest request = {};
    request.command = id;
    (void)DispatchCommandEx(&request);
    RunEvents();
  }
  // The notifications (kind 17) of the field, as {a, b}.
  std::vector<std::pair<int, int>> fieldNotices() const {
    std::vector<std::pair<int, int>> out;
    for (const Notice &n : notices())
      if (n.item == 1)
        out.push_back({n.a, n.b});
    return out;
  }
  int ink() const { return WindowInk(window); }

  ControlWrapper field = nullptr;
};

// Typing, the arrows and the clipboard commands in both programs are in
// EditControlTest.cpp; here the shift key the engine reads from the keyboard.
TEST_F(EditField, ShiftArrowsExtendTheSelectionAndEveryKeyIsReported) {
  click(global(30, 100));
  ASSERT_EQ(VXGetFocusItem(window, nullptr), 1);
  type("COM:2");
  key(0x1C, 123, shiftKey); // shift-left arrow
  key(0x1C, 123, shiftKey);
  EXPECT_EQ(selection(), std::make_pair(3, 5));
  type("-");
  EXPECT_EQ(text(), "COM-");
  // Each typed key was reported to the window: typing (0) and the key.
  std::vector<std::pair<int, int>> seen = fieldNotices();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(0, int('-')));
}

TEST_F(EditField, ClicksPlaceTheCaretAndSelectWordsAndRanges) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("abc_def ghi jkl");
  VDRTestAdvanceClock(1);
  click(globalOf(2));
  EXPECT_EQ(selection(), std::make_pair(2, 2));
  VDRTestAdvanceClock(0.1);
  click(globalOf(2)); // a double click selects the word
  EXPECT_EQ(selection(), std::make_pair(0, 7));
  VDRTestAdvanceClock(1);
  click(globalOf(9));
  VDRTestAdvanceClock(1);
  click(globalOf(13), shiftKey); // a shift-click extends from the caret
  EXPECT_EQ(selection(), std::make_pair(9, 13));
}

TEST_F(EditField, TheEditMenuCommandsGoThroughTheScrap) {
  // No focused field: the Edit menu is off.
  EXPECT_EQ(enabled(kVXCmdEditMenu), 0);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("one two three");
  EXPECT_EQ(enabled(kVXCmdEditMenu), 1);
  PrepCommandChain chain;
  (void)SetupPrepCommandChain(&chain);
  EXPECT_EQ(chain.focusControl, field); // the chain knows the focused field
  VXSelectItemText(window, 1, 4, 8);
  for (uint16_t c : {kVXCmdCut, kVXCmdCopy, kVXCmdClear})
    EXPECT_EQ(enabled(c), 1) << c;
  gSeen.clear();
  command(kVXCmdCopy);
  EXPECT_EQ(scrapText(), "two ");
  EXPECT_TRUE(fieldNotices().empty()); // a copy changes no text
  command(kVXCmdCut);
  EXPECT_EQ(text(), "one three");
  EXPECT_EQ(scrapText(), "two ");
  EXPECT_EQ(fieldNotices(), (std::vector<std::pair<int, int>>{{kVXCmdCut, 0}}));
  // With a caret only Paste is on.
  VXSelectItemText(window, 1, 0, 0);
  for (uint16_t c : {kVXCmdCut, kVXCmdCopy, kVXCmdClear})
    EXPECT_EQ(enabled(c), 0) << c;
  EXPECT_EQ(enabled(kVXCmdPaste), 1);
  command(kVXCmdPaste);
  EXPECT_EQ(text(), "two one three");
  VXSelectItemText(window, 1, 0, 4);
  command(kVXCmdClear);
  EXPECT_EQ(text(), "one three");
  EXPECT_EQ(scrapText(), "two ");
  // Another program's text reaches the field once the scrap is read again
  // (as on resuming).
  StandinSetScrapText("new");
  ASSERT_EQ(VXTEFromScrap(), noErr);
  VXSelectItemText(window, 1, 0, 3);
  command(kVXCmdPaste);
  EXPECT_EQ(text(), "new three");
  // An empty scrap pastes nothing and reports nothing.
  VXSetTEScrap("", 0);
  EXPECT_EQ(enabled(kVXCmdPaste), 0);
  gSeen.clear();
  VXEditControlClipCommand(window, 1, kVXCmdPaste);
  EXPECT_EQ(text(), "new three");
  EXPECT_TRUE(fieldNotices().empty());
}

TEST_F(EditField, TheKeyEquivalentsOfTheDefaultFilterRunTheClipboardCommands) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("alpha beta");
  VXSelectItemText(window, 1, 0, 6);
  key(0, 71); // the clear key
  EXPECT_EQ(text(), "beta");
  EXPECT_EQ(fieldNotices().back(), std::make_pair(int(kVXCmdClear), 0));
}

TEST_F(EditField, AProgramMayPasteIntoTheRecordWithItsOwnLimitAndFilter) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type(std::string(245, 'a'));
  VXTEHandle record = nullptr;
  Size size = 0;
  ASSERT_EQ(GetControlData(field->control, 0, kEditTagTextHandle, sizeof record, &record, &size), noErr);
  EXPECT_EQ(size, Size(sizeof record));
  EXPECT_EQ(record, te());
  static const TEPasteFilter kPrintable250 = {250, [](const char *ch) -> uint8_t { return uint8_t(*ch) >= 32; }};
  VXSetTEScrap("0123456789", 10);
  VXTEPasteEx(record, &kPrintable250);
  EXPECT_EQ(text(), std::string(245, 'a') + "01234");
  VXTEPasteEx(record, &kPrintable250); // full
  EXPECT_EQ(text().size(), 250u);
  VXSelectItemText(window, 1, 0, 250);
  VXSetTEScrap("ab\rcd", 5);
  VXTEPasteEx(record, &kPrintable250); // up to the control character
  EXPECT_EQ(text(), "ab");
}

TEST_F(EditField, TheCaretBlinksWhileTheFieldHasTheFocus) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("blink");
  RunEvents();
  const int first = ink();
  std::vector<int> states, inks;
  for (int i = 0; i < 4; ++i) {
    RunEvents(double(GetCaretTime()) / 60.0 + 0.05);
    states.push_back((*te())->caretShown);
    inks.push_back(ink());
  }
  EXPECT_NE(states[0], states[1]);
  EXPECT_EQ(states[0], states[2]);
  EXPECT_EQ(states[1], states[3]);
  EXPECT_NE(inks[0], inks[1]);
  (void)first;
  // Without the focus the record is inactive: no caret, no blinking.
  ASSERT_TRUE(VXSetFocusItem(window, 0));
  RunEvents(1.0);
  EXPECT_EQ((*te())->active, 0);
  EXPECT_EQ((*te())->caretShown, 0);
  const int resting = ink();
  RunEvents(1.0);
  EXPECT_EQ(ink(), resting);
}

TEST_F(EditField, ReturnIsSwallowedAndEscapeReachesTheWindow) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("ab");
  gSeen.clear();
  key(13, 36);
  EXPECT_EQ(text(), "ab");
  key(27, 53);
  EXPECT_EQ(text(), "ab");
  bool escapeSeen = false;
  for (const SeenEvent &e : gSeen)
    escapeSeen |= e.kind == kVXEventKey && e.event.key.key == 27;
  EXPECT_TRUE(escapeSeen);
  // A field flagged for Return takes it as a line break.
  (void)SetControlFlag(field, kItemReturnToField, 1);
  key(13, 36);
  EXPECT_EQ(text(), "ab\r");
}

TEST_F(EditField, ThePlatformKeyFilterMayRefuseAKey) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ControlKeyFilterUPP digitsOnly = [](ControlRef, SInt16 *, SInt16 *charCode, EventModifiers *) -> SInt16 {
    return *charCode >= '0' && *charCode <= '9' ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
  };
  ASSERT_EQ(SetControlData(field->control, 0, kControlKeyFilterTag, sizeof digitsOnly, &digitsOnly), noErr);
  gSeen.clear();
  type("1a2");
  EXPECT_EQ(text(), "12");
  EXPECT_EQ(fieldNotices().size(), 2u); // the refused key was not handled
  ControlKeyFilterUPP stored = nullptr;
  ASSERT_EQ(GetControlData(field->control, 0, kControlKeyFilterTag, sizeof stored, &stored, nullptr), noErr);
  EXPECT_EQ(stored, digitsOnly);
}

TEST_F(EditField, TheTaggedDataFollowTheirRules) {
  const std::string hello = "hello";
  ASSERT_EQ(SetControlData(field->control, 0, kControlEditTextTextTag, Size(hello.size()), hello.data()), noErr);
  EXPECT_EQ(text(), "hello");
  // 'sele': four bytes, and only for the focused field.
  ControlEditTextSelectionRec sele = {1, 3};
  EXPECT_EQ(SetControlData(field->control, 0, kControlEditTextSelectionTag, 3, &sele), errDataSizeMismatch);
  EXPECT_EQ(SetControlData(field->control, 0, kControlEditTextSelectionTag, sizeof sele, &sele), noErr);
  EXPECT_EQ(selection(), std::make_pair(5, 5)); // unfocused: unchanged
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  EXPECT_EQ(selection(), std::make_pair(0, 5)); // taking the focus selects everything
  EXPECT_EQ(SetControlData(field->control, 0, kControlEditTextSelectionTag, sizeof sele, &sele), noErr);
  EXPECT_EQ(selection(), std::make_pair(1, 3));
  // A short buffer gets what fits, the error and the whole size.
  char two[2] = {};
  Size size = 0;
  EXPECT_EQ(GetControlData(field->control, 0, kControlEditTextTextTag, 2, two, &size), errDataSizeMismatch);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(std::string(two, 2), "he");
  // 'font' must be 24 bytes; flags 0 give the system font, left, black on white.
  ControlFontStyleRec font = {};
  EXPECT_EQ(SetControlData(field->control, 0, kControlFontStyleTag, 20, &font), errDataSizeMismatch);
  EXPECT_EQ(SetControlData(field->control, 0, kControlFontStyleTag, sizeof font, &font), noErr);
  EXPECT_EQ((*te())->justification, kVXTEJustLeft);
  EXPECT_EQ((*te())->textMode, srcOr);
  EXPECT_EQ((*te())->style->family, gStylVars.fonts[kStyleFontThemeSystem].family);
  font.flags = kControlUseJustMask | kControlUseSizeMask;
  font.just = teCenter;
  font.size = 18;
  ASSERT_EQ(SetControlData(field->control, 0, kControlFontStyleTag, sizeof font, &font), noErr);
  EXPECT_EQ((*te())->justification, kVXTEJustCentre);
  EXPECT_EQ((*te())->style->size, 18);
  ControlFontStyleRec back = {};
  ASSERT_EQ(GetControlData(field->control, 0, kControlFontStyleTag, sizeof back, &back, nullptr), noErr);
  EXPECT_EQ(back.size, 18);
  // 'than' is read-only; unknown tags are refused both ways.
  VXTEHandle record = te();
  EXPECT_EQ(SetControlData(field->control, 0, kEditTagTextHandle, sizeof record, &record), errDataNotSupported);
  EXPECT_EQ(SetControlData(field->control, 0, kUnknownTag, 0, nullptr), errDataNotSupported);
  EXPECT_EQ(GetControlData(field->control, 0, kUnknownTag, sizeof back, &back, nullptr), errDataNotSupported);
  // 'ISRT' replaces the selection.
  VXSelectItemText(window, 1, 1, 4);
  ASSERT_EQ(SetControlData(field->control, 0, kEditTagInsert, 2, "EL"), noErr);
  EXPECT_EQ(text(), "hELo");
}

TEST_F(EditField, ALowFieldScrollsSidewaysAndATallOneWraps) {
  // The low field (20 pixels, under two lines) lays out twice its width.
  const VXTERecord *low = *te();
  ASSERT_LT(kFieldRect.bottom - kFieldRect.top, low->lineHeight * 2 - 2);
  EXPECT_EQ(low->destRect.right - low->destRect.left, 2 * (kFieldRect.right - kFieldRect.left));
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type(std::string(25, 'w'));
  EXPECT_EQ((*te())->lineCount, 1);
  EXPECT_LT((*te())->destRect.left, kFieldRect.left); // scrolled to show the caret
  // Giving the focus up scrolls the text back to its start.
  ASSERT_TRUE(VXSetFocusItem(window, 0));
  EXPECT_EQ((*te())->destRect.left, kFieldRect.left);

  ControlWrapper tall = make(kVXEditText, {60, 20, 120, 120}, "", 2);
  ASSERT_NE(tall, nullptr);
  const VXTERecord *r = *GetEditControlTE(tall->control);
  EXPECT_EQ(r->destRect.right - r->destRect.left, 100);
}

TEST_F(EditField, TheFocusedFieldDrawsItsRingAndGivesTheFocusUpWhenAskedAgain) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("ring");
  RunEvents();
  CGrafPtr port = VXGetWindowPort(window);
  // The focus ring lies in the band outside the field's frame.
  auto ringInk = [&] {
    int n = 0;
    for (int x = kFieldRect.left; x < kFieldRect.right; ++x)
      for (int y = kFieldRect.top - 6; y < kFieldRect.top - 2; ++y)
        n += StandinPixel(port, x, y) != 0xFFFFFF;
    return n;
  };
  const int focused = ringInk();
  EXPECT_GT(focused, 0);
  // Asked for the focus while it has it, the field gives it up.
  EXPECT_EQ(SetKeyboardFocus(window->cxWindow->window, field->control, kControlFocusNextPart), errCouldntSetFocus);
  EXPECT_EQ((*te())->active, 0);
  ASSERT_TRUE(VXSetFocusItem(window, 0));
  RunEvents();
  EXPECT_LT(ringInk(), focused);
}

TEST_F(EditField, ADisabledFieldDrawsGreyAndTakesNoFocusOrKeys) {
  const std::string s = "grey";
  ASSERT_EQ(SetControlData(field->control, 0, kControlEditTextTextTag, Size(s.size()), s.data()), noErr);
  RunEvents();
  CGrafPtr port = VXGetWindowPort(window);
  auto darkest = [&] {
    uint32_t best = 0xFF;
    for (int x = kFieldRect.left; x < kFieldRect.left + 40; ++x)
      for (int y = kFieldRect.top; y < kFieldRect.bottom; ++y)
        best = std::min<uint32_t>(best, StandinPixel(port, x, y) & 0xFF);
    return best;
  };
  const uint32_t enabledInk = darkest();
  VXSetItemEnabled(window, 1, 0);
  RunEvents();
  EXPECT_GT(darkest(), enabledInk); // lighter than the enabled text
  EXPECT_LT(darkest(), 0xFFu);      // but still drawn
  EXPECT_FALSE(VXSetFocusItem(window, 1)); // the platform refuses a disabled field
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 0);
}

TEST_F(EditField, TheMouseOverAFieldShowsTheIBeam) {
  ShowWindowCursor(window, Point{30, 100}, kVXMainPane, 0);
  EXPECT_EQ(StandinCursor().id, kVXIBeamCursor);
  ShowWindowCursor(window, Point{200, 100}, kVXMainPane, 0);
  EXPECT_EQ(StandinCursor().id, window->cursorId);
  window->flags |= kVXWindowCursorIgnoresControls;
  ShowWindowCursor(window, Point{30, 100}, kVXMainPane, 0);
  EXPECT_EQ(StandinCursor().id, window->cursorId);
  window->flags &= ~kVXWindowCursorIgnoresControls;
}

TEST_F(EditField, APasswordFieldShowsBulletsAndTakesNoClipboardCommand) {
  ControlWrapper secret = make(kVXEditText, {60, 20, 80, 220}, "abc", 2, kVXCreatePassword);
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ(info(secret).text, "\xA5\xA5\xA5");
  ASSERT_TRUE(VXSetFocusItem(window, 2));
  VXSelectItemText(window, 2, 0, 3);
  EXPECT_EQ(enabled(kVXCmdCopy), 0);
  VXSetTEScrap("", 0);
  command(kVXCmdCopy);
  EXPECT_EQ(VXTEGetScrapLength(), 0);
}

// The dialog 8100 opens with its field focused and its text selected.
uint8_t dialogHandler(VXWindow *window, VXEvent *event) {
  gSeen.push_back({window->id, event->kind, *event});
  return 0;
}

class EditFieldDialog : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Rect r = {0, 0, 260, 360};
    dialog = VXCreateWindow(nullptr, kVXClassDialog, 2, 0x30, 0, 0, nullptr, &r, "Port Settings", 0, nullptr,
                            dialogHandler);
    ASSERT_NE(dialog, nullptr);
    id = dialog->id;
    ASSERT_EQ(VXLoadControls(dialog, 8100, 0, 0, 0), 6);
    VXEvent create = {};
    create.kind = kVXEventCreate;
    create.create.focusItem = 0; // the first item that takes the focus
    create.create.show = 1;
    (void)DispatchEvent(dialog, &create);
    SelectWindow(dialog->cxWindow->window);
    RunEvents();
  }
  void TearDown() override {
    if (VXGetWindowFromId(id) == dialog) {
      WriteWindowPicture(dialog, "EditControl");
      VXDestroyWindow(dialog);
    }
    ControlsTest::TearDown();
  }
  std::string fieldText() const { return info(VXGetControl(dialog, 6, nullptr)).text; }

  VXWindow *dialog = nullptr;
  int32_t id = 0;
};

TEST_F(EditFieldDialog, TheDialogsFieldIsFocusedWithItsTextSelectedAndTakesTyping) {
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), 6);
  int16_t start = 0, end = 0;
  VXGetItemTextSelection(dialog, 6, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  ASSERT_EQ(TestTypeText("COM2"), noErr);
  RunEvents();
  EXPECT_EQ(fieldText(), "COM2");
}

TEST_F(EditFieldDialog, ReturnEndsTheDialogUnlessTheFieldHasItsOwnKeyFilter) {
  // With its own filter the field keeps Return and Escape.
  VXEditKeyFilter keepAll = [](VXWindow *, uint16_t, VXEvent *) -> int16_t { return kVXKeyFilterPass; };
  ControlWrapper field = VXGetControl(dialog, 6, nullptr);
  ASSERT_EQ(CXSetControlProperty(field, kTagKeyFilter, &keepAll, sizeof keepAll), noErr);
  VXSelectItemText(dialog, 6, 4, 4);
  ASSERT_EQ(TestPressKey(TestKey::enter), noErr);
  ASSERT_EQ(TestPressKey(TestKey::escape), noErr);
  RunEvents();
  ASSERT_EQ(VXGetWindowFromId(id), dialog);
  EXPECT_EQ(fieldText(), "COM1\r");
  // Without it, Return presses the default button, which ends the dialog.
  CXRemoveControlProperty(field, kTagKeyFilter);
  ASSERT_EQ(TestPressKey(TestKey::enter), noErr);
  RunEvents();
  EXPECT_EQ(VXGetWindowFromId(id), nullptr);
}

} // namespace

namespace {

// A window that takes the keyboard focus on a click takes it from the field:
// the field's focus goes to the window itself (item 0), the caret stops.
TEST_F(EditField, AClickIntoAWindowThatTakesTheFocusTakesItFromTheField) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  type("typed");
  window->flags |= kVXWindowFocusOnClick;
  gSeen.clear();
  click(global(200, 200)); // the window's content, away from the field
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 0);
  EXPECT_EQ((*te())->active, 0);
  bool windowGained = false;
  for (const SeenEvent &e : gSeen)
    windowGained |= e.kind == kVXEventFocus && e.event.focus.gaining;
  EXPECT_TRUE(windowGained);
  // Keys now go to the window, not to the field.
  type("x");
  EXPECT_EQ(text(), "typed");
}

} // namespace

namespace {

// Around a field on a tab page the focus ring is erased with the page's
// background, not with white.
TEST_F(EditField, TheFocusRingIsErasedWithTheFieldsOwnBackground) {
  make(kVXTabs, {60, 10, 290, 390}, "One|Two", 5, kVXCreateVariant);
  ControlWrapper onPage = make(kVXEditText, {120, 40, 140, 240}, "page", 6);
  ASSERT_NE(onPage, nullptr);
  ASSERT_TRUE(VXSetFocusItem(window, 6));
  RunEvents();
  CGrafPtr port = VXGetWindowPort(window);
  const uint32_t ring = StandinPixel(port, 100, 120 - 4);
  EXPECT_NE(ring, 0xFFFFFFu); // the ring shows
  ASSERT_TRUE(VXSetFocusItem(window, 0));
  RunEvents();
  EXPECT_EQ(StandinPixel(port, 100, 120 - 4), 0xEEEEEEu); // the tab page's background
}

} // namespace
