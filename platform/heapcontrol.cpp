#include "platform/heapcontrol.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "platform/heapallocator.h"

namespace platform {

namespace {

enum class EControl { kHold, kKeepLonger };

// What controls an arena, and the time it had before the first of them.
struct SArena {
  int holds = 0;
  int keeps = 0;
  ssize_t usual = 0;
  ssize_t applied = 0;
};

struct SArenas {
  std::mutex mutex;
  std::map<unsigned, SArena> controlled;
};

SArenas& Arenas() {
  static SArenas arenas;
  return arenas;
}

std::string DecayName(unsigned arena) { return "arena." + std::to_string(arena) + ".dirty_decay_ms"; }

bool ThreadArena(FMallctl mallctl, unsigned& arena) {
  size_t size = sizeof arena;
  return mallctl("thread.arena", &arena, &size, nullptr, 0) == 0;
}

// Sets the time the arena's controls call for.  Setting it starts the
// arena's record of freed pages anew, from now: it is set only when it
// changes.
void Apply(FMallctl mallctl, unsigned arena, SArena& state) {
  ssize_t wanted = state.usual;
  if (state.holds > 0)
    wanted = -1;
  else if (state.keeps > 0)
    wanted = std::max<ssize_t>(state.usual, kHeapKeepLongerMs);
  if (wanted == state.applied)
    return;
  ssize_t decay = wanted;
  if (mallctl(DecayName(arena).c_str(), nullptr, nullptr, &decay, sizeof decay) == 0)
    state.applied = wanted;
}

// Starts a control on the calling thread's arena; false where none can be.
bool Begin(EControl control, unsigned& arena) {
  const SHeapAllocator& allocator = HeapAllocator();
  if (allocator.kind != EHeapAllocator::kJemalloc || !ThreadArena(allocator.mallctl, arena))
    return false;
  SArenas& arenas = Arenas();
  std::lock_guard<std::mutex> lock(arenas.mutex);
  auto [found, added] = arenas.controlled.try_emplace(arena);
  SArena& state = found->second;
  if (added) {
    // An arena whose time is off already (set by someone else) is left
    // alone, and so is one whose time is 0 (MALLOC_CONF's dirty_decay_ms:0,
    // as the memory runs have it): its pages go back at every free, as
    // asked, under a hold or a longer keep too.
    ssize_t usual = 0;
    size_t size = sizeof usual;
    if (allocator.mallctl(DecayName(arena).c_str(), &usual, &size, nullptr, 0) != 0 || usual <= 0) {
      arenas.controlled.erase(found);
      return false;
    }
    state.usual = state.applied = usual;
  }
  ++(control == EControl::kHold ? state.holds : state.keeps);
  Apply(allocator.mallctl, arena, state);
  return true;
}

void End(EControl control, unsigned arena) {
  const SHeapAllocator& allocator = HeapAllocator();
  SArenas& arenas = Arenas();
  std::lock_guard<std::mutex> lock(arenas.mutex);
  auto found = arenas.controlled.find(arena);
  if (found == arenas.controlled.end())
    return;
  SArena& state = found->second;
  --(control == EControl::kHold ? state.holds : state.keeps);
  Apply(allocator.mallctl, arena, state);
  if (state.holds == 0 && state.keeps == 0)
    arenas.controlled.erase(found);
}

}  // namespace

CHeapHold::CHeapHold() : m_active(Begin(EControl::kHold, m_arena)) {}

CHeapHold::~CHeapHold() {
  if (m_active)
    End(EControl::kHold, m_arena);
}

CHeapKeepLonger::CHeapKeepLonger() : m_active(Begin(EControl::kKeepLonger, m_arena)) {}

CHeapKeepLonger::~CHeapKeepLonger() {
  if (m_active)
    End(EControl::kKeepLonger, m_arena);
}

long ThreadArenaDecayMs() {
  const SHeapAllocator& allocator = HeapAllocator();
  unsigned arena = 0;
  if (allocator.kind != EHeapAllocator::kJemalloc || !ThreadArena(allocator.mallctl, arena))
    return -2;
  ssize_t decay = 0;
  size_t size = sizeof decay;
  if (allocator.mallctl(DecayName(arena).c_str(), &decay, &size, nullptr, 0) != 0)
    return -2;
  return long(decay);
}

}  // namespace platform
