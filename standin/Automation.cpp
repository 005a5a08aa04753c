// Automation.cpp - driving the stand-in from outside: a Unix socket that
// answers a line protocol (standin/README.md) on which a test, or a person
// at a terminal, acts as the user.
//
// While the environment variable STANDIN_AUTOMATION names a socket path, the
// event wait (WaitServingAutomation, called by the event cores whenever the
// program idles) listens there and sleeps in poll() on the socket and its
// clients as well as its time-out. A command is answered at once, within
// the wait, with no thread; the wait then returns so that the event loop
// takes what the command posted. Input goes through the same calls as the
// in-process test interface (StandinClick, StandinPostKey, the scripted menu,
// alert and file dialog answers), so the program cannot tell the two apart.
//
// The socket acts as the user, so only the user may reach it: it is made
// with mode 0600, and a client whose peer credentials name another user is
// closed at once.
//
// Divisions: the socket and its clients; words and texts; the commands.
#include "standin/StandinTest.h"

#include "standin/AutomationText.h"

#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/Files.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"
#include "standin/ToolboxPrivate.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kAutomationVariable[] = "STANDIN_AUTOMATION";
constexpr size_t kMaxLineLength = 4096; // longer command lines close the client
constexpr size_t kMaxClients = 8;       // more are closed when they connect

struct Client {
  int fd;             // the connected socket
  std::string input;  // bytes received, not yet a whole line
  bool syncPending;   // "sync": answered at the next idle wait
};

struct Server {
  std::string path;             // the socket path in force ("" none)
  int listenFd = -1;            // the listening socket, -1 none
  std::vector<Client> clients;  // the connected clients
  // A program that ends leaves no socket file behind.
  ~Server() {
    if (listenFd >= 0)
      unlink(path.c_str());
  }
};

Server gServer;
StandinViewTextHook gViewTextHook = nullptr;

// --- The socket and its clients ------------------------------------------------------------

void closeClient(size_t index) {
  close(gServer.clients[index].fd);
  gServer.clients.erase(gServer.clients.begin() + long(index));
}

void stopListening() {
  while (!gServer.clients.empty())
    closeClient(gServer.clients.size() - 1);
  if (gServer.listenFd >= 0) {
    close(gServer.listenFd);
    unlink(gServer.path.c_str());
  }
  gServer.listenFd = -1;
}

void startListening(const std::string &path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    standin::Warn("automation", "socket path too long: %s", path.c_str());
    return;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket the user left behind is replaced; anything else at the path
  // is not the stand-in's to remove.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
      standin::Warn("automation", "%s exists and is not our socket", path.c_str());
      return;
    }
    unlink(path.c_str());
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return;
  // The socket file is made 0600 from the start: no other user may connect
  // between bind and chmod.
  mode_t oldMask = umask(0177);
  int bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  umask(oldMask);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
    standin::Warn("automation", "cannot listen on %s: %s", path.c_str(), std::strerror(errno));
    close(fd);
    return;
  }
  gServer.listenFd = fd;
}

// Follows the environment: a new path is listened on, a removed variable
// stops the listening.
void followEnvironment() {
  const char *variable = std::getenv(kAutomationVariable);
  std::string wanted = variable ? variable : "";
  if (wanted == gServer.path)
    return;
  stopListening();
  gServer.path = wanted;
  if (!wanted.empty())
    startListening(wanted);
}

bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

void acceptClients() {
  for (;;) {
    int fd = accept4(gServer.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      return;
    if (!sameUser(fd) || gServer.clients.size() >= kMaxClients) {
      close(fd);
      continue;
    }
    // A client that stops reading cannot hold the program for long.
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    gServer.clients.push_back({fd, {}, false});
  }
}

bool sendAll(int fd, const std::string &text) {
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    sent += size_t(n);
  }
  return true;
}

// --- Words and texts ----------------------------------------------------------------------------

// Splits a command line into words: blanks separate them, and a quoted
// text (AutomationText.h) is one word. False for an unclosed quote or a bad
// escape.
bool splitWords(const std::string &line, std::vector<std::string> *words) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
      words->push_back(word);
      continue;
    }
    if (!AutomationReadQuoted(line, &i, &word)) return false;
    words->push_back(word);
  }
  return true;
}

bool parseNumber(const std::string &word, long *value) {
  if (word.empty()) return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || *end) return false;
  *value = v;
  return true;
}

// A four-character code written 'abcd', or a number.
bool parseCommand(const std::string &word, MenuCommand *command) {
  if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
    *command = 0;
    for (size_t i = 1; i <= 4; ++i) *command = *command << 8 | uint8_t(word[i]);
    return true;
  }
  long v = 0;
  if (!parseNumber(word, &v) || v < 0 || v > long(UINT32_MAX)) return false;
  *command = MenuCommand(v);
  return true;
}

// Modifier keys written as names joined by "+": cmd, shift, option, control.
bool parseModifiers(const std::string &word, UInt32 *modifiers) {
  *modifiers = 0;
  size_t start = 0;
  while (start <= word.size()) {
    size_t end = std::min(word.find('+', start), word.size());
    std::string name = word.substr(start, end - start);
    if (name == "cmd") *modifiers |= cmdKey;
    else if (name == "shift") *modifiers |= shiftKey;
    else if (name == "option") *modifiers |= optionKey;
    else if (name == "control") *modifiers |= controlKey;
    else return false;
    start = end + 1;
  }
  return true;
}

std::string rectText(const Rect &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The kind of a control by its definition, as the Control Manager groups
// them (procID / 16). The root control is a procID 0 control that spans the
// whole coordinate plane.
const char *controlKind(const StandinControlInfo &control) {
  SInt16 procID = control.procID;
  static const char *const kKinds[] = {
      "button",   "scroll-bar", "bevel-button", "passive",     "disclosure", "progress-bar",
      "passive",  "passive",    "tabs",         "passive",     "group-box",  "passive",
      "custom",   "custom",     "passive",      "custom",      "user-pane",  "edit-text",
      "static-text", "picture", "icon",         "passive",     "list-box",   "button",
      "scroll-bar", "popup",    "passive",
  };
  if (procID == 0 && control.bounds.left == -32767 && control.bounds.right == 32767) return "root";
  int group = procID / 16;
  if (group == 0 || group == 23) {
    int variant = procID % 16 & 7;
    if (variant == 1 || variant == 3) return "check-box";
    if (variant == 2 || variant == 4) return "radio-button";
  }
  return group >= 0 && size_t(group) < std::size(kKinds) ? kKinds[group] : "custom";
}

// --- The commands ----------------------------------------------------------------------------------

// What one command answers: data lines, then "ok" or "error <why>".
struct Reply {
  std::string lines; // the data lines, each ending in "\n"
  std::string error; // empty: ok

  void line(const std::string &text) { lines += text + "\n"; }
  bool fail(const std::string &why) {
    error = why;
    return false;
  }
  std::string text() const { return lines + (error.empty() ? "ok\n" : "error " + error + "\n"); }
};

// An item of a list by its place in it (a number) or its quoted title.
template <class Info>
bool findByPlaceOrTitle(const std::vector<Info> &items, const std::string &word, Info *found) {
  long index = -1;
  if (parseNumber(word, &index)) {
    if (index < 0 || size_t(index) >= items.size()) return false;
    *found = items[size_t(index)];
    return true;
  }
  for (const Info &item : items)
    if (item.title == word) {
      *found = item;
      return true;
    }
  return false;
}

// A window by its place front to back (0 the front one) or its title.
bool findWindow(const std::string &word, StandinWindowInfo *found, Reply *reply) {
  return findByPlaceOrTitle(StandinWindows(), word, found) || reply->fail("no window " + AutomationQuote(word));
}

// A control of a window by its place in creation order (the root control,
// where there is one, first) or its title.
bool findControl(const StandinWindowInfo &window, const std::string &word, StandinControlInfo *found,
                 Reply *reply) {
  return findByPlaceOrTitle(StandinControls(window.window), word, found) ||
         reply->fail("no control " + AutomationQuote(word));
}

// A point local to a window, in global coordinates. Local means the
// window's own coordinates, the content's top left being 0,0, as control
// bounds and the window's pictures have them: whatever origin the program
// left its port at (a scrolled pane's, while it draws lazily) does not
// move where the user clicks.
Point toGlobal(const StandinWindowInfo &window, int h, int v) {
  return Point{SInt16(window.content.top + v), SInt16(window.content.left + h)};
}

Point controlCentre(const StandinWindowInfo &window, const StandinControlInfo &control) {
  return toGlobal(window, (control.bounds.left + control.bounds.right) / 2,
                  (control.bounds.top + control.bounds.bottom) / 2);
}

bool optionalModifiers(const std::vector<std::string> &words, size_t at, UInt32 *modifiers,
                       Reply *reply) {
  *modifiers = 0;
  if (words.size() <= at) return true;
  if (words.size() > at + 1 || !parseModifiers(words[at], modifiers))
    return reply->fail("bad modifiers");
  return true;
}

bool posted(OSStatus status, Reply *reply) {
  return status == noErr || reply->fail("status " + std::to_string(status));
}

// The virtual key code of a character on a US keyboard, and whether it is
// typed with shift.
UInt32 keyCodeOf(char ch, bool *shifted) {
  static const char kPlain[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0 `";
  static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  static const char kUnshifted[] = "`1234567890-=[]\\;',./";
  *shifted = false;
  if (ch >= 'A' && ch <= 'Z') {
    *shifted = true;
    ch = char(ch - 'A' + 'a');
  } else if (const char *s = ch ? std::strchr(kShifted, ch) : nullptr) {
    *shifted = true;
    ch = kUnshifted[s - kShifted];
  }
  for (size_t i = 0; i + 1 < sizeof kPlain; ++i)
    if (kPlain[i] && kPlain[i] == ch) return UInt32(i);
  return 0x7F; // no key of its own
}

// A named key: its character and virtual key code.
bool namedKey(const std::string &name, char *ch, UInt32 *code) {
  static const struct {
    const char *name;
    char ch;
    UInt32 code;
  } kKeys[] = {
      {"return", '\r', 36},  {"enter", 0x03, 76},   {"tab", '\t', 48},     {"space", ' ', 49},
      {"delete", 0x08, 51},  {"escape", 0x1B, 53},  {"forward-delete", 0x7F, 117},
      {"left", 0x1C, 123},   {"right", 0x1D, 124},  {"down", 0x1F, 125},   {"up", 0x1E, 126},
      {"home", 0x01, 115},   {"end", 0x04, 119},    {"page-up", 0x0B, 116}, {"page-down", 0x0C, 121},
  };
  for (const auto &k : kKeys)
    if (name == k.name) {
      *ch = k.ch;
      *code = k.code;
      return true;
    }
  return false;
}

bool pathRef(const std::string &path, FSRef *ref, Reply *reply) {
  Boolean isFolder = false;
  if (FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), ref, &isFolder) != noErr)
    return reply->fail("no such item " + AutomationQuote(path));
  return true;
}

bool listWindows(Reply *reply) {
  std::vector<StandinWindowInfo> windows = StandinWindows();
  for (size_t i = 0; i < windows.size(); ++i) {
    const StandinWindowInfo &w = windows[i];
    reply->line("window " + std::to_string(i) + " title=" + AutomationQuote(w.title) +
                " class=" + std::to_string(w.windowClass) + " visible=" + std::to_string(w.visible) +
                " active=" + std::to_string(w.hilited) + " modal=" + std::to_string(w.modal) +
                " content=" + rectText(w.content));
  }
  return true;
}

bool listControls(const StandinWindowInfo &window, Reply *reply) {
  std::vector<StandinControlInfo> controls = StandinControls(window.window);
  for (size_t i = 0; i < controls.size(); ++i) {
    const StandinControlInfo &c = controls[i];
    bool enabled = c.active && c.hilite != kControlInactivePart;
    reply->line("control " + std::to_string(i) + " kind=" + controlKind(c) +
                " proc=" + std::to_string(c.procID) + " title=" + AutomationQuote(c.title) +
                " value=" + std::to_string(c.value) + " min=" + std::to_string(c.minimum) +
                " max=" + std::to_string(c.maximum) + " enabled=" + std::to_string(enabled) +
                " visible=" + std::to_string(c.visible) + " bounds=" + rectText(c.bounds));
  }
  return true;
}

bool listMenus(Reply *reply) {
  std::vector<StandinMenuInfo> menus = StandinMenuBar();
  std::vector<StandinMenuInfo> hierarchical = StandinHierarchicalMenus();
  menus.insert(menus.end(), hierarchical.begin(), hierarchical.end());
  for (const StandinMenuInfo &m : menus) {
    reply->line("menu " + std::to_string(m.id) + " title=" + AutomationQuote(m.title) +
                " enabled=" + std::to_string(m.enabled));
    for (size_t i = 0; i < m.items.size(); ++i) {
      const StandinMenuItemInfo &item = m.items[i];
      reply->line("item " + std::to_string(m.id) + " " + std::to_string(i + 1) + " text=" +
                  AutomationQuote(item.text) + " command=" + std::to_string(item.command) +
                  " enabled=" + std::to_string(item.enabled) + " marked=" + std::to_string(item.mark != 0));
    }
  }
  return true;
}

// Chooses entry item of a popup control as the user does: the next menu
// selection answers it, and the control is clicked.
bool choosePopupEntry(const StandinWindowInfo &window, const StandinControlInfo &control, long item,
                      Reply *reply) {
  MenuRef menu = nullptr;
  if (std::strcmp(controlKind(control), "popup") != 0 ||
      GetControlData(control.control, kControlEntireControl, kControlPopupButtonMenuHandleTag,
                     sizeof menu, &menu, nullptr) != noErr ||
      !menu)
    return reply->fail("not a popup");
  if (item < 1 || item > CountMenuItems(menu)) return reply->fail("no entry " + std::to_string(item));
  StandinScriptMenuSelection(GetMenuID(menu), MenuItemIndex(item));
  return posted(StandinClick(controlCentre(window, control), 0), reply);
}

// Runs one command; false (with the reason in reply) when it failed.
bool runCommand(const std::vector<std::string> &words, Reply *reply) {
  const std::string &verb = words[0];
  size_t count = words.size();
  StandinWindowInfo window{};
  StandinControlInfo control{};
  long a = 0, b = 0;
  UInt32 modifiers = 0;
  auto arguments = [&](size_t least, size_t most) {
    return (count - 1 >= least && count - 1 <= most) || reply->fail("usage");
  };

  if (verb == "ping")
    return arguments(0, 0);
  if (verb == "windows")
    return arguments(0, 0) && listWindows(reply);
  if (verb == "controls")
    return arguments(1, 1) && findWindow(words[1], &window, reply) && listControls(window, reply);
  if (verb == "menus")
    return arguments(0, 0) && listMenus(reply);
  if (verb == "click") {
    if (!arguments(2, 3)) return false;
    if (!parseNumber(words[1], &a) || !parseNumber(words[2], &b)) return reply->fail("bad point");
    return optionalModifiers(words, 3, &modifiers, reply) &&
           posted(StandinClick(Point{SInt16(b), SInt16(a)}, modifiers), reply);
  }
  if (verb == "click-window") {
    if (!arguments(3, 4) || !findWindow(words[1], &window, reply)) return false;
    if (!parseNumber(words[2], &a) || !parseNumber(words[3], &b)) return reply->fail("bad point");
    return optionalModifiers(words, 4, &modifiers, reply) &&
           posted(StandinClick(toGlobal(window, int(a), int(b)), modifiers), reply);
  }
  if (verb == "click-control") {
    if (!arguments(2, 3) || !findWindow(words[1], &window, reply) ||
        !findControl(window, words[2], &control, reply))
      return false;
    return optionalModifiers(words, 3, &modifiers, reply) &&
           posted(StandinClick(controlCentre(window, control), modifiers), reply);
  }
  if (verb == "choose-popup") {
    if (!arguments(3, 3) || !findWindow(words[1], &window, reply) ||
        !findControl(window, words[2], &control, reply))
      return false;
    if (!parseNumber(words[3], &a)) return reply->fail("bad entry");
    return choosePopupEntry(window, control, a, reply);
  }
  if (verb == "menu-command") {
    MenuCommand command = 0;
    if (!arguments(1, 1)) return false;
    if (!parseCommand(words[1], &command)) return reply->fail("bad command");
    return posted(StandinChooseMenuCommand(command), reply);
  }
  if (verb == "menu-item") {
    if (!arguments(2, 2)) return false;
    if (!parseNumber(words[1], &a) || !parseNumber(words[2], &b)) return reply->fail("bad item");
    return posted(StandinChooseMenuItem(MenuID(a), MenuItemIndex(b)), reply);
  }
  if (verb == "key") {
    if (!arguments(1, 2) || !optionalModifiers(words, 2, &modifiers, reply)) return false;
    char ch = 0;
    UInt32 code = 0;
    if (words[1].size() == 1) {
      bool shifted = false;
      ch = words[1][0];
      code = keyCodeOf(ch, &shifted);
      if (shifted) modifiers |= shiftKey;
    } else if (!namedKey(words[1], &ch, &code)) {
      return reply->fail("no key " + AutomationQuote(words[1]));
    }
    return posted(StandinPostKey(ch, code, modifiers), reply);
  }
  if (verb == "type") {
    if (!arguments(1, 1)) return false;
    for (char ch : words[1]) {
      bool shifted = false;
      UInt32 code = keyCodeOf(ch, &shifted);
      if (!posted(StandinPostKey(ch, code, shifted ? shiftKey : 0), reply)) return false;
    }
    return true;
  }
  if (verb == "nav-open" || verb == "nav-choose") {
    if (!arguments(1, 64)) return false;
    StandinNavAnswer answer{verb == "nav-open" ? kNavUserActionOpen : kNavUserActionChoose, {}, {}};
    for (size_t i = 1; i < count; ++i) {
      FSRef ref;
      if (!pathRef(words[i], &ref, reply)) return false;
      answer.items.push_back(ref);
    }
    StandinScriptNavAnswer(answer);
    return true;
  }
  if (verb == "nav-save") {
    FSRef folder;
    if (!arguments(2, 2) || !pathRef(words[1], &folder, reply)) return false;
    StandinScriptNavAnswer({kNavUserActionSaveAs, {folder}, words[2]});
    return true;
  }
  if (verb == "nav-cancel") {
    if (!arguments(0, 0)) return false;
    StandinScriptNavAnswer({kNavUserActionCancel, {}, {}});
    return true;
  }
  if (verb == "alert") {
    if (!arguments(1, 1)) return false;
    if (!parseNumber(words[1], &a) || a < 1 || a > 32767) return reply->fail("bad item");
    StandinScriptAlertAnswers({SInt16(a)});
    return true;
  }
  if (verb == "text") {
    if (!arguments(2, 2) || !findWindow(words[1], &window, reply)) return false;
    std::string text;
    if (!gViewTextHook || !gViewTextHook(window.window, words[2].c_str(), &text))
      return reply->fail("no view " + AutomationQuote(words[2]));
    reply->line("text " + AutomationQuote(text));
    return true;
  }
  if (verb == "control-text") {
    if (!arguments(2, 2) || !findWindow(words[1], &window, reply) ||
        !findControl(window, words[2], &control, reply))
      return false;
    reply->line("text " + AutomationQuote(control.text));
    return true;
  }
  if (verb == "png") {
    if (!arguments(2, 2) || !findWindow(words[1], &window, reply)) return false;
    return StandinWriteWindowPNG(window.window, words[2].c_str()) || reply->fail("cannot write");
  }
  return reply->fail("unknown command " + AutomationQuote(verb));
}

// Answers the whole lines a client has sent; "sync" holds the rest until
// the next idle wait. False when the client is to be closed.
bool serveLines(Client &client) {
  for (;;) {
    if (client.syncPending) return true;
    size_t end = client.input.find('\n');
    if (end == std::string::npos) return client.input.size() <= kMaxLineLength;
    std::string line = client.input.substr(0, end);
    client.input.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    Reply reply;
    if (!splitWords(line, &words))
      reply.fail("bad quoting");
    else if (words.empty())
      continue;
    else if (words[0] == "sync" && words.size() == 1) {
      client.syncPending = true;
      continue;
    } else
      runCommand(words, &reply);
    if (!sendAll(client.fd, reply.text())) return false;
  }
}

// A client with something to read: its lines are answered; at its end, or
// on an error, it is closed. False when it was closed.
bool readClient(size_t index) {
  Client &client = gServer.clients[index];
  char buffer[1024];
  ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    closeClient(index);
    return false;
  }
  client.input.append(buffer, size_t(n));
  if (!serveLines(client)) {
    closeClient(index);
    return false;
  }
  return true;
}

// The program idles: what was posted has been handled, so pending "sync"
// commands are answered and their clients' later lines served. True when
// any was answered: the lines after it may have posted input.
bool answerSyncs() {
  bool answered = false;
  for (size_t i = 0; i < gServer.clients.size();) {
    Client &client = gServer.clients[i];
    if (!client.syncPending) {
      ++i;
      continue;
    }
    answered = true;
    client.syncPending = false;
    if (!sendAll(client.fd, "ok\n") || !serveLines(client)) {
      closeClient(i);
      continue;
    }
    ++i;
  }
  return answered;
}

} // namespace

namespace standin {

void WaitServingAutomation(int milliseconds) {
  followEnvironment();
  if (gServer.listenFd < 0) {
    (void)poll(nullptr, 0, milliseconds);
    return;
  }
  // What the lines after an answered "sync" posted is handled first.
  if (answerSyncs()) return;
  std::vector<pollfd> fds{{gServer.listenFd, POLLIN, 0}};
  for (const Client &client : gServer.clients)
    fds.push_back({client.fd, client.syncPending ? short(0) : short(POLLIN), 0});
  if (poll(fds.data(), nfds_t(fds.size()), milliseconds) <= 0) return;
  size_t clientCount = gServer.clients.size();
  for (size_t i = clientCount; i-- > 0;)
    if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) readClient(i);
  if (fds[0].revents & POLLIN) acceptClients();
}

} // namespace standin

void StandinSetViewTextHook(StandinViewTextHook hook) { gViewTextHook = hook; }
