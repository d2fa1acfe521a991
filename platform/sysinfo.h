// What the machine is: processor identification, physical memory, the
// operating system's processor architecture, and the user's country.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The processor's identification instruction, leaf by leaf.
struct SCpuIdLeaves {
  bool available = false;  // false on processors without the instruction
  uint32_t maxLeaf = 0;
  uint32_t vendor[3] = {};  // EBX, EDX, ECX of leaf 0
  uint32_t leaf1[4] = {};   // EAX, EBX, ECX, EDX of leaf 1
  uint32_t leaf7Ebx = 0;    // EBX of leaf 7 (0 when there is no leaf 7)
  uint32_t maxExtendedLeaf = 0;
  uint32_t brand[12] = {};  // leaves 0x80000002 to 0x80000004, EAX to EDX
};

// Read once and kept for the life of the process.
const SCpuIdLeaves& CpuIdLeaves();

// Physical memory in bytes; false when the system cannot tell.
bool PhysicalMemory(uint64_t& total, uint64_t& available);

// The architecture the operating system runs on.
enum EArchitecture { kArchX86, kArchX64, kArchArm, kArchArm64, kArchIA64, kArchOther };
EArchitecture NativeArchitecture();

// The two-letter territory of the user's locale (LC_ALL, then LC_CTYPE,
// then LANG: "ja_JP.UTF-8" gives "JP"); empty when none is set.
std::string LocaleTerritory();

}  // namespace platform
