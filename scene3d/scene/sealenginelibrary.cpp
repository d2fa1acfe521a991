/*
 * Expands the function listing three times, into its numbers, its library rows and its signatures,
 * so all three arrays share one order. Compile-time checks prove there is one entry per function
 * and that entry i is function i, and the rows go to TAZRE_HLL_LIBRARY.
 */
#include "scene3d/scene/sealenginelibrary.h"

#include <iterator>
#include <span>

#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginerows.h"

namespace sealengine {
namespace {

constexpr int32_t kSealListedNumbers[] = {TAZRE_SEALENGINE_FUNCTIONS(TAZRE_SEALENGINE_INDEX)};

// A listing ordered 0, 2, 1 fails here at i = 1 and stops the build.
constexpr bool SealListedInNumberOrder() {
  for (size_t i = 0; i < std::size(kSealListedNumbers); ++i) {
    if (kSealListedNumbers[i] != int32_t(i))
      return false;
  }
  return true;
}
static_assert(std::size(kSealListedNumbers) == size_t(kSealEngineFunctionCount), "one row per function");
static_assert(SealListedInNumberOrder(), "row i of the listing is function i");

constexpr qeb43vm::SHLLRow kSealRows[] = {TAZRE_SEALENGINE_FUNCTIONS(TAZRE_SEALENGINE_ROW)};

constexpr SSealSignature kSealSignatures[] = {TAZRE_SEALENGINE_FUNCTIONS(TAZRE_SEALENGINE_SIGNATURE)};

}  // namespace

std::span<const SSealSignature> SealEngineSignatures() { return kSealSignatures; }

TAZRE_HLL_LIBRARY(SealEngine, kSealRows)

}  // namespace sealengine
