// Every benchmark runs in a process set up as tazrerun sets itself up at
// start-up, so what they measure is what a game gets.
#include "platform/process.h"

namespace {

[[maybe_unused]] const bool kBenchProcessSettings = (platform::KeepFreedHeapForFrames(), true);

}  // namespace
