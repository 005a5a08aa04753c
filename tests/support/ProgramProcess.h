// ProgramProcess.h - a program of ours started in a child process with an
// environment of the test's choosing, and what /proc tells about it.
//
// The program's standard output and error go to one file that the test
// reads when it needs them (to show why the program failed). The program
// is stopped by the test, or waited for when it quits by itself; the
// destructor kills one that is still running.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

/// What the kernel counts for a running process.
struct ProcessCounters {
  double cpuSeconds = 0;           // user and system time
  uint64_t voluntarySwitches = 0;  // times it gave up the processor (waits)
  uint64_t involuntarySwitches = 0;
};

class ProgramProcess {
public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  ProgramProcess() = default;
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess &) = delete;
  ProgramProcess &operator=(const ProgramProcess &) = delete;

  /// Starts path with arguments, the environment of this process with the
  /// given variables set on top, and output into outputFile. False (and
  /// *why) when it could not start.
  bool start(const std::string &path, const std::vector<std::string> &arguments,
             const Environment &environment, const std::filesystem::path &outputFile,
             std::string *why);
  pid_t pid() const { return pid_; }
  bool running();

  /// Waits up to limitMs for the program to end: its exit status, -1 when
  /// it ended by a signal, -2 when it is still running.
  int waitForExit(int limitMs);
  /// SIGTERM, then SIGKILL when it does not end within limitMs; the status
  /// as for waitForExit.
  int stop(int limitMs);
  /// What it wrote to standard output and error so far.
  std::string output() const;

  /// true when one of its descriptors is open on path (a device or a file).
  bool holdsOpen(const std::filesystem::path &path) const;
  /// Its counters now; false when /proc has none (the program ended).
  bool counters(ProcessCounters *out) const;

private:
  pid_t pid_ = -1;
  int status_ = -2; // its end, once reaped
  std::filesystem::path outputFile_;
};
