// Whether this machine can make a GL 3.3 core context at all.  The first
// call pins Mesa to GL 3.3 in software, as the tests always run.
//
// A test that needs a context and finds none fails: a graphics test must
// not pass by skipping.  Only where TAZRE_ALLOW_GL_SKIP=1 is set (a machine
// known to have no GL) does it skip instead, with the reason.
#pragma once

#include <string>

namespace testsupport {

// True when a surfaceless context can be made; otherwise false with the
// reason.
bool CanMakeGLContext(std::string& reason);

// Whether a test without a context may skip (TAZRE_ALLOW_GL_SKIP=1).
bool MayTestsSkipWithoutGL();

}  // namespace testsupport

// Ends the current test when there is no context: a failure, or a skip
// where skipping is allowed.  The check itself, for tests of it: `made` and
// `reason` as CanMakeGLContext gives them.
#define TAZRE_REQUIRE_GL_GIVEN(made, reason)                         \
  do {                                                               \
    if (!(made)) {                                                   \
      if (::testsupport::MayTestsSkipWithoutGL())                    \
        GTEST_SKIP() << "no GL 3.3 context: " << (reason);           \
      GTEST_FAIL() << "no GL 3.3 context: " << (reason)              \
                   << " (set TAZRE_ALLOW_GL_SKIP=1 to skip instead)"; \
    }                                                                \
  } while (false)

#define TAZRE_REQUIRE_GL()                                                      \
  do {                                                                          \
    std::string tazre_gl_reason;                                                \
    const bool tazre_gl_made = ::testsupport::CanMakeGLContext(tazre_gl_reason); \
    TAZRE_REQUIRE_GL_GIVEN(tazre_gl_made, tazre_gl_reason);                     \
  } while (false)
