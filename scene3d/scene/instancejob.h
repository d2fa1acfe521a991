// Batch loads of scene instances: every instance's load is prepared on the
// main thread and all the tasks go to the worker queue in one step, with one
// wake-up.  The load starters, the task objects and the load bodies are
// members of CInstance (instancejob.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace thread {
class CWorkerQueue;
}

namespace sealengine {

class CGameTextureCache;
class CInstanceList;
class CResourceManager;

// For each (instance number, data name) in order whose number names an
// instance, CInstance::PrepareLoad; the tasks made are queued together.
// Answers the number of tasks queued.
size_t LoadInstanceBatch(CInstanceList& instances, const std::vector<std::pair<int32_t, std::string>>& loads,
                         CGameTextureCache& textures, CResourceManager& manager);

}  // namespace sealengine
