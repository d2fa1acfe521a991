/*
 * Gives the script families one way to reach the engine and its main scene. Each helper first
 * calls GetGUIEngine and, for a number, IsPartsNumber, and answers null when either fails.
 * GetParts, PartsOf and ViewOf take the paths that create a missing parts; FindParts only
 * searches.
 */
#include "parts/scriptlib/scriptparts.h"

#include "parts/core/component.h"
#include "parts/core/engine.h"

namespace partsengine::script {

CGUIEngine* Engine() { return GetGUIEngine(); }

CGUIControllerStack* MainStack() {
  CGUIEngine* engine = GetGUIEngine();
  return engine ? &engine->MainStack() : nullptr;
}

std::shared_ptr<CGUIComponent> GetParts(int32_t number) {
  CGUIEngine* engine = GetGUIEngine();
  return engine && IsPartsNumber(number) ? engine->GetComponent(number) : nullptr;
}

std::shared_ptr<CGUIComponent> FindParts(int32_t number) {
  CGUIEngine* engine = GetGUIEngine();
  return engine && IsPartsNumber(number) ? engine->FindComponent(number) : nullptr;
}

CGUIComponent* PartsOf(int32_t number) {
  CGUIEngine* engine = GetGUIEngine();
  if (!engine || !IsPartsNumber(number))
    return nullptr;
  CPartsListTable& registry = engine->MainStack().Registry();
  // The registry's raw lookup is tried first, so finding an existing parts needs no shared
  // pointer.
  if (CGUIComponent* found = registry.FindComponentRaw(number))
    return found;
  // Only the raw pointer is returned; the new parts stays alive because the registry keeps its own
  // reference.
  return registry.GetOrCreateComponent(number).get();
}

CGUIView* ViewOf(int32_t number) {
  std::shared_ptr<CGUIComponent> parts = GetParts(number);
  return parts ? parts->GetView() : nullptr;
}

CGUIPartsView* PartsViewOf(int32_t number) {
  CGUIControllerStack* stack = MainStack();
  return stack && IsPartsNumber(number) ? stack->GetPartsView(number) : nullptr;
}

CGUIPartsView* PartsViewOf(int32_t number, int32_t state) {
  // A state outside 0..3 answers null before PartsViewOf runs, so no parts is made and no view is
  // changed.
  return IsSpriteState(state) ? PartsViewOf(number) : nullptr;
}

}  // namespace partsengine::script
