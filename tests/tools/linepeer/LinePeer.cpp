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
constexpr size_t kMaxRequest = 200;

volatile sig_atomic_t gStop = 0;
std::string gInbox; // bytes read from the line and not yet used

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

std::string answer(int master, const std::string &request) {
  long n = 0;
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
// server) takes it, and gets SIGHUP when the line closes. The holder ends when
// holdPipe's write end closes. Returns its pid once it holds the line, or -1.
pid_t holdSlave(const std::string &slave, const int (&holdPipe)[2]) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t holder = fork();
  if (holder == 0) {
    close(holdPipe[1]);
    close(ready[0]);
    signal(SIGHUP, SIG_IGN);
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    char ok = fd >= 0 && ioctl(fd, TIOCSCTTY, 0) == 0 ? 1 : 0;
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
  pid_t holder = pipe(holdPipe) == 0 ? holdSlave(slave, holdPipe) : -1;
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
  unlink(link.c_str());
  close(holdPipe[1]);
  waitpid(holder, nullptr, 0);
  close(master);
  if (child < 0) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
