// LargeFolderBench - how the file server answers in large served folders.
//
// For folders of 1,000, 10,000 and 100,000 plain files the serial-serve tool
// runs in a child process over a pseudo-terminal, as a user starts it, and
// the bench plays the client:
//  - the first "F" reply (the listing is built), and walking the whole
//    listing ("$" and "F" in turn until the length 0);
//  - "L", "O" and "S" of a name that exists in another case, of one that
//    needs an added extension, and of one that does not exist.
// Look-ups are timed from the request to its whole reply, several times
// each; the median counts. Each measured request follows a wake-up request
// at once, so that it falls inside one poll and the wait for the tool's next
// 100 ms timer tick is not counted.
//
// Goals: the first "F" reply at 100,000 files under 300 ms and growing no
// faster than n log n (the ratio per tenfold growth is printed beside the n
// log n ratio); a look-up under 5 ms at 100,000 files and within 2x of the
// same look-up at 1,000.
//
//   LargeFolderBench [--server=PATH] [--largest=N]
//
// --server runs the given tool instead of this build's serial-serve (the
// Windows tool under Wine for a path ending in ".exe"); --largest stops at
// folders of N files.
#include "tests/e2e/ServerProcess.h"
#include "tests/support/SerialClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 7;
constexpr int kStartWaitMs = 60000;
constexpr int kReplyWaitMs = 120000; // a slow first listing of a large folder
constexpr double kGoalFirstListingMs = 300;
constexpr double kGoalLookupMs = 5;
constexpr double kGoalLookupGrowth = 2;
constexpr uint8_t kGraphicsMode = 8;
constexpr uint8_t kInputMode = 0x41;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// A folder of n plain files in mixed case, and the files the look-ups name.
class BenchFolder {
public:
  explicit BenchFolder(int n) {
    char pattern[] = "/tmp/vxbench-XXXXXX";
    if (!mkdtemp(pattern))
      return;
    path_ = pattern;
    char name[64];
    for (int i = 0; i < n; ++i) {
      std::snprintf(name, sizeof name, "%s%06d.%s", i % 2 ? "File" : "data", i, i % 3 ? "dat" : "GRA");
      if (!touch(name, false))
        return;
    }
    ok_ = touch("target.gra", true) && touch("target.dat", true);
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty())
      fs::remove_all(path_, ec);
  }
  bool ok() const { return ok_; }
  const fs::path &path() const { return path_; }

private:
  bool touch(const char *name, bool withData) {
    int fd = open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
      return false;
    bool ok = !withData || write(fd, "data", 4) == 4;
    return close(fd) == 0 && ok;
  }

  fs::path path_;
  bool ok_ = false;
};

struct Lookup {
  const char *what;                            // printed
  std::function<bool(SerialClient &, int)> run; // one request and its reply; the repeat number
};

// The look-ups, each a request that must be answered as expected.
std::vector<Lookup> lookups() {
  return {
      {"L other case", [](SerialClient &c, int) {
         auto h = c.load(kGraphicsMode, "TARGET.GRA");
         return h && h->size == 4;
       }},
      {"L add extension", [](SerialClient &c, int) {
         auto h = c.load(kGraphicsMode, "Target");
         return h && h->size == 4;
       }},
      {"L missing", [](SerialClient &c, int) {
         auto h = c.load(kGraphicsMode, "NOSUCH");
         return h && h->size == 0 && h->status() == 40;
       }},
      {"O other case", [](SerialClient &c, int) { return c.open(kInputMode, "TARGET.DAT") == 0; }},
      {"O add extension", [](SerialClient &c, int) { return c.open(kInputMode, "TARGET") == 0; }},
      {"O missing", [](SerialClient &c, int) { return c.open(kInputMode, "NOSUCH") == 40; }},
      {"S other case", [](SerialClient &c, int) {
         return c.save(kGraphicsMode, "TARGET.GRA", 0, 0) == 0;
       }},
      {"S add extension", [](SerialClient &c, int) {
         return c.save(kGraphicsMode, "TARGET", 0, 0) == 0;
       }},
      {"S new file", [](SerialClient &c, int run) {
         std::string name = "NEW" + std::to_string(run) + ".GRA";
         return c.save(kGraphicsMode, name, 0, 0) == 0;
       }},
  };
}

struct FolderFigures {
  int files = 0;
  double firstListingMs = -1;    // the first "F" reply
  double walkMs = -1;            // the whole listing after it
  int listed = 0;                // names the walk delivered
  std::vector<double> lookupMs;  // median of each look-up, in lookups() order
};

// Serves a folder of n files with the tool and measures it.
bool measureFolder(int n, FolderFigures *figures) {
  BenchFolder folder(n);
  if (!folder.ok()) {
    std::fprintf(stderr, "cannot make a folder of %d files\n", n);
    return false;
  }
  ServerProcess server;
  ServeOptions options;
  options.folders = {folder.path()};
  std::string why;
  if (!server.start(options, &why)) {
    std::fprintf(stderr, "cannot start %s: %s\n", ServerProcess::ToolPath().c_str(), why.c_str());
    return false;
  }
  TestLine &line = server.line();
  SerialClient client(line, {});
  // The first request waits for the tool to start.
  if (!line.send(std::string_view("!D\x00\x00", 4)) || line.receive(2, kStartWaitMs).size() != 2) {
    std::fprintf(stderr, "the tool does not answer: %s\n", server.errorText().c_str());
    return false;
  }
  auto wake = [&client] { return client.listRequest('D', 0, "").has_value(); };

  figures->files = n;
  if (!wake())
    return false;
  Clock::time_point start = Clock::now();
  if (!line.send(std::string_view("!F\x00\x00", 4)))
    return false;
  ByteString first = line.receive(2, kReplyWaitMs);
  figures->firstListingMs = msSince(start);
  if (first.size() != 2 || first[0] != 0) {
    std::fprintf(stderr, "the first listing failed\n");
    return false;
  }
  start = Clock::now();
  for (uint8_t length = first[1]; length != 0;) {
    if (client.listName(length).size() != length)
      return false;
    ++figures->listed;
    std::optional<ClientListReply> next = client.listRequest('F', 1, "");
    if (!next)
      return false;
    length = next->length;
  }
  figures->walkMs = msSince(start);

  for (const Lookup &lookup : lookups()) {
    std::vector<double> times;
    for (int run = 0; run < kRepeats; ++run) {
      if (!wake())
        return false;
      start = Clock::now();
      if (!lookup.run(client, run)) {
        // Too slow for the client's wait (1 s), or refused: shown as -1.
        std::fprintf(stderr, "%s failed at %d files\n", lookup.what, n);
        times.clear();
        (void)line.receiveUntilQuiet(3000); // a late reply
        break;
      }
      times.push_back(msSince(start));
    }
    figures->lookupMs.push_back(median(times));
  }
  server.stop(10000);
  return true;
}

double nLogNRatio(double small, double large) {
  return large * std::log(large) / (small * std::log(small));
}

void printFigures(const std::vector<FolderFigures> &all) {
  std::printf("%-18s", "files");
  for (const FolderFigures &f : all)
    std::printf("%12d", f.files);
  std::printf("\n%-18s", "first F reply ms");
  for (const FolderFigures &f : all)
    std::printf("%12.1f", f.firstListingMs);
  std::printf("\n%-18s", "whole listing ms");
  for (const FolderFigures &f : all)
    std::printf("%12.0f", f.walkMs);
  std::printf("\n%-18s", "  per name us");
  for (const FolderFigures &f : all)
    std::printf("%12.1f", f.listed ? f.walkMs * 1000 / f.listed : 0.0);
  std::vector<Lookup> names = lookups();
  for (size_t i = 0; i < names.size(); ++i) {
    std::printf("\n%-18s", (std::string(names[i].what) + " ms").c_str());
    for (const FolderFigures &f : all)
      std::printf("%12.2f", f.lookupMs[i]);
  }
  std::printf("\n\n");
  for (size_t i = 1; i < all.size(); ++i) {
    double ratio = all[i].firstListingMs / all[i - 1].firstListingMs;
    std::printf("first F reply %d -> %d files: %.1fx (n log n: %.1fx)\n", all[i - 1].files,
                all[i].files, ratio, nLogNRatio(all[i - 1].files, all[i].files));
  }
  const FolderFigures &largest = all.back();
  if (largest.files >= 100000)
    std::printf("first F reply at %d files: %.1f ms: %s (%.0f ms)\n", largest.files,
                largest.firstListingMs,
                largest.firstListingMs < kGoalFirstListingMs ? "goal met" : "ABOVE the goal of",
                kGoalFirstListingMs);
  double worst = 0, worstGrowth = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    worst = std::max(worst, largest.lookupMs[i]);
    worstGrowth = std::max(worstGrowth, largest.lookupMs[i] / all.front().lookupMs[i]);
  }
  std::printf("slowest look-up at %d files: %.2f ms (goal %.0f ms); largest growth from %d files: "
              "%.1fx (goal %.0fx)\n",
              largest.files, worst, kGoalLookupMs, all.front().files, worstGrowth, kGoalLookupGrowth);
}

} // namespace

int main(int argc, char **argv) {
  std::string tool = VX_SERIAL_SERVE_TOOL;
  int largest = 100000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--server=", 9) == 0)
      tool = argv[i] + 9;
    else if (std::strncmp(argv[i], "--largest=", 10) == 0)
      largest = std::atoi(argv[i] + 10);
  }
  ServerProcess::SetToolPath(tool);
  std::printf("serial-serve%s over a pty, %d runs a look-up (median):\n\n",
              ServerProcess::UnderWine() ? ".exe under Wine" : "", kRepeats);
  std::vector<FolderFigures> all;
  for (int n = 1000; n <= largest; n *= 10) {
    FolderFigures figures;
    if (!measureFolder(n, &figures))
      return 1;
    all.push_back(figures);
  }
  if (all.empty())
    return 1;
  printFigures(all);
  return 0;
}
