// ServerAppDriver.cpp - starting TolvaneServerMac and acting on its window.
#include "tests/e2e/ServerAppDriver.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each user action becomes a text command sent through ui_, usually followed by a sync, and its
// effect is then read back from the window's controls or from the process itself. start has to
// succeed before the other actions, because it launches the program and connects ui_ to its
// socket. quit ends that connection, and a later start on the same driver opens it again with the
// same line and slave descriptor. Failures go through fail, which leaves the reason for error().
constexpr int kQuitCommand = 208;
constexpr int kViewCount = 3;
constexpr int kTabClickDepth = 6; // below the tabs' top edge, in their strip

std::string windowWord() { return AutomationQuote(kServerWindowTitle); }

} // namespace

std::string ServerAppDriver::ProgramPath() { return VX_SERVER_APP; }

ServerAppDriver::ServerAppDriver(const fs::path &work) : work_(work) {
  // O_CLOEXEC keeps the program from inheriting this descriptor, since choosePort asks whether the
  // program itself holds the device. When the line or the open fails, slave_ stays negative and
  // start refuses to go on.
  if (line_.ok()) slave_ = open(line_.portName().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

ServerAppDriver::~ServerAppDriver() {
  // The program is stopped before the slave side closes, so its line stays up until it has ended.
  if (program_.running()) program_.stop(5000);
  if (slave_ >= 0) close(slave_);
}

// Returns false so that a caller can record the reason and give up in one expression, as in "done
// || fail(reason)".
bool ServerAppDriver::fail(const std::string &why) {
  error_ = why;
  return false;
}

bool ServerAppDriver::start(const fs::path &home) {
  if (!line_.ok() || slave_ < 0) return fail("no line: " + line_.unavailableReason());
  fs::path socket = work_ / "automation.sock";
  ProgramProcess::Environment environment = {
      {"HOME", home.string()},
      {"STANDIN_AUTOMATION", socket.string()},
      {"STANDIN_SERIAL_PORTS", line_.portName()},
  };
  std::string why;
  // The counter gives each start its own output file, output-1.txt and then output-2.txt, so a
  // restart leaves the first run's output readable.
  if (!program_.start(ProgramPath(), {}, environment, work_ / ("output-" + std::to_string(++starts_) + ".txt"),
                      &why))
    return fail(why);
  if (!ui_.connect(socket.string(), kServerStartLimitMs)) return fail(ui_.lastError());
  // An answering socket does not yet mean a window, so the window gets its own wait, with the same
  // limit again.
  if (!PollUntil(kServerStartLimitMs, [&] { return ui_.window(kServerWindowTitle).has_value(); }))
    return fail("no window \"" + std::string(kServerWindowTitle) + "\"");
  return ui_.sync() || fail(ui_.lastError());
}

bool ServerAppDriver::quit() {
  // No sync follows this command, because the program is expected to go away rather than answer.
  if (!ui_.run("menu-command " + std::to_string(kQuitCommand))) return fail(ui_.lastError());
  int status = program_.waitForExit(kServerQuitLimitMs);
  ui_.disconnect();
  return status == 0 || fail("the program did not quit (status " + std::to_string(status) + ")");
}

std::optional<AutomationControl> ServerAppDriver::control(const std::string &kind) {
  for (const AutomationControl &c : ui_.controls(kServerWindowTitle))
    if (c.kind == kind) return c;
  fail("the window has no " + kind);
  return std::nullopt;
}

// The result has exactly three entries whatever the window shows, so callers may index it
// unchecked; a wrong count is only recorded in error().
std::vector<AutomationControl> ServerAppDriver::stripButtons() {
  std::vector<AutomationControl> buttons;
  for (const AutomationControl &c : ui_.controls(kServerWindowTitle))
    if ((c.kind == "bevel-button" || c.kind == "button") && c.bounds.bottom <= kServerStripHeight)
      buttons.push_back(c);
  // Callers know the buttons by position, so the order must come from the left edges and not from
  // the order of the controls.
  std::sort(buttons.begin(), buttons.end(),
            [](const AutomationControl &a, const AutomationControl &b) { return a.bounds.left < b.bounds.left; });
  if (buttons.size() != 3) fail("the strip shows " + std::to_string(buttons.size()) + " buttons, not 3");
  buttons.resize(3);
  return buttons;
}

// A refused command skips the sync, so error() keeps the reason for the refusal.
bool ServerAppDriver::act(const std::string &command) {
  return (ui_.run(command) && ui_.sync()) || fail(ui_.lastError());
}

bool ServerAppDriver::click(const AutomationControl &control) {
  return act("click-control " + windowWord() + " " + std::to_string(control.index));
}

bool ServerAppDriver::clickAt(int h, int v) {
  return act("click-window " + windowWord() + " " + std::to_string(h) + " " + std::to_string(v));
}

bool ServerAppDriver::key(const std::string &name, int times) {
  for (int i = 0; i < times; ++i)
    if (!ui_.run("key " + name)) return fail(ui_.lastError());
  // One sync after the last key covers the whole series, and with times at 0 it is all that is
  // sent.
  return ui_.sync() || fail(ui_.lastError());
}

bool ServerAppDriver::type(const std::string &text) { return act("type " + AutomationQuote(text)); }

bool ServerAppDriver::addFolder(const fs::path &folder) {
  // The dialog's answer is handed over before the click that opens the dialog, so it is ready when
  // the program asks.
  if (!ui_.run("nav-choose " + AutomationQuote(folder.string()))) return fail(ui_.lastError());
  std::vector<AutomationControl> buttons = stripButtons();
  return buttons[0].index >= 0 && click(buttons[0]) && key("return");
}

bool ServerAppDriver::showView(ServerView view) {
  std::optional<AutomationControl> tabs = control("tabs");
  if (!tabs) return false;
  // The tabs share the control's width; a click in a tab's middle chooses it.
  const AutomationRect &b = tabs->bounds;
  int page = int(view);
  // Multiplying before dividing keeps the integer result exact enough: with left 10, right 310 and
  // page 1, h is 10 + 300 * 3 / 6 = 160, the middle of the second tab.
  if (!clickAt(b.left + (b.right - b.left) * (2 * page + 1) / (2 * kViewCount), b.top + kTabClickDepth))
    return false;
  return PollUntil(kServerActionLimitMs, [&] {
           // The control is fetched anew at each try because tabs is a snapshot from before the
           // click. Its value counts from 1, while page counts from 0.
           std::optional<AutomationControl> now = control("tabs");
           return now && now->value == page + 1;
         }) ||
         fail("tab " + std::to_string(page + 1) + " was not chosen");
}

bool ServerAppDriver::choosePort(bool connect) {
  std::optional<AutomationControl> popup = control("popup");
  if (!popup) return false;
  long entry = connect ? popup->maximum : 1;
  if (!act("choose-popup " + windowWord() + " " + std::to_string(popup->index) + " " + std::to_string(entry)))
    return false;
  // Success is judged by the device the program holds, not by the popup, which could show the
  // entry although the port failed to open.
  if (PollUntil(kServerActionLimitMs, [&] { return program_.holdsOpen(line_.portName()) == connect; }))
    return true;
  // What the window shows then: the popup's entry, and any alert in front.
  std::string seen = "entry " + std::to_string(entry) + " of " + std::to_string(popup->maximum) + " chosen";
  if (std::optional<AutomationControl> now = control("popup"))
    seen += ", the popup shows entry " + std::to_string(now->value);
  for (const AutomationWindow &w : ui_.windows()) seen += "; window \"" + w.title + "\"";
  return fail(std::string(connect ? "the program did not open " : "the program did not close ") +
              line_.portName() + " (" + seen + ")");
}

std::vector<std::string> ServerAppDriver::activityLines() {
  std::vector<std::string> lines;
  std::optional<std::string> text = ui_.viewText(kServerWindowTitle, "activity");
  if (!text) return lines;
  size_t start = 0;
  // Text after the last CR is a line still being written and is left out: "A\r\rB" gives "A" and
  // an empty line, but not "B".
  for (size_t end; (end = text->find('\r', start)) != std::string::npos; start = end + 1)
    lines.push_back(text->substr(start, end - start));
  return lines;
}

bool ServerAppDriver::picture(const fs::path &path) {
  return ui_.run("png " + windowWord() + " " + AutomationQuote(path.string())) || fail(ui_.lastError());
}
