// What the machine is.
#include "platform/sysinfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

// On x86 builds this fills the leaves from the identification instruction; on other architectures
// it returns the defaults with available false.
SCpuIdLeaves ReadLeaves() {
  SCpuIdLeaves leaves;
#if defined(__i386__) || defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  // __get_cpuid returns 0 when leaf 0 cannot be read, so available stays false and every other
  // field stays 0.
  if (__get_cpuid(0, &a, &b, &c, &d) == 0)
    return leaves;
  leaves.available = true;
  leaves.maxLeaf = a;
  leaves.vendor[0] = b, leaves.vendor[1] = d, leaves.vendor[2] = c;
  if (leaves.maxLeaf >= 1) {
    __cpuid_count(1, 0, a, b, c, d);
    leaves.leaf1[0] = a, leaves.leaf1[1] = b, leaves.leaf1[2] = c, leaves.leaf1[3] = d;
  }
  // Leaf 7 is read only when leaf 0 reports it, so leaf7Ebx otherwise stays 0.
  if (leaves.maxLeaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    leaves.leaf7Ebx = b;
  }
  // The extended range is queried on its own; brand is filled only when all three brand leaves
  // exist.
  __cpuid(0x80000000u, a, b, c, d);
  leaves.maxExtendedLeaf = a;
  if (leaves.maxExtendedLeaf >= 0x80000004u) {
    for (unsigned i = 0; i < 3; ++i) {
      __cpuid(0x80000002u + i, a, b, c, d);
      // Each leaf adds four words, so brand[0..3] come from 0x80000002, brand[4..7] from
      // 0x80000003 and brand[8..11] from 0x80000004.
      leaves.brand[i * 4] = a, leaves.brand[i * 4 + 1] = b, leaves.brand[i * 4 + 2] = c, leaves.brand[i * 4 + 3] = d;
    }
  }
#endif
  return leaves;
}

// "ja_JP.UTF-8@x" → "JP"; empty for "C", "POSIX" and names without a
// territory.
std::string TerritoryOf(const char* locale) {
  if (locale == nullptr)
    return {};
  // The territory starts after the first underscore and runs to '.', '@' or the end, upper-cased:
  // "en_us" gives "US"; "C" has no underscore and gives empty.
  const char* underscore = std::strchr(locale, '_');
  if (underscore == nullptr)
    return {};
  std::string territory;
  for (const char* p = underscore + 1; *p != '\0' && *p != '.' && *p != '@'; ++p)
    territory += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return territory;
}

}  // namespace

const SCpuIdLeaves& CpuIdLeaves() {
  static const SCpuIdLeaves leaves = ReadLeaves();
  return leaves;
}

bool PhysicalMemory(uint64_t& total, uint64_t& available) {
  struct sysinfo info;
  if (::sysinfo(&info) != 0)
    return false;
  // sysinfo counts in units of mem_unit bytes; widening to 64 bits before multiplying keeps the
  // product from overflowing.
  total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  available = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  // What the kernel estimates as available (free plus reclaimable caches) is
  // what "available" means to a user; free memory alone understates it.
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  std::string unit;
  // Each line reads as name, number and unit; reading stops at MemAvailable or at the first line
  // that does not parse, and if the file is missing the free-memory figure is kept.
  while (meminfo >> name >> kilobytes >> unit) {
    if (name == "MemAvailable:") {
      available = kilobytes * 1024;
      break;
    }
  }
  // Clamped so a caller never sees more available than total.
  if (available > total)
    available = total;
  return true;
}

EArchitecture NativeArchitecture() {
  struct utsname names;
  if (::uname(&names) != 0)
    return kArchOther;
  const std::string machine = names.machine;
  if (machine == "x86_64" || machine == "amd64")
    return kArchX64;
  // Matches four-character names of the form i?86, such as "i386" or "i686".
  if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0)
    return kArchX86;
  if (machine == "aarch64" || machine == "arm64")
    return kArchArm64;
  // Any remaining name starting with "arm" counts as 32-bit ARM, such as "armv7l"; "arm64" was
  // already taken above.
  if (machine.compare(0, 3, "arm") == 0)
    return kArchArm;
  if (machine == "ia64")
    return kArchIA64;
  return kArchOther;
}

std::string LocaleTerritory() {
  // The first variable that is set and non-empty decides, even when it has no territory:
  // LC_ALL="C" gives empty without looking at LANG.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0')
      return TerritoryOf(value);
  }
  return {};
}

}  // namespace platform
