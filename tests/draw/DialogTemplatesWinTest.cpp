// DialogTemplatesWinTest.cpp - the Windows program's dialog templates: its little-endian 'XDLG' resources read within their bytes and scaled to the screen's resolution, native dialogs made from them with their default and cancel keys, and message boxes.
#include "DrawFixture.h"

#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DialogTemplatesPrivate.h"
#include "framework/draw/ErrorReport.h"
#include "framework/draw/VXControls.h"

#include "framework/window/WindowLookup.h"

#include "foundation/ByteOrder.h"

#include "tests/support/TestInput.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets the resolution the templates are scaled to for one test.
class Resolution {
public:
  // Both the dialog's rectangle and its items' are compared scaled, so declare the object before
  // the template is loaded and keep it until the items are parsed.
  explicit Resolution(int16_t dpi) { gVXScreenResolution = dpi; }
  ~Resolution() { gVXScreenResolution = 0; } // read from the screen again
  // A copy's destructor would put the resolution back to 0 while the first object is still meant
  // to hold it.
  Resolution(const Resolution &) = delete;
  Resolution &operator=(const Resolution &) = delete;
};

// Copies the program's resource into a vector that a test can patch or cut, and frees the handle
// itself. A missing resource fails the test but does not stop it, because ASSERT cannot be used in
// a function that returns a value; the caller then gets an empty vector.
std::vector<uint8_t> resourceBytes(int16_t id) {
  Handle h = VDRCopyProgramResource("XDLG", WORD(id));
  EXPECT_NE(h, nullptr);
  std::vector<uint8_t> bytes;
  if (h) {
    bytes.assign(reinterpret_cast<uint8_t *>(*h), reinterpret_cast<uint8_t *>(*h) + SizeOfHandle(h));
    MemFree(h);
  }
  return bytes;
}

// Puts the bytes into a new handle of exactly their size, so the reader's limit is the vector's
// length. The caller destroys the template; the handle is neither kept nor freed here, even when
// null comes back.
VXDialogTemplate *templateOf(const std::vector<uint8_t> &bytes) {
  return MakeXDLGTemplate(AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size())));
}

// No index is passed: the template itself remembers how far it has been parsed, and a zero return
// ends the loop. The tests therefore call this once for each template they load and work on the
// copies in the vector.
std::vector<VXDialogItem> itemsOf(VXDialogTemplate *dialog) {
  std::vector<VXDialogItem> items;
  VXDialogItem item;
  while (VXParseDialogTemplateItem(dialog, &item))
    items.push_back(item);
  return items;
}

bool sameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// --- Templates ------------------------------------------------------------------------------

TEST(WindowsDialogTemplates, RectanglesScaleToTheScreensResolution) {
  struct Case {
    const char *name;
    int16_t dpi;
    Rect dialog;
    // At 120 dots the corner 15, 195 becomes 18.75 and 243.75, rounded to 19 and 244. The size, 16
    // by 147, becomes 20 by 183.75, rounded to 184, and is added to the scaled corner: 19 + 20 =
    // 39 and 244 + 184 = 428.
    Rect item2;
  } const cases[] = {
      {"96 dots per inch: as drawn", 96, {20, 20, 63, 427}, {15, 195, 31, 342}},
      // Sizes and positions apart: height 43 x 1.25 = 54, width 407 x 1.25 = 509.
      {"120 dots per inch", 120, {25, 25, 79, 534}, {19, 244, 39, 428}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Resolution dpi(c.dpi);
    VXDialogTemplate *dialog = VXLoadDialogTemplate(1000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(sameRect(dialog->rect, c.dialog));
    EXPECT_STREQ(dialog->title, "Tolvane File Server");
    const std::vector<VXDialogItem> items = itemsOf(dialog);
    // The checks below index up to items[2], so a wrong count has to stop the test here.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(sameRect(items[1].rect, c.item2));
    EXPECT_EQ(items[2].maximum, 2103); // the bevel button's icon
    VXDestroyDialogTemplate(dialog);
  }
}

TEST(WindowsDialogTemplates, FlagEightKeepsEveryRectangleAtAnyResolution) {
  std::vector<uint8_t> bytes = resourceBytes(1000);
  ASSERT_GE(bytes.size(), 12u);
  // The flags are a 16-bit word in bytes 10 and 11, hence the minimum of 12 bytes above. The whole
  // word is replaced, so flags the resource had there are dropped.
  WriteLE16(&bytes[10], kDialogNoScaling);
  // At 120 dots a scaled bottom of 63 would come out as 79, so an ignored flag shows up in the
  // comparison.
  Resolution dpi(120);
  VXDialogTemplate *dialog = templateOf(bytes);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(sameRect(dialog->rect, Rect{20, 20, 63, 427}));
  const std::vector<VXDialogItem> items = itemsOf(dialog);
  ASSERT_EQ(items.size(), 6u);
  // This item starts above the dialog's top edge, so its -2 must be read as a signed number.
  EXPECT_TRUE(sameRect(items[0].rect, Rect{-2, 133, 43, 136}));
  EXPECT_TRUE(sameRect(items[5].rect, Rect{5, 150, 37, 185}));
  VXDestroyDialogTemplate(dialog);
}

TEST(WindowsDialogTemplates, TheProgramsTemplatesHoldTheirItems) {
  struct Expected {
    int16_t itemId;
    uint16_t procID;
    const char *text;
  };
  struct Case {
    int16_t id;
    std::vector<Expected> items;
  } const cases[] = {
      {1002, {{1, 368, "OK"}, {2, 368, "Cancel"}, {3, 353, ""}, {4, 272, ""}, {105, 288, "COM"}}},
      {8000, {{1, 288, ""}}},
      {8001, {{1, 368, "OK"}, {2, 288, ""}, {4, 321, ""}}}, // the icon ends the data
      {8002, {{1, 368, "Confirm"}, {2, 368, "Cancel"}, {3, 288, ""}, {4, 321, ""}}},
  };
  Resolution dpi(96);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    VXDialogTemplate *dialog = VXLoadDialogTemplate(c.id);
    ASSERT_NE(dialog, nullptr);
    const std::vector<VXDialogItem> items = itemsOf(dialog);
    ASSERT_EQ(items.size(), c.items.size());
    // k is the place in the template, not the item's id: in 1002 place 4 holds id 105, and in 8001
    // place 2 holds id 4.
    for (size_t k = 0; k < items.size(); ++k) {
      EXPECT_EQ(items[k].itemId, c.items[k].itemId);
      EXPECT_EQ(items[k].procID, c.items[k].procID);
      EXPECT_STREQ(items[k].text, c.items[k].text);
    }
    if (c.id == 1002) {
      EXPECT_EQ(items[4].fontStyle.just, -1); // right-aligned
      // The justification takes effect only when its flag is set beside it, so both are checked.
      EXPECT_TRUE(items[4].fontStyle.flags & kControlUseJustMask);
    }
    if (c.id == 8001) {
      EXPECT_EQ(items[2].value, 32516); // the system information icon
    }
    VXDestroyDialogTemplate(dialog);
  }
  EXPECT_EQ(VXLoadDialogTemplate(8003), nullptr);
  EXPECT_EQ(VXLoadDialogTemplate(0), nullptr);
}

TEST(WindowsDialogTemplates, EveryCutOfATemplateIsRefusedOrReadWithinItsBytes) {
  for (int16_t id : {1000, 1002, 8001}) {
    SCOPED_TRACE(id);
    const std::vector<uint8_t> whole = resourceBytes(id);
    int refused = 0;
    // The full length is left out of the loop and loaded after it, where it must succeed.
    for (size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so that a read past its end would leave it.
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
      // A length of 0 counts as refused without a call, since data() of an empty vector may be
      // null.
      VXDialogTemplate *dialog = n ? templateOf(cut) : nullptr;
      if (!dialog) {
        ++refused;
        continue;
      }
      // Parsing goes on until the shortened data yields no further item. The text of those that
      // were returned must end with its NUL inside the fixed array.
      for (const VXDialogItem &item : itemsOf(dialog))
        EXPECT_LT(std::strlen(item.text), sizeof item.text);
      VXDestroyDialogTemplate(dialog);
    }
    EXPECT_GT(refused, 0);
    VXDialogTemplate *dialog = templateOf(whole);
    EXPECT_NE(dialog, nullptr);
    VXDestroyDialogTemplate(dialog);
  }
}

TEST(WindowsDialogTemplates, OnlyReturnEnterAndEscapeAreDefaultAndCancelKeys) {
  struct Case {
    uint16_t key;
    // Tells the framework's own key codes, such as kVXKeyEnter, from character codes such as 13
    // and 27.
    uint8_t special;
    uint32_t modifiers;
    int16_t button;
  } const cases[] = {
      {13, 0, 0, 1},
      {kVXKeyEnter, 1, 0, 1},
      {27, 0, 0, 2},
      {'.', 0, kVXModifierCommand, 0}, // command-period is the Mac's
      {'a', 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    VXEvent event = {};
    event.kind = kVXEventKey;
    event.key.key = c.key;
    event.key.special = c.special;
    event.key.modifiers = c.modifiers;
    EXPECT_EQ(VXGetKeyDefaultButton(&event), c.button);
  }
}

// --- Native dialogs --------------------------------------------------------------------------

int16_t gEndedWith = 0;   // the item the dialog ended with
int16_t gCreateFocus = 0; // the focus item of the create event

// Leaves its findings in globals because the window no longer exists once a modal run has
// returned. A test clears the global it is going to check before it creates the dialog, or a value
// from an earlier case could pass for a new one.
uint8_t dialogHandler(VXWindow *, VXEvent *event) {
  if (event->kind == kVXEventCreate)
    gCreateFocus = event->create.focusItem;
  if (event->kind == kVXEventEndDialog)
    gEndedWith = event->endDialog.item;
  return 0; // the default does the rest, and ends the dialog
}

class NativeDialogs : public DrawTest {};

// Notes whether the frame window is disabled while a modal dialog runs, by
// looking at it from the dialog's idle calls.
class ModalWatch {
public:
  // Puts itself in front of the dialog's handler and passes each event on, so dialogHandler still
  // records the ending item. A plain function pointer cannot carry the object, so it is found
  // through gWatch, which allows one watch at a time. The old handler is not put back: the dialog
  // must have ended before the watch is destroyed.
  explicit ModalWatch(VXWindow *dialog) : previous_(dialog->handler) {
    gWatch = this;
    dialog->handler = [](VXWindow *w, VXEvent *event) -> uint8_t {
      // The flag is set and never cleared, so one event during the modal run is enough, and
      // enabling the frame afterwards does not undo it.
      if (!IsWindowEnabled(VDRGetFrameWindow()))
        gWatch->disabled_ = true;
      return gWatch->previous_(w, event);
    };
  }
  ~ModalWatch() { gWatch = nullptr; }
  ModalWatch(const ModalWatch &) = delete;
  ModalWatch &operator=(const ModalWatch &) = delete;
  bool frameWasDisabled() const { return disabled_; }

private:
  static inline ModalWatch *gWatch = nullptr;
  VXEventHandler previous_;
  bool disabled_ = false;
};

TEST_F(NativeDialogs, TheComPortDialogHasOKAsDefaultAndFocusesItsField) {
  Resolution dpi(96);
  // The create event arrives during VXCreateDialog, so this is cleared before the call and can be
  // checked right after it.
  gCreateFocus = 0;
  VXWindow *dialog = VXCreateDialog(1002, 3, 0, 2, 0, dialogHandler, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowClass, kVXClassDialog);
  EXPECT_EQ(gCreateFocus, 4); // the first edit field
  VXControlType type = kVXNoControl;
  ControlWrapper ok = VXGetControl(dialog, 1, &type);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(type, kVXPushButton);
  // The native button is the dialog's default push button.
  VDRControl *native = VDRLookupControl(ok->control);
  ASSERT_NE(native, nullptr);
  // Button types are numbers within the mask, not separate bits: BS_AUTOCHECKBOX is 3 and would
  // pass a test for the bit of BS_DEFPUSHBUTTON, which is 1. The masked value is therefore
  // compared as a whole.
  EXPECT_EQ(GetWindowLongPtrA(native->hwnd, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(VXGetControlType(dialog, 4), kVXEditText);
  EXPECT_EQ(VXGetControlType(dialog, 3), kVXListBox);
  // The pixel and the picture are read from what has been painted, so waiting paint events are
  // handled first.
  TestPumpEvents();
  // The dialog stands on the button face.
  EXPECT_EQ(TestPixel(dialog->cxWindow->window, 5, 5), ColorFromCOLORREF(GetSysColor(COLOR_BTNFACE)));
  EXPECT_TRUE(TestWritePicture(dialog->cxWindow->window, "draw-NativeDialogs-ComPort"));
  (void)VXEndDialog(dialog, 2);
}

TEST_F(NativeDialogs, ReturnAndEscapeEndTheModalDialogWithTheirButtons) {
  struct Case {
    TestKey key;
    int16_t item;
  } const cases[] = {{TestKey::enter, 1}, {TestKey::escape, 2}};
  Resolution dpi(96);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    gEndedWith = 0;
    VXWindow *dialog = VXCreateDialog(8002, 3, 0, 2, 0, dialogHandler, nullptr);
    ASSERT_NE(dialog, nullptr);
    // The dialog pointer is dead after the modal run, so the id is saved now for the lookup that
    // proves the window is gone.
    const int32_t id = dialog->id;
    // Keyboard input goes to the window with the focus, which may be the dialog or one of its
    // controls.
    ASSERT_TRUE(TestPumpUntil([&] { return GetFocus() == VDRHwndOf(VDRWin(dialog->cxWindow->window)) ||
                                          IsChild(VDRHwndOf(VDRWin(dialog->cxWindow->window)), GetFocus()); }));
    // The key is sent before the modal loop starts because VXRunModalWindow does not return until
    // the dialog has ended, and the key is what ends it.
    ASSERT_EQ(TestPressKey(c.key), noErr);
    ModalWatch watch(dialog);
    VXRunModalWindow(dialog);
    EXPECT_EQ(gEndedWith, c.item);
    EXPECT_EQ(VXGetWindowFromId(id), nullptr);
    EXPECT_EQ(gModalWindowDepth, 0);
    EXPECT_TRUE(watch.frameWasDisabled()); // while the dialog ran
    EXPECT_TRUE(IsWindowEnabled(VDRGetFrameWindow())); // and enabled again after it
  }
}

// --- Message boxes ---------------------------------------------------------------------------

// Closes the next message box of the program with its OK button, as a
// click would, after reading its text.
class MessageBoxCloser {
public:
  // A message box blocks the thread that shows it, so a second thread looks for it, up to 2000
  // times with 10 ms between tries, about 20 seconds in all.
  MessageBoxCloser()
      : thread_([this] {
          for (int k = 0; k < 2000 && !done_; ++k) {
            // Message boxes have the system's dialog class, #32770; the title narrows the search
            // to this program's box.
            HWND box = FindWindowA("#32770", _vx.appName);
            if (box && IsWindowVisible(box)) {
              char text[300] = "";
              // Control 0xFFFF holds the message of the box. Text beyond 299 characters would be
              // cut to fit the buffer.
              GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
              text_ = text;
              PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
              seen_ = true;
              return;
            }
            Sleep(10);
          }
        }) {}
  ~MessageBoxCloser() {
    // Ends the search within about one sleep when no box has appeared. The join must follow,
    // because destroying a thread that is still joinable terminates the program.
    done_ = true;
    thread_.join();
  }
  // The thread holds a pointer to this object, so it must stay where it was built.
  MessageBoxCloser(const MessageBoxCloser &) = delete;
  MessageBoxCloser &operator=(const MessageBoxCloser &) = delete;
  bool seen() const { return seen_; }
  const std::string &text() const { return text_; }

private:
  std::atomic<bool> done_{false};
  std::atomic<bool> seen_{false};
  // Filled by the thread before it sets seen_, so read it only once seen() is true.
  std::string text_;
  // Declared last so that the flags and the text are constructed before the thread starts to use
  // them.
  std::thread thread_;
};

class MessageBoxes : public DrawTest {};

TEST_F(MessageBoxes, AnErrorIsShownWithItsTextAndClosedByItsButton) {
  // The closer finds the box by this title, so it is set before the thread starts.
  std::strcpy(_vx.appName, "Tolvane Draw Test");
  std::string shown;
  {
    // Has to be running before the report, which returns only after the box is closed.
    MessageBoxCloser closer;
    EXPECT_EQ(VXErrorReport(2), IDOK);
    ASSERT_TRUE(closer.seen());
    shown = closer.text();
  }
  EXPECT_EQ(shown, "Error:  File not found.");
}

TEST_F(MessageBoxes, SuccessAndTheCancelledStatusShowNothing) {
  // No closer runs in this test, so a box shown by mistake would stay open and hold the test up.
  EXPECT_EQ(VXErrorReport(0), noErr);
  EXPECT_EQ(VXErrorReport(995), noErr);
  CGrafPtr scratch = _vx.scratchPort;
  // Other tests share _vx, so the port is put back below.
  _vx.scratchPort = nullptr; // before the framework can draw
  EXPECT_EQ(VXDisplayMessage("too early"), noErr);
  _vx.scratchPort = scratch;
}

} // namespace
