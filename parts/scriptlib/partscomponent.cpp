/*
 * Starts and stops the parts engine component; CreateComponent tears down any previous start
 * before building the projection, the parts kinds and the engine, in that order.
 */
#include "parts/scriptlib/partscomponent.h"

#include "interfaces/imainsystem.h"
#include "parts/core/engine.h"
#include "parts/scriptlib/partskinds.h"
#include "parts/surface/projection.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

bool CreateComponent() {
  DestroyComponent();
  // The view size, 0 x 0 while SystemService has no services.
  CreateGlobalProjection(systemservice::GetViewWidth(), systemservice::GetViewHeight());
  StartPartsKinds();
  SetGUIEngine(std::make_unique<CGUIEngine>());
  return true;
}

void DestroyComponent() {
  SetGUIEngine(nullptr);
  DestroyGlobalProjection();
}

bool ComponentExists() { return GetGUIEngine() != nullptr; }

void* QueryDrawD3DPluginManager(const common::SInterfaceId* id) {
  CGUIEngine* engine = GetGUIEngine();
  // Without an engine the identifier is not compared; a null identifier answers null too.
  if (!engine || !id || !(*id == mainsystem::kPartsEngineId))
    return nullptr;
  return engine->GetDrawPluginManager();
}

}  // namespace partsengine
