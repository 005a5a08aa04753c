// ServerProcess.cpp - serial-serve as a child process on a pseudo-terminal.
#include "tests/e2e/ServerProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the tool as a child process, directly or under Wine, and collects what it prints while a
// test talks to it over a pseudo-terminal. Starting it makes the line, spawns the child on three
// pipes and leaves two reader threads filling log_ and errors_ under mutex_. waitForLog sleeps on
// changed_ until the wanted lines have come. An exitStatus_ of -2 means the child has not been
// reaped; once waitForExit replaces it, the readers can finish and be joined. SetToolPath has to
// come before any start, as the path also decides whether Wine is used.
extern char **environ;

namespace fs = std::filesystem;

namespace {

// COM numbers tried under Wine; the serial tests' line peer uses lower ones.
constexpr int kFirstComPort = 100;
constexpr int kLastComPort = 199;
// How long a reader waits for output before it looks whether the tool has exited; joining the
// readers can take about this long when a pipe stays open.
constexpr int kReaderPollMs = 50;

std::string gToolPath;

bool endsWith(const std::string &text, const char *tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

fs::path winePrefix() {
  // An empty WINEPREFIX counts as unset, and the prefix is then .wine in the home folder.
  if (const char *prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
    return prefix;
  const char *home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".wine";
}

// Links a free dosdevices/comN to target; returns N, or 0 when none is free.
int linkFreeComPort(const std::string &target, fs::path *link) {
  fs::path devices = winePrefix() / "dosdevices";
  std::error_code ec;
  fs::create_directories(devices, ec);
  for (int n = kFirstComPort; n <= kLastComPort; ++n) {
    fs::path candidate = devices / ("com" + std::to_string(n));
    // symlink fails when the name exists, so two runs at the same time cannot both claim one
    // number.
    if (symlink(target.c_str(), candidate.c_str()) == 0) {
      *link = candidate;
      return n;
    }
    // A link whose pty has gone was left by a run that died: take it over.
    struct stat st;
    // errno is tested first because the later calls may change it. stat follows the link, so it
    // fails only when the target cannot be reached; a link to a live pty stays and the next number
    // is tried.
    if (errno == EEXIST && stat(candidate.c_str(), &st) != 0 && unlink(candidate.c_str()) == 0 &&
        symlink(target.c_str(), candidate.c_str()) == 0) {
      *link = candidate;
      return n;
    }
  }
  return 0;
}

// An end by signal has no exit code and is reported as -1.
int exitStatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

} // namespace

void ServerProcess::SetToolPath(const std::string &path) { gToolPath = path; }
const std::string &ServerProcess::ToolPath() { return gToolPath; }
bool ServerProcess::UnderWine() { return endsWith(gToolPath, ".exe"); }

// Wine shows the host's root as drive Z:, so /tmp/x/../a.txt becomes Z:\tmp\a.txt for a Windows
// tool.
std::string ServerProcess::ToolPathText(const fs::path &path) {
  std::string text = fs::absolute(path).lexically_normal().string();
  if (!UnderWine())
    return text;
  std::replace(text.begin(), text.end(), '/', '\\');
  return "Z:" + text;
}

ServerProcess::~ServerProcess() {
  if (child_ > 0 && exitStatus_ == -2)
    stop(5000);
  // The line goes last, so the tool keeps its port and COM link until it has ended.
  closeLine();
}

bool ServerProcess::makeLine(std::string *why) {
  if (!line_.ok()) {
    *why = line_.unavailableReason();
    return false;
  }
  // The line is raw already; holding its far end open keeps a hang-up from
  // reaching the client while the tool is away.
  const std::string &slavePath = line_.portName();
  slave_ = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    *why = "cannot open " + slavePath;
    return false;
  }
  portArgument_ = slavePath;
  if (UnderWine()) {
    // The link is kept in comLink_ so that closeLine can remove it; otherwise the number would
    // stay taken for as long as the pty exists.
    int n = linkFreeComPort(slavePath, &comLink_);
    if (n == 0) {
      *why = "no free COM port in " + (winePrefix() / "dosdevices").string();
      return false;
    }
    portArgument_ = "##" + std::to_string(n);
  }
  return true;
}

// Resets what it releases, so a second call does nothing.
void ServerProcess::closeLine() {
  if (!comLink_.empty()) {
    unlink(comLink_.c_str());
    comLink_.clear();
  }
  if (slave_ >= 0)
    close(slave_);
  slave_ = -1;
}

bool ServerProcess::start(const ServeOptions &options, std::string *why) {
  std::vector<std::string> arguments;
  if (!options.printerFile.empty()) {
    arguments.push_back("--printer");
    arguments.push_back(ToolPathText(options.printerFile));
  }
  if (options.lockedIndex > 0) {
    arguments.push_back("--locked");
    arguments.push_back(std::to_string(options.lockedIndex));
  }
  // A placeholder, because the port's name is known only after makeLine; startWithArguments puts
  // it in. With lockedIndex 2 and two folders the arguments are --locked 2 {port} folder folder.
  arguments.push_back("{port}");
  for (const fs::path &folder : options.folders)
    arguments.push_back(ToolPathText(folder));
  return startWithArguments(arguments, why);
}

bool ServerProcess::startWithArguments(const std::vector<std::string> &arguments,
                                       std::string *why) {
  if (!makeLine(why))
    return false;
  std::vector<std::string> command;
  if (UnderWine())
    command.push_back("wine");
  command.push_back(gToolPath);
  for (const std::string &argument : arguments)
    command.push_back(argument == "{port}" ? portArgument_ : argument);
  // argv points into the strings of command, which must not be changed or added to before the
  // spawn.
  std::vector<char *> argv;
  for (std::string &part : command)
    argv.push_back(part.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  // Only the copies made by dup2 survive in the child. If it also inherited the write end of its
  // own input, closing input_ in stop would never show it an end of file.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    *why = "no pipes";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  int spawned = posix_spawnp(&child_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends at once, since an open write end here would keep the
  // readers from ever seeing the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  if (spawned != 0) {
    // With -1 here, stop, waitForExit and the destructor treat the object as having no child.
    child_ = -1;
    close(out[0]);
    close(err[0]);
    *why = "cannot start " + command[0] + ": " + std::strerror(spawned);
    return false;
  }
  // The descriptor is copied into the thread, which closes it when done, because the array is gone
  // once this method returns.
  outReader_ = std::thread([this, fd = out[0]] { readOutput(fd, true); });
  errReader_ = std::thread([this, fd = err[0]] { readOutput(fd, false); });
  return true;
}

// Collects one output of the tool until it ends, or until the tool has
// exited and the output is quiet (a program the tool started, such as
// Wine's server, may hold it open longer).
void ServerProcess::readOutput(int fd, bool isLog) {
  char buffer[4096];
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, kReaderPollMs);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      // This is reached only after a quiet interval, so output still waiting in the pipe at the
      // exit is read first.
      if (exitStatus_ != -2)
        break;
      continue;
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!isLog) {
      errors_.append(buffer, size_t(n));
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // A line may span several reads, so its start waits in pendingOut_: "ab" and then "c\r\n"
      // log one line, "abc". A last line without a line feed never reaches log_.
      if (buffer[i] == '\n') {
        if (!pendingOut_.empty() && pendingOut_.back() == '\r')
          pendingOut_.pop_back(); // the Windows program's text-mode line end
        log_.push_back(pendingOut_);
        pendingOut_.clear();
      } else {
        pendingOut_ += buffer[i];
      }
    }
    changed_.notify_all();
  }
  close(fd);
}

// Gives the exit code, -1 without a child or after a signal, and -2 when the time runs out. The
// result is kept because a child can be reaped only once.
int ServerProcess::waitForExit(int timeoutMs) {
  if (child_ <= 0)
    return -1;
  if (exitStatus_ != -2)
    return exitStatus_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      {
        // The lock must be released before the joins: a reader takes the same mutex to see the
        // exit, and would otherwise wait forever. After the joins the log is complete.
        std::lock_guard<std::mutex> lock(mutex_);
        exitStatus_ = exitStatusOf(status);
      }
      if (outReader_.joinable())
        outReader_.join();
      if (errReader_.joinable())
        errReader_.join();
      return exitStatus_;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return -2;
    usleep(10000);
  }
}

int ServerProcess::stop(int timeoutMs) {
  if (child_ <= 0)
    return -1;
  if (exitStatus_ != -2)
    return exitStatus_;
  if (UnderWine()) {
    // Under Wine the end of standard input is the request to stop, in place of the signal.
    close(input_);
    input_ = -1;
  } else {
    kill(child_, SIGTERM);
  }
  int status = waitForExit(timeoutMs);
  if (status != -2)
    return status;
  kill(child_, SIGKILL);
  waitForExit(5000);
  // A tool that had to be killed counts as -1, even if the second wait ran out too.
  exitStatus_ = -1;
  return -1;
}

// Take the mark before the action whose lines are wanted, so that earlier equal lines cannot
// match.
size_t ServerProcess::logMark() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_.size();
}

bool ServerProcess::waitForLog(size_t mark, const std::vector<std::string> &lines,
                               int timeoutMs, size_t *end) {
  std::unique_lock<std::mutex> lock(mutex_);
  size_t found = 0;
  auto arrived = [&] {
    // Besides saving a search, this keeps from within the log when mark lies beyond its end.
    if (log_.size() < mark + lines.size())
      return false;
    auto from = log_.begin() + std::ptrdiff_t(mark);
    auto run = std::search(from, log_.end(), lines.begin(), lines.end());
    if (run == log_.end() && !lines.empty())
      return false;
    // The end is an index into the whole log, ready to be the next mark: two wanted lines found at
    // index 3 give 5.
    found = size_t(run - log_.begin()) + lines.size();
    return true;
  };
  // The condition is tested before sleeping as well, so lines that came before the call are found
  // at once.
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), arrived))
    return false;
  if (end)
    *end = found;
  return true;
}

// Returns a copy, which stays valid while the reader goes on adding lines.
std::vector<std::string> ServerProcess::logSince(size_t mark) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (mark >= log_.size())
    return {};
  return std::vector<std::string>(log_.begin() + std::ptrdiff_t(mark), log_.end());
}

std::string ServerProcess::errorText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}
