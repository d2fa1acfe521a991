/*
 * Gathers processor facts once per process. On x86 builds it reads the vendor, feature bits and
 * brand string through CPUID, using XCR0 to confirm that the operating system saves the AVX state.
 * On every build it counts the online logical cores. Query fills a fresh SCpuInfo and CpuInfo
 * keeps it in a function-local static, so every later call returns that same object.
 */
#include "platform/cpu.h"

#include <unistd.h>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TAZRE_HAVE_CPUID 1
#endif

namespace platform {
namespace {

#if TAZRE_HAVE_CPUID
// The extended control register 0: which register sets the OS saves.
uint64_t ReadXcr0() {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

void QueryCpuid(SCpuInfo& info) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
    return;
  const unsigned maxLeaf = eax;
  // Leaf 0 returns the 12-character vendor name in EBX, EDX, ECX order; the 13th byte stays zero
  // to end the string.
  char vendor[13] = {};
  std::memcpy(vendor + 0, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  info.vendor = vendor;

  if (maxLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    info.sse = (edx & bit_SSE) != 0;
    info.sse2 = (edx & bit_SSE2) != 0;
    info.sse41 = (ecx & bit_SSE4_1) != 0;
    // The && tests OSXSAVE first, because only then may xgetbv be run; XCR0 bits 1 and 2 (mask
    // 0x6), the SSE and AVX state, must both be saved for AVX or AVX2 to count.
    const bool osSavesAvx = (ecx & bit_OSXSAVE) != 0 && (ReadXcr0() & 0x6) == 0x6;
    info.avx = osSavesAvx && (ecx & bit_AVX) != 0;
    if (maxLeaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
      info.avx2 = osSavesAvx && (ebx & bit_AVX2) != 0;
  }

  // Leaves 0x80000002 to 0x80000004 give the brand string in three 16-byte pieces, 48 bytes in
  // all; the 49th byte stays zero.
  if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) && eax >= 0x80000004) {
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      unsigned regs[4] = {};
      __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
      std::memcpy(brand + leaf * 16, regs, 16);
    }
    std::string text = brand;
    // Leading and trailing spaces are cut, and a name of only spaces gives an empty brand.
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    info.brand = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  }
}
#endif

SCpuInfo Query() {
  SCpuInfo info;
#if TAZRE_HAVE_CPUID
  QueryCpuid(info);
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when the count is unknown, and one core is assumed then.
  info.logicalCores = online > 0 ? static_cast<int>(online) : 1;
  return info;
}

}  // namespace

const SCpuInfo& CpuInfo() {
  static const SCpuInfo info = Query();
  return info;
}

}  // namespace platform
