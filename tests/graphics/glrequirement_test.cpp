// A graphics test that finds no GL context fails; it skips only where the
// machine is declared to have none.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/glcontext.h"
#include "tests/support/tempfolder.h"

namespace {

TEST(GLRequirement, AMissingContextFailsUnlessSkippingIsAllowed) {
  {
    testsupport::CScopedEnvironment unset("TAZRE_ALLOW_GL_SKIP", "");
    EXPECT_FALSE(testsupport::MayTestsSkipWithoutGL());
    EXPECT_FATAL_FAILURE(TAZRE_REQUIRE_GL_GIVEN(false, std::string("no display")), "no GL 3.3 context: no display");
  }
  testsupport::CScopedEnvironment allowed("TAZRE_ALLOW_GL_SKIP", "1");
  EXPECT_TRUE(testsupport::MayTestsSkipWithoutGL());
}

}  // namespace
