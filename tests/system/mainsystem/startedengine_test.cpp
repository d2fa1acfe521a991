// What an engine a test starts inherits from the test: under the
// sanitizers, the leak check's settings of the test binary itself, so that
// a console test run by hand from its binary checks the engine at its exit
// as the test command does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/gameprocess.h"
#include "tests/support/sanitizers.h"

namespace {

// The ASAN_OPTIONS line a child sees, or "" for none.
std::string ChildSanitizerOptions(const std::vector<std::pair<std::string, std::string>>& environment) {
  testsupport::CGameProcess::SOptions options;
  options.environment = environment;
  options.unset = environment.empty() ? std::vector<std::string>{"ASAN_OPTIONS"} : std::vector<std::string>{};
  testsupport::CGameProcess child("/usr/bin/env", options);
  EXPECT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(30000), 0);
  const std::string lines = "\n" + child.Out();
  const size_t at = lines.find("\nASAN_OPTIONS=");
  if (at == std::string::npos)
    return "";
  return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}

TEST(StartedEngine, GetsTheLeakCheckSettingsOfTheTestBinary) {
#ifndef TAZRE_TEST_ASAN
  GTEST_SKIP() << "built without the sanitizers";
#else
  struct SCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string expected;
  };
  const std::vector<SCase> cases = {
      {"no options in the test's environment", {}, "ASAN_OPTIONS=intercept_tls_get_addr=0"},
      {"options given by hand, without the setting",
       {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"}},
       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"},
      {"an empty option list", {{"ASAN_OPTIONS", ""}}, "ASAN_OPTIONS=intercept_tls_get_addr=0"},
      {"the setting chosen by the test", {{"ASAN_OPTIONS", "intercept_tls_get_addr=1"}},
       "ASAN_OPTIONS=intercept_tls_get_addr=1"},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(ChildSanitizerOptions(c.environment), c.expected) << c.what;
#endif
}

}  // namespace
