/*
 * Builds the PartsEngine library's dispatch rows and signature list from one function listing,
 * expanded by three different macros. The compile-time checks stop the build unless the listing
 * has exactly kPartsFunctionCount entries and entry i carries index i, so an array position is the
 * function index.
 */
#include "parts/scriptlib/partslibrary.h"

#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/partsfunctions.h"

namespace partsengine {
namespace {

constexpr int32_t kListedIndices[] = {TAZRE_PARTS_FUNCTIONS(TAZRE_PARTS_INDEX)};

// Compares each position with the index listed there; a listing 0, 1, 3 fails at position 2.
constexpr bool ListedInIndexOrder() {
  for (size_t i = 0; i < std::size(kListedIndices); ++i) {
    if (kListedIndices[i] != int32_t(i))
      return false;
  }
  return true;
}
static_assert(std::size(kListedIndices) == size_t(kPartsFunctionCount), "one row per function");
static_assert(ListedInIndexOrder(), "row i of the listing is function i");

constexpr qeb43vm::SHLLRow kRows[] = {TAZRE_PARTS_FUNCTIONS(TAZRE_PARTS_LIBRARY_ROW)};

constexpr SScriptSignature kSignatures[] = {TAZRE_PARTS_FUNCTIONS(TAZRE_PARTS_SIGNATURE)};

}  // namespace

std::span<const SScriptSignature> PartsEngineSignatures() { return kSignatures; }

TAZRE_HLL_LIBRARY(PartsEngine, kRows)

}  // namespace partsengine
