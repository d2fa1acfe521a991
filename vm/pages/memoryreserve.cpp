#include "vm/pages/memoryreserve.h"

#include <cstdlib>

namespace qeb43vm {
namespace {
void* g_reserve = nullptr;
}  // namespace

void HoldMemoryReserve() {
  if (!g_reserve)
    g_reserve = std::malloc(kMemoryReserveBytes);
}

bool ReleaseMemoryReserve() {
  if (!g_reserve)
    return false;
  std::free(g_reserve);
  g_reserve = nullptr;
  return true;
}

}  // namespace qeb43vm
