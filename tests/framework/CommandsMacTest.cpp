// CommandsMacTest.cpp - the menus of menu bar 1 from the resources, their enabling through the prepare-command chain, and menu choices as command events.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Commands.h"
#include "framework/window/FrameworkMenus.h"

#include "carbon/MacErrors.h"
#include "carbon/Resources.h"

#include <cstring>
#include <map>

namespace {

constexpr ResType kMenuType = 0x4D454E55; // 'MENU'
constexpr ResType kXMnuType = 0x584D6E75; // 'XMnu'
constexpr ResType kMBarType = 0x4D424152; // 'MBAR'

class CommandsTest : public FrameworkWindowsTest {
protected:
  // Set in the constructor because that runs before SetUp, so the number is in place when the
  // fixture sets itself up.
  CommandsTest() { menuBar_ = 1; }

  // The user presses the menu bar: the menus are prepared.
  static void OpenMenuBar() {
    // Both events are queued before RunEvents, so tracking has begun and ended again when this
    // returns. A failed ASSERT here leaves this helper but not the calling test.
    EventRef e = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMenu, kEventMenuBeginTracking, 0, 0, &e), noErr);
    UInt32 context = kMenuContextMenuBar;
    ASSERT_EQ(SetEventParameter(e, kEventParamMenuContext, typeUInt32, sizeof context, &context), noErr);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), noErr);
    ReleaseEvent(e);
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMenu, kEventMenuEndTracking, 0, 0, &e), noErr);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), noErr);
    ReleaseEvent(e);
    RunEvents();
  }

  // Whether each item (by command) of the menu bar shows enabled, the
  // titles under their menu ids.
  static std::map<int, bool> Enabling() {
    // Menu ids and command numbers share one map. Items with command 0, such as separators, are
    // left out. Tests read the map with [], which gives false for an absent key, so an expectation
    // of "disabled" also holds for a command that is not in the bar.
    std::map<int, bool> enabled;
    for (const StandinMenuInfo &menu : StandinMenuBar()) {
      enabled[menu.id] = menu.enabled;
      for (const StandinMenuItemInfo &item : menu.items)
        if (item.command)
          enabled[int(item.command)] = item.enabled;
    }
    return enabled;
  }
};

TEST_F(CommandsTest, MenuBarOneComesFromTheResourcesWithTheAppleMenuFirst) {
  std::vector<StandinMenuInfo> bar = StandinMenuBar();
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].id, kVXAppleMenuId);
  EXPECT_EQ(bar[0].title, "\x14");
  ASSERT_GE(bar[0].items.size(), 2u);
  // The texts are in Mac Roman, where 0xC9 is the ellipsis.
  EXPECT_EQ(bar[0].items[0].text, "About Tolvane Server\xC9");
  EXPECT_EQ(bar[0].items[0].command, kVXCmdAbout);
  EXPECT_FALSE(bar[0].items[1].enabled) << "the separator after the custom items";
  EXPECT_EQ(bar[1].id, 200);
  EXPECT_EQ(bar[2].id, 300);
  // The command numbers are those of 'XMnu', item by item.
  std::vector<MenuCommand> file;
  for (const StandinMenuItemInfo &item : bar[1].items)
    file.push_back(item.command);
  // A 0 stands where an item carries no command. Positions count from 1, so 208, the eighth entry,
  // is at index 8 in the lookup below.
  EXPECT_EQ(file, (std::vector<MenuCommand>{211, 205, 0, 213, 0, 203, 0, 208}));
  MenuWrapper wrapper = VXGetMenuHandle(200);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(VXLoadMenu(200), wrapper) << "a menu loads once";
  EXPECT_EQ(VXGetMenuHandleFromNative((*wrapper)->menu), wrapper);
  EXPECT_EQ(VXCommandToMenuIndex(wrapper, 208), 8);
  // The middle argument says how the item is named: 0 by its command, as here, 1 by its position,
  // as in the calls of the next test.
  EXPECT_FALSE(VXGetMenuItemEnabled(wrapper, 0, 999)) << "a command no item carries";
  // The menu reference -1 points at no menu: it is a marker that must be recognised before
  // anything is looked up in it. Real menus are translated by position, and the separator at
  // position 2 gives 0.
  EXPECT_EQ(TranslateMenuSelection(reinterpret_cast<MenuRef>(-1), 1, nullptr), kVXCmdPreferences);
  EXPECT_EQ(TranslateMenuSelection(VXGetAppleMenu(), 1, nullptr), kVXCmdAbout);
  EXPECT_EQ(TranslateMenuSelection(VXGetAppleMenu(), 2, nullptr), 0);
}

TEST_F(CommandsTest, XMnuAndMBarAreReadWithinTheirLengths) {
  // A menu of three items whose 'XMnu' holds one entry and a half, and an
  // item with a submenu.
  static const uint8_t kMenu[] = {0, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'M',
                                  1, 'a', 0, 0, 0, 0, 1, 'b', 0, 0, 0, 0, 1, 'c', 0, 0, 0, 0, 0};
  static const uint8_t kXMnu[] = {0, 131, 0, 1, 0x12}; // 131 with a submenu, then a stray byte
  static const uint8_t kSub[] = {0, 131, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'S',
                                 1, 's', 0, 0, 0, 0, 0};
  static const uint8_t kBar[] = {0, 200, 0, 120}; // claims 200 menus, holds one
  // The resources must be in place before the load, since they refer to each other: the bar names
  // menu 120, and the first item of that menu names submenu 131.
  StandinAddResource(kMenuType, 120, kMenu, "");
  StandinAddResource(kXMnuType, 120, kXMnu, "");
  StandinAddResource(kMenuType, 131, kSub, "");
  StandinAddResource(kMBarType, 7, kBar, "");
  MenuBarList bar = VXLoadMenuBar(7);
  ASSERT_NE(bar, nullptr);
  // The claimed count of 200 is cut down to the one menu id that the resource's length has room
  // for.
  ASSERT_EQ((*bar)->count, 1);
  MenuWrapper menu = (*bar)->menus[0];
  EXPECT_EQ(VXGetMenuItemId(menu, 1), 131);
  EXPECT_EQ(VXGetMenuItemId(menu, 2), 0) << "no entry for the second item";
  MenuWrapper sub = VXGetMenuItemChildMenu(menu, 1, 1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ((*sub)->menuId, 131);
  // The test goes on using menu after this call, so it relies on the menu outliving the bar list
  // that named it.
  VXDestroyMenuBar(bar);
  EXPECT_EQ(StandinMenuBar().size(), 3u) << "loading leaves the current bar as it was";

  // Separator and en dash texts.
  VXSetMenuItemText(menu, 1, 2, "-");
  // The Menu Manager takes a leading hyphen for a divider line, so a text that merely begins with
  // one gets the en dash, 0xD0 in Mac Roman, in its place. The lone hyphen above stays and makes a
  // disabled separator.
  VXSetMenuItemText(menu, 1, 3, "-x");
  StandinMenuInfo info = StandinMenuInfoOf((*menu)->menu);
  ASSERT_EQ(info.items.size(), 3u);
  EXPECT_EQ(info.items[1].text, "-");
  EXPECT_FALSE(info.items[1].enabled);
  EXPECT_EQ(info.items[2].text, "\xD0x");

  // At most four custom Apple-menu items.
  for (uint16_t command : {32051, 32052, 32053, 32054})
    AddCustomAppleCommand("More", command);
  // About already holds the first place, so 32051, 32052 and 32053 take items 2 to 4 and 32054 is
  // dropped. Item 5 is then the separator and translates to 0.
  EXPECT_EQ(gAppleCommandCount, kVXMaxCustomAppleCommands);
  EXPECT_EQ(TranslateMenuSelection(VXGetAppleMenu(), 4, nullptr), 32053);
  EXPECT_EQ(TranslateMenuSelection(VXGetAppleMenu(), 5, nullptr), 0);
}

// Returning 1 claims the command and ends the chain with the answer in the record; returning 0
// passes it on. For Close the text buffer stays empty, so that item is enabled but not renamed.
uint8_t enableAddAndRename(PrepCommandRec *record) {
  if (record->command != kVXCmdAddDirectory && record->command != kVXCmdClose)
    return 0;
  record->enabled = 1;
  if (record->command == kVXCmdAddDirectory)
    std::strcpy(record->text, "Add Folder\xC9");
  return 1;
}

int gClaims = 0;
uint8_t claimCut(PrepCommandRec *record) {
  if (record->command != kVXCmdCut)
    return 0;
  // Counts the calls for Cut, to show that opening the bar once asks about the command once,
  // although two events are sent.
  ++gClaims;
  record->enabled = 1;
  return 1;
}

TEST_F(CommandsTest, ItemsAreEnabledAsThePrepareCommandChainDecides) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  OpenMenuBar();
  // No procedure has been installed yet, so these answers come from the default at the end of the
  // chain.
  std::map<int, bool> e = Enabling();
  EXPECT_TRUE(e[kVXAppleMenuId]);
  EXPECT_TRUE(e[200]) << "the File menu";
  EXPECT_TRUE(e[kVXCmdQuit]);
  EXPECT_FALSE(e[kVXCmdClose]) << "left to the windows";
  EXPECT_FALSE(e[kVXCmdAddDirectory]);
  EXPECT_FALSE(e[300]) << "no edit field has the focus";
  EXPECT_FALSE(e[kVXCmdUndo]);
  EXPECT_FALSE(e[kVXCmdCut]);
  EXPECT_FALSE(e[kVXCmdPreferences]);
  EXPECT_TRUE(StandinSystemCommandEnabled(0x71756974)) << "the system's 'quit'";

  // The application's procedure enables and renames; a window's procedure
  // that claims a command stops the chain before the default.
  (void)VXSetPrepCommandProc(nullptr, enableAddAndRename);
  (void)VXSetPrepCommandProc(w, claimCut);
  // Cut is now claimed by the window's procedure. Add Folder is passed on there with 0 and reaches
  // the application's procedure, which claims it.
  gClaims = 0;
  OpenMenuBar();
  e = Enabling();
  EXPECT_TRUE(e[kVXCmdAddDirectory]);
  EXPECT_TRUE(e[kVXCmdClose]);
  EXPECT_TRUE(e[kVXCmdCut]);
  EXPECT_EQ(gClaims, 1);
  StandinMenuInfo file = StandinMenuInfoOf((*VXGetMenuHandle(200))->menu);
  EXPECT_EQ(file.items[0].text, "Add Folder\xC9");
  EXPECT_EQ(file.items[1].text, "Save Printer Text\xC9") << "an empty buffer leaves the text";

  // With a modal dialog in front, Quit, About, the File menu and the Apple
  // menu are disabled.
  VXWindow *dialog = NewWindow(kVXClassDialog, 2, {200, 200, 300, 400});
  ASSERT_NE(dialog, nullptr);
  VXShowWindow(dialog);
  // The dialog has to be in front and its events handled before the bar opens, because the front
  // window is looked at while the menus are prepared.
  SelectWindow(dialog->cxWindow->window);
  RunEvents();
  OpenMenuBar();
  e = Enabling();
  EXPECT_FALSE(e[kVXAppleMenuId]);
  EXPECT_FALSE(e[200]);
  EXPECT_FALSE(e[kVXCmdQuit]);
  VXDestroyWindow(dialog);
  // The bar shows the result of the last preparation, so it must be opened again before the
  // dialog's absence can show.
  OpenMenuBar();
  EXPECT_TRUE(Enabling()[kVXAppleMenuId]);
}

// Returns 0 and so passes each command on; it serves to take up a place in the chain.
uint8_t claimEverything(PrepCommandRec *) { return 0; }

TEST_F(CommandsTest, AWindowNestedTwentyDeepStillEndsItsChainWithTheDefault) {
  VXWindow *top = OpenDocument();
  ASSERT_NE(top, nullptr);
  VXWindow *w = top;
  for (int k = 0; k < 20; ++k) {
    Rect r = {1, 1, 50, 50};
    // Each window is created inside the one before, so the chain from the focused innermost window
    // leads through twenty procedures.
    w = VXCreateChildWindow(5, 0, 0, w, &r, nullptr, recordingHandler);
    ASSERT_NE(w, nullptr);
    (void)VXSetPrepCommandProc(w, claimEverything);
  }
  (void)VXSetFocusWindow(w, 0);
  PrepCommandChain chain;
  (void)SetupPrepCommandChain(&chain);
  // The chain has a fixed number of places. The innermost window comes first, outer windows that
  // no longer fit are left out, and the last place is kept for the default; without it a command
  // that no procedure claims would have nothing to decide it.
  EXPECT_EQ(gPrepCommandProcCount, kPrepCommandChainMax);
  EXPECT_EQ(gPrepCommandProcs[kPrepCommandChainMax - 1].procedure, DefaultPrepCommand);
  EXPECT_EQ(gPrepCommandProcs[0].window, w);
}

TEST_F(CommandsTest, ChosenItemsReachTheFocusedWindowAsCommandEvents) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  (void)VXSetPrepCommandProc(nullptr, enableAddAndRename);
  // Opening the bar runs the procedure just installed. Without this the item would still be
  // disabled and the choice refused.
  OpenMenuBar();
  gSeen.clear();
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdAddDirectory), noErr);
  RunEvents();
  ASSERT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventCommand}));
  EXPECT_EQ(gSeen.back().event.command.command, kVXCmdAddDirectory);
  EXPECT_EQ(gSeen.back().event.command.item, 1);
  EXPECT_EQ(gSeen.back().event.command.menu, VXGetMenuHandle(200));

  // Close, left by the window, closes it through the default handler.
  int32_t id = w->id;
  // Close was enabled by the same opening of the bar. The id is saved first because w must not be
  // used once the window is gone.
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdClose), noErr);
  RunEvents();
  EXPECT_EQ(VXGetWindowFromId(id), nullptr);
  // Disabled items cannot be chosen; with no window, Close does nothing.
  OpenMenuBar();
  EXPECT_EQ(StandinChooseMenuCommand(kVXCmdUndo), errMenuItemNotFound);
  VXEvent close = {};
  close.kind = kVXEventCommand;
  close.command.command = kVXCmdClose;
  EXPECT_EQ(VXDefaultCommandHandler(nullptr, &close), 0);
}

TEST_F(CommandsTest, CloseAllAndQuitStopsAtAWindowThatRefusesToClose) {
  VXWindow *keeps = OpenDocument();
  VXWindow *goes = OpenDocument({100, 500, 300, 800});
  ASSERT_TRUE(keeps && goes);
  int32_t goesId = goes->id;
  gScript = {keeps->id, 0xFF, kVXEventClose}; // claims its close request and stays
  // A real loop record is used here, so that the refusal can be checked in its flags as well as in
  // the id.
  gMainEventLoopID = app_->id;
  MXDoCommand(kVXCmdCloseAllAndQuit);
  EXPECT_EQ(VXGetWindowFromId(goesId), nullptr) << "the front window closed";
  EXPECT_EQ(VXGetWindowFromId(keeps->id), keeps);
  EXPECT_EQ(_mx.closeCancelled, 1);
  EXPECT_EQ(gMainEventLoopID, app_->id) << "a refusal leaves the application running";
  EXPECT_EQ(CXGetEventLoop(app_->id)->flags & kCXLoopQuitting, 0);

  // Quit asks every window, and quits even past the refusal: the main loop
  // destroys what is left. (A main loop id that names no record: ending it
  // only clears the id.)
  gMainEventLoopID = 0x7FFF0000;
  EXPECT_EQ(VXQuit(), 1);
  EXPECT_EQ(gMainEventLoopID, 0);
  EXPECT_EQ(VXGetWindowFromId(keeps->id), keeps);
  // Destroying does not ask, so the window that refused its close request goes too.
  EXPECT_EQ(VXDestroyAllWindows(), 1);
  EXPECT_EQ(VXGetFirstWindow(), nullptr);

  // Without the refusal close-all-and-quit quits.
  keeps = OpenDocument();
  ASSERT_NE(keeps, nullptr);
  // VXQuit has cleared the id. It is set again because the final check for 0 would otherwise hold
  // even if nothing had quit.
  gMainEventLoopID = 0x7FFF0000;
  gScript = {};
  MXDoCommand(kVXCmdCloseAllAndQuit);
  EXPECT_EQ(_mx.closeCancelled, 0);
  EXPECT_EQ(VXGetFirstWindow(), nullptr);
  EXPECT_EQ(gMainEventLoopID, 0);
}

int gPreparations = 0;
uint8_t countPreparations(PrepCommandRec *record) {
  // Counting at one command gives a count per preparation, not per menu item. Returning 0 leaves
  // the enabling to the rest of the chain.
  if (record->command == kVXCmdQuit)
    ++gPreparations;
  return 0;
}

TEST_F(CommandsTest, ClosingTheLastDocumentPreparesTheMenusAgain) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  (void)VXSetPrepCommandProc(nullptr, countPreparations);
  // Set to zero after the window is open, so that preparations made while opening it do not count.
  gPreparations = 0;
  VXDestroyWindow(w);
  RunEvents();
  EXPECT_GE(gPreparations, 1);
}

TEST_F(CommandsTest, CloseAllAsksDocumentsButDestroyAllTakesEveryWindow) {
  VXWindow *doc = OpenDocument();
  VXWindow *plain = NewWindow(kVXClassPlain, 0, {50, 50, 80, 200});
  ASSERT_TRUE(doc && plain);
  Rect c = {5, 5, 40, 40};
  VXWindow *child = VXCreateChildWindow(0, 0, 0, doc, &c, nullptr, recordingHandler);
  ASSERT_NE(child, nullptr);
  // The ids are taken while the windows exist; afterwards a lookup by id is the way to ask whether
  // a window is still there.
  int32_t docId = doc->id, plainId = plain->id, childId = child->id;
  gSeen.clear();
  EXPECT_EQ(VXCloseAllWindows(), 1);
  EXPECT_EQ(VXGetWindowFromId(docId), nullptr) << "the document's close request destroyed it";
  EXPECT_EQ(VXGetWindowFromId(childId), nullptr) << "with its child";
  EXPECT_EQ(VXGetWindowFromId(plainId), plain) << "plain windows get no close request";
  for (const SeenEvent &e : gSeen) {
    if (e.kind == kVXEventClose) {
      // The request carries a mark that it belongs to closing all windows, which a handler can
      // tell from a single close.
      EXPECT_EQ(e.event.close.all, 1);
    }
  }
  EXPECT_EQ(VXDestroyAllWindows(), 1);
  EXPECT_EQ(VXGetWindowFromId(plainId), nullptr);
}

} // namespace
