// The main function of every test binary: the tests run under a private
// home (tests/support/testhome.h) that is gone when they end, and, unless
// the environment names another driver, on SDL's silent audio driver, so no
// test opens a real sound device (engines started by tests, and the
// programs they run, open one in every run).  After the last test the
// surfaceless GL context ends, so no driver thread is still running (or
// half-way out) when the leak check at exit stops the process's threads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/gfx/device.h"
#include "tests/support/testhome.h"

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::CTestHome home;
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::gfx::CDevice::EndSurfaceless();
  return result;
}
