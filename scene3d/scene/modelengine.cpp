/*
 * Keeps one process-wide model engine, made by CreateComponent and dropped by DestroyComponent,
 * and reached through GetModelEngine. The engine holds a list of model pointers and updates them
 * in list order through UpdateAll.
 */
#include "scene3d/scene/modelengine.h"

#include <algorithm>
#include <memory>

namespace marmot {
namespace {

std::unique_ptr<CMarmotModelEngine>& GlobalModelEngine() {
  static std::unique_ptr<CMarmotModelEngine> engine;
  return engine;
}

}  // namespace

bool CMarmotModelEngine::Register(IMarmotModel* model) {
  // Unregistering first keeps each model listed once and moves a re-registered model to the end,
  // so it updates last.
  Unregister(model);
  m_models.push_back(model);
  return true;
}

bool CMarmotModelEngine::Unregister(IMarmotModel* model) {
  auto found = std::find(m_models.begin(), m_models.end(), model);
  if (found == m_models.end())
    return false;
  m_models.erase(found);
  return true;
}

bool CMarmotModelEngine::UpdateAll() {
  // A copy: an update may register or unregister a model.
  const std::vector<IMarmotModel*> models = m_models;
  // A null or failing model stops the walk, and the models after it miss this round.
  for (IMarmotModel* model : models)
    if (!model || !model->Update())
      return false;
  return true;
}

bool CreateComponent() {
  // Calling this again replaces the engine, and with it every registered model.
  GlobalModelEngine() = std::make_unique<CMarmotModelEngine>();
  return true;
}

void DestroyComponent() { GlobalModelEngine().reset(); }

bool ComponentExists() { return GlobalModelEngine() != nullptr; }

CMarmotModelEngine* GetModelEngine() { return GlobalModelEngine().get(); }

}  // namespace marmot
