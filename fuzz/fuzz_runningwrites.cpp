// The save folder's record of running writes ("RunningWrites.sav") on
// arbitrary bytes: what reads is bounded and absolute, and written again
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> targets;
  if (!filesystem::ReadRunningWrites(data, size, targets))
    return 0;
  if (targets.size() > filesystem::kMaxRunningWrites)
    __builtin_trap();
  for (const std::string& target : targets)
    if (target.empty() || target[0] != '/' || target.find('\n') != std::string::npos)
      __builtin_trap();
  const std::string written = filesystem::WriteRunningWrites(targets);
  std::vector<std::string> again;
  if (!filesystem::ReadRunningWrites(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again) ||
      again != targets)
    __builtin_trap();
  return 0;
}
