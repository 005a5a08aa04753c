// WinServerAppTest.cpp - the real TolvaneServerWin.exe under Wine, driven as
// a user drives it: real clicks and keys on its X display, its windows'
// texts and the clipboard read by a second Windows program, pictures of its
// window kept in the build folder.
//
//   win_app_e2e_tests --program=TolvaneServerWin.exe --peek=win-peek.exe
//                     --links=tools/com-links.sh [--pictures=FOLDER]
//
// Runs in the Wine environment of the project (tests/e2e/run-with-wine-env.sh).
#include "tests/e2e/WinServerAppDriver.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The strip of the frame's client area, below the menu bar: the status text
// lies right of the COM button.
constexpr WinRect kStatusTextArea = {190, 30, 330, 50};

class WinServerApp : public testing::Test {
protected:
  void SetUp() override {
    if (std::string missing = WinServerAppDriver::missing(); !missing.empty())
      GTEST_SKIP() << "needs " << missing;
    ASSERT_TRUE(root.ok());
    app = std::make_unique<WinServerAppDriver>(root.hostPath());
  }

  void TearDown() override {
    if (HasFailure() && app && app->script().pid() > 0)
      std::cerr << "program output:\n" << app->script().output();
  }

  void startProgram(bool freshSettings = true) { ASSERT_TRUE(app->start(freshSettings)) << app->error(); }
  void quit() { ASSERT_TRUE(app->quit()) << app->error(); }
  WinPicture picture(const std::string &name) {
    std::optional<WinPicture> p = app->picture(name);
    EXPECT_TRUE(p) << app->error();
    return p ? *p : WinPicture();
  }

  TempFolder root;
  std::unique_ptr<WinServerAppDriver> app;
};

TEST_F(WinServerApp, StartsWithNoConnectionShownAndQuitsThroughTheFileMenu) {
  startProgram();
  EXPECT_EQ(app->statusText(), "No Connection");
  // The status text is drawn where the strip puts it, in black once the
  // frame is active.
  std::optional<WinPicture> shown = app->pictureWhen(
      "win-app-started", [](const WinPicture &p) { return p.dark(kStatusTextArea) > 40; });
  ASSERT_TRUE(shown) << app->error();
  EXPECT_GE(shown->width(), 500);
  EXPECT_GE(shown->height(), 280);
  quit();
  EXPECT_TRUE(app->waitForNoXWindow(std::string("^") + kWinFrameTitle + "$"));
}

TEST_F(WinServerApp, ServesTheFoldersSetUpInItsWindow) {
  fs::create_directory(root.hostPath("games"));
  fs::create_directory(root.hostPath("vault"));
  startProgram();
  ASSERT_TRUE(app->click(20, 40)) << app->error(); // Add Directory
  ASSERT_TRUE(app->chooseFolder(root.hostPath("games"))) << app->error();
  picture("win-app-added");
  ASSERT_TRUE(app->chooseComPort(WinServerAppDriver::kComPort, "win-app-com-port-dialog")) << app->error();
  EXPECT_TRUE(app->waitForStatus("COM161 Connected")) << app->error();
  picture("win-app-connected");
  quit();
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  WinServerAppDriver::Tools &tools = WinServerAppDriver::tools();
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--program=", 0) == 0) tools.program = argument.substr(10);
    if (argument.rfind("--peek=", 0) == 0) tools.peek = argument.substr(7);
    if (argument.rfind("--links=", 0) == 0) tools.links = argument.substr(8);
    if (argument.rfind("--pictures=", 0) == 0) tools.pictures = argument.substr(11);
  }
  return RUN_ALL_TESTS();
}
