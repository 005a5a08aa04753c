// ServerProcess.h - the serial-serve tool as a child process at the far end
// of a pseudo-terminal, for the end-to-end tests.
//
// The test plays the client on a TestLine (a pseudo-terminal pair) and the
// tool serves the line's far end. The tool runs natively, or under Wine when its path
// ends in ".exe": then a free COM port of the Wine prefix (dosdevices/comN)
// is linked to the slave side and the tool is given "##N" and drive paths
// (the host's "/" is Wine's Z:). The line is raw from the start, so that
// bytes sent before the tool has opened the port wait for it unchanged, and
// the test keeps the slave side open, so that no hang-up reaches the master
// while the tool is away.
//
// Every line the tool writes to standard output (its activity log) is kept
// in order; the tests look for runs of lines after a mark.
#pragma once

#include "tests/support/SerialClient.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct ServeOptions {
  std::vector<std::filesystem::path> folders; // served in this order
  std::filesystem::path printerFile;          // empty = no printer file
  int lockedIndex = 0;                        // 1-based; 0 = none locked
};

class ServerProcess {
public:
  /// The tool that every ServerProcess runs (set once by main).
  static void SetToolPath(const std::string &path);
  static const std::string &ToolPath();
  /// true when the tool is the Windows program, run under Wine.
  static bool UnderWine();
  /// How the tool names a host path: itself natively, "Z:\..." under Wine.
  static std::string ToolPathText(const std::filesystem::path &path);

  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  /// Makes the line and starts the tool on it; false (and why) on failure.
  bool start(const ServeOptions &options, std::string *why);
  /// Starts the tool with its arguments as given (the port argument is
  /// "{port}"), for tests of the tool's own start-up; the line is made too.
  bool startWithArguments(const std::vector<std::string> &arguments, std::string *why);
  /// The line: the client's end.
  TestLine &line() { return line_; }

  /// Stops the tool (SIGTERM natively, the end of its standard input under
  /// Wine) and waits up to timeoutMs for it. Returns its exit status, or -1
  /// when it had to be killed or did not exit normally.
  int stop(int timeoutMs);
  /// Waits up to timeoutMs for the tool to exit by itself; its status as for
  /// stop, or -2 when it is still running.
  int waitForExit(int timeoutMs);

  /// The number of log lines so far: a mark for waitForLog.
  size_t logMark();
  /// Waits up to timeoutMs for the lines, in this order and next to each
  /// other, somewhere after mark. true when they came; *end (optional) then
  /// is the mark after the first such run.
  bool waitForLog(size_t mark, const std::vector<std::string> &lines, int timeoutMs,
                  size_t *end = nullptr);
  /// The log lines after mark.
  std::vector<std::string> logSince(size_t mark);
  /// The tool's process (under Wine: Wine's process of the tool); -1 when not started.
  pid_t pid() const { return child_; }
  /// What the tool wrote to standard error.
  std::string errorText();

private:
  void readOutput(int fd, bool isLog);
  bool makeLine(std::string *why);
  void closeLine();

  TestLine line_;
  int slave_ = -1;             // the server's end, kept open by the test
  std::string portArgument_;   // what the tool is told: the slave's path, or "##N"
  std::filesystem::path comLink_; // Wine's dosdevices/comN, removed at the end
  pid_t child_ = -1;
  int input_ = -1;             // the tool's standard input (closed to stop it under Wine)
  int exitStatus_ = -2;
  std::thread outReader_, errReader_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> log_;
  std::string pendingOut_;
  std::string errors_;
};
