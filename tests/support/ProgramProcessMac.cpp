// ProgramProcessMac.cpp - child processes with posix_spawn, and their
// counters from /proc.
#include "tests/support/ProgramProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Runs one child process per object: start() spawns it with a merged environment, waitForExit()
// reaps it by polling, and the /proc readers look at it while it lives. The shared state is pid_
// and status_, where -2 means not yet reaped. A child can be reaped only once, so its end is kept
// in status_ and later calls answer from there. running() and stop() both go through
// waitForExit(), so each of them may reap the child.
extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr int kReapPollMs = 10;

// An exit code is 0 to 255, so it can't collide with -1 (ended by a signal) or -2 (still running).
int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

} // namespace

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0 && status_ == -2) stop(5000);
}

bool ProgramProcess::start(const std::string &path, const std::vector<std::string> &arguments,
                           const Environment &environment, const fs::path &outputFile,
                           std::string *why) {
  // Keyed by name, so a variable given by the test replaces the inherited one instead of standing
  // beside it twice.
  std::map<std::string, std::string> variables;
  for (char **entry = environ; *entry; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    // Splits at the first equals sign only: "A=b=c" becomes A with the value "b=c".
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto &[name, value] : environment) variables[name] = value;
  std::vector<std::string> envText;
  for (const auto &[name, value] : variables) envText.push_back(name + "=" + value);
  std::vector<char *> envp;
  // The pointers lead into envText, so it must be complete before they are taken: growing it could
  // move the strings. The same holds for command and argv below.
  for (std::string &text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::vector<std::string> command = {path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &part : command) argv.push_back(part.data());
  argv.push_back(nullptr);

  outputFile_ = outputFile;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error duplicates descriptor 1 instead of opening the file again, so both share one
  // write position and don't overwrite each other. It must follow the open of descriptor 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The path is used as given, without a search through PATH. The result is the error number
  // itself; errno is not used.
  int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // Back to "never started", which the other methods test for with pid_ <= 0.
    pid_ = -1;
    *why = "cannot start " + path + ": " + std::strerror(spawned);
    return false;
  }
  status_ = -2;
  return true;
}

// Not a pure query: a child that has ended is reaped here and its status kept.
bool ProgramProcess::running() { return pid_ > 0 && waitForExit(0) == -2; }

int ProgramProcess::waitForExit(int limitMs) {
  if (pid_ <= 0) return -1;
  if (status_ != -2) return status_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    // With WNOHANG, waitpid answers 0 while the child runs. ECHILD means there is no such child
    // left to wait for, so its real status is unknown and -1 stands in.
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      status_ = done == pid_ ? statusOf(status) : -1;
      return status_;
    }
    // Tested after the look at the child, so a limit of 0 still looks once.
    if (std::chrono::steady_clock::now() >= deadline) return -2;
    usleep(kReapPollMs * 1000);
  }
}

int ProgramProcess::stop(int limitMs) {
  if (pid_ <= 0) return -1;
  if (status_ != -2) return status_;
  kill(pid_, SIGTERM);
  // A program that handles SIGTERM and exits gives its own exit code here; one that dies of the
  // signal gives -1.
  if (int status = waitForExit(limitMs); status != -2) return status;
  kill(pid_, SIGKILL);
  waitForExit(5000);
  return status_ = -1;
}

std::string ProgramProcess::output() const {
  std::ifstream in(outputFile_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ProgramProcess::holdsOpen(const fs::path &path) const {
  if (pid_ <= 0 || status_ != -2) return false;
  std::error_code ec;
  // The links under /proc show resolved paths, so the wanted path is resolved too before
  // comparing. A path that doesn't exist counts as not held.
  fs::path wanted = fs::canonical(path, ec);
  if (ec) return false;
  for (const fs::directory_entry &fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec)) {
    // A descriptor may close between the listing and this read; its error skips that entry alone.
    std::error_code linkError;
    fs::path target = fs::read_symlink(fd.path(), linkError);
    if (!linkError && target == wanted) return true;
  }
  return false;
}

bool ProgramProcess::counters(ProcessCounters *out) const {
  if (pid_ <= 0) return false;
  std::string proc = "/proc/" + std::to_string(pid_);
  std::ifstream stat(proc + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name (in parentheses, which may hold blanks).
  size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  // Skips the parenthesis and the blank after it, so values[0] is field 3 of the line.
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // utime and stime are fields 14 and 15 of the line: 12 and 13 here.
  if (values.size() < 14) return false;
  double ticks = double(sysconf(_SC_CLK_TCK));
  // With 100 ticks a second, 150 user and 50 system ticks make 2.0 seconds.
  out->cpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    // The match is anchored at the line's start, because "nonvoluntary_ctxt_switches:" also
    // contains this text.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
      out->voluntarySwitches = std::stoull(line.substr(line.find(':') + 1));
    else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      out->involuntarySwitches = std::stoull(line.substr(line.find(':') + 1));
  }
  return true;
}
