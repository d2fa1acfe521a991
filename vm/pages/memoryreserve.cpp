/*
 * Holds at most one reserved block: HoldMemoryReserve takes it only when none is held, and
 * ReleaseMemoryReserve gives it back and clears the pointer so it can be taken again.
 */
#include "vm/pages/memoryreserve.h"

#include "platform/addressspace.h"

namespace qeb43vm {
namespace {
void* g_reserve = nullptr;
}  // namespace

void HoldMemoryReserve() {
  if (!g_reserve)
    g_reserve = platform::ReserveAddressSpace(kMemoryReserveBytes);
}

bool ReleaseMemoryReserve() {
  if (!g_reserve)
    return false;
  platform::ReleaseAddressSpace(g_reserve, kMemoryReserveBytes);
  g_reserve = nullptr;
  return true;
}

}  // namespace qeb43vm
