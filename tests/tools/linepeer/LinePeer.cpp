// LinePeer.cpp - the far end of a serial line for the Windows serial tests.
//
// Runs natively. It makes a pseudo-terminal pair, links a free COM device of
// the Wine prefix (dosdevices/comN) to the slave side, runs the test command
// with VX_SERIAL_TEST_PORT=N in its environment, and answers the test's
// requests on the master side until the command ends. Its exit status is the
// command's.
//
// Requests are text lines ending in LF; answers too:
//   SETTINGS   -> "SETTINGS speed=38400 csize=8 cstopb=0 ..." (the line's termios)
//   SEND n     -> n bytes "ABC...Z" repeated, no line end
//   RECV n     -> reads n raw bytes, answers "RECV <hex>" or "RECV TIMEOUT <hex>"
//   STALL ms   -> reads nothing for ms, then drops what arrives until the line
//                 is quiet, and answers "STALLED <bytes dropped>"
//
// It also makes further lines on request, each a pseudo-terminal of its own
// linked to a free COM device, whose far end it plays for the test: so a
// Windows test can give the engine one end of a line and play the client on
// the other, as the native tests do over a pty pair.
//   LINE           -> makes a line: "LINE <COM number>"
//   WRITE n hex    -> writes the bytes to line n's far end: "WROTE" ("ERROR ..."
//                     when they cannot all go within a second)
//   READ n count ms -> reads up to count bytes from line n's far end, waiting
//                     at most ms for all of them: "READ <hex>" (what came)
//   HANGUP n       -> closes line n's far end, so that its port sees a
//                     hang-up: "HUNG"
//   CLOSE n        -> removes line n and its COM device: "CLOSED"
//   anything else -> "ERROR <request>"
//
//   line-peer --dosdevices DIR -- command [arguments...]
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kFirstPort = 20;  // COM numbers tried, so that real ports stay untouched
constexpr int kLastPort = 99;
constexpr int kRecvWaitMs = 10000;
constexpr int kQuietMs = 300;
constexpr size_t kMaxRequest = 1 << 20; // a WRITE of a large block in hex
constexpr int kWriteWaitMs = 1000;

volatile sig_atomic_t gStop = 0;
std::string gInbox; // bytes read from the line and not yet used
std::string gDosdevices; // the Wine prefix's device folder

pid_t holdSlave(const std::string &slave, const int (&holdPipe)[2], bool keepOpen);
int linkPort(const std::string &dosdevices, const std::string &slave, std::string &link);

// A line made by LINE: the far end of a pseudo-terminal whose slave is a COM
// device of the prefix.
struct Line {
  int master;       // the far end; -1 once hung up
  pid_t holder;     // keeps the slave open (see holdSlave)
  int holdPipe;     // its write end: closing it ends the holder
  std::string link; // dosdevices/comN
};
std::map<int, Line> gLines; // by COM number

void onSignal(int) { gStop = 1; }

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool writeAll(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads what arrives within waitMs (at most max bytes); "" on a silent line.
std::string readSome(int fd, size_t max, int waitMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return {};
  std::string got(max, '\0');
  ssize_t n = read(fd, got.data(), max);
  got.resize(n > 0 ? size_t(n) : 0);
  return got;
}

std::string hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string settings(int master) {
  termios t{};
  if (tcgetattr(master, &t) != 0) return "SETTINGS error=" + std::to_string(errno);
  static const struct {
    speed_t constant;
    unsigned bitsPerSecond;
  } kSpeeds[] = {{B300, 300},     {B1200, 1200},   {B2400, 2400},     {B4800, 4800},
                 {B9600, 9600},   {B19200, 19200}, {B38400, 38400},   {B57600, 57600},
                 {B115200, 115200}};
  unsigned speed = 0;
  for (const auto &s : kSpeeds)
    if (cfgetospeed(&t) == s.constant) speed = s.bitsPerSecond;
  int csize = (t.c_cflag & CSIZE) == CS8 ? 8 : (t.c_cflag & CSIZE) == CS7 ? 7 : 0;
  char text[256];
  snprintf(text, sizeof text,
           "SETTINGS speed=%u csize=%d cstopb=%d parenb=%d crtscts=%d icanon=%d echo=%d isig=%d "
           "opost=%d ixon=%d ixoff=%d icrnl=%d istrip=%d",
           speed, csize, !!(t.c_cflag & CSTOPB), !!(t.c_cflag & PARENB), !!(t.c_cflag & CRTSCTS),
           !!(t.c_lflag & ICANON), !!(t.c_lflag & ECHO), !!(t.c_lflag & ISIG), !!(t.c_oflag & OPOST),
           !!(t.c_iflag & IXON), !!(t.c_iflag & IXOFF), !!(t.c_iflag & ICRNL),
           !!(t.c_iflag & ISTRIP));
  return text;
}

bool fromHex(const std::string &text, std::string *bytes) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    *bytes += char(high * 16 + low);
  }
  return true;
}

std::string makeLine() {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
    if (master >= 0) close(master);
    return "ERROR no pseudo-terminal";
  }
  std::string slave = ptsname(master);
  // Raw from the start, so that no byte is changed before the port is set up.
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (fd < 0 || tcgetattr(fd, &raw) != 0 || (cfmakeraw(&raw), tcsetattr(fd, TCSANOW, &raw)) != 0) {
    if (fd >= 0) close(fd);
    close(master);
    return "ERROR cannot make the line raw";
  }
  close(fd);
  int holdPipe[2];
  if (pipe(holdPipe) != 0) {
    close(master);
    return "ERROR no pipe";
  }
  fcntl(holdPipe[1], F_SETFD, FD_CLOEXEC);
  pid_t holder = holdSlave(slave, holdPipe, false);
  std::string link;
  int port = holder > 0 ? linkPort(gDosdevices, slave, link) : 0;
  if (port == 0) {
    close(holdPipe[1]);
    if (holder > 0) waitpid(holder, nullptr, 0);
    close(master);
    return "ERROR no free COM device";
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  gLines[port] = {master, holder, holdPipe[1], link};
  return "LINE " + std::to_string(port);
}

void hangUpLine(Line &line) {
  if (line.master >= 0) close(line.master);
  line.master = -1;
}

void removeLine(int port) {
  auto it = gLines.find(port);
  if (it == gLines.end()) return;
  hangUpLine(it->second);
  unlink(it->second.link.c_str());
  close(it->second.holdPipe);
  waitpid(it->second.holder, nullptr, 0);
  gLines.erase(it);
}

std::string writeLine(Line &line, const std::string &bytes) {
  long long deadline = nowMs() + kWriteWaitMs;
  size_t done = 0;
  while (line.master >= 0 && done < bytes.size()) {
    ssize_t n = write(line.master, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{line.master, POLLOUT, 0};
      long long left = deadline - nowMs();
      if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
      continue;
    }
    if (n <= 0) break;
    done += size_t(n);
  }
  return done == bytes.size() ? "WROTE" : "ERROR wrote " + std::to_string(done);
}

std::string readLine(Line &line, size_t count, int waitMs) {
  std::string got;
  long long deadline = nowMs() + waitMs;
  while (line.master >= 0 && got.size() < count) {
    long long left = deadline - nowMs();
    if (left <= 0) break;
    pollfd p{line.master, POLLIN, 0};
    int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) break; // silent, or hung up
    char buffer[4096];
    ssize_t n = read(line.master, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return "READ " + hex(got);
}

// The answer to a request about a made line; empty when it is none.
std::string answerLine(const std::string &request) {
  if (request == "LINE") return makeLine();
  char verb[16] = {};
  int port = 0, consumed = 0;
  if (sscanf(request.c_str(), "%15s %d %n", verb, &port, &consumed) < 2) return {};
  std::string v = verb;
  if (v != "WRITE" && v != "READ" && v != "HANGUP" && v != "CLOSE") return {};
  auto it = gLines.find(port);
  if (it == gLines.end()) return "ERROR no line " + std::to_string(port);
  std::string rest = request.substr(size_t(consumed));
  if (v == "WRITE") {
    std::string bytes;
    return fromHex(rest, &bytes) ? writeLine(it->second, bytes) : "ERROR bad hex";
  }
  if (v == "READ") {
    long count = 0, waitMs = 0;
    if (sscanf(rest.c_str(), "%ld %ld", &count, &waitMs) != 2 || count < 0 || waitMs < 0)
      return "ERROR bad READ";
    return readLine(it->second, size_t(count), int(waitMs));
  }
  if (v == "HANGUP") {
    hangUpLine(it->second);
    return "HUNG";
  }
  removeLine(port);
  return "CLOSED";
}

std::string answer(int master, const std::string &request) {
  long n = 0;
  if (std::string made = answerLine(request); !made.empty()) return made;
  if (request == "SETTINGS") return settings(master);
  if (sscanf(request.c_str(), "SEND %ld", &n) == 1 && n >= 0) {
    std::string bytes;
    for (long i = 0; i < n; ++i) bytes += char('A' + i % 26);
    writeAll(master, bytes);
    return {};
  }
  if (sscanf(request.c_str(), "RECV %ld", &n) == 1 && n >= 0) {
    long long deadline = nowMs() + kRecvWaitMs;
    while (gInbox.size() < size_t(n) && nowMs() < deadline) gInbox += readSome(master, 65536, 100);
    std::string got = gInbox.substr(0, size_t(n));
    gInbox.erase(0, got.size());
    return (got.size() == size_t(n) ? "RECV " : "RECV TIMEOUT ") + hex(got);
  }
  if (sscanf(request.c_str(), "STALL %ld", &n) == 1 && n >= 0) {
    usleep(useconds_t(n) * 1000);
    size_t dropped = gInbox.size();
    gInbox.clear();
    for (std::string got; !(got = readSome(master, 65536, kQuietMs)).empty();)
      dropped += got.size();
    return "STALLED " + std::to_string(dropped);
  }
  return "ERROR " + request;
}

// Links a free dosdevices/comN to the slave; the number, or 0.
int linkPort(const std::string &dosdevices, const std::string &slave, std::string &link) {
  for (int n = kFirstPort; n <= kLastPort; ++n) {
    link = dosdevices + "/com" + std::to_string(n);
    if (symlink(slave.c_str(), link.c_str()) == 0) return n;
    struct stat target{};
    // A link left by an earlier run whose pty is gone is taken over.
    if (errno == EEXIST && stat(link.c_str(), &target) != 0 && unlink(link.c_str()) == 0 &&
        symlink(slave.c_str(), link.c_str()) == 0)
      return n;
  }
  return 0;
}

// Starts the process that holds the slave side open for the whole run, so
// that the master never sees a hang-up when the test closes its port. It
// makes the pty the controlling terminal of a session of its own: otherwise
// the first session leader to open the device without O_NOCTTY (the Wine
// server) takes it, and gets SIGHUP when the line closes. Without keepOpen
// the holder closes the slave again once it is its terminal: then the master
// sees a hang-up when the test closes its port, as over a plain pty pair.
// The holder ends when holdPipe's write end closes. Returns its pid once it
// holds the line, or -1.
pid_t holdSlave(const std::string &slave, const int (&holdPipe)[2], bool keepOpen) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t holder = fork();
  if (holder == 0) {
    close(holdPipe[1]);
    close(ready[0]);
    // Nothing else of the peer: a copy of another line's far end kept here
    // would keep that line from ever hanging up.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != holdPipe[0] && fd != ready[1]) close(fd);
    signal(SIGHUP, SIG_IGN);
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    char ok = fd >= 0 && ioctl(fd, TIOCSCTTY, 0) == 0 ? 1 : 0;
    if (ok && !keepOpen) close(fd);
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    close(ready[1]);
    char c;
    while (read(holdPipe[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(holdPipe[0]);
  close(ready[1]);
  char ok = 0;
  if (holder < 0 || read(ready[0], &ok, 1) != 1 || !ok) {
    close(ready[0]);
    return -1;
  }
  close(ready[0]);
  return holder;
}

} // namespace

int main(int argc, char **argv) {
  std::string dosdevices;
  int first = 1;
  for (; first < argc; ++first) {
    std::string arg = argv[first];
    if (arg == "--dosdevices" && first + 1 < argc)
      dosdevices = argv[++first];
    else if (arg == "--") {
      ++first;
      break;
    }
  }
  gDosdevices = dosdevices;
  if (dosdevices.empty() || first >= argc) {
    fprintf(stderr, "usage: line-peer --dosdevices DIR -- command [arguments...]\n");
    return 2;
  }

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
    perror("line-peer: pty");
    return 2;
  }
  std::string slave = ptsname(master);
  int holdPipe[2];
  pid_t holder = pipe(holdPipe) == 0 ? holdSlave(slave, holdPipe, true) : -1;
  std::string link;
  int port = holder > 0 ? linkPort(dosdevices, slave, link) : 0;
  if (port == 0) {
    fprintf(stderr, "line-peer: cannot link a COM device in %s to %s\n", dosdevices.c_str(),
            slave.c_str());
    return 2;
  }
  setenv("VX_SERIAL_TEST_PORT", std::to_string(port).c_str(), 1);
  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);

  pid_t child = fork();
  if (child == 0) {
    close(master);
    close(holdPipe[1]);
    execvp(argv[first], argv + first);
    perror("line-peer: exec");
    _exit(127);
  }

  int status = 0;
  std::string request; // the request line read so far
  while (child > 0) {
    if (gStop) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      status = 1 << 8;
      break;
    }
    if (waitpid(child, &status, WNOHANG) == child) break;
    gInbox += readSome(master, 256, 100);
    while (!gInbox.empty()) {
      char c = gInbox[0];
      gInbox.erase(0, 1);
      if (c == '\r') continue;
      if (c != '\n') {
        if (request.size() < kMaxRequest) request += c;
        continue;
      }
      std::string reply = answer(master, request);
      if (!reply.empty()) writeAll(master, reply + "\n");
      request.clear();
    }
  }
  while (!gLines.empty()) removeLine(gLines.begin()->first);
  unlink(link.c_str());
  close(holdPipe[1]);
  waitpid(holder, nullptr, 0);
  close(master);
  if (child < 0) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
