// tazrerun's console run (-C=1) booted in the test's own process, for tests
// that look at what its window shows as it is presented.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"

namespace testsupport {

struct SInProcessBoot {
  // Boot ran (its standard output could be redirected).
  bool ran = false;
  // What Boot answered; -1 when it did not run.
  int status = -1;
  // The run's standard output.
  std::string output;
  // How long Boot ran.
  int64_t milliseconds = 0;
};

// Environment variables set for one run and put back after it: no value
// unsets the variable.
using RunEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Boots the engine in `gameFolder` (the working folder for the run), its
// standard output going to `outputPath` and read back, each picture
// presented in its window handed to `onPicture` (may be empty).
SInProcessBoot BootInProcess(const std::string& gameFolder, const std::string& outputPath,
                             const RunEnvironment& environment, platform::gfx::PresentedFrameObserver onPicture);

}  // namespace testsupport
