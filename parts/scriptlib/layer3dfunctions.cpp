// "PartsEngine" 3D layer functions (sprite type 27): a parts state becomes
// the place where a draw plug-in of the 3D scene draws.  Like every sprite
// function they give the state's slot a 3D layer first; a state outside
// 0..3 names no slot.  Without a 3D scene every create fails with its
// debug line.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

// Releases the old plug-in, then makes the layer's surface and a new
// plug-in bound to the parts.
bool CreateParts3DLayer(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->Create3DLayer(state);
}

// -1 without a plug-in.
int32_t GetParts3DLayerPluginId(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->Get3DLayerPluginId(state) : -1;
}

// False when the 3D scene fails to unbind or release the plug-in (its id
// is kept for another try).
bool ReleaseParts3DLayer(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->Release3DLayer(state);
}

}  // namespace partsengine::script
