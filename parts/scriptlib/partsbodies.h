// The bodies of the "PartsEngine" functions, declared from the listing: a
// family source defines
//
//   int32_t partsengine::script::GetPartsAlpha(int32_t parts) { ... }
//
// with exactly the parameter and result types of the row's kinds.
#pragma once

#include "parts/scriptlib/partsfunctions.h"
#include "parts/scriptlib/scriptrow.h"

namespace partsengine::script {

TAZRE_PARTS_FUNCTIONS(TAZRE_PARTS_DECLARE_BODY)

}  // namespace partsengine::script
