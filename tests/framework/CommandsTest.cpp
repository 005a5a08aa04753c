// CommandsTest.cpp - on both platforms, an item chosen from menu bar 1 reaches the focused framework window as a command event, once the prepare-command chain has enabled it.
#include "FrameworkFixture.h"

#include "framework/window/Commands.h"
#include "framework/window/FrameworkMenus.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/MacErrors.h"

#include <algorithm>

namespace {

// Prepares the menus by sending the menu events straight to the application target, then chooses a
// command and pumps events until the window has recorded one. Enabling is decided while the bar
// opens, so a test that installs a procedure must open the bar again before choosing. The last
// test takes the preparer away to see what the menu setup does alone.
class SharedCommandsTest : public FrameworkWindowsTest {
protected:
  SharedCommandsTest() { menuBar_ = 1; }

  // The user opens the menu bar: the menu layer tells the application,
  // and the menus are prepared.
  static void OpenMenuBar() {
    // The order matters: tracking must begin before it ends, and the end leaves no tracking open
    // for the rest of the test.
    for (UInt32 kind : {kEventMenuBeginTracking, kEventMenuEndTracking}) {
      EventRef e = nullptr;
      ASSERT_EQ(CreateEvent(nullptr, kEventClassMenu, kind, 0, 0, &e), noErr);
      UInt32 context = kMenuContextMenuBar;
      ASSERT_EQ(SetEventParameter(e, kEventParamMenuContext, typeUInt32, sizeof context, &context), noErr);
      (void)SendEventToEventTarget(e, GetApplicationEventTarget());
      ReleaseEvent(e);
    }
  }
};

uint8_t enableAddDirectory(PrepCommandRec *record) {
  if (record->command != kVXCmdAddDirectory)
    return 0;
  record->enabled = 1;
  return 1;
}

TEST_F(SharedCommandsTest, AChosenItemReachesTheFocusedWindowAsACommandEvent) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(VXGetMenuHandle(200), nullptr) << "the File menu of menu bar 1";
  OpenMenuBar();
  // Choosing a disabled item is refused with an error and sends nothing.
  EXPECT_EQ(TestChooseMenuCommand(kVXCmdAddDirectory), errMenuItemNotFound) << "disabled by default";

  (void)VXSetPrepCommandProc(nullptr, enableAddDirectory);
  OpenMenuBar();
  gSeen.clear();
  ASSERT_EQ(TestChooseMenuCommand(kVXCmdAddDirectory), noErr);
  ASSERT_TRUE(TestPumpUntil([] { return !gSeen.empty(); }));
  ASSERT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventCommand}));
  // Searched for, since gSeen may also hold events of other windows.
  auto command = std::find_if(gSeen.begin(), gSeen.end(), [](const SeenEvent &e) { return e.kind == kVXEventCommand; });
  ASSERT_NE(command, gSeen.end());
  EXPECT_EQ(command->event.command.command, kVXCmdAddDirectory);
  EXPECT_EQ(command->event.command.item, 1);
  EXPECT_EQ(command->event.command.menu, VXGetMenuHandle(200));
}

TEST_F(SharedCommandsTest, WithoutAPreparerTheDefaultPassEnablesEveryMenuOfTheBar) {
  ASSERT_NE(OpenDocument(), nullptr);
  const SInt16 count = CountBarMenus();
  ASSERT_GE(count, 2);
  // Item 0 stands for the menu as a whole. Disabling each one first makes sure that the setup did
  // the enabling seen below.
  for (SInt16 k = 0; k < count; ++k)
    DisableMenuItem(GetIndexedMenu(k), 0);
  // The preparer is global, so it is put back right after the call, before a check can fail.
  CXMenuPreparer preparer = gCXMenuPreparer;
  gCXMenuPreparer = nullptr;
  CXSetupMenus(0);
  gCXMenuPreparer = preparer;
  for (SInt16 k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(IsMenuItemEnabled(GetIndexedMenu(k), 0));
  }
}

} // namespace
