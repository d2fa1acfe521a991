// How the "PartsEngine" families reach the engine of this start and its
// main scene's parts.  Every helper answers empty (null) without an engine
// and for a parts number below 1; GetParts and the view accessors make a
// missing parts (and give it the wanted view), FindParts never does.
#pragma once

#include <cstdint>
#include <memory>

#include "parts/core/component.h"

namespace partsengine {

class CGUIComponent;
class CGUIControllerStack;
class CGUIEngine;
class CGUIPartsView;
class CGUIView;

namespace script {

// A sprite state names one of a parts view's four slots (0 to 3); any
// other state acts as if the parts had no view: nothing is made or
// retyped, getters answer their empty value and write no reference.
constexpr bool IsSpriteState(int32_t state) { return state >= 0 && state <= 3; }

CGUIEngine* Engine();
CGUIControllerStack* MainStack();
std::shared_ptr<CGUIComponent> GetParts(int32_t number);
std::shared_ptr<CGUIComponent> FindParts(int32_t number);
// GetParts without a reference: the registry holds the parts for as long
// as the caller does nothing that removes parts.
CGUIComponent* PartsOf(int32_t number);
// The parts' view as it stands (a parts is made when missing).
CGUIView* ViewOf(int32_t number);
// The parts' parts view, replacing a widget view.
CGUIPartsView* PartsViewOf(int32_t number);
// The same for a sprite function: null for a state outside 0..3.
CGUIPartsView* PartsViewOf(int32_t number, int32_t state);

// A setter's store into the model of the parts (made when missing); nothing
// for a number below 1.
template <class F>
void StoreModel(int32_t parts, F store) {
  if (CGUIComponent* p = PartsOf(parts))
    store(p->Model());
}

// A getter's read of the model of the parts (made when missing); `none`
// for a number below 1.
template <class T, class F>
T ReadModel(int32_t parts, T none, F read) {
  const CGUIComponent* p = PartsOf(parts);
  return p ? T(read(p->Model())) : none;
}

}  // namespace script
}  // namespace partsengine
