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
#include "tests/support/sanitizers.h"
#include "tests/support/testhome.h"

#ifdef TAZRE_TEST_ASAN
// The leak check at exit scans the threads' stacks and static TLS, not the
// blocks of dynamic TLS: the sanitizer runtime's own record of those can be
// left holding a stale block once the GL driver's libraries have used and
// released theirs, and scanning it crashes the check ("Tracer caught signal
// 11").  ASAN_OPTIONS still decides over this default.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::CTestHome home;
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::gfx::CDevice::EndSurfaceless();
  return result;
}
