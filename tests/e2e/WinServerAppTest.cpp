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

#include "tests/e2e/SettingsRecords.h"
#include "tests/support/Polling.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The strip of the frame's client area, below the menu bar: the status text
// lies right of the COM button.
constexpr WinRect kStatusTextArea = {190, 30, 330, 50};
// The strip's buttons (Add Directory, Save and Copy Printer Text) and the
// view tabs, at points of the frame's client area.
constexpr int kButtonsY = 40, kAddButtonX = 20, kSaveButtonX = 60, kCopyButtonX = 100;
constexpr int kTabsY = 83;
constexpr int kTabX[] = {45, 124, 190}; // Directories, Printer, Activity
// The Directories view: its rows below the strip and the column header,
// each ended by a grey line; the lock column and the client names' column.
constexpr int kRowsTop = 121;
constexpr int kTextViewTop = 102; // the Printer and Activity views' first line
constexpr int kLockColumnWidth = 24;
constexpr int kPathColumnLeft = 180;
constexpr uint32_t kRowLineGrey = 0xBBBBBB;
constexpr int kLimitMs = kWinActionLimitMs;
constexpr uint32_t kWhite = 0xFFFFFF;

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder's path as the Windows program writes it into its settings
// file: a drive path ending in a backslash (the host's "/" is Z:).
std::string settingsPathText(const fs::path &folder) {
  std::string text = "Z:" + fs::canonical(folder).string() + "/";
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// The list's rows in a picture of the Directories view: [top, bottom) of
// each, found by the grey lines along their bottoms (across the lock column
// and the client names, where text cannot make a whole line).
std::vector<std::pair<int, int>> rowsOf(const WinPicture &p) {
  std::vector<std::pair<int, int>> out;
  int from = kRowsTop;
  for (int y = kRowsTop; y < p.height(); ++y) {
    bool line = true;
    for (int x = 2; x < kPathColumnLeft - 60 && line; x += 7) line = p.pixel(x, y) == kRowLineGrey;
    if (!line) continue;
    out.push_back({from, y + 1});
    from = y + 1;
  }
  return out;
}

// The text views' area below the tabs, less the scroll bars.
WinRect textViewArea(const WinPicture &p) { return {2, kTextViewTop, p.width() - 20, p.height() - 18}; }

// The bands of rows that hold text in a rectangle of a text view: one per
// line shown.
int textLines(const WinPicture &p, const WinRect &area) {
  int lines = 0;
  bool inLine = false;
  for (int y = area.top; y < area.bottom; ++y) {
    bool inked = p.count({area.left, y, area.right, y + 1}, [](uint32_t rgb) { return rgb != kWhite; }) > 0;
    if (inked && !inLine) ++lines;
    inLine = inked;
  }
  return lines;
}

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

  void click(int x, int y) { ASSERT_TRUE(app->click(x, y)) << app->error(); }
  void key(const std::string &keys) { ASSERT_TRUE(app->key(keys)) << app->error(); }
  void type(const std::string &text) { ASSERT_TRUE(app->type(text)) << app->error(); }

  // Adds a folder as a user does: Add Directory, the folder in the folder
  // dialog, Return to keep the client name the program proposes.
  void addFolder(const fs::path &folder) {
    click(kAddButtonX, kButtonsY);
    ASSERT_TRUE(app->chooseFolder(folder)) << app->error();
    key("Return");
  }

  // Waits until the Directories view shows count rows; their places.
  std::vector<std::pair<int, int>> waitForRows(size_t count, const std::string &name) {
    std::optional<WinPicture> p =
        app->pictureWhen(name, [&](const WinPicture &shown) { return rowsOf(shown).size() == count; });
    EXPECT_TRUE(p) << "the list does not show " << count << " rows: " << app->error();
    return p ? rowsOf(*p) : std::vector<std::pair<int, int>>();
  }

  // Renames a row's client name in place: a click behind the name starts
  // the editor with the caret at its end; the old name is deleted and the
  // new one typed and committed.
  void rename(const std::pair<int, int> &row, const std::string &name) {
    click(kPathColumnLeft - 6, (row.first + row.second) / 2);
    std::string deletes;
    for (int i = 0; i < 32; ++i) deletes += "BackSpace ";
    key(deletes);
    type(name);
    key("Return");
  }

  void showView(int view) { click(kTabX[view], kTabsY); }

  void choosePort(int number, const std::string &pictureName = {}) {
    ASSERT_TRUE(app->chooseComPort(number, pictureName)) << app->error();
    ASSERT_TRUE(app->waitForStatus(number ? "COM" + std::to_string(number) + " Connected" : "No Connection"))
        << app->error();
  }

  // The settings file's records; fails when it cannot be read.
  std::vector<SettingsRecord> settings() {
    std::vector<SettingsRecord> records;
    std::string why;
    fs::path file = WinServerAppDriver::SettingsFile();
    EXPECT_TRUE(parseSettings(readFile(file), &records, &why)) << file << ": " << why;
    return records;
  }

  TempFolder root;
  std::unique_ptr<WinServerAppDriver> app;
};

// The folders' client names as the client lists them (in capitals).
const std::vector<std::string> kServedNames = {"ARCADE", "VAULT"};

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

// The whole of a user's session: the folders set up in the window, the
// port chosen, a client that lists, loads, saves and prints, the printer
// text saved and copied, the port closed, and the folders kept for the
// next run.
TEST_F(WinServerApp, ServesTheFoldersSetUpInItsWindowAndKeepsThemForTheNextRun) {
  const fs::path games = root.hostPath("games"), vault = root.hostPath("vault");
  fs::create_directory(games);
  fs::create_directory(vault);
  {
    std::ofstream out(games / "hello.bas", std::ios::binary);
    out << "10 PRINT \"HI\":REM X\r\n20 ? A\r\n";
  }
  startProgram();

  // Two folders added through the folder dialog; the second locked in its
  // lock column, the first renamed in place.
  addFolder(games);
  addFolder(vault);
  std::vector<std::pair<int, int>> rows = waitForRows(2, "win-app-two-rows");
  ASSERT_EQ(rows.size(), 2u);
  click(kLockColumnWidth / 2, (rows[1].first + rows[1].second) / 2);
  rename(rows[0], "Arcade");
  std::optional<WinPicture> directories = app->pictureWhen("win-app-directories", [&](const WinPicture &p) {
    return p.dark({2, rows[1].first + 1, kLockColumnWidth - 2, rows[1].second - 1}) > 20;
  });
  ASSERT_TRUE(directories) << "no lock icon in the locked row: " << app->error();
  EXPECT_EQ(directories->dark({2, rows[0].first + 1, kLockColumnWidth - 2, rows[0].second - 1}), 0)
      << "a lock icon in the unlocked row";

  // The port chosen in the COM-port dialog; the client on the line's other
  // end is served, with the Activity view shown.
  choosePort(WinServerAppDriver::kComPort, "win-app-com-port-dialog");
  TestLine line(app->clientEnd());
  ASSERT_TRUE(line.ok()) << line.unavailableReason();
  SerialClient client(line, {});
  showView(2);
  EXPECT_EQ(client.listing('D', ""), kServedNames);
  const Bytes tokenised = {0x6C, 0x6B, 0x00, 0x0A, 0x86, 0x20, 0x22, 0x48, 0x49, 0x22, 0x3A, 0x83,
                           0x20, 0x58, 0x00, 0x6C, 0x6B, 0x00, 0x14, 0x86, 0x20, 0x41, 0x00};
  ClientLoad load = client.loadFile(0, "hello");
  ASSERT_FALSE(load.failure) << "the load broke off with " << int(*load.failure);
  EXPECT_EQ(load.data(), tokenised);
  // A save into the renamed folder is written as text with CR LF line
  // ends; the locked folder refuses one.
  const Bytes program = {0x26, 0x08, 0x00, 0x0A, 0x86, ' ', 'A', 0x00, 0x00, 0x00};
  ASSERT_EQ(client.save(0, "Arcade/NEWPROG", 0, 0), std::optional<uint8_t>(0));
  ASSERT_TRUE(client.sendFile(0, program));
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return readFile(games / "NEWPROG.bas") == bytesOf("10 PRINT A\r\n"); }))
      << "the saved program";
  EXPECT_EQ(client.save(0, "VAULT/STOLEN", 0, 0), std::optional<uint8_t>(42));
  EXPECT_FALSE(fs::exists(vault / "STOLEN.bas"));
  // FIXME: the Activity text cannot be saved or copied in the program (Save
  // and Copy take the printer text only), so its CR LF line ends are not
  // read back here; the picture shows each of the nine logged lines (four
  // of the load, four of the save, the refused save) on a row of its own.
  std::optional<WinPicture> activity = app->pictureWhen(
      "win-app-activity", [](const WinPicture &p) { return textLines(p, textViewArea(p)) == 9; });
  EXPECT_TRUE(activity) << "the Activity view does not show the nine logged lines";

  // What the client prints is captured; the client's CR LF is one line end
  // and the last CR waits for the next character.
  for (char ch : std::string("A\r\nB\r")) client.print(ch);
  EXPECT_EQ(client.listing('D', ""), kServedNames); // the prints are served
  showView(1);
  std::optional<WinPicture> printer = app->pictureWhen(
      "win-app-printer", [](const WinPicture &p) { return textLines(p, textViewArea(p)) == 2; });
  EXPECT_TRUE(printer) << "the Printer view does not show two lines";
  // Save Printer Text: through the save dialog, the waiting CR written as a
  // line end; then Copy, read back by another program.
  click(kSaveButtonX, kButtonsY);
  ASSERT_TRUE(app->saveAs(root.hostPath("printed.txt"))) << app->error();
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return readFile(root.hostPath("printed.txt")) == bytesOf("A\r\nB\r\n"); }))
      << "the saved printer text";
  click(kCopyButtonX, kButtonsY);
  std::optional<std::string> copied;
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return (copied = app->clipboardText()) == "A\r\nB\r\n"; }))
      << "the clipboard holds " << (copied ? "\"" + *copied + "\"" : app->error());

  // No connection: the port is closed and a request gets no answer.
  // FIXME: Wine lists no COM ports to the program (its dosdevices links are
  // not devices of the setup classes), so the dialog shows only "No Ports
  // Found" and no "No Connection" entry to click: the number 0 is typed.
  choosePort(0);
  EXPECT_EQ(client.listRequest('D', 0, ""), std::nullopt);
  quit();
  if (HasFatalFailure()) return;

  // Quitting wrote the settings, and the next run shows the same folders.
  const std::vector<SettingsRecord> expected = {
      {settingsPathText(games), "Arcade", {0}},
      {settingsPathText(vault), "VAULT", {1}},
  };
  EXPECT_EQ(settings(), expected);
  startProgram(false);
  rows = waitForRows(2, "win-app-directories-again");
  ASSERT_EQ(rows.size(), 2u);
  std::optional<WinPicture> again = app->picture("win-app-directories-again");
  ASSERT_TRUE(again) << app->error();
  EXPECT_GT(again->dark({2, rows[1].first + 1, kLockColumnWidth - 2, rows[1].second - 1}), 20)
      << "the lock icon of the locked folder";
  choosePort(WinServerAppDriver::kComPort);
  // The new run's line is a new pair.
  TestLine secondLine(app->clientEnd());
  ASSERT_TRUE(secondLine.ok()) << secondLine.unavailableReason();
  SerialClient secondClient(secondLine, {});
  EXPECT_EQ(secondClient.listing('D', ""), kServedNames);
  EXPECT_EQ(secondClient.save(0, "VAULT/STOLEN", 0, 0), std::optional<uint8_t>(42));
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
