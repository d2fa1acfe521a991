// A private X server for tests that need real X11 windows, events and
// swaps: Xvfb on a display number no server listens on, without a lock file
// and without a socket in the file system (only the abstract one), so it
// leaves nothing behind; it ends with the object (or with the test process,
// should that die first).
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class CXvfb {
public:
  // Starts the server with one 1280 x 720 screen of 24-bit colour; `display`
  // stays empty when Xvfb is not installed or cannot start.
  CXvfb();
  ~CXvfb();
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;

  // The display name (":<number>") clients connect to.
  std::string display;

  // Whether an Xvfb program is on the PATH.
  static bool Installed();

private:
  void Start(int number);
  void Stop();

  pid_t m_pid = -1;
};

}  // namespace testsupport
