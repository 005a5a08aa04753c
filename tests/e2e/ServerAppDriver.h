// ServerAppDriver.h - TolvaneServerMac in a child process, driven as a user
// drives it through the stand-in's automation socket, with its serial port
// on a pseudo-terminal whose far end is the simulated client's.
//
// The program gets a home folder of the caller's (its preferences folder,
// where the settings file lives, is $HOME/Library/Preferences), the socket
// and the line's slave side as its one extra serial port. The driver keeps
// the slave side open as well, so that the client never sees a hang-up
// while the program has the port closed. Each call does what a user does
// (clicks a control, a tab or a point, types, chooses a popup entry) and
// returns once the program has handled it; false, with error(), when the
// program did not.
#pragma once

#include "tests/support/AutomationClient.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/SerialClient.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kServerWindowTitle[] = "Tolvane File Server";
inline constexpr int kServerStartLimitMs = 30000; // the program's start on a loaded machine
inline constexpr int kServerActionLimitMs = 10000; // what the program does for one input
inline constexpr int kServerQuitLimitMs = 20000;
inline constexpr int kServerStripHeight = 80;     // the control strip above the views

// The tab control's pages, in order.
enum class ServerView { directories = 0, printer = 1, activity = 2 };

class ServerAppDriver {
public:
  /// The program's path, set at build time; empty when it is not built.
  static std::string ProgramPath();

  /// work: a folder of the caller's for the socket and the program's output.
  explicit ServerAppDriver(const std::filesystem::path &work);
  ~ServerAppDriver();
  ServerAppDriver(const ServerAppDriver &) = delete;
  ServerAppDriver &operator=(const ServerAppDriver &) = delete;

  /// The client's end of the line, and the device the program opens.
  TestLine &line() { return line_; }
  ProgramProcess &program() { return program_; }
  AutomationClient &ui() { return ui_; }
  const std::string &error() const { return error_; }

  /// Starts the program with HOME at home and waits for its window.
  bool start(const std::filesystem::path &home);
  /// Quits through the menu and waits for the program's end (status 0).
  bool quit();

  /// The first control of the window of a kind ("popup", "tabs", ...).
  std::optional<AutomationControl> control(const std::string &kind);
  /// The strip's three buttons from the left: add a directory, save the
  /// printer text, copy it.
  std::vector<AutomationControl> stripButtons();

  bool click(const AutomationControl &control);
  bool clickAt(int h, int v); // local to the window
  bool key(const std::string &name, int times = 1);
  bool type(const std::string &text);
  /// A command and then sync, both answered "ok".
  bool act(const std::string &command);

  /// Adds a folder as a user does: Add Directory, the folder in the folder
  /// dialog, Return to keep the client name the program proposes.
  bool addFolder(const std::filesystem::path &folder);
  /// Clicks the view's tab and waits until it is chosen.
  bool showView(ServerView view);
  /// Chooses the line in the port popup (its last entry), or "No
  /// Connection" (its first), and waits until the program holds the
  /// line's device open, or no longer.
  bool choosePort(bool connect);
  /// The Activity view's complete lines (each ended by CR), in order.
  std::vector<std::string> activityLines();
  /// Writes what the window shows as a PNG picture at path.
  bool picture(const std::filesystem::path &path);

private:
  bool fail(const std::string &why);

  std::filesystem::path work_;
  TestLine line_;
  int slave_ = -1;
  int starts_ = 0;
  ProgramProcess program_;
  AutomationClient ui_;
  std::string error_;
};
