// Whether this machine can make a GL 3.3 core context at all (tests that need
// one skip with the reason when it cannot).  The first call pins Mesa to GL
// 3.3 in software, as the tests always run.
#pragma once

#include <string>

namespace testsupport {

// True when a surfaceless context can be made; otherwise false with the
// reason.
bool CanMakeGLContext(std::string& reason);

}  // namespace testsupport

// Skips the current test when no GL context can be made.
#define TAZRE_REQUIRE_GL()                                      \
  do {                                                          \
    std::string tazre_gl_reason;                                \
    if (!::testsupport::CanMakeGLContext(tazre_gl_reason))      \
      GTEST_SKIP() << "no GL 3.3 context: " << tazre_gl_reason; \
  } while (false)
