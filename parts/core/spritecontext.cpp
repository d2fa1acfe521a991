#include "parts/core/spritecontext.h"

#include "parts/core/component.h"
#include "parts/core/llparts.h"
#include "parts/flat/flatfilemanager.h"

namespace partsengine {

common::CInterfacePtr<CLLParts> CreateLLParts(SSpriteContext& context, CGUIComponent& component) {
  return common::CInterfacePtr<CLLParts>(new CLLParts(component.GetNumber(), &component, context.flatContext,
                                                      context.flatFileManager, &context.constructionWorker),
                                         common::AdoptRef);
}

void GetFlatPartsSize(const SSpriteContext& context, const std::string& name, int32_t& width, int32_t& height) {
  if (!context.flatFileManager)
    return;
  std::shared_ptr<CFlatData> data = context.flatFileManager->Load(name);
  if (!data)
    return;
  width = data->PartsWidth;
  height = data->PartsHeight;
}

bool IsConstructionBusy(SSpriteContext& context) { return context.constructionWorker.HasPendingBuilds(); }

}  // namespace partsengine
