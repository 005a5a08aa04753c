// TextEditingMacTest.cpp - a text field in a document window driven as a user drives it through the stand-in's input: typing, clicks, double and triple clicks, shift-clicks, arrow keys, the clipboard commands through the scrap with a paste limit and filter, and the caret blinking on the test clock.
#include "tests/framework/FrameworkFixture.h"
#include "tests/draw/TextInput.h"
#include "tests/draw/WindowInk.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextEngine.h"

#include "framework/window/EventLoops.h"

#include "carbon/MacWindows.h"
#include "carbon/Scrap.h"

#include <string>
#include <vector>

namespace {

constexpr Rect kFieldRect = {20, 20, 60, 260}; // in the window's coordinates

VXTEHandle gField = nullptr; // the window's text field

// Only printable characters may be pasted, and the field holds 250.
uint8_t printable(const char *ch) { return uint8_t(*ch) >= 32; }
const TEPasteFilter kFieldPaste = {250, printable};

// The window's handler: the field takes clicks, keys and updates.
uint8_t fieldHandler(VXWindow *window, VXEvent *event) {
  (void)window;
  switch (event->kind) {
  case kVXEventUpdate:
    VXTEUpdate(nullptr, gField);
    return 1;
  case kVXEventMouseDown:
  case kVXEventDoubleClick:
    VXTEClick(Point{event->mouse.v, event->mouse.h}, 0, event->mouse.shift, gField);
    return 1;
  case kVXEventKey:
    VXTEKey(event->key.key, gField);
    return 1;
  }
  return 0;
}

// What the program's Cut, Copy and Paste commands do with the field: the
// clipboard is exported after a cut or copy and imported before a paste.
void clipboardCommand(char which) {
  switch (which) {
  case 'x':
  case 'c':
    if (which == 'x')
      VXTECut(gField);
    else
      VXTECopy(gField);
    (void)ClearCurrentScrap();
    (void)VXTEToScrap();
    break;
  case 'v':
    (void)VXTEFromScrap();
    VXTEPasteEx(gField, &kFieldPaste);
    break;
  }
}

VXErrorCode blinkCaret(VXTimer *, void *) {
  VXTEIdle(gField);
  return noErr;
}

class TextEditing : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    Rect client = {100, 100, 220, 400};
    window = VXCreateDocumentWindow(0, &client, "Field", 0, 0, 0, nullptr, fieldHandler);
    ASSERT_NE(window, nullptr);
    VXWindow *previous = VXSetWindow(window);
    gField = VXTENew(&kFieldRect, &kFieldRect);
    VXSetWindow(previous);
    ASSERT_NE(gField, nullptr);
    VXShowWindow(window);
    SelectWindow(window->cxWindow->window);
    RunEvents();
    VXTEActivate(gField);
  }
  void TearDown() override {
    WriteWindowPicture(window, "TextEditing");
    VXKillTimer(timer);
    VXTEDispose(gField);
    gField = nullptr;
    StandinSetKeyModifiers(btnState);
    FrameworkWindowsTest::TearDown();
  }

  Point global(int16_t v, int16_t h) const { return WindowGlobal(window, v, h); }
  Point globalOf(int32_t offset) const { return RecordGlobal(window, gField, offset); }
  void type(const std::string &s) {
    PostText(s);
    RunEvents();
  }
  void key(char c, UInt32 keyCode, UInt32 modifiers = 0) {
    ASSERT_EQ(StandinPostKey(c, keyCode, modifiers), noErr);
    RunEvents();
  }
  void click(Point at, UInt32 modifiers = 0) {
    ASSERT_EQ(StandinClick(at, modifiers), noErr);
    RunEvents();
  }
  std::string text() const {
    char buffer[400];
    VXTEGetTextAsString(gField, buffer, sizeof buffer);
    return buffer;
  }
  int32_t selStart() const { return (*gField)->selStart; }
  int32_t selEnd() const { return (*gField)->selEnd; }
  std::string scrapText() const {
    std::vector<uint8_t> data;
    StandinScrapFlavor(kScrapFlavorTypeText, &data);
    return std::string(data.begin(), data.end());
  }
  int ink() const { return WindowInk(window); }

  VXWindow *window = nullptr;
  VXTimer *timer = nullptr;
};

TEST_F(TextEditing, TypingArrowsAndBackspaceEditTheText) {
  type("Helo world");
  EXPECT_EQ(text(), "Helo world");
  EXPECT_EQ(selStart(), 10);
  for (int i = 0; i < 7; ++i)
    key(0x1C, 123); // left arrow
  type("l");
  EXPECT_EQ(text(), "Hello world");
  key(0x1D, 124); // right arrow
  key(8, 51);     // backspace
  EXPECT_EQ(text(), "Hell world");
  type("o\rnext");
  EXPECT_EQ(text(), "Hello\rnext world");
  EXPECT_EQ((*gField)->lineCount, 2);
  key(0x1E, 126); // up: to the first line
  EXPECT_LT(selStart(), 6);
  key(0x1F, 125); // down: back to the second
  EXPECT_GE(selStart(), 6);
  // Shift with the right arrow extends the selection, which typing replaces.
  VXTESetSelect(0, 0, gField);
  StandinSetKeyModifiers(shiftKey | btnState);
  for (int i = 0; i < 5; ++i)
    key(0x1D, 124, shiftKey);
  StandinSetKeyModifiers(btnState);
  EXPECT_EQ(selEnd() - selStart(), 5);
  type("Bye");
  EXPECT_EQ(text(), "Bye\rnext world");
  EXPECT_GT(ink(), 0);
}

TEST_F(TextEditing, ClicksPlaceTheCaretAndSelectWordsLinesAndRanges) {
  type("abc_def ghi\rsecond line");
  VDRTestAdvanceClock(1);
  click(globalOf(2));
  EXPECT_EQ(selStart(), 2);
  EXPECT_EQ(selEnd(), 2);
  // A second click at once at the same place selects the word, a third the line.
  VDRTestAdvanceClock(0.1);
  click(globalOf(2));
  EXPECT_EQ(selStart(), 0);
  EXPECT_EQ(selEnd(), 7);
  VDRTestAdvanceClock(0.1);
  click(globalOf(2));
  EXPECT_EQ(selStart(), 0);
  EXPECT_EQ(selEnd(), 12);
  // A shift-click extends from the caret.
  VDRTestAdvanceClock(1);
  click(globalOf(9));
  VDRTestAdvanceClock(1);
  StandinSetKeyModifiers(shiftKey | btnState);
  click(globalOf(16), shiftKey);
  StandinSetKeyModifiers(btnState);
  EXPECT_EQ(selStart(), 9);
  EXPECT_EQ(selEnd(), 16);
  // The selection shows inverted: more ink than the text alone.
  int selected = ink();
  VXTESetSelect(9, 9, gField);
  EXPECT_LT(ink(), selected);
}

TEST_F(TextEditing, CutCopyPasteAndClearGoThroughTheClipboard) {
  type("one two three");
  VXTESetSelect(4, 8, gField);
  clipboardCommand('c');
  EXPECT_EQ(scrapText(), "two ");
  clipboardCommand('x');
  EXPECT_EQ(text(), "one three");
  EXPECT_EQ(scrapText(), "two ");
  VXTESetSelect(0, 0, gField);
  clipboardCommand('v');
  EXPECT_EQ(text(), "two one three");
  // Text another program put there is pasted up to a control character.
  StandinSetScrapText("new\rlines");
  VXTESetSelect(0, 3, gField);
  clipboardCommand('v');
  EXPECT_EQ(text(), "new one three");
  // Clear deletes the selection without touching the clipboard.
  VXTESetSelect(3, 7, gField);
  key(0, 71); // the clear key
  EXPECT_EQ(text(), "new three");
  EXPECT_EQ(scrapText(), "new\rlines");
}

TEST_F(TextEditing, APasteStopsAtTheFieldsLimit) {
  type(std::string(245, 'a'));
  ASSERT_EQ(text().size(), 245u);
  StandinSetScrapText("0123456789");
  clipboardCommand('v');
  EXPECT_EQ(text(), std::string(245, 'a') + "01234");
  clipboardCommand('v'); // full: nothing more
  EXPECT_EQ(text().size(), 250u);
  // Typing has no limit.
  type("b");
  EXPECT_EQ(text().size(), 251u);
}

TEST_F(TextEditing, TheCaretBlinksOnTheClock) {
  type("blink");
  ASSERT_EQ(VXInstallTimerEx(GetCaretTime() / 2 * 17, 1, blinkCaret, nullptr, &timer), noErr);
  ASSERT_EQ((*gField)->caretShown, 1);
  int shown = ink();
  std::vector<int> states, inks;
  for (int i = 0; i < 4; ++i) {
    RunEvents(double(GetCaretTime()) / 60.0 + 0.05);
    states.push_back((*gField)->caretShown);
    inks.push_back(ink());
  }
  EXPECT_EQ(states, (std::vector<int>{0, 1, 0, 1}));
  int hidden = inks[0];
  EXPECT_LT(hidden, shown); // the stroke is XORed off again
  EXPECT_EQ(inks, (std::vector<int>{hidden, shown, hidden, shown}));
  // An inactive field shows no caret and does not blink.
  VXTEDeactivate(gField);
  RunEvents(1.0);
  EXPECT_EQ((*gField)->caretShown, 0);
  EXPECT_EQ(ink(), hidden);
}

} // namespace
