// The bodies of the "SealEngine" functions, declared from the listing: a
// family source defines
//
//   float sealengine::script::GetScaleX(int32_t scene, int32_t instance) { ... }
//
// with exactly the parameter and result types of the row's kinds.
#pragma once

#include "scene3d/scene/sealenginelibraryrow.h"
#include "scene3d/scene/sealenginerows.h"

namespace sealengine::script {

TAZRE_SEALENGINE_FUNCTIONS(TAZRE_SEALENGINE_DECLARE_BODY)

}  // namespace sealengine::script
