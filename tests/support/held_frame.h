// The FIFO through which the frame probe holds the built program inside the
// present of a chosen frame (PROBE_HOLD_AT, PROBE_HOLD_FIFO): while held,
// the program's main thread is stuck as if SDL never returned.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "support/child_process.h"

class HeldFrame {
 public:
  explicit HeldFrame(std::string path) : path_(std::move(path)) {
    mkfifo(path_.c_str(), 0600);
  }
  ~HeldFrame() {
    Release();
    std::remove(path_.c_str());
  }
  const std::string& path() const { return path_; }

  // Opening the FIFO for writing without blocking succeeds only once the
  // probe has opened it for reading: the program is then held.
  bool WaitUntilHeld(ChildProcess& app, int timeoutMs) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline && app.Running()) {
      writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer_ >= 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Closing the FIFO is enough to let the probe go on, and unlike a write
  // it cannot raise SIGPIPE in the test when the program has already ended.
  void Release() const {
    if (writer_ < 0) return;
    close(writer_);
    writer_ = -1;
  }

 private:
  std::string path_;
  mutable int writer_ = -1;
};
