// WinServerAppDriver.h - the real TolvaneServerWin.exe under Wine, driven
// as a user drives it: real mouse and key input on the X display the
// program's windows are on (xdotool, through the X test extension), what the
// screen shows read back as pictures (xwd), and the program's window texts
// and the clipboard read by a second Windows program on the same desktop
// (win-peek).
//
// Each start copies the program into a scratch folder of the test's, so
// that its own folder (where its file dialogs start and where the printer
// text is saved by default) is the test's, links a COM port of the Wine
// prefix to a new pseudo-terminal pair (tools/com-links.sh) whose other end
// is the simulated client's, and removes the settings file the program
// keeps in the prefix's local application-data folder, so that every run
// starts as a first run. Waits poll for what the screen or the windows show,
// with generous limits: Wine starts slowly on a loaded machine.
//
// Runs in the Wine environment of the project (tests/e2e/run-with-wine-env.sh:
// WINEPREFIX and DISPLAY).
#pragma once

#include "tests/support/ProgramProcess.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kWinFrameTitle[] = "Tolvane Server";
inline constexpr int kWinStartLimitMs = 90000;  // Wine's start on a loaded machine
inline constexpr int kWinActionLimitMs = 20000; // what the program does for one input
inline constexpr int kWinQuitLimitMs = 30000;

// A rectangle in pixels, right and bottom exclusive.
struct WinRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const WinRect &) const = default;
};

// A picture of a window as the screen shows it.
class WinPicture {
public:
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  /// The pixel's colour as 0xRRGGBB; 0 outside the picture.
  uint32_t pixel(int x, int y) const;
  /// How many pixels of the rectangle satisfy test.
  template <class Test> int count(const WinRect &r, Test test) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += test(pixel(x, y)) ? 1 : 0;
    return n;
  }
  /// How many pixels of the rectangle are darker than mid-grey: text.
  int dark(const WinRect &r) const;
  /// Reads an X window dump (ZPixmap, 24 or 32 bits a pixel); false when it
  /// is not one.
  bool readXwd(const std::filesystem::path &path);
  /// Writes the picture as a PNG file.
  bool writePng(const std::filesystem::path &path) const;

private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_; // 0xRRGGBB, row by row
};

// A window of the desktop as win-peek lists it.
struct WinWindow {
  int depth = 0;         // 0 for a top-level window, 1 for its children, ...
  std::string className; // the window class, as "Static" or "#32770"
  WinRect screen;        // on the screen
  bool visible = false;  // whether it is shown
  std::string text;      // its title or text
};

class WinServerAppDriver {
public:
  /// The tools, from the test's command line.
  struct Tools {
    std::string program; // TolvaneServerWin.exe
    std::string peek;    // win-peek.exe
    std::string links;   // tools/com-links.sh
    std::string launcher; // runs the program's start when set (tools/wine-one-cpu.sh)
    std::string pictures; // where the pictures are kept (the native build's by default)
  };
  static Tools &tools();
  /// Empty when everything the driver needs is there, else what is missing.
  static std::string missing();

  /// scratch: a folder of the test's; the program is copied into
  /// scratch/program, its output goes to scratch/output.txt.
  explicit WinServerAppDriver(const std::filesystem::path &scratch);
  ~WinServerAppDriver();
  WinServerAppDriver(const WinServerAppDriver &) = delete;
  WinServerAppDriver &operator=(const WinServerAppDriver &) = delete;

  const std::string &error() const { return error_; }
  ProgramProcess &script() { return script_; }
  /// The COM port the program's line is linked to, and the client's end.
  static constexpr int kComPort = 161; // above the ports other tests link
  const std::string &clientEnd() const { return clientEnd_; }
  /// Where the program keeps its settings file in the prefix.
  static std::filesystem::path SettingsFile();
  /// The program's own folder (its copy).
  std::filesystem::path programFolder() const { return scratch_ / "program"; }

  /// Starts the program: with fresh settings (the file removed first) when
  /// asked, and waits until its frame window is shown with the strip's
  /// status text.
  bool start(bool freshSettings = true);
  /// Quits through the File menu's Exit and waits for the program's end.
  bool quit();
  /// Whether the program is still running.
  bool running();

  // --- Input, at points local to an X window (the frame by default) --------
  /// The X window of the frame: its client area with the menu bar.
  const std::string &frame() const { return frame_; }
  bool click(int x, int y, const std::string &window = {}, int clicks = 1);
  /// Keys as xdotool names them ("Return", "alt+f", "Tab"), one after the
  /// other when separated by blanks.
  bool key(const std::string &keys);
  /// Text typed character by character.
  bool type(const std::string &text);
  /// Clicks a menu's title in the menu bar (x: a point of it) and waits
  /// until the menu is shown; its items then take their mnemonic keys.
  bool openMenu(int x);
  static constexpr int kFileMenuTitle = 15, kEditMenuTitle = 50, kHelpMenuTitle = 86;
  static constexpr int kMenuBarMiddle = 9;
  /// The X windows shown (the frame, the dialogs, an open menu).
  std::vector<std::string> visibleXWindows();
  /// The X window whose name matches the pattern once it is shown.
  std::optional<std::string> waitForXWindow(const std::string &namePattern,
                                            int limitMs = kWinActionLimitMs);
  /// True once no X window's name matches the pattern.
  bool waitForNoXWindow(const std::string &namePattern, int limitMs = kWinActionLimitMs);

  // --- The dialogs, as a user answers them ----------------------------------
  /// In the folder dialog (Add Directory): walks its tree from the top to
  /// the folder with the keys, typing each folder's name, and chooses it
  /// with Return; waits until the dialog is gone.
  bool chooseFolder(const std::filesystem::path &folder);
  /// In the save dialog: types the file's whole path as its name and saves
  /// with Return; waits until the dialog is gone.
  bool saveAs(const std::filesystem::path &file);
  /// Opens the COM-port dialog with the strip's button, types the number
  /// into its field (0: no connection) and answers OK; waits until the
  /// dialog is gone. The dialog's own picture is kept as pictureName.
  bool chooseComPort(int number, const std::string &pictureName = {});

  // --- What is shown -------------------------------------------------------
  /// A picture of the X window (the frame by default), kept as name.png
  /// in the pictures folder unless keep is false.
  std::optional<WinPicture> picture(const std::string &name, const std::string &window = {}, bool keep = true);
  /// Takes pictures until one shows what shows() looks for (the window is
  /// drawn a while after its input); that picture, or nothing.
  std::optional<WinPicture> pictureWhen(const std::string &name,
                                        const std::function<bool(const WinPicture &)> &shows,
                                        const std::string &window = {}, int limitMs = kWinActionLimitMs,
                                        bool keep = true);
  /// The windows of the desktop; empty (with error()) when win-peek failed.
  std::vector<WinWindow> windows();
  /// The text of the strip's status line (the frame's static text that
  /// shows the port), or nothing.
  std::optional<std::string> statusText();
  /// Polls until the status text is text.
  bool waitForStatus(const std::string &text, int limitMs = kWinActionLimitMs);
  /// The clipboard's text as another Windows program reads it.
  std::optional<std::string> clipboardText();

  /// Runs a tool to its end; its exit status (-2 when it did not end in
  /// limitMs), and what it printed into *output.
  int run(const std::string &tool, const std::vector<std::string> &arguments,
          std::string *output = nullptr, int limitMs = kWinActionLimitMs);

private:
  bool fail(const std::string &why);
  /// Typed into a tree view, text selects the first item it begins; the
  /// tree takes the keys of one pause as one name, so the driver waits
  /// until the selection is shown and then pauses as a user does.
  bool typeTreeItem(const std::string &dialog, const std::string &text);
  /// Waits until the window's picture differs from before.
  bool waitForChange(const std::string &window, const WinPicture &before);
  std::string xdotool(const std::vector<std::string> &arguments, bool *ok);

  std::filesystem::path scratch_;
  ProgramProcess script_;
  std::string clientEnd_;
  std::string frame_;
  int startPicture_ = 0; // folder dialogs shown so far
  std::string error_;
  int runs_ = 0; // tools run, for their output files
};
