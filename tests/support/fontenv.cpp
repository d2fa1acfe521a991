/*
 * Once per process, sets up a temporary home with config, cache and data folders, and points HOME,
 * the XDG variables and fontconfig at it and at the system configuration file. The folder lives in
 * a function-local static, so it is created on the first call and removed with rm -rf when statics
 * are destroyed at exit.
 */
#include "tests/support/fontenv.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace fontenv {

namespace {

constexpr const char* kSystemConfig = "/etc/fonts/fonts.conf";

struct STemporaryHome {
  std::string root;

  STemporaryHome() {
    char pattern[] = "/tmp/tazre_fontenvXXXXXX";
    // If mkdtemp fails, root stays empty and UseSystemFontConfig changes nothing.
    if (!mkdtemp(pattern))
      return;
    root = pattern;
    for (const char* sub : {"/config", "/cache", "/data"})
      mkdir((root + sub).c_str(), 0700);
  }
  ~STemporaryHome() {
    if (!root.empty())
      (void)std::system(("rm -rf '" + root + "'").c_str());
  }
};

}  // namespace

void UseSystemFontConfig() {
  static STemporaryHome home;
  static bool done = false;
  if (done || home.root.empty())
    return;
  done = true;
  setenv("HOME", home.root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.root + "/cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home.root + "/data").c_str(), 1);
  setenv("FONTCONFIG_FILE", kSystemConfig, 1);
  unsetenv("FONTCONFIG_PATH");
  unsetenv("FONTCONFIG_SYSROOT");
}

}  // namespace fontenv
