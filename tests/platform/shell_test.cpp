/*
 * Tests OpenURL, OpenFolder and the spawn launcher. A fake IProcessLauncher, installed through
 * CScopedProcessLauncher, records each argument vector and returns a set answer, so the tests see
 * both which inputs are refused before any launch and the exact vector handed to xdg-open. The
 * last test starts real programs through CSpawnLauncher.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/knownfolders.h"

namespace {

class CFakeLauncher final : public platform::IProcessLauncher {
public:
  // Records the argument vector and reports the preset answer as the launch result.
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return answer;
  }
  std::vector<std::vector<std::string>> launched;
  bool answer = true;
};

TEST(OpenURL, HandsHttpAndHttpsToXdgOpenAsOneArgument) {
  CFakeLauncher fake;
  // While this object lives, launches go to the fake instead of starting a program.
  platform::CScopedProcessLauncher scoped(fake);
  // Shell metacharacters are harmless: the address is one argv element.
  const std::string tricky = "https://example.com/a?b=1&c=$(rm -rf ~);`x` 'q\"";
  EXPECT_TRUE(platform::OpenURL("https://example.com/"));
  // The scheme is matched without regard to case, and the address is passed on unchanged.
  EXPECT_TRUE(platform::OpenURL("HTTP://example.com/path"));
  EXPECT_TRUE(platform::OpenURL(tricky));
  ASSERT_EQ(fake.launched.size(), 3u);
  EXPECT_EQ(fake.launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/"}));
  EXPECT_EQ(fake.launched[1], (std::vector<std::string>{"xdg-open", "HTTP://example.com/path"}));
  EXPECT_EQ(fake.launched[2], (std::vector<std::string>{"xdg-open", tricky}));
}

TEST(OpenURL, RefusesOtherSchemesAndControlCharacters) {
  CFakeLauncher fake;
  platform::CScopedProcessLauncher scoped(fake);
  // Refused for control bytes, an embedded NUL, DEL, an empty host, a single slash, leading space
  // or dash, or a scheme other than http and https.
  const std::vector<std::string> refused = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "http://x\n",
      "http://x\r\nHost: y",
      std::string("http://x\0y", 10),
      "http://x\x7F",
      "https://",
      "http:/x",
      " http://x",
      "-http://x",
      "ftp://example.com/",
      "mailto:someone@example.com",
      "",
  };
  for (const std::string& address : refused) {
    EXPECT_FALSE(platform::OpenURL(address)) << address;
  }
  // Each refusal happens before the launcher is reached.
  EXPECT_TRUE(fake.launched.empty());
}

TEST(OpenURL, ReportsALaunchFailure) {
  CFakeLauncher fake;
  fake.answer = false;
  platform::CScopedProcessLauncher scoped(fake);
  EXPECT_FALSE(platform::OpenURL("https://example.com/"));
  // The launch is tried once and its false result is returned.
  EXPECT_EQ(fake.launched.size(), 1u);
}

TEST(OpenFolder, PassesAnAbsolutePathAsOneArgument) {
  CFakeLauncher fake;
  platform::CScopedProcessLauncher scoped(fake);
  std::string current;
  ASSERT_TRUE(platform::GetCurrentFolder(current));
  EXPECT_TRUE(platform::OpenFolder("/tmp/a b;$(x)"));
  // A relative name never reaches xdg-open as an option or an address.
  EXPECT_TRUE(platform::OpenFolder("--help"));
  EXPECT_TRUE(platform::OpenFolder("http://x"));
  EXPECT_FALSE(platform::OpenFolder(""));
  // Eight characters with an embedded NUL, which a C string would silently cut short.
  EXPECT_FALSE(platform::OpenFolder(std::string("/tmp/a\0b", 8)));
  // At the root folder this gives "/--help" rather than "//--help".
  const std::string base = current == "/" ? "/" : current + "/";
  ASSERT_EQ(fake.launched.size(), 3u);
  EXPECT_EQ(fake.launched[0], (std::vector<std::string>{"xdg-open", "/tmp/a b;$(x)"}));
  EXPECT_EQ(fake.launched[1], (std::vector<std::string>{"xdg-open", base + "--help"}));
  EXPECT_EQ(fake.launched[2], (std::vector<std::string>{"xdg-open", base + "http://x"}));
}

TEST(SpawnLauncher, StartsAProgramFromAnArgumentVector) {
  platform::CSpawnLauncher launcher;
  // A name without a slash is looked up, and one found nowhere fails, as does an empty vector.
  EXPECT_TRUE(launcher.Launch({"true"}));
  EXPECT_FALSE(launcher.Launch({"tazre-no-such-program-anywhere"}));
  EXPECT_FALSE(launcher.Launch({}));
}

}  // namespace
