// ServerAppTest.cpp - the real TolvaneServerMac, driven as a user drives it.
//
// Each test starts the program in a child process with a home folder of its
// own (where the settings file lives), the stand-in's automation socket and
// one serial port: the slave side of a pseudo-terminal whose master is the
// simulated client. Through the socket the test clicks, types, chooses and
// answers the file dialogs as a user would, and reads back what the window
// shows: the Activity and Printer views' texts and pictures of the window,
// kept in the build folder. The client on the line then lists, loads,
// saves and prints, as the client computer does over its cable.
//
// Where the list's rows are needs the picture: the rows are found by the
// grey lines the list draws along their bottoms.
#include "tests/e2e/ServerAppDriver.h"
#include "tests/e2e/SettingsRecords.h"

#include "foundation/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kSettingsName[] = "Tolvane Server Settings";
constexpr int kLimitMs = kServerActionLimitMs;
// The Directories view: the column header above the rows, the columns'
// left edges, and the grey line along each row's bottom.
constexpr int kHeaderPaneHeight = 22;
constexpr int kLockColumnWidth = 24;
constexpr int kClientNameLeft = 24;
constexpr int kPathColumnLeft = 180;
constexpr uint32_t kRowLineGrey = 0xBBBBBB;

// --- Files ----------------------------------------------------------------------------------

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path &path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

std::string canonicalText(const fs::path &path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  return ec ? path.string() : real.string();
}

// The folder's path as the program writes it into its settings file: its
// own full path of the folder (the stand-in serves the host's "/" as the
// volume "Disk", so /tmp/x is "Disk:tmp:x:").
std::string settingsPathText(const fs::path &folder) {
  std::string hfs = "Disk" + canonicalText(folder) + "/";
  std::replace(hfs.begin(), hfs.end(), '/', ':');
  Directory dir = {};
  char text[1024] = {};
  if (PathNameToDirectory(nullptr, hfs.c_str(), &dir) != 1 || DirectoryToPathName(&dir, text, sizeof text) <= 0)
    return "?";
  return text;
}

// --- Pictures of the window ------------------------------------------------------------------

// A PNG picture of the window, read back to look at chosen pixels.
class Picture {
public:
  explicit Picture(const fs::path &path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) surface_.reset();
  }
  bool ok() const { return surface_ != nullptr; }
  int width() const { return ok() ? cairo_image_surface_get_width(surface_.get()) : 0; }
  int height() const { return ok() ? cairo_image_surface_get_height(surface_.get()) : 0; }
  // The pixel's colour as 0xRRGGBB; 0 outside the picture.
  uint32_t pixel(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_.get());
    const uint8_t *row = cairo_image_surface_get_data(surface_.get()) +
                         size_t(y) * size_t(cairo_image_surface_get_stride(surface_.get()));
    uint32_t argb = reinterpret_cast<const uint32_t *>(row)[x];
    return argb & 0xFFFFFF;
  }
  // How many pixels of the rectangle are not white.
  int inked(int left, int top, int right, int bottom) const {
    return count(left, top, right, bottom, [](uint32_t rgb) { return rgb != 0xFFFFFF; });
  }
  // How many pixels of the rectangle are black.
  int black(const AutomationRect &r) const {
    return count(r.left, r.top, r.right, r.bottom, [](uint32_t rgb) { return rgb == 0; });
  }

private:
  template <class Test>
  int count(int left, int top, int right, int bottom, Test test) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += test(pixel(x, y));
    return n;
  }

  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface_;
};

// The inside of a control's bounds, without its frame.
AutomationRect insideOf(const AutomationRect &r) { return {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}; }

// --- The fixture ----------------------------------------------------------------------------

class ServerApp : public testing::Test {
protected:
  void SetUp() override {
    if (ServerAppDriver::ProgramPath().empty() || !fs::exists(ServerAppDriver::ProgramPath()))
      GTEST_SKIP() << "TolvaneServerMac is not built";
    ASSERT_TRUE(root.ok());
    home = root.hostPath("home");
    games = root.hostPath("games");
    saves = root.hostPath("saves");
    vault = root.hostPath("vault");
    for (const fs::path &folder : {home, games, saves, vault}) fs::create_directory(folder);
    writeFile(games / "hello.bas", "10 PRINT \"HI\":REM X\r\n20 ? A\r\n");
    writeFile(vault / "gold.bas", "10 END\r\n");
  }

  void TearDown() override {
    if (HasFailure() && app.program().pid() > 0) std::cerr << "program output:\n" << app.program().output();
  }

  void startProgram() { ASSERT_TRUE(app.start(home)) << app.error(); }
  void quit() { ASSERT_TRUE(app.quit()) << app.error(); }
  void showView(ServerView view) { ASSERT_TRUE(app.showView(view)) << app.error(); }
  void choosePort(bool connect) { ASSERT_TRUE(app.choosePort(connect)) << app.error(); }
  void clickAt(int h, int v) { ASSERT_TRUE(app.clickAt(h, v)) << app.error(); }
  void key(const std::string &name, int times = 1) { ASSERT_TRUE(app.key(name, times)) << app.error(); }
  void type(const std::string &text) { ASSERT_TRUE(app.type(text)) << app.error(); }
  AutomationControl saveButton() { return app.stripButtons()[1]; }
  AutomationControl copyButton() { return app.stripButtons()[2]; }

  void addFolder(const fs::path &folder) { ASSERT_TRUE(app.addFolder(folder)) << app.error(); }

  // Takes a picture of the window and reads it back; a picture worth
  // keeping is copied into the build folder as app-NAME.png.
  Picture picture(const std::string &name, bool keep = true) {
    fs::path path = root.hostPath(name + ".png");
    EXPECT_TRUE(app.picture(path)) << app.error();
    if (keep) {
      std::error_code ec;
      fs::create_directories(VX_PICTURE_DIR, ec);
      fs::copy_file(path, fs::path(VX_PICTURE_DIR) / ("app-" + name + ".png"),
                    fs::copy_options::overwrite_existing, ec);
    }
    return Picture(path);
  }

  // The list's rows in a picture of the Directories view: [top, bottom)
  // of each, found by the grey lines along their bottoms (across the lock
  // column and the client names, where text cannot make a whole line).
  std::vector<std::pair<int, int>> rows(const Picture &p) {
    // The list lies below the strip, its rows below the column header.
    int rowsTop = kServerStripHeight + kHeaderPaneHeight;
    std::vector<std::pair<int, int>> out;
    int from = rowsTop;
    for (int y = rowsTop; y < p.height(); ++y) {
      bool line = true;
      for (int x = 2; x < kClientNameLeft + 100 && line; x += 7) line = p.pixel(x, y) == kRowLineGrey;
      if (!line) continue;
      out.push_back({from, y + 1});
      from = y + 1;
    }
    return out;
  }

  void clickRow(const Picture &p, size_t row, int h) {
    std::vector<std::pair<int, int>> found = rows(p);
    ASSERT_LT(row, found.size()) << "the list shows " << found.size() << " rows";
    clickAt(h, (found[row].first + found[row].second) / 2);
  }

  // Renames a row's client name in place: a click behind the name starts
  // the editor with the caret at its end (End would walk the list to its
  // last row); the old name is deleted and the new one typed and committed.
  void rename(size_t row, const std::string &name) {
    Picture p = picture("rows", false);
    clickRow(p, row, kPathColumnLeft - 6);
    key("delete", 32);
    type(name);
    key("return");
  }

  // Waits for the lines to come into the Activity view, in order and next
  // to each other, after its first mark lines; prints the log on failure.
  // Returns the mark after them.
  size_t expectActivity(size_t mark, const std::vector<std::string> &wanted) {
    size_t end = mark;
    bool came = PollUntil(kServerActionLimitMs, [&] {
      std::vector<std::string> lines = app.activityLines();
      if (lines.size() < mark) return false;
      auto run = std::search(lines.begin() + std::ptrdiff_t(mark), lines.end(), wanted.begin(), wanted.end());
      if (run == lines.end()) return false;
      end = size_t(run - lines.begin()) + wanted.size();
      return true;
    });
    if (!came) {
      std::string seen;
      for (const std::string &line : app.activityLines()) seen += "  [" + line + "]\n";
      ADD_FAILURE() << "activity lines missing; the view shows:\n" << seen;
    }
    return end;
  }

  std::optional<std::string> printerText() { return app.ui().viewText(kServerWindowTitle, "printer"); }

  // Sets up what most tests start from: games, saves and vault served,
  // vault locked, saves renamed "Outbox", the line chosen.
  void serveFolders() {
    addFolder(games);
    addFolder(saves);
    addFolder(vault);
    Picture p = picture("rows", false);
    ASSERT_EQ(rows(p).size(), 3u) << "one row per folder";
    clickRow(p, 2, kLockColumnWidth / 2);
    rename(1, "Outbox");
    choosePort(true);
  }

  TempFolder root;
  fs::path home, games, saves, vault;
  ServerAppDriver app{root.hostPath()};
  SerialClient client{app.line(), {}};
};

// The folders' client names as the client lists them (in capitals).
const std::vector<std::string> kServedNames = {"GAMES", "OUTBOX", "VAULT"};

std::string hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(value));
  return text;
}

// --- The tests ------------------------------------------------------------------------------

TEST_F(ServerApp, ServesTheFoldersSetUpInItsWindow) {
  startProgram();
  serveFolders();
  Picture directories = picture("directories");
  ASSERT_TRUE(directories.ok());
  // The strip's buttons show their icons, Save and Copy greyed while
  // they are disabled.
  std::vector<AutomationControl> buttons = app.stripButtons();
  for (const AutomationControl &button : buttons) {
    SCOPED_TRACE("button " + std::to_string(button.index));
    const AutomationRect &b = button.bounds;
    EXPECT_GT(directories.inked(b.left + 4, b.top + 4, b.right - 4, b.bottom - 4), 40) << "no icon";
    if (&button == &buttons[0])
      EXPECT_GT(directories.black(insideOf(b)), 40) << "Add Directory is not enabled";
    else
      EXPECT_EQ(directories.black(insideOf(b)), 0) << "a disabled button looks enabled";
  }
  // The lock icon stands in the locked row's lock column only.
  std::vector<std::pair<int, int>> found = rows(directories);
  ASSERT_EQ(found.size(), 3u);
  for (size_t row = 0; row < 3; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    int ink = directories.inked(2, found[row].first + 1, kLockColumnWidth - 2, found[row].second - 1);
    if (row == 2)
      EXPECT_GT(ink, 20) << "no lock icon";
    else
      EXPECT_EQ(ink, 0) << "a lock icon in an unlocked row";
  }

  showView(ServerView::activity);
  EXPECT_EQ(client.listing('D', ""), kServedNames);

  // A load from the current directory, the first folder added.
  const Bytes tokenised = {0x6C, 0x6B, 0x00, 0x0A, 0x86, 0x20, 0x22, 0x48, 0x49, 0x22, 0x3A, 0x83,
                           0x20, 0x58, 0x00, 0x6C, 0x6B, 0x00, 0x14, 0x86, 0x20, 0x41, 0x00};
  uint16_t sum = SerialClient::checksum(tokenised);
  size_t mark = app.activityLines().size();
  ClientLoad load = client.loadFile(0, "hello");
  ASSERT_FALSE(load.failure) << "the load broke off with " << int(*load.failure);
  EXPECT_EQ(load.data(), tokenised);
  mark = expectActivity(mark, {"Open \"hello\" for Loading  (Mode=00)  (Status=0)",
                               "  Host Path:  " + canonicalText(games / "hello.bas"),
                               "  Prepare Block  (Size=23)  (Address=$0000)  (Checksum=$" + hex4(sum) + ")",
                               "  Prepare block  (EOF)"});

  // A save into the renamed folder, and one refused by the locked folder.
  const Bytes program = {0x26, 0x08, 0x00, 0x0A, 0x86, ' ', 'A', 0x00, 0x00, 0x00};
  ASSERT_EQ(client.save(0, "Outbox/NEWPROG", 0, 0), std::optional<uint8_t>(0));
  ASSERT_TRUE(client.sendFile(0, program));
  mark = expectActivity(mark, {"Open \"Outbox/NEWPROG\" for Saving  (Mode=00)  (Status=0)",
                               "  Host Path:  " + canonicalText(saves) + "/NEWPROG.bas",
                               "  Write block  (Size=" + std::to_string(program.size()) + ")  (Checksum=$" +
                                   hex4(SerialClient::checksum(program)) + ")",
                               "  Write block  (Size=0)  (Checksum=$0000)"});
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return readFile(saves / "NEWPROG.bas") == bytesOf("10 PRINT A\r"); }))
      << "the saved program";
  EXPECT_EQ(client.save(0, "VAULT/STOLEN", 0, 0), std::optional<uint8_t>(42));
  expectActivity(mark, {"Open \"VAULT/STOLEN\" for Saving  (Mode=00)  (Status=42)"});
  EXPECT_FALSE(fs::exists(vault / "STOLEN.bas"));
  EXPECT_TRUE(picture("activity").ok());
}

TEST_F(ServerApp, CapturesWhatTheClientPrintsAndSavesIt) {
  startProgram();
  addFolder(games);
  choosePort(true);
  EXPECT_FALSE(saveButton().enabled || copyButton().enabled) << "Save and Copy without printer text";
  // Printed while another view is shown, the text is kept for the Printer
  // view; the client's CR LF is one line end, and the last CR waits.
  for (char ch : std::string("A\r\nB\r")) client.print(ch);
  EXPECT_EQ(client.listing('D', ""), std::vector<std::string>{"GAMES"}); // the prints are served
  showView(ServerView::printer);
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return printerText() == "A\r\nB"; }))
      << "the printer text: " << printerText().value_or("(none)");
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return saveButton().enabled && copyButton().enabled; }))
      << "Save and Copy stay disabled";
  Picture printer = picture("printer");
  EXPECT_GT(printer.black(insideOf(saveButton().bounds)), 40) << "Save looks disabled";

  // Save Printer Text: the save dialog answers a folder and a name; the
  // waiting CR is written as a line end.
  ASSERT_TRUE(app.ui().run("nav-save " + AutomationQuote(root.hostPath().string()) + " \"printed.txt\""))
      << app.ui().lastError();
  ASSERT_TRUE(app.click(saveButton())) << app.error();
  EXPECT_TRUE(PollUntil(kLimitMs, [&] { return readFile(root.hostPath("printed.txt")) == bytesOf("A\r\nB\r\n"); }))
      << "the saved printer text";

  // "No Connection" closes the line: a request is no longer answered.
  choosePort(false);
  EXPECT_EQ(client.listRequest('D', 0, ""), std::nullopt);
}

TEST_F(ServerApp, KeepsItsFoldersNamesAndLocksBetweenRuns) {
  startProgram();
  serveFolders();
  quit();
  if (HasFatalFailure()) return;

  fs::path settings = home / "Library" / "Preferences" / kSettingsName;
  std::vector<SettingsRecord> records;
  std::string why;
  ASSERT_TRUE(parseSettings(readFile(settings), &records, &why)) << settings << ": " << why;
  const std::vector<SettingsRecord> expected = {
      {settingsPathText(games), "GAMES", {0}},
      {settingsPathText(saves), "Outbox", {0}},
      {settingsPathText(vault), "VAULT", {1}},
  };
  EXPECT_EQ(records, expected);

  startProgram();
  Picture directories = picture("directories-again");
  std::vector<std::pair<int, int>> found = rows(directories);
  ASSERT_EQ(found.size(), 3u) << "one row per folder kept";
  EXPECT_GT(directories.inked(2, found[2].first + 1, kLockColumnWidth - 2, found[2].second - 1), 20)
      << "the lock icon of the locked folder";
  choosePort(true);
  EXPECT_EQ(client.listing('D', ""), kServedNames);
  EXPECT_EQ(client.save(0, "VAULT/STOLEN", 0, 0), std::optional<uint8_t>(42));
  EXPECT_EQ(client.save(0, "Outbox/KEPT", 0, 0), std::optional<uint8_t>(0));
  quit();
}

} // namespace
