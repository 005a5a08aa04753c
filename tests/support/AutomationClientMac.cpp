// AutomationClientMac.cpp - the automation socket's client over a Unix
// stream socket.
//
// Divisions: parsing; the connection; commands.
#include "tests/support/AutomationClient.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A missing key and a value that is no number both give 0, so a flag the answer leaves out reads
// as false.
long numberField(const std::map<std::string, std::string> &fields, const char *key) {
  auto it = fields.find(key);
  return it == fields.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

// A missing key and an empty value look the same to the caller.
std::string textField(const std::map<std::string, std::string> &fields, const char *key) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

// All four numbers must be there. sscanf may have filled some of them before it stopped, so a
// fresh empty rectangle is returned instead of a half-read one.
AutomationRect rectField(const std::map<std::string, std::string> &fields, const char *key) {
  AutomationRect r;
  std::string text = textField(fields, key);
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) return {};
  return r;
}

} // namespace

// --- Parsing --------------------------------------------------------------------

std::optional<std::string> AutomationUnquote(std::string_view word) {
  std::string text;
  size_t at = 0;
  // The quoted text must end exactly at the end of the word: with anything after the closing
  // quote, at stops short of the size and the word is refused.
  if (word.empty() || word[0] != '"' || !AutomationReadQuoted(word, &at, &text) || at != word.size())
    return std::nullopt;
  return text;
}

// Reads one token per round: window 0 title="A B" active=1 gives the words window and 0 and the
// fields title, with the text A B, and active, with 1. Results are added as they are read, so
// after a false return the outputs may hold the part before the fault. A repeated key keeps its
// last value.
bool ParseAutomationLine(std::string_view line, std::vector<std::string> *words,
                         std::map<std::string, std::string> *fields) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string key, value;
    bool isField = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '"' && line[i] != '=') key += line[i++];
    if (i < line.size() && line[i] == '=') {
      isField = true;
      ++i;
    }
    // A quoted value may contain spaces, and a quoted word needs no key. An unquoted value runs to
    // the next space, so a further "=" stays in it: a=b=c gives the key a with b=c.
    if (i < line.size() && line[i] == '"') {
      if (!AutomationReadQuoted(line, &i, &value)) return false;
    } else {
      while (i < line.size() && line[i] != ' ') value += line[i++];
    }
    if (isField)
      (*fields)[key] = value;
    else
      words->push_back(key + value);
  }
  return true;
}

// --- The connection ------------------------------------------------------------------------

AutomationClient::~AutomationClient() { disconnect(); }

// May be called again when already disconnected. Clearing the input keeps leftover bytes of one
// connection from being read as an answer on the next.
void AutomationClient::disconnect() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  input_.clear();
}

bool AutomationClient::connect(const std::string &path, int limitMs) {
  disconnect();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero is copied along with the path, so a path that exactly fills sun_path is
  // too long as well.
  if (path.size() >= sizeof address.sun_path) {
    lastError_ = "socket path too long";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  bool joined = PollUntil(limitMs, [&] {
    // Each attempt takes a new socket, because one whose connect failed cannot portably be used
    // again. SOCK_CLOEXEC keeps it out of programs the test process starts.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The leading :: is needed, since the member function of the same name hides the system call.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
      close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  });
  if (!joined) lastError_ = "nothing listens on " + path;
  return joined;
}

// Lines already received are handed out before the socket is read again: after "a\nb" arrives,
// this call returns a and b waits in input_ for its line end. The deadline is a fixed point in
// time, so interruptions and partial lines do not extend it.
bool AutomationClient::readLine(std::string *line, Clock::time_point deadline) {
  for (;;) {
    size_t end = input_.find('\n');
    if (end != std::string::npos) {
      *line = input_.substr(0, end);
      input_.erase(0, end + 1);
      return true;
    }
    // The cast drops fractions, so less than a millisecond left counts as time up.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      lastError_ = "no answer in time";
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue; // the deadline check above ends it
    char buffer[4096];
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the other end closed the stream; other receive errors are treated alike.
    // Disconnecting also drops an unfinished line.
    if (n <= 0) {
      lastError_ = "the program closed the socket";
      disconnect();
      return false;
    }
    input_.append(buffer, size_t(n));
  }
}

// --- Commands ---------------------------------------------------------------------------------

AutomationReply AutomationClient::command(const std::string &line, int limitMs) {
  AutomationReply reply;
  // Assigning both keeps the reply and lastError() in step, as in the other failure paths.
  if (fd_ < 0) {
    reply.error = lastError_ = "not connected";
    return reply;
  }
  std::string text = line + "\n";
  // send may accept only part of the text, so the loop goes on from the first unsent byte.
  for (size_t sent = 0; sent < text.size();) {
    // With MSG_NOSIGNAL a closed connection shows up as an error here instead of a SIGPIPE that
    // would end the test process.
    ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before disconnect(), because close may change errno.
      reply.error = lastError_ = "cannot send: " + std::string(std::strerror(errno));
      disconnect();
      return reply;
    }
    sent += size_t(n);
  }
  // The limit covers the whole answer, not each line, and starts once the command is sent.
  auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  for (std::string answer; readLine(&answer, deadline);) {
    if (answer == "ok") {
      reply.ok = true;
      return reply;
    }
    // Only the start of the line is compared, because the reason follows the word.
    if (answer.rfind("error", 0) == 0) {
      reply.error = lastError_ = line + ": " + answer;
      return reply;
    }
    reply.lines.push_back(answer);
  }
  // readLine has left its reason in lastError_; the command is put in front, as in "sync: no
  // answer in time". Lines read before the failure stay in the reply.
  reply.error = lastError_ = line + ": " + lastError_;
  return reply;
}

bool AutomationClient::run(const std::string &line, int limitMs) { return command(line, limitMs).ok; }

namespace {

// The numbered records of an answer ("window 0 ...", "control 3 ..."): for
// each, its number and fields.
void forEachRecord(const AutomationReply &reply, const char *kind,
                   const std::function<void(int, const std::map<std::string, std::string> &)> &take) {
  for (const std::string &line : reply.lines) {
    std::vector<std::string> words;
    std::map<std::string, std::string> fields;
    // Exactly two bare words, the kind and the number, make a record. Other lines are passed over
    // without an error.
    if (ParseAutomationLine(line, &words, &fields) && words.size() == 2 && words[0] == kind)
      take(std::atoi(words[1].c_str()), fields);
  }
}

} // namespace

std::vector<AutomationWindow> AutomationClient::windows() {
  std::vector<AutomationWindow> out;
  forEachRecord(command("windows"), "window", [&](int index, const auto &fields) {
    AutomationWindow w;
    w.index = index;
    w.title = textField(fields, "title");
    w.windowClass = int(numberField(fields, "class"));
    w.visible = numberField(fields, "visible") != 0;
    w.active = numberField(fields, "active") != 0;
    w.modal = numberField(fields, "modal") != 0;
    w.content = rectField(fields, "content");
    out.push_back(w);
  });
  return out;
}

// Asks the program anew at each call and compares the title exactly. The list runs front to back,
// so of several windows with one title the frontmost is returned.
std::optional<AutomationWindow> AutomationClient::window(const std::string &title) {
  for (const AutomationWindow &w : windows())
    if (w.title == title) return w;
  return std::nullopt;
}

// The title is quoted so that spaces in it do not split the command into more words.
std::vector<AutomationControl> AutomationClient::controls(const std::string &window) {
  std::vector<AutomationControl> out;
  forEachRecord(command("controls " + AutomationQuote(window)), "control", [&](int index, const auto &fields) {
    AutomationControl c;
    c.index = index;
    c.kind = textField(fields, "kind");
    c.proc = int(numberField(fields, "proc"));
    c.title = textField(fields, "title");
    c.value = numberField(fields, "value");
    c.minimum = numberField(fields, "min");
    c.maximum = numberField(fields, "max");
    c.enabled = numberField(fields, "enabled") != 0;
    c.visible = numberField(fields, "visible") != 0;
    c.bounds = rectField(fields, "bounds");
    out.push_back(c);
  });
  return out;
}

namespace {

// The text of a one-line "text" answer.
std::optional<std::string> textOf(const AutomationReply &reply) {
  // Demands a single line that starts with "text "; the 5 below is the length of that prefix, and
  // what follows must be one quoted word.
  if (!reply.ok || reply.lines.size() != 1 || reply.lines[0].rfind("text ", 0) != 0) return std::nullopt;
  return AutomationUnquote(std::string_view(reply.lines[0]).substr(5));
}

} // namespace

std::optional<std::string> AutomationClient::viewText(const std::string &window, const std::string &view) {
  return textOf(command("text " + AutomationQuote(window) + " " + view));
}

std::optional<std::string> AutomationClient::controlText(const std::string &window, int control) {
  return textOf(command("control-text " + AutomationQuote(window) + " " + std::to_string(control)));
}
