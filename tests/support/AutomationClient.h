// AutomationClient.h - the test's end of the stand-in's automation socket:
// a program started with STANDIN_AUTOMATION is driven through it as a user
// would drive it (standin/README.md gives the line protocol).
//
// A command is one line; its answer is data lines and a status line ("ok"
// or "error WHY"). The client sends a line and reads its whole answer with a
// limit, parses the data lines the tests need (windows, controls, texts),
// and brings PollUntil (Polling.h), with which a test waits for the program.
#pragma once

#include "standin/AutomationText.h"
#include "tests/support/Polling.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kAutomationReplyLimitMs = 10000; // how long one answer may take

/// The text of a quoted word (the quotes included); nothing when it is not one.
std::optional<std::string> AutomationUnquote(std::string_view word);

/// One answered command.
struct AutomationReply {
  bool ok = false;                // the status line was "ok"
  std::string error;              // the reason after "error", or why no answer came
  std::vector<std::string> lines; // the data lines, without line ends
};

/// A rectangle as the protocol writes it: left,top,right,bottom.
struct AutomationRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int centreH() const { return (left + right) / 2; }
  int centreV() const { return (top + bottom) / 2; }
};

/// A line of "windows".
struct AutomationWindow {
  int index = -1;              // front to back, 0 the front window
  std::string title;
  int windowClass = 0;
  bool visible = false, active = false, modal = false;
  AutomationRect content;      // global
};

/// A line of "controls".
struct AutomationControl {
  int index = -1;              // in the window's creation order
  std::string kind;            // "button", "popup", "tabs", ...
  int proc = 0;
  std::string title;
  long value = 0, minimum = 0, maximum = 0;
  bool enabled = false, visible = false;
  AutomationRect bounds;       // local to the window
};

/// The words of a data line: the leading words without "=" in order, and
/// the key=value fields by key, quoted values unquoted. False when a quote
/// is not closed or an escape is bad.
bool ParseAutomationLine(std::string_view line, std::vector<std::string> *words,
                         std::map<std::string, std::string> *fields);

class AutomationClient {
public:
  AutomationClient() = default;
  ~AutomationClient();
  AutomationClient(const AutomationClient &) = delete;
  AutomationClient &operator=(const AutomationClient &) = delete;

  /// Connects to the socket at path, trying until the program listens or
  /// limitMs have passed. False (and lastError) when it never did.
  bool connect(const std::string &path, int limitMs);
  bool connected() const { return fd_ >= 0; }
  void disconnect();

  /// Sends one command line and reads its answer.
  AutomationReply command(const std::string &line, int limitMs = kAutomationReplyLimitMs);
  /// A command whose answer must be "ok"; false (and lastError) otherwise.
  bool run(const std::string &line, int limitMs = kAutomationReplyLimitMs);
  /// Waits until the program has handled everything posted so far.
  bool sync(int limitMs = kAutomationReplyLimitMs) { return run("sync", limitMs); }

  /// The program's windows, front to back (empty on failure).
  std::vector<AutomationWindow> windows();
  /// The window with this title, when it is there.
  std::optional<AutomationWindow> window(const std::string &title);
  /// A window's controls in creation order (empty on failure).
  std::vector<AutomationControl> controls(const std::string &window);
  /// The text of a view of a window ("activity", "printer", ...), or nothing.
  std::optional<std::string> viewText(const std::string &window, const std::string &view);
  /// The stand-in's own text of a control (for tabs: the labels joined by "|").
  std::optional<std::string> controlText(const std::string &window, int control);

  /// What went wrong last (the last error answer, or the transport's fault).
  const std::string &lastError() const { return lastError_; }

private:
  bool readLine(std::string *line, std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string input_;     // bytes received and not yet a whole line
  std::string lastError_;
};
