// What the processor offers, for the system-information texts.
#pragma once

#include <string>

namespace platform {

struct SCpuInfo {
  std::string vendor;  // e.g. "GenuineIntel"; empty when not known
  std::string brand;   // the processor's name, trimmed; empty when not known
  bool sse = false;
  bool sse2 = false;
  bool sse41 = false;
  bool avx = false;   // only when the operating system saves the AVX registers
  bool avx2 = false;  // likewise
  int logicalCores = 1;
};

// Queried once and kept for the life of the process.
const SCpuInfo& CpuInfo();

}  // namespace platform
