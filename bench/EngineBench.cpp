// EngineBench - how fast the file server engine serves the client and
// converts BASIC programs.
//
// Serving: the engine runs on its own thread over one end of a
// pseudo-terminal, polled as the server window's timer polls it, and the
// test client plays the client on the other end in lock-step. A 64 KiB raw
// file is loaded ("L", then "G" and "N" for every block) and saved ("S",
// one "W" per block, the empty "W"), both in full 1024-byte blocks. The
// results are blocks per second, printed as multiples of what a real line
// can carry (38400 bits per second at 8N1 moves 3840 bytes per second: 3.75
// full blocks), and the engine thread's own processor time per block. The
// goal is at least 500 full blocks per second over the pty.
//
//   EngineBench [--server=PATH]...
//
// With --server the same transfers also run against the serial-serve tool
// at PATH in a child process (the Windows tool under Wine for a path ending
// in ".exe"); its processor time is counted in the system's clock ticks
// (10 ms), so per block it is coarse.
//
// Converting: a generated program of about 1 MB is tokenised (text through
// the tokeniser provider) and detokenised (tokenised lines into a handle
// stream), in MB of text per second.
//
// Each measurement runs a few times and the best one counts.
#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/Basic.h"
#include "server/DirPaths.h"
#include "server/FCB.h"
#include "server/Providers.h"
#include "server/Requests.h"
#include "server/SerialLink.h"
#include "server/ServerContext.h"
#include "tests/support/ByteProvider.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"
#include "tests/e2e/ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kProgramLines = 24000;
constexpr int32_t kTransferBytes = 64 * 1024; // 64 full blocks
constexpr int kTransferBlocks = kTransferBytes / kBlockSize;
constexpr double kLineBlocksPerSecond = 38400.0 / 10 / kBlockSize; // 8N1: 10 bits a byte
constexpr double kGoalBlocksPerSecond = 500;
constexpr int kPollIntervalMs = 100;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- Converting BASIC -------------------------------------------------------------------

// About 1 MB of program text: lines of keywords, strings, DATA and comments.
std::string makeProgramText() {
  static const char *const kBodies[] = {
      "FOR I=1 TO 100 STEP 2:PRINT \"HELLO, WORLD\";I:NEXT I",
      "IF A$=\"Y\" THEN GOSUB 1000 ELSE GOTO 20",
      "DATA 1,2,3,GOTO,PRINT:PRINT CHR$(65);LEFT$(B$,3)",
      "REM this line is a comment with PRINT and GOTO in it",
      "X=INT(RND(0)*255)+PEEK(1024):POKE 1024,X AND 15 OR 240",
      "? TAB(5);\"SCORE\";S:' remark after a quote",
      "LINE(0,0)-(255,191),PSET:CIRCLE(128,96),50:PAINT(128,96),3",
  };
  std::string text;
  for (int i = 0; i < kProgramLines; ++i) {
    text += std::to_string(i + 1);
    text += ' ';
    text += kBodies[i % (sizeof kBodies / sizeof kBodies[0])];
    text += "\r\n";
  }
  return text;
}

// Tokenises text; the tokenised lines go to *out. Returns seconds, or -1.
double tokenise(const std::string &text, Bytes *out) {
  FCB fcb = {};
  fcb.provider = MakeByteProvider(
      std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
  if (!fcb.provider || AttachCrunchProvider(&fcb) != noErr) {
    CloseFCB(&fcb);
    return -1;
  }
  out->clear();
  out->reserve(text.size());
  uint8_t block[kBlockSize];
  Clock::time_point start = Clock::now();
  VXErrorCode err = noErr;
  while (err == noErr) {
    int32_t got = 0;
    err = ReadFromProvider(fcb.provider, block, kBlockSize, &got);
    out->insert(out->end(), block, block + got);
  }
  double seconds = secondsSince(start);
  CloseFCB(&fcb);
  return err == kStatusEndOfFile ? seconds : -1;
}

// Detokenises a tokenised program into a handle; *textBytes gets the text's
// length. Returns seconds, or -1.
double detokenise(const Bytes &program, int32_t *textBytes) {
  Handle source = AllocHandleWithData(nullptr, program.data(), int32_t(program.size()));
  Handle text = AllocHandle(nullptr, 0);
  Stream *stream = nullptr;
  if (!source || !text || CreateStream(kStreamKindHandle, intptr_t(text), &stream) != noErr) {
    MemFree(source);
    MemFree(text);
    return -1;
  }
  Clock::time_point start = Clock::now();
  VXErrorCode err = BinaryBasicToAscii(source, stream);
  double seconds = secondsSince(start);
  DisposeStream(stream);
  *textBytes = SizeOfHandle(text);
  MemFree(source);
  MemFree(text);
  return err == noErr ? seconds : -1;
}

// The shortest of kRuns timings of run, which answers seconds or -1 on
// failure; -1 when any run fails.
template <class Run> double bestOf(Run run) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    double seconds = run();
    if (seconds < 0)
      return -1;
    best = std::min(best, seconds);
  }
  return best;
}

bool benchConversion() {
  std::string text = makeProgramText();
  Bytes tokenised;
  double bestTokenise = bestOf([&] { return tokenise(text, &tokenised); });
  if (bestTokenise < 0) {
    std::fprintf(stderr, "tokenising failed\n");
    return false;
  }
  // The client's form: every link non-zero (the tokeniser's "lk" will do),
  // and a zero link after the last line.
  tokenised.push_back(0);
  tokenised.push_back(0);
  int32_t textBytes = 0;
  double bestDetokenise = bestOf([&] { return detokenise(tokenised, &textBytes); });
  if (bestDetokenise < 0) {
    std::fprintf(stderr, "detokenising failed\n");
    return false;
  }
  const double mb = 1e6;
  std::printf("BASIC: %d lines, %zu bytes of text, %zu bytes tokenised\n", kProgramLines,
              text.size(), tokenised.size());
  std::printf("  tokenising    %8.1f MB/s of text  (%.2f ms)\n", double(text.size()) / mb / bestTokenise,
              bestTokenise * 1e3);
  std::printf("  detokenising  %8.1f MB/s of text  (%.2f ms, %d bytes written)\n",
              double(textBytes) / mb / bestDetokenise, bestDetokenise * 1e3, int(textBytes));
  return true;
}

// --- Serving over a pseudo-terminal ---------------------------------------------------------

// The engine on its own thread, polled as the server window's timer polls
// it: every 100 ms, and at once after a poll that ran past its tick.
class EngineThread {
public:
  EngineThread(const TestLine &line, const TempFolder &folder) {
    list_ = CreateDirPathList();
    DirPath *entry = CreateDirPath(nullptr);
    entry->directory = folder.directory();
    AddPathToList(entry, list_);
    static const ServerHostProcs kQuietHost = {nullptr, nullptr, nullptr};
    InitServerEngine(&engine_, &kQuietHost, nullptr, list_);
    opened_ = PortOpen(line.portName().c_str(), kClientLineSpeed, &engine_.port);
    if (opened_ == noErr)
      thread_ = std::thread([this] { run(); });
  }
  ~EngineThread() {
    stop_ = true;
    if (thread_.joinable())
      thread_.join();
    CloseAllFCBs(&engine_);
    DisposeDirItems(&engine_);
    PortClose(&engine_.port);
    DestroyDirPathList(list_);
  }
  bool ok() const { return opened_ == noErr; }
  /// The processor time the engine thread has used, in seconds.
  double cpuSeconds() {
    clockid_t clock;
    timespec t = {};
    if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
      return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }

private:
  void run() {
    Clock::time_point next = Clock::now();
    while (!stop_) {
      PollRequests(&engine_);
      next += std::chrono::milliseconds(kPollIntervalMs);
      if (next <= Clock::now())
        next = Clock::now();
      // Short naps until the next tick, so that a stop is seen soon.
      while (!stop_ && Clock::now() < next)
        std::this_thread::sleep_until(std::min(next, Clock::now() + std::chrono::milliseconds(10)));
    }
  }

  ServerEngine engine_ = {};
  DirPathList *list_ = nullptr;
  VXErrorCode opened_ = noErr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Transfer {
  double seconds = 1e30;   // wall time of the best run
  double cpuSeconds = 0;   // the engine thread's processor time in that run
};

void keepBest(Transfer *best, double seconds, double cpu) {
  if (seconds < best->seconds)
    *best = {seconds, cpu};
}

void printTransfer(const char *what, const Transfer &t) {
  double blocksPerSecond = kTransferBlocks / t.seconds;
  std::printf("  %-6s %8.0f blocks/s = %6.1fx the line  (%s %.0f); engine %.1f us per block\n", what,
              blocksPerSecond, blocksPerSecond / kLineBlocksPerSecond,
              blocksPerSecond >= kGoalBlocksPerSecond ? "goal met:" : "BELOW the goal of",
              kGoalBlocksPerSecond, t.cpuSeconds / kTransferBlocks * 1e6);
}

// Loads and saves the 64 KiB file kRuns times over line, served from
// folder, and prints the best run of each. cpu answers the processor time
// the server has used so far, in seconds.
bool measureTransfers(const char *title, TestLine &line, const TempFolder &folder,
                      const Bytes &file, const std::function<double()> &cpu) {
  SerialClient client(line, {});
  // Each transfer starts inside a poll, right after a request has been
  // answered, so that the wait for the timer's next tick is not counted.
  auto wakeServer = [&client] { return client.listRequest('D', 0, "").has_value(); };
  Transfer load, save;
  for (int run = 0; run < kRuns; ++run) {
    if (!wakeServer())
      return false;
    double before = cpu();
    Clock::time_point start = Clock::now();
    ClientLoad got = client.loadFile(8, "load.gra");
    double seconds = secondsSince(start);
    if (got.failure || got.blocks.size() != size_t(kTransferBlocks) || got.data() != file) {
      std::fprintf(stderr, "the load failed\n");
      return false;
    }
    keepBest(&load, seconds, cpu() - before);

    if (!wakeServer())
      return false;
    before = cpu();
    start = Clock::now();
    bool saved = client.save(8, "save.gra", 0, 0) == std::optional<uint8_t>(0) &&
                 client.sendFile(0, file);
    seconds = secondsSince(start);
    if (!saved) {
      std::fprintf(stderr, "the save failed\n");
      return false;
    }
    keepBest(&save, seconds, cpu() - before);
  }
  // The last store is done once a later request is answered.
  (void)client.listRequest('D', 0, "");
  if (folder.read("save.gra") != file) {
    std::fprintf(stderr, "the saved file differs\n");
    return false;
  }
  std::printf("%s: %d KiB in %d full blocks over a pty (the line carries %.2f blocks/s):\n", title,
              kTransferBytes / 1024, kTransferBlocks, kLineBlocksPerSecond);
  printTransfer("load", load);
  printTransfer("save", save);
  return true;
}

Bytes transferFile() {
  Bytes file(kTransferBytes);
  for (size_t i = 0; i < file.size(); ++i)
    file[i] = uint8_t(i * 2654435761u >> 24);
  return file;
}

// The engine in this process, on its own thread.
bool benchEngineThread() {
  TempFolder folder;
  TestLine line;
  if (!folder.ok() || !line.ok()) {
    std::fprintf(stderr, "no folder or no line: %s\n", line.unavailableReason().c_str());
    return false;
  }
  Bytes file = transferFile();
  folder.write("load.gra", file);
  EngineThread engine(line, folder);
  if (!engine.ok()) {
    std::fprintf(stderr, "the engine cannot open %s\n", line.portName().c_str());
    return false;
  }
  return measureTransfers("Engine thread", line, folder, file, [&engine] { return engine.cpuSeconds(); });
}

// The processor time of a process so far (all its threads), in seconds.
double processCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = stat.rfind(')'); // the name may hold blanks
  if (at == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      user = std::stoull(field);
    if (i == 15)
      system = std::stoull(field);
  }
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The serial-serve tool in a child process: natively, or the Windows tool
// under Wine for a path ending in ".exe". Its processor time is counted in
// whole clock ticks of the system (10 ms).
bool benchServeTool(const std::string &tool) {
  TempFolder folder;
  if (!folder.ok())
    return false;
  Bytes file = transferFile();
  folder.write("load.gra", file);
  ServerProcess::SetToolPath(tool);
  ServerProcess server;
  ServeOptions options;
  options.folders = {folder.hostPath()};
  std::string why;
  if (!server.start(options, &why)) {
    std::fprintf(stderr, "cannot start %s: %s\n", tool.c_str(), why.c_str());
    return false;
  }
  constexpr int kStartWaitMs = 60000;
  if (!server.line().send(std::string_view("!D\x00\x00", 4)) ||
      server.line().receive(2, kStartWaitMs).size() != 2) {
    std::fprintf(stderr, "%s does not answer: %s\n", tool.c_str(), server.errorText().c_str());
    return false;
  }
  std::string title = "serial-serve" + std::string(ServerProcess::UnderWine() ? ".exe under Wine" : "");
  pid_t pid = server.pid();
  return measureTransfers(title.c_str(), server.line(), folder, file,
                          [pid] { return processCpuSeconds(pid); });
}

} // namespace

int main(int argc, char **argv) {
  bool ok = benchEngineThread();
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--server=", 9) == 0)
      ok = benchServeTool(argv[i] + 9) && ok;
  ok = benchConversion() && ok;
  return ok ? 0 : 1;
}
