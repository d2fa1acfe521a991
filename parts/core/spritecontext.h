// The sprite context: the record of the engine's sprite services (the flat
// context, the flat file manager, the construction worker) that the engine
// builds once and hands, through every scene's registry, to each component,
// view and low-level parts.  It is never replaced while the engine lives.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "parts/construction/constructionworker.h"

namespace partsengine {

class CFlatFileManager;
class CGUIComponent;
class CLLParts;

struct SSpriteContext {
  // An engine reference flat sprites carry; the core only passes it on.
  void* flatContext = nullptr;
  CFlatFileManager* flatFileManager = nullptr;
  CConstructionWorker constructionWorker;
};

// A new low-level parts of the component, holding the context's services;
// the pointer holds its only reference.  Every call makes a new one.
common::CInterfacePtr<CLLParts> CreateLLParts(SSpriteContext& context, CGUIComponent& component);
// The size a flat takes as a parts; both outputs keep what the caller put
// in them when there is no flat of that name or no flat file manager.
void GetFlatPartsSize(const SSpriteContext& context, const std::string& name, int32_t& width, int32_t& height);
// The construction worker has a task queued or running.
bool IsConstructionBusy(SSpriteContext& context);

}  // namespace partsengine
