#include "scene3d/scene/sealenginelibrary.h"

#include <iterator>
#include <new>
#include <span>

#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginerows.h"

namespace sealengine {
namespace {

constexpr int32_t kSealListedNumbers[] = {TAZRE_SEALENGINE_FUNCTIONS(TAZRE_SEALENGINE_INDEX)};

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

// The generic table dispatcher's behaviour, with the row's value built in
// place in the result record: the record's old value is destroyed first,
// as an assignment would, but no temporary is moved from and destroyed.  The
// record the machine hands over is new (none), which holds no page, host or
// nested value: there is nothing to destroy then.
qeb43vm::CHLLValue* SealEngineDispatcher(qeb43vm::CHLLValue* result, int index, std::vector<qeb43vm::CHLLArg>* args) {
  const qeb43vm::HLLHandler handler =
      index >= 0 && size_t(index) < std::size(kSealRows) ? kSealRows[size_t(index)].handler : nullptr;
  if (!handler)
    return qeb43vm::SetResult(result, qeb43vm::CHLLValue::ConstructNone());
  if (!result->IsNone())
    result->~CHLLValue();
  try {
    ::new (static_cast<void*>(result)) qeb43vm::CHLLValue(handler(args));
  } catch (...) {
    // The record stays a live (none) value for its owner to destroy.
    ::new (static_cast<void*>(result)) qeb43vm::CHLLValue();
    throw;
  }
  return result;
}

const qeb43vm::SHLLTable& SealEngineLibrary() {
  static const qeb43vm::SHLLTable table{"SealEngine", std::span<const qeb43vm::SHLLRow>(kSealRows),
                                        &SealEngineDispatcher};
  return table;
}

}  // namespace sealengine
