// The video driver chosen before SDL probes any: SDL's own choice where the
// user made one or a Wayland compositor can be reached, X11 or nothing
// visible otherwise.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string> g_environment;

char* Read(const char* name) {
  const auto found = g_environment.find(name);
  return found == g_environment.end() ? nullptr : found->second.data();
}

TEST(VideoDriver, ChosenFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> environment;
    const char* driver;
  } cases[] = {
      {{{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", ":0"}}, ""},  // the user's choice stands
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1"}, {"DISPLAY", ":0"}}, ""},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "x11"},  // no runtime folder: no compositor
      {{{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, "x11"},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "offscreen"},
      {{}, "offscreen"},
  };
  for (const auto& c : cases) {
    g_environment = c.environment;
    EXPECT_EQ(platform::ChooseVideoDriver(&Read), c.driver) << c.environment.size();
  }
}

}  // namespace
