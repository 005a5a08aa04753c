// VXControlsMacTest.cpp - the framework's control types and their creation over the stand-in's Control Manager: procIDs, item words, texts, tab labels, meta-controls of template items, destruction and the progress bar's record.
#include "tests/draw/ControlsFixture.h"

#include "framework/draw/EditControl.h"

#include "framework/draw/DialogTemplates.h"

#include "carbon/Menus.h"

namespace {

// Checks the way from a procID or a type with flags to a finished platform control, and back to
// the framework's type and item number. make() creates a control in the fixture's window under an
// item number, and info() then tells what the platform holds, such as the procID, range, title and
// text. Creation flags choose variants and can also carry a number, as with the icon 128. Dialog
// template items take a further step first: special texts turn a static text or a button into
// another type. Loops over cases give every control a new item number, so lookups stay
// unambiguous.
TEST(VXControlTypeFromProcId, FollowsTheResourceMap) {
  struct Case {
    int16_t procID;
    VXControlType type;
  } const cases[] = {
      {0, kVXPushButton},   {1, kVXCheckBox},     {2, kVXRadioButton}, {3, kVXPushButton},
      {16, kVXScrollBar},   {33, kVXBevelButton}, {64, kVXDisclosureTriangle},
      {80, kVXProgressBar}, {129, kVXTabs},       {160, kVXGroupBox},  {256, kVXUserPane},
      {272, kVXEditText},   {274, kVXEditText},   {288, kVXStaticText}, {321, kVXIcon},
      {352, kVXListBox},    {368, kVXPushButton}, {369, kVXCheckBox},  {370, kVXRadioButton},
      {371, kVXPushButton}, {386, kVXScrollBar},  {400, kVXPopupMenu}, {48, kVXNoControl},
      {432, kVXNoControl},  {-1, kVXNoControl},
  };
  // The results are not one to one: 0 to 3 and 368 to 371 give the same types in turn, and 272 and
  // 274 are both edit texts, so the exact variant cannot be recovered from the type.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.procID);
    EXPECT_EQ(VXControlTypeFromProcId(c.procID), c.type);
  }
}

using VXControls = ControlsTest;

// Every type makes its platform control with its defaults, and the item word
// carries the item id and type.
TEST_F(VXControls, EachTypeMakesItsStandardControl) {
  struct Case {
    VXControlType type;
    uint32_t flags;
    int16_t procID;
    SInt32 maximum;
    const char *title;
  } const cases[] = {
      {kVXPushButton, 0, 368, 1, "Text"},
      {kVXCheckBox, 0, 369, 1, "Text"},
      {kVXRadioButton, 0, 370, 1, "Text"},
      {kVXScrollBar, 0, 386, 0, ""},
      {kVXEditText, 0, 272, 0, ""},
      {kVXEditText, kVXCreatePassword, 274, 0, ""},
      {kVXStaticText, 0, 288, 0, ""},
      {kVXListBox, 0, 0, 0, ""}, // the framework's own definition: no procID
      {kVXListBox, kVXCreateVariant, 0, 0, ""},
      {kVXPopupMenu, 0, 401, 0, ""},
      {kVXGroupBox, 0, 160, 0, "Text"},
      {kVXIcon, 128, 321, 0, ""},
      {kVXTabs, 0, 128, 1, ""},
      {kVXTabs, kVXCreateSmall, 129, 1, ""},
      {kVXBevelButton, 0, 33, 0, ""},
      {kVXDisclosureTriangle, kVXCreateVariant, 64, 1, ""},
      {kVXProgressBar, 0, 80, 100, ""},
      {kVXUserPane, 0, 256, 0, ""},
  };
  uint16_t item = 10;
  // Set before the loop, because the expected procID 160 of the group box holds for a system
  // without the secondary kind.
  _mx.systemVersion = 0x1039; // no secondary group box
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " flags " << c.flags);
    ControlWrapper w = make(c.type, {10, 10, 60, 200}, "Text", item, c.flags);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ItemIdOf(w), item);
    EXPECT_EQ(ItemTypeOf(w), c.type);
    EXPECT_EQ(VXGetControlType(window, item), c.type);
    // The plain edit text has no procID to compare, so its text-edit record serves as proof that
    // the right definition made it. The password field does go through the comparison below.
    if (c.procID == kControlEditTextProc) // the framework's own edit-text definition
      EXPECT_NE(GetEditControlTE(w->control), nullptr);
    else
      EXPECT_EQ(info(w).procID, c.procID);
    EXPECT_EQ(info(w).maximum, c.maximum);
    // "Text" was passed for every type, but only those with a title keep it there.
    EXPECT_EQ(info(w).title, c.title);
    EXPECT_TRUE(info(w).visible);
    // Destroying the control also ends its lookup by item, so the number is free again.
    VXDestroyControlRef(w);
    EXPECT_EQ(VXGetControl(window, item, nullptr), nullptr);
    ++item;
  }
}

TEST_F(VXControls, TypeZeroAndTypesPastTheTableMakeNothing) {
  // Counted beforehand to show that a refused type does not leave a half-made control in the
  // window.
  const size_t before = StandinControls(window->cxWindow->window).size();
  // 0 is the value for no control, and 16 is the first type past the table, so both ends of the
  // valid range are checked.
  for (int type : {0, 16, 255}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(make(VXControlType(type), {10, 10, 30, 90}, "x", 1), nullptr);
  }
  EXPECT_EQ(StandinControls(window->cxWindow->window).size(), before);
}

TEST_F(VXControls, CreationFlagsGiveTheVariants) {
  ControlWrapper hidden = make(kVXPushButton, {10, 10, 30, 90}, "Hidden", 1, kVXCreateHidden);
  EXPECT_FALSE(info(hidden).visible);
  // The flag records that the item is hidden for its own sake and not because the window's
  // controls are hidden.
  EXPECT_TRUE(hidden->itemWord & kItemHiddenAlone);

  // Three things travel in one flags word: the variant bit makes the button sticky, the small bit
  // gives procID 32 in place of 33, and the rest is the icon number 128.
  ControlWrapper bevel = make(kVXBevelButton, {40, 10, 80, 50}, "", 2, kVXCreateVariant | kVXCreateSmall | 128);
  EXPECT_EQ(info(bevel).procID, 32);
  // The minimum holds content and behaviour bits, with 0x200 for sticky. The cast is needed
  // because 0x8201 is negative as a signed 16-bit value.
  EXPECT_EQ(uint16_t(info(bevel).minimum), 0x8201);
  EXPECT_EQ(info(bevel).maximum, 128);
  int16_t icon = 0;
  EXPECT_EQ(CXGetControlProperty(bevel, kTagIconId, &icon, sizeof icon), 2);
  EXPECT_EQ(icon, 128);
  EXPECT_TRUE(bevel->flags & kWrapperStickyBevel);

  ControlWrapper password = make(kVXEditText, {90, 10, 110, 200}, "abc", 3, kVXCreatePassword);
  // The visible text is one bullet for each character. The real one has to be read through the
  // password tag, and its length comes from the returned size.
  EXPECT_EQ(info(password).text, "\xA5\xA5\xA5");
  char real[8] = {};
  Size size = 0;
  EXPECT_EQ(GetControlData(password->control, 0, kControlEditTextPasswordTag, sizeof real, real, &size), noErr);
  EXPECT_EQ(std::string(real, size_t(size)), "abc");

  ControlWrapper right = make(kVXStaticText, {120, 10, 140, 200}, "Right", 4, kVXCreateVariant);
  EXPECT_EQ(info(right).text, "Right");
  ControlFontStyleRec font{};
  ASSERT_EQ(GetControlData(right->control, 0, kControlFontStyleTag, sizeof font, &font, nullptr), noErr);
  // The justification counts only when its use bit is raised, so both are checked.
  EXPECT_TRUE(font.flags & kControlUseJustMask);
  EXPECT_EQ(font.just, teFlushRight);

  ControlWrapper busy = make(kVXProgressBar, {150, 10, 170, 200}, "", 5, kVXCreateVariant);
  Boolean indeterminate = false;
  EXPECT_EQ(GetControlData(busy->control, 0, kControlProgressBarIndeterminateTag, 1, &indeterminate, nullptr),
            noErr);
  EXPECT_TRUE(indeterminate);

  ControlWrapper popup = make(kVXPopupMenu, {180, 10, 200, 200}, "", 6);
  MenuRef menu = GetListButtonMenu(popup);
  ASSERT_NE(menu, nullptr);
  // The menu's ID comes from the item number: item 6 gives 6 + 16384 = 16390, so popups with
  // different item numbers get different menus.
  EXPECT_EQ(GetMenuID(menu), 6 | 0x4000);
}

TEST_F(VXControls, TabLabelsAreSplitEscapedAndCut) {
  const std::string seventy(70, 'x');
  struct Case {
    const char *name;
    std::string text;
    // The joined form is ambiguous: "A|B|C" could be three labels or "A|B" and "C". The count in
    // the next field settles it.
    std::string labels; // joined with "|" by the stand-in
    SInt32 count;
  } const cases[] = {
      {"three labels", "Files|Printer|Log", "Files|Printer|Log", 3},
      {"a trailing bar adds nothing", "Files|Printer|", "Files|Printer", 2},
      {"two bars give an empty tab", "A||B", "A||B", 3},
      {"an escaped bar stays in the label", "A\\|B|C", "A|B|C", 2},
      {"a label keeps 61 characters", seventy, std::string(61, 'x'), 1},
      {"an icon and no name", "#128", "", 1},
      {"an icon drops the rest of the label", "#12Name|Next", "|Next", 2},
      {"an escape at the end ends the text", "A\\", "A", 1},
  };
  uint16_t item = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ControlWrapper tabs = make(kVXTabs, {10, 10, 200, 300}, c.text.c_str(), item);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(info(tabs).text, c.labels);
    EXPECT_EQ(VXGetTabCount(window, item), c.count);
    ++item;
  }
}

TEST_F(VXControls, TabsAreWidenedByTheirStripUnlessGivenOuterBounds) {
  ControlWrapper content = make(kVXTabs, {50, 0, 150, 200}, "A|B", 1);
  ControlWrapper outer = make(kVXTabs, {50, 210, 150, 400}, "A|B", 2, kVXCreateVariant);
  // The rectangle given is that of the page, so the control starts at 50 - 23 = 27 and the page
  // itself at 50.
  EXPECT_EQ(info(content).bounds.top, 50 - 23); // the stand-in's strip is 23 pixels high
  EXPECT_EQ(info(outer).bounds.top, 50);
  Rect r;
  // The position comes back as the page rectangle, not the widened one. Were it the other way,
  // reading and setting it again would move the tabs up by 23 pixels every time.
  VXGetItemPosition(window, 1, &r);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.bottom, 150);
  StandinClearDrawLog();
  VXSetItemPosition(window, 1, &r); // the same place: nothing moves or draws
  EXPECT_EQ(StandinCountDrawCalls("Draw1Control"), 0);
}

// A "$" text on a static item, or "ICN#" with a number on a button, selects the real type, in
// upper or lower case. For tabs the sixth character must be the bar: "$TabS|" makes small tabs,
// while "$TabSX|" stays an ordinary text.
TEST_F(VXControls, TemplateItemsTranslateTheirMetaControls) {
  struct Case {
    const char *name;
    int16_t procID;
    const char *text;
    Rect rect;
    VXControlType type;
    int16_t madeProcID;
    int16_t minimum;
    int16_t maximum;
    std::string shown; // labels or text of what was made
  } const cases[] = {
      {"small tabs", 288, "$TabS|One|Two", {10, 10, 200, 300}, kVXTabs, 129, 1, 2, "One|Two"},
      {"large tabs", 288, "$tab |One", {10, 10, 200, 300}, kVXTabs, 128, 1, 1, "One"},
      {"no bar at six", 288, "$TabSX|One", {10, 10, 30, 300}, kVXStaticText, 288, 0, 0, "$TabSX|One"},
      {"user pane", 288, "$userdrawn", {10, 10, 30, 300}, kVXUserPane, 256, 0, 0, ""},
      {"progress bar", 288, "$ProgressBar", {10, 10, 30, 300}, kVXProgressBar, 80, 0, 100, ""},
      {"sticky bevel", 368, "ICN#128^", {10, 10, 50, 50}, kVXBevelButton, 33, int16_t(0x8201), 128, ""},
      {"small bevel", 368, "icn#7", {10, 10, 40, 50}, kVXBevelButton, 32, int16_t(0x8001), 7, ""},
      {"plain button", 368, "OK", {10, 10, 30, 90}, kVXPushButton, 368, 0, 1, ""},
  };
  int16_t item = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VXDialogItem d{};
    d.procID = uint16_t(c.procID);
    d.rect = c.rect;
    d.itemId = item;
    // The maximum from the template does not always survive: the bevel buttons are given 1 and end
    // up with their icon number, the progress bar is given 0 and ends up with 100.
    d.maximum = c.procID == 368 ? 1 : 0;
    // The item was zeroed, so stopping one byte short of the array leaves a terminator in place.
    std::strncpy(d.text, c.text, sizeof d.text - 1);
    EXPECT_EQ(CreateControlFromTemplate(window, &d, 1, 1), c.type);
    ControlWrapper w = VXGetControl(window, uint16_t(item), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(info(w).procID, c.madeProcID);
    EXPECT_EQ(int16_t(info(w).minimum), c.minimum);
    EXPECT_EQ(info(w).maximum, c.maximum);
    if (c.type == kVXTabs || c.type == kVXStaticText) {
      EXPECT_EQ(info(w).text, c.shown);
    }
    ++item;
  }
  VXDialogItem none{};
  none.procID = 48; // a slider: no framework type
  none.itemId = 99;
  // An unsupported procID gives no type and registers nothing under its item number.
  EXPECT_EQ(CreateControlFromTemplate(window, &none, 1, 1), kVXNoControl);
  EXPECT_EQ(VXGetControl(window, 99, nullptr), nullptr);
}

struct EnumState {
  std::vector<uint16_t> seen;
};

// Notes the item before destroying its control. The result 0 lets the enumeration go on to the
// next one.
int32_t destroyEach(VXWindow *window, uint16_t itemId, VXControlType, void *data) {
  static_cast<EnumState *>(data)->seen.push_back(itemId);
  VXDestroyControlRef(VXGetControl(window, itemId, nullptr));
  return 0;
}

// The walk must not need the visited control once the callback has returned, so its successor has
// to be known by then. If it were not, the walk could stop early or read freed memory; seeing 1 to
// 4 in order and an empty view rules out skipped items.
TEST_F(VXControls, EnumerationSurvivesDestroyingTheControlItVisits) {
  for (uint16_t item = 1; item <= 4; ++item)
    make(kVXPushButton, {int16_t(10 + 30 * item), 10, int16_t(30 + 30 * item), 90}, "B", item);
  EnumState state;
  EXPECT_EQ(VXEnumControls(window, destroyEach, &state), 0);
  EXPECT_EQ(state.seen, (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(ViewControls(window->view), nullptr);
}

TEST_F(VXControls, AProgressBarKeepsItsRangeAtCreation) {
  ControlWrapper bar = make(kVXProgressBar, {10, 10, 30, 200}, "", 7);
  VXProgressRecord *record = nullptr;
  // The property holds a pointer to the record and not the record itself, so the returned size is
  // that of a pointer.
  ASSERT_EQ(CXGetControlProperty(bar, kTagProgressRecord, &record, sizeof record), int32_t(sizeof record));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->window, window);
  EXPECT_EQ(record->itemWord, bar->itemWord);
  EXPECT_EQ(record->maximum, 100);
  MXSetControlValue(bar, 40);
  // Setting the value on the platform control goes past the record, which still has the 0 from
  // creation. Code that reads the record sees only what is written to it.
  EXPECT_EQ(record->value, 0);
  // Frees the record and takes the property off, but leaves the control alive. The -1 shows the
  // property is gone, so the second call has nothing to free twice, and the control still has to
  // be destroyed afterwards.
  FreeProgressBarControl(bar);
  EXPECT_EQ(CXGetControlProperty(bar, kTagProgressRecord, nullptr, 0), -1);
  FreeProgressBarControl(bar); // no property: nothing
  VXDestroyControlRef(bar);
}

} // namespace
