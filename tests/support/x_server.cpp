// Starts Xvfb and connects to it.
#include "support/x_server.h"

XServer::XServer() {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) return;
  server_.reset(new ChildProcess({xvfb, "-displayfd", "1", "-screen", "0",
                                  "640x480x24", "-nolisten", "tcp"}));
  // A loaded machine can take a while to bring the server up.
  const std::string line = server_->ReadLine(60000);
  if (line.empty()) return;
  name_ = ":" + line;
  display_ = XOpenDisplay(name_.c_str());
  // Windows come and go under us (SDL replaces its first one); a query on a
  // vanished window must fail quietly, not end the test in Xlib's default
  // handler.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

void XServer::Stop(int signal) {
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  if (server_ == nullptr) return;
  server_->Signal(signal);
  server_->Wait(30000);
}

XServer::~XServer() {
  if (display_ != nullptr) XCloseDisplay(display_);
}
