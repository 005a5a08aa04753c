// WinServerAppBench.cpp - what the running TolvaneServerWin.exe costs under
// Wine: idle with a port open, and serving a client at full speed.
//
// The real program runs under Wine with its COM port linked to a new
// pseudo-terminal pair and is driven with real input on its X display
// (tests/e2e/WinServerAppDriver.h); the far end of the pair is the
// simulated client of this process.
//   1. Idle: a folder is served and the port is open, nothing arrives. The
//      processor time of the program's process, of the prefix's wineserver
//      and of the prefix's other Wine processes (its desktop, its services)
//      is read from /proc over a few seconds, with the program's voluntary
//      context switches (each a wake-up from its wait).
//   2. Serving: with the Activity view shown, the client loads a 64 KiB
//      file and saves one, over and over, as fast as the line lets it. The
//      figure is full (1024-byte) blocks served per second, against the same
//      with the Directories view shown (nothing is logged then), with the
//      processor time of the program and of the wineserver meanwhile.
//
// Run by bench/win-server-app-bench.sh, which gives it the Wine environment
// and the Windows build's tools:
//   WinServerAppBench --program=TolvaneServerWin.exe --peek=win-peek.exe
//                     --links=tools/com-links.sh [--launcher=tools/wine-one-cpu.sh]
//                     [--pictures=FOLDER] [--idle-seconds=N] [--rounds=N]
// With --launcher the program is started through it, as run.sh starts it.
#include "bench/FullSpeedClient.h"
#include "tests/e2e/WinServerAppDriver.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace fullspeed;

// Points of the frame's client area (below its menu bar).
constexpr int kAddDirectoryX = 20, kAddDirectoryY = 40;
constexpr int kBelowTheRowsX = 300, kBelowTheRowsY = 250; // the directory list under its rows
constexpr int kActivityTabX = 195, kDirectoriesTabX = 50, kTabsY = 83;

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the kernel counts for any process: false when it is gone.
bool countersOf(pid_t pid, ProcessCounters *out) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::string stat = readFile(proc / "stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  out->cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  std::istringstream status(readFile(proc / "status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) out->voluntarySwitches = std::stoull(line.substr(24));
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) out->involuntarySwitches = std::stoull(line.substr(27));
  }
  return true;
}

// The Wine processes of this prefix: the program's (its command line is
// the path of its copy in the bench's folder), the wineserver, and the
// prefix's Windows programs (C:\windows\system32\...).
struct WineProcesses {
  pid_t program = -1, server = -1;
  std::vector<pid_t> others;
};

WineProcesses findWineProcesses(const std::string &programCopy) {
  WineProcesses found;
  const std::string prefix = std::string("WINEPREFIX=") + std::getenv("WINEPREFIX");
  std::error_code ec;
  for (const fs::directory_entry &entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(name));
    if (pid == getpid()) continue;
    std::istringstream environ(readFile(entry.path() / "environ"));
    bool ours = false;
    for (std::string variable; !ours && std::getline(environ, variable, '\0');)
      ours = variable == prefix;
    if (!ours) continue;
    const std::string comm = readFile(entry.path() / "comm");
    const std::string command = readFile(entry.path() / "cmdline");
    if (comm.rfind("wineserver", 0) == 0)
      found.server = pid;
    else if (command.rfind(programCopy, 0) == 0)
      found.program = pid;
    else if (command.size() > 2 && command[1] == ':' && command[2] == '\\')
      found.others.push_back(pid);
  }
  return found;
}

// The processor time of a set of processes, summed.
double cpuSecondsOf(const std::vector<pid_t> &pids) {
  double sum = 0;
  for (pid_t pid : pids) {
    ProcessCounters c;
    if (countersOf(pid, &c)) sum += c.cpuSeconds;
  }
  return sum;
}

// Processor time and wake-ups over a stretch of time.
struct Stretch {
  double seconds = 0;
  double program = 0, server = 0, others = 0; // processor seconds
  uint64_t programWakes = 0;
  double percent(double cpu) const { return seconds > 0 ? 100 * cpu / seconds : 0; }
};

template <class Work> Stretch measure(const WineProcesses &wine, Work work) {
  ProcessCounters before, after;
  (void)countersOf(wine.program, &before);
  const double serverBefore = cpuSecondsOf({wine.server}), othersBefore = cpuSecondsOf(wine.others);
  Clock::time_point start = Clock::now();
  work();
  Stretch s;
  s.seconds = secondsSince(start);
  (void)countersOf(wine.program, &after);
  s.program = after.cpuSeconds - before.cpuSeconds;
  s.programWakes = after.voluntarySwitches - before.voluntarySwitches;
  s.server = cpuSecondsOf({wine.server}) - serverBefore;
  s.others = cpuSecondsOf(wine.others) - othersBefore;
  return s;
}

struct Figures {
  Stretch idle, serving;
  double blocksPerSecond = 0;  // with the Activity view shown
  double blocksWithoutLog = 0; // with the Directories view shown (nothing logged)
};

bool measureProgram(const TempFolder &root, int idleSeconds, int rounds, Figures *figures) {
  WinServerAppDriver app(root.hostPath("run"));
  auto failed = [&](const char *step) {
    std::fprintf(stderr, "%s: %s\n%s", step, app.error().c_str(), app.script().output().c_str());
    return false;
  };
  if (!app.start()) return failed("start");
  if (!app.click(kAddDirectoryX, kAddDirectoryY) || !app.chooseFolder(root.hostPath("files")))
    return failed("add the folder");
  if (!app.chooseComPort(WinServerAppDriver::kComPort) ||
      !app.waitForStatus("COM" + std::to_string(WinServerAppDriver::kComPort) + " Connected"))
    return failed("open the port");
  // The added folder's client name is still being edited, its caret
  // blinking; a click in the list below its rows ends the edit, so that
  // nothing blinks while the idle program is measured.
  if (!app.click(kBelowTheRowsX, kBelowTheRowsY)) return failed("end the name's edit");
  (void)app.picture("win-bench-idle");

  const WineProcesses wine =
      findWineProcesses((app.programFolder() / fs::path(WinServerAppDriver::tools().program).filename()).string());
  if (wine.program < 0 || wine.server < 0) {
    std::fprintf(stderr, "the program's process (%d) or the wineserver (%d) was not found\n", int(wine.program),
                 int(wine.server));
    return false;
  }
  figures->idle = measure(wine, [&] {
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds)); // the idle time being measured
  });

  if (!app.click(kActivityTabX, kTabsY)) return failed("show the Activity view");
  TestLine line(app.clientEnd());
  if (!line.ok()) {
    std::fprintf(stderr, "the client's end: %s\n", line.unavailableReason().c_str());
    return false;
  }
  SerialClient client(line, {});
  figures->serving = measure(wine, [&] { figures->blocksPerSecond = serveAtFullSpeed(client, "FILES", rounds); });
  if (figures->blocksPerSecond == 0) return failed("serve");
  (void)app.picture("win-bench-activity");
  if (!app.click(kDirectoriesTabX, kTabsY)) return failed("show the Directories view");
  figures->blocksWithoutLog = serveAtFullSpeed(client, "FILES", rounds);
  return app.quit() || failed("quit");
}

} // namespace

int main(int argc, char **argv) {
  int idleSeconds = 10, rounds = 5;
  WinServerAppDriver::Tools &tools = WinServerAppDriver::tools();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--program=", 0) == 0) tools.program = argument.substr(10);
    if (argument.rfind("--peek=", 0) == 0) tools.peek = argument.substr(7);
    if (argument.rfind("--links=", 0) == 0) tools.links = argument.substr(8);
    if (argument.rfind("--launcher=", 0) == 0) tools.launcher = argument.substr(11);
    if (argument.rfind("--pictures=", 0) == 0) tools.pictures = argument.substr(11);
    if (argument.rfind("--idle-seconds=", 0) == 0) idleSeconds = std::max(1, std::atoi(argument.c_str() + 15));
    if (argument.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(argument.c_str() + 9));
  }
  if (std::string missing = WinServerAppDriver::missing(); !missing.empty()) {
    std::printf("WinServerAppBench needs %s: nothing to measure\n", missing.c_str());
    return 0;
  }
  TempFolder root;
  std::error_code ec;
  fs::create_directory(root.hostPath("files"), ec);
  fs::create_directory(root.hostPath("run"), ec);
  root.write("files/big.gra", pattern());

  Figures f;
  if (!measureProgram(root, idleSeconds, rounds, &f)) return 1;

  std::printf("TolvaneServerWin.exe under Wine%s over a COM port linked to a pty, port open:\n",
              tools.launcher.empty() ? "" : (" started by " + fs::path(tools.launcher).filename().string()).c_str());
  std::printf("  idle (%d s): the program %6.2f %% of one core (goal: under 2 %%), %5.1f wake-ups a second;\n",
              idleSeconds, f.idle.percent(f.idle.program), double(f.idle.programWakes) / f.idle.seconds);
  std::printf("               Wine's own: wineserver %5.2f %%, the prefix's other processes %5.2f %%\n",
              f.idle.percent(f.idle.server), f.idle.percent(f.idle.others));
  std::printf("  serving %d x (load + save of 64 KiB), Activity view shown:\n", rounds);
  std::printf("    %8.0f full blocks a second (goal: at least 250); the program %5.1f %%, wineserver %5.1f %% of one core\n",
              f.blocksPerSecond, f.serving.percent(f.serving.program), f.serving.percent(f.serving.server));
  if (f.blocksWithoutLog > 0)
    std::printf("    with the Directories view shown instead: %8.0f blocks a second; the log costs %.0f %%\n",
                f.blocksWithoutLog, 100 * (1 - f.blocksPerSecond / f.blocksWithoutLog));
  return 0;
}
