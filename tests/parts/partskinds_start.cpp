// Every test of the parts engine runs with the kind folders' rows in core's
// kind table, handed in before main as the engine's start hands them in
// (parts/scriptlib/partskinds.h).
#include "parts/scriptlib/partskinds.h"

namespace {

[[maybe_unused]] const bool g_partsKindsStarted = (partsengine::StartPartsKinds(), true);

}  // namespace
