#include "scene3d/scene/modelenginelibrary.h"

#include "scene3d/scene/modelengine.h"

namespace marmot {
namespace {

// Without an engine there is nothing to advance.
qeb43vm::CHLLValue UpdateModels(qeb43vm::HLLArgs) {
  CMarmotModelEngine* engine = GetModelEngine();
  return qeb43vm::CHLLValue::ConstructBool(engine == nullptr || engine->UpdateAll());
}

constexpr qeb43vm::SHLLRow kMarmotModelEngineRows[] = {{"Update", UpdateModels}};

}  // namespace

// A function number outside the table answers type tag 0 without a value,
// not the none value of the generic dispatcher.
qeb43vm::CHLLValue* MarmotModelEngineDispatcher(qeb43vm::CHLLValue* result, int index,
                                                std::vector<qeb43vm::CHLLArg>* args) {
  if (index != 0)
    return qeb43vm::SetResult(result, qeb43vm::CHLLValue::ConstructTyped(0));
  return qeb43vm::DispatchHLLRow(std::span<const qeb43vm::SHLLRow>(kMarmotModelEngineRows), result, index, args);
}

const qeb43vm::SHLLTable& MarmotModelEngineLibrary() {
  static const qeb43vm::SHLLTable table{"MarmotModelEngine",
                                        std::span<const qeb43vm::SHLLRow>(kMarmotModelEngineRows),
                                        &MarmotModelEngineDispatcher};
  return table;
}

}  // namespace marmot
