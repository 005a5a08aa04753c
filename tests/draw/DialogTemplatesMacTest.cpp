// DialogTemplatesMacTest.cpp - dialog templates: 'XDlg' items, font specs and tab labels; 'DLOG' with 'DITL', 'dftb' and 'DTag'; damaged templates cut at every length in both byte orders; placing dialogs; the default and cancel keys; and a modal dialog from the program's resources driven by keys.
#include "tests/draw/ControlsFixture.h"
#include "tests/draw/TemplateDialogFixture.h"

#include "framework/draw/DialogTemplates.h"

#include "framework/window/Geometry.h"

#include "foundation/ByteOrder.h"

#include "carbon/Resources.h"

#include <string>
#include <vector>

namespace {

// Builds resource bytes big-endian, as the resource file stores them.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes &w(std::initializer_list<int> words) {
    for (int v : words) {
      data.push_back(uint8_t(uint16_t(v) >> 8));
      data.push_back(uint8_t(v));
    }
    return *this;
  }
  Bytes &b(std::initializer_list<int> bytes) {
    for (int v : bytes)
      data.push_back(uint8_t(v));
    return *this;
  }
  // An even-padded string.
  Bytes &s(const std::string &text) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
    if (text.size() % 2 == 0)
      data.push_back(0);
    return *this;
  }
  // A length-byte string.
  Bytes &p(const std::string &text) {
    data.push_back(uint8_t(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
};

constexpr int16_t kId = 700;

// Three items: a tab control, a centred static text with a font, a bevel button.
std::vector<uint8_t> threeItems() {
  Bytes t;
  t.w({10, 20, 110, 220, 3, 1}).s("Title").w({12, 1}).s("*");
  t.w({30, 10, 100, 200, 128, 5, 0}).s("Files").s("Printer").s("Log").s("");
  t.w({5, 5, 20, 100, 288, 6, 3, -1, 1, 0}).s("*").s("Right");
  t.w({40, 40, 80, 80, 33, 7, 0, 128, int16_t(0x8001)}).s("");
  return t.data;
}

class DialogTemplates : public ControlsTest {
protected:
  void TearDown() override {
    for (ResType type : {kXDlgType, kDLOGType, kDITLType, kDftbType, kDTagType, kCNTLType})
      StandinRemoveResource(type, kId);
    ControlsTest::TearDown();
  }
  static void add(ResType type, const std::vector<uint8_t> &data) {
    StandinRemoveResource(type, kId);
    StandinAddResource(type, kId, data);
  }
};

TEST_F(DialogTemplates, XDlgItemsParseWithTheirFontsAndLabels) {
  add(kXDlgType, threeItems());
  VXDialogTemplate *dialog = VXLoadDialogTemplate(kId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->rect.bottom, 110);
  EXPECT_EQ(dialog->count, 3);
  EXPECT_STREQ(dialog->title, "Title");
  EXPECT_EQ(dialog->fontStyle.font, kControlFontBigSystemFont); // "*" at size 12
  EXPECT_EQ(dialog->fontStyle.size, 0);
  VXDialogItem item;
  ASSERT_EQ(VXParseDialogTemplateItem(dialog, &item), 1);
  EXPECT_EQ(item.procID, 128);
  EXPECT_EQ(item.itemId, 5);
  EXPECT_STREQ(item.text, "Files|Printer|Log");
  ASSERT_EQ(VXParseDialogTemplateItem(dialog, &item), 1);
  EXPECT_EQ(item.fontStyle.just, -1);
  EXPECT_EQ(item.fontStyle.font, kControlFontSmallSystemFont); // "*" at size 1
  EXPECT_EQ(item.fontStyle.flags, kControlUseJustMask | 7);
  EXPECT_STREQ(item.text, "Right");
  ASSERT_EQ(VXParseDialogTemplateItem(dialog, &item), 1);
  EXPECT_EQ(item.maximum, 128);
  EXPECT_EQ(uint16_t(item.minimum), 0x8001);
  EXPECT_EQ(VXParseDialogTemplateItem(dialog, &item), 0);
  EXPECT_EQ(dialog->current, 2);
  VXDestroyDialogTemplate(dialog);
}

TEST_F(DialogTemplates, JoinedTabLabelsStopAt255Characters) {
  Bytes t;
  t.w({0, 0, 100, 100, 1, 0}).s("");
  t.w({0, 0, 100, 100, 128, 1, 0});
  for (int k = 0; k < 6; ++k)
    t.s(std::string(60, char('a' + k)));
  t.s("");
  add(kXDlgType, t.data);
  VXDialogTemplate *dialog = VXLoadDialogTemplate(kId);
  ASSERT_NE(dialog, nullptr);
  VXDialogItem item;
  ASSERT_EQ(VXParseDialogTemplateItem(dialog, &item), 1);
  EXPECT_EQ(std::strlen(item.text), 255u);
  VXDestroyDialogTemplate(dialog);
}

// Every cut of the template is either refused or parses within its bytes
// (the sanitizer build proves no read goes past them); the flipper does the
// same on every cut in both byte orders.
TEST_F(DialogTemplates, EveryCutOfATemplateIsRefusedOrReadWithinItsBytes) {
  const std::vector<uint8_t> whole = threeItems();
  std::vector<uint8_t> native = whole;
  ASSERT_EQ(VXDialogResourceFlipper(kXDlgType, kXDlgType, kId, native.data(), native.size(), false, nullptr), noErr);
  std::vector<uint8_t> back = native;
  ASSERT_EQ(VXDialogResourceFlipper(kXDlgType, kXDlgType, kId, back.data(), back.size(), true, nullptr), noErr);
  EXPECT_EQ(back, whole);

  int loaded = 0;
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    for (const std::vector<uint8_t> *order : {&whole, const_cast<const std::vector<uint8_t> *>(&native)}) {
      std::vector<uint8_t> cut(order->begin(), order->begin() + long(length));
      (void)VXDialogResourceFlipper(kXDlgType, kXDlgType, kId, cut.data(), cut.size(), order == &native, nullptr);
    }
    add(kXDlgType, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
    VXDialogTemplate *dialog = VXLoadDialogTemplate(kId);
    if (!dialog)
      continue;
    ++loaded;
    VXDialogItem item;
    int items = 0;
    while (VXParseDialogTemplateItem(dialog, &item))
      ++items;
    EXPECT_LE(items, 3);
    VXDestroyDialogTemplate(dialog);
  }
  // Only the cut before the last item's text, and the one that drops the
  // pad byte of that text, are whole templates.
  EXPECT_EQ(loaded, 2);
}

TEST_F(DialogTemplates, ADialogResourceTakesItsItemsFromDITLFontsFromDftbAndIdsFromDTag) {
  Bytes dlog;
  dlog.w({40, 40, 240, 340, 1}).b({1, 0, 1, 0}).w({0, 0, kId}).p("Options");
  add(kDLOGType, dlog.data);
  Bytes ditl;
  ditl.w({4});
  ditl.w({0, 0, 10, 10, 30, 80}).b({4}).p("OK");                // button
  ditl.w({0, 0, 40, 10, 60, 120}).b({0x85}).p("Check").b({0});  // disabled check box, padded
  ditl.w({0, 0, 70, 10, 90, 200}).b({16}).p("edit");            // editable text
  ditl.w({0, 0, 100, 10, 132, 42}).b({32, 2}).w({128});        // icon 128
  ditl.w({0, 0, 140, 10, 150, 20}).b({0, 0});                  // user item
  add(kDITLType, ditl.data);
  Bytes dftb;
  dftb.w({0, 2, 0});                                           // version, 2 entries; the first has none
  dftb.w({1, kControlUseSizeMask, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0}).p("");
  dftb.b({0});
  add(kDftbType, dftb.data);
  add(kDTagType, Bytes().w({11, 12, 13}).data);

  VXDialogTemplate *dialog = VXLoadDialogTemplate(kId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->title, "Options");
  EXPECT_EQ(dialog->count, 5);
  struct Expected {
    uint16_t procID;
    int16_t itemId;
    const char *text;
    int16_t size;
  } const expected[] = {
      {368, 11, "OK", 0}, {369, 12, "Check", 14}, {272, 13, "edit", 0}, {321, 4, "", 0}, {0, 5, "", 0},
  };
  VXDialogItem item;
  for (const Expected &e : expected) {
    SCOPED_TRACE(e.itemId);
    ASSERT_EQ(VXParseDialogTemplateItem(dialog, &item), 1);
    EXPECT_EQ(item.procID, e.procID);
    EXPECT_EQ(item.itemId, e.itemId);
    EXPECT_STREQ(item.text, e.text);
    EXPECT_EQ(item.fontStyle.size, e.size);
  }
  EXPECT_EQ(VXParseDialogTemplateItem(dialog, &item), 0);
  VXDestroyDialogTemplate(dialog);

  // Cut at every length, the lists end early but never read past their data.
  for (size_t length = 0; length < ditl.data.size(); ++length) {
    SCOPED_TRACE(length);
    add(kDITLType, std::vector<uint8_t>(ditl.data.begin(), ditl.data.begin() + long(length)));
    add(kDftbType, std::vector<uint8_t>(dftb.data.begin(), dftb.data.begin() + long(std::min(length, dftb.data.size()))));
    add(kDTagType, {0, 11, 0});
    if (VXDialogTemplate *cut = VXLoadDialogTemplate(kId)) {
      int items = 0;
      while (VXParseDialogTemplateItem(cut, &item))
        ++items;
      EXPECT_LE(items, 5);
      VXDestroyDialogTemplate(cut);
    }
  }
}

TEST_F(DialogTemplates, DialogsArePlacedAThirdOrTwoThirdsDown) {
  Rect area;
  VXCalcMaxWindowRect(kVXClassDialog, 2, 0, nullptr, &area);
  const int16_t height = 150;
  const int16_t s = int16_t((area.bottom - area.top - height) / 3);
  ASSERT_GE(s, 2);
  struct Case {
    uint16_t code;
    int16_t top;
  } const cases[] = {
      {1, area.top},
      {2, int16_t(area.top + (area.bottom - s - area.top - height) / 2)},
      {4, int16_t(area.top + s + (area.bottom - area.top - s - height) / 2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    Rect r = {0, 0, height, 200};
    VXCalcDialogRect(2, c.code, &r);
    EXPECT_NEAR(r.top, c.top, 1);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_NEAR(r.left - area.left, area.right - r.right, 1);
  }
  Rect untouched = {5, 6, 7, 8};
  VXCalcDialogRect(2, 0, &untouched);
  EXPECT_EQ(untouched.top, 5);
}

TEST(VXGetKeyDefaultButton, CommandPeriodCancelsAndAPeriodAloneDoesNothing) {
  struct Case {
    uint32_t modifiers;
    int16_t button;
  } const cases[] = {{kVXModifierCommand, 2}, {0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.modifiers);
    VXEvent event = {};
    event.kind = kVXEventKey;
    event.key.key = '.';
    event.key.modifiers = c.modifiers;
    EXPECT_EQ(VXGetKeyDefaultButton(&event), c.button);
  }
}

// --- A modal dialog from the program's resources ------------------------------------------------------

class ModalDialog : public TemplateDialogTest {
protected:
  static StandinControlInfo info(ControlWrapper w) { return StandinControlInfoOf(w->control); }
  using Notice = ControlNotice;
  static std::vector<Notice> notices() { return ControlNotices(); }
};

TEST_F(ModalDialog, TheTemplatesControlsHoldTheirTextsFontsAndGroups) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(info(VXGetControl(dialog, 6, nullptr)).text, "COM1");
  EXPECT_EQ(info(VXGetControl(dialog, 10, nullptr)).maximum, 100);
  ControlFontStyleRec font{};
  ASSERT_EQ(GetControlData(VXGetControl(dialog, 11, nullptr)->control, 0, kControlFontStyleTag, sizeof font, &font,
                           nullptr),
            noErr);
  EXPECT_EQ(font.just, teCenter);
  EXPECT_EQ(font.font, gStylVars.fonts[kStyleFontThemeSystem].family); // the template's font
  // The radio group and the tab control work by item.
  EXPECT_EQ(VXSelectRadioButton(dialog, 5), 0);
  int16_t first = 0, last = 0;
  EXPECT_EQ(VXGetRadioGroupInfo(dialog, 4, &first, &last), 5);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 5);
  VXSetSelectedTab(dialog, 8, 2);
  EXPECT_EQ(VXGetSelectedTab(dialog, 8), 2);
  (void)VXEndDialog(dialog, 0);
}

TEST_F(ModalDialog, ThePictureShowsTheControlsWithTheirValues) {
  ASSERT_NE(open(), nullptr);
  (void)VXToggleCheckbox(dialog, 3);
  MXSetControlValue(VXGetControl(dialog, 10, nullptr), 50);
  Rect all = {0, 0, 400, 400};
  (void)InvalWindowRect(dialog->cxWindow->window, &all); // the window's update redraws its controls
  RunEvents();
  CGrafPtr port = dialog->cxWindow->port;
  StandinWriteWindowPNG(dialog->cxWindow->window, StandinPicturePath("ModalDialog-Controls").c_str());
  auto inkIn = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        n += StandinPixel(port, x, y) != 0xFFFFFFu;
    return n;
  };
  // The OK button's frame and title.
  EXPECT_EQ(StandinPixel(port, 305, 220), 0x000000u);
  EXPECT_GT(inkIn(290, 224, 320, 236), 20);
  EXPECT_EQ(inkIn(252, 224, 268, 236), 0); // between the buttons
  // The progress bar: filled to half, empty beyond.
  EXPECT_EQ(StandinPixel(port, 220, 138), 0x3366CCu);
  EXPECT_EQ(StandinPixel(port, 300, 138), 0xFFFFFFu);
  // The checked box holds its cross.
  EXPECT_EQ(StandinPixel(port, 26, 28), 0x000000u);
  (void)VXEndDialog(dialog, 0);
}

// Command-period is the Mac's cancel key; the close box cancels too.
TEST_F(ModalDialog, CommandPeriodAndTheCloseBoxCancel) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    gEndedWith = 0;
    ASSERT_NE(open(), nullptr);
    if (closeBox)
      ASSERT_EQ(StandinPostWindowEvent(ref(), kEventWindowClose), noErr);
    else
      ASSERT_EQ(StandinPostKey('.', 47, cmdKey), noErr);
    VXRunModalWindow(dialog);
    EXPECT_EQ(gEndedWith, 2);
    EXPECT_TRUE(gone());
    EXPECT_EQ(gModalWindowDepth, 0);
  }
}

TEST_F(ModalDialog, TabWalksTheFocusAndTheHotKeysTurnThePages) {
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(VXGetFocusItem(dialog, nullptr), 6);
  VXWindow *focusWindow = nullptr, *controlWindow = nullptr;
  EXPECT_EQ(VXGetFocusWindow(dialog, &focusWindow, &controlWindow), 1); // a control holds the focus
  EXPECT_EQ(controlWindow, dialog);
  ASSERT_EQ(TestTypeCharacter('x'), noErr); // typed into the field
  RunEvents();
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), 6);
  walk({
      {TestKey::tab, 0, 8},          // the tab control, which the platform focuses too
      {TestKey::tab, 0, 9},          // the list box
      {TestKey::tab, 0, 6},          // round to the field
      {TestKey::tab, kTestShift, 9}, // back to the list box
  });
  // The field took the focus with its whole text selected, so x replaced it.
  EXPECT_EQ(info(VXGetControl(dialog, 6, nullptr)).text, "x");

  // The next-page hot key turns the tab control's pages, and stops at the last.
  gSeen.clear();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(VXSendHotKey(33001), 1);
  EXPECT_EQ(VXGetSelectedTab(dialog, 8), 2);
  std::vector<Notice> pages = notices();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].a, 1);
  EXPECT_EQ(pages[1].b, 2);
  EXPECT_EQ(VXSendHotKey(33000), 1);
  EXPECT_EQ(VXGetSelectedTab(dialog, 8), 1);

  // Enter ends it with the default button.
  gEndedWith = 0;
  ASSERT_EQ(StandinPostKey(3, 76, 0), noErr);
  VXRunModalWindow(dialog);
  EXPECT_EQ(gEndedWith, 1);
}

std::vector<uint16_t> gFiltered; // the keys the field's own filter saw

TEST_F(ModalDialog, AFieldWithItsOwnKeyFilterKeepsReturnAndEscapeButNotCommandPeriod) {
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(VXGetFocusItem(dialog, nullptr), 6);
  VXEditKeyFilter filter = [](VXWindow *, uint16_t, VXEvent *key) -> int16_t {
    gFiltered.push_back(key->key.key);
    return kVXKeyFilterSwallow;
  };
  ASSERT_EQ(CXSetControlProperty(VXGetControl(dialog, 6, nullptr), kTagKeyFilter, &filter, sizeof filter), noErr);
  gFiltered.clear();
  gEndedWith = 0;
  ASSERT_EQ(StandinPostKey(13, 36, 0), noErr);
  ASSERT_EQ(StandinPostKey(27, 53, 0), noErr);
  RunEvents();
  EXPECT_EQ(gFiltered, (std::vector<uint16_t>{13, 27}));
  EXPECT_FALSE(gone());
  ASSERT_EQ(StandinPostKey('.', 47, cmdKey), noErr);
  VXRunModalWindow(dialog);
  EXPECT_EQ(gEndedWith, 2);
  EXPECT_EQ(gFiltered.size(), 2u);
}

TEST_F(ModalDialog, ItsControlsGoInactiveAndActiveAgainWithIt) {
  ASSERT_NE(open(), nullptr);
  ASSERT_TRUE(info(VXGetControl(dialog, 3, nullptr)).active);
  for (uint8_t active : {0, 0, 1, 1}) {
    SCOPED_TRACE(int(active));
    VXEvent event = {};
    event.kind = kVXEventActivate;
    event.activate.active = active;
    EXPECT_EQ(DispatchEvent(dialog, &event), 1);
    EXPECT_EQ(info(VXGetControl(dialog, 3, nullptr)).active, bool(active));
    EXPECT_EQ(bool(dialog->flags & kVXWindowControlsDeactivated), !active);
  }
  (void)VXEndDialog(dialog, 0);
}

} // namespace
