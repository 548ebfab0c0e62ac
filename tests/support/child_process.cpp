// fork/exec with a pipe on standard output and a bounded wait.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts a program with a merged environment, its standard output on a pipe, and keeps the pid,
// the read end and the wait status in ChildProcess. ReadLine and Wait both draw on that pipe and
// share the pending_ buffer, so output passes from one to the other in order. Running records in
// reaped_ that the status was collected, which the destructor and Signal check before using the
// pid.
extern char** environ;

namespace {

// An inherited entry is dropped when an extra names it, bare or with a value; then the extras
// holding '=' are appended. The comparison covers the '=' too, so "PATHX=1" leaves "PATH=/bin"
// alone.
std::vector<std::string> MergedEnvironment(
    const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra)
      replaced = replaced || x == name ||
                 x.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) merged.push_back(entry);
  }
  for (const std::string& x : extra)
    if (x.find('=') != std::string::npos) merged.push_back(x);
  return merged;
}

// The pointers borrow the strings' storage, so the vector must outlive them unchanged. execve
// needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(&s[0]);
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
  // Everything that allocates is done before the fork, since another thread could hold the
  // allocator's lock when the child is copied.
  std::vector<std::string> args = argv;
  std::vector<std::string> vars = MergedEnvironment(env);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(vars);
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy dup2 puts on standard
  // output lacks the flag and survives.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies must not leave an X server or the program behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child starts as a shell starts a program: a script's background
    // job, CTest or CI may run the tests with SIGINT ignored or signals
    // blocked, and the program would inherit that.
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
      signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(fds[1], STDOUT_FILENO);
    execve(argp[0], argp.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end, reading would never reach end of file.
  close(fds[1]);
  out_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    // Collects the killed child so that no zombie remains.
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool ChildProcess::Running() {
  if (reaped_ || pid_ <= 0) return false;
  reaped_ = waitpid(pid_, &waitStatus_, WNOHANG) == pid_;
  return !reaped_;
}

void ChildProcess::Signal(int signal) {
  if (!reaped_) kill(pid_, signal);
}

// Text past the newline waits in pending_: reading "12\nab" returns "12" and keeps "ab". End of
// output and a blank line also give an empty string.
std::string ChildProcess::ReadLine(int timeoutMs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[256];
  while (pending_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return "";
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return "";
    pending_.append(buffer, static_cast<size_t>(n));
  }
  const size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

ChildResult ChildProcess::Wait(int timeoutMs) {
  ChildResult result;
  // Lines that ReadLine already returned are not repeated here.
  result.out = pending_;
  pending_.clear();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Drain the pipe while waiting so a chatty child never blocks on it.
  char buffer[4096];
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &waitStatus_, 0);
      reaped_ = true;
      break;
    }
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n > 0) result.out.append(buffer, static_cast<size_t>(n));
    }
  }
  // Picks up what the child wrote between the last poll and its end.
  for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, static_cast<size_t>(n));
  result.exited = WIFEXITED(waitStatus_);
  // A child ended by SIGKILL gives exited false, status -1 and signal 9.
  result.status = result.exited ? WEXITSTATUS(waitStatus_) : -1;
  if (WIFSIGNALED(waitStatus_)) result.signal = WTERMSIG(waitStatus_);
  return result;
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env, int timeoutMs) {
  ChildProcess child(argv, env);
  return child.Wait(timeoutMs);
}

std::vector<std::string> Built(std::vector<std::string> argv) {
  // A CMake list: the emulator and its own arguments.
  const std::string emulator = TEST_EMULATOR;
  std::vector<std::string> command;
  // Empty items are skipped: "qemu;;-v" gives "qemu" and "-v", followed by argv.
  for (size_t start = 0; start < emulator.size();) {
    size_t end = emulator.find(';', start);
    if (end == std::string::npos) end = emulator.size();
    if (end > start) command.push_back(emulator.substr(start, end - start));
    start = end + 1;
  }
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

bool Emulated() { return TEST_EMULATOR[0] != '\0'; }

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::string dirs(path);
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate =
        dirs.substr(start, end - start) + "/" + program;
    // The first executable match in PATH order wins.
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}
