// Runs a program as a child process with its standard output on a pipe, for
// tests of anything that ends the process.
#pragma once

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

struct ChildResult {
  std::string out;      // everything written to standard output
  bool exited = false;  // ended by exit rather than by a signal or timeout
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it, if one did (POSIX)
  bool timedOut = false;
};

#ifndef _WIN32
// POSIX only: a running child, for tests that act on it while it runs.
class ChildProcess {
 public:
  // env entries "NAME=value" are added to (or replace) this process's own;
  // a bare "NAME" removes it.
  ChildProcess(const std::vector<std::string>& argv,
               const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  void Signal(int signal);
  // One line of the child's output, without its newline; empty on timeout.
  std::string ReadLine(int timeoutMs);
  // Waits up to timeoutMs, then kills the child; collects its output.
  ChildResult Wait(int timeoutMs);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int waitStatus_ = 0;
  std::string pending_;  // read by ReadLine beyond its line
};

#endif

// Runs to completion (killed after timeoutMs).
ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env = {},
                     int timeoutMs = 20000);

// The argv of a program of this build, through the build's emulator when it
// is cross-compiled for Linux (qemu), so no test relies on binfmt. Under
// Wine, Windows children need none.
std::vector<std::string> Built(std::vector<std::string> argv);

#ifndef _WIN32
// True when the test binaries themselves run under an emulator.
bool Emulated();

// The full path of a program on PATH, or empty.
std::string FindOnPath(const std::string& program);
#endif
