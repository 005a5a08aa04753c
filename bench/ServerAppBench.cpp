// ServerAppBench.cpp - what the running TolvaneServerMac costs: idle with a
// port open, and serving a client at full speed.
//
// The program runs in a child process over the stand-in, driven through its
// automation socket (tests/e2e/ServerAppDriver.h); its serial port is a
// pseudo-terminal whose far end is the simulated client of this process.
//   1. Idle: the port is open, nothing arrives. The program's processor
//      time and its voluntary context switches (each a wake-up from its
//      event wait) are read from /proc over a few seconds.
//   2. Serving: with the Activity view shown, the client loads a 64 KiB
//      file and saves one, over and over, as fast as the line lets it. The
//      figure is full (1024-byte) blocks served per second, against the
//      same with the Directories view shown (nothing is logged then) and
//      the engine alone in the serial-serve tool over the same kind of line.
//
//   ServerAppBench [--idle-seconds=N] [--rounds=N]
#include "bench/FullSpeedClient.h"
#include "tests/e2e/ServerAppDriver.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace fullspeed;

constexpr int kBelowTheRowsH = 150;  // a point of the directory list under its last row:
constexpr int kBelowTheRowsUp = 40;  // this far above the window's bottom edge

struct Figures {
  double idleCpuPercent = 0;
  double idleWakesPerSecond = 0;
  double blocksPerSecond = 0;   // with the Activity view shown
  double servingCpuPercent = 0;
  double blocksWithoutLog = 0;  // with the Directories view shown (nothing logged)
};

// The program, idle and then serving.
bool measureProgram(const TempFolder &root, int idleSeconds, int rounds, Figures *figures) {
  ServerAppDriver app(root.hostPath());
  fs::path home = root.hostPath("home");
  fs::create_directory(home);
  auto failed = [&](const char *step) {
    std::fprintf(stderr, "%s: %s\n%s", step, app.error().c_str(), app.program().output().c_str());
    return false;
  };
  if (!app.start(home)) return failed("start");
  if (!app.addFolder(root.hostPath("files"))) return failed("add the folder");
  if (!app.choosePort(true)) return failed("open the port");
  // The added folder's client name is still being edited, its caret
  // blinking; a click in the list below its rows ends the edit, so that
  // nothing blinks while the idle program is measured.
  std::optional<AutomationWindow> shown = app.ui().window(kServerWindowTitle);
  if (!shown || !app.clickAt(kBelowTheRowsH, shown->content.bottom - shown->content.top - kBelowTheRowsUp))
    return failed("end the name's edit");
  if (!app.ui().sync()) return failed("end the name's edit");

  ProcessCounters before, after;
  app.program().counters(&before);
  Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds)); // the idle time being measured
  app.program().counters(&after);
  double elapsed = secondsSince(start);
  figures->idleCpuPercent = 100 * (after.cpuSeconds - before.cpuSeconds) / elapsed;
  figures->idleWakesPerSecond = double(after.voluntarySwitches - before.voluntarySwitches) / elapsed;

  if (!app.showView(ServerView::activity)) return failed("show the Activity view");
  SerialClient client(app.line(), {});
  app.program().counters(&before);
  start = Clock::now();
  figures->blocksPerSecond = serveAtFullSpeed(client, "FILES", rounds);
  app.program().counters(&after);
  figures->servingCpuPercent = 100 * (after.cpuSeconds - before.cpuSeconds) / secondsSince(start);
  if (figures->blocksPerSecond == 0) return failed("serve");
  if (!app.showView(ServerView::directories)) return failed("show the Directories view");
  figures->blocksWithoutLog = serveAtFullSpeed(client, "FILES", rounds);
  return app.quit() || failed("quit");
}

// The engine alone: serial-serve over a pseudo-terminal.
double measureEngine(const TempFolder &root, int rounds) {
  ServerProcess::SetToolPath(VX_SERIAL_SERVE_TOOL);
  ServerProcess server;
  ServeOptions options;
  options.folders = {root.hostPath("files")};
  std::string why;
  if (!server.start(options, &why)) {
    std::fprintf(stderr, "cannot start serial-serve: %s\n", why.c_str());
    return 0;
  }
  SerialClient client(server.line(), {});
  // The first reply says that the tool is up.
  if (!server.line().send(std::string_view("!D\x00\x00", 4)) || server.line().receive(2, 30000).size() != 2)
    return 0;
  return serveAtFullSpeed(client, "FILES", rounds);
}

} // namespace

int main(int argc, char **argv) {
  int idleSeconds = 5, rounds = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0) idleSeconds = std::max(1, std::atoi(argv[i] + 15));
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
  }
  if (ServerAppDriver::ProgramPath().empty() || !fs::exists(ServerAppDriver::ProgramPath())) {
    std::printf("TolvaneServerMac is not built: nothing to measure\n");
    return 0;
  }
  TempFolder root;
  std::error_code ec;
  fs::create_directory(root.hostPath("files"), ec);
  root.write("files/big.gra", pattern(kFileSize));

  Figures figures;
  if (!measureProgram(root, idleSeconds, rounds, &figures)) return 1;
  double engine = measureEngine(root, rounds);

  std::printf("TolvaneServerMac over a pty, port open:\n");
  std::printf("  idle (%d s):    %6.2f %% of one core (goal: under 1 %%), %5.1f wake-ups a second (goal: about 10)\n",
              idleSeconds, figures.idleCpuPercent, figures.idleWakesPerSecond);
  std::printf("  serving %d x (load + save of 64 KiB), Activity view shown:\n", rounds);
  std::printf("    %8.0f full blocks a second (goal: at least 500), %5.1f %% of one core\n",
              figures.blocksPerSecond, figures.servingCpuPercent);
  if (figures.blocksWithoutLog > 0)
    std::printf("    with the Directories view shown instead: %8.0f blocks a second; the log costs %.0f %%\n",
                figures.blocksWithoutLog, 100 * (1 - figures.blocksPerSecond / figures.blocksWithoutLog));
  if (engine > 0)
    std::printf("    the engine alone in serial-serve: %8.0f blocks a second; the program serves %.2f of it\n",
                engine, figures.blocksPerSecond / engine);
  return 0;
}
