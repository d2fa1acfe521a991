// The model engine component: the models advanced once per frame, in
// registration order.  One global engine lives from the component start-up
// to the destruction of all components; every start makes a new, empty one.
// Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "interfaces/imarmotmodelengine.h"

namespace marmot {

class CMarmotModelEngine final : public IMarmotModelEngine {
public:
  bool Register(IMarmotModel* model) override;
  bool Unregister(IMarmotModel* model) override;

  // Calls each model's update in list order and stops at the first that
  // answers false (false then); true after the last, or with no model.
  bool UpdateAll();
  size_t GetModelCount() const { return m_models.size(); }

private:
  std::vector<IMarmotModel*> m_models;
};

// Replaces the global engine with a new, empty one; true.
bool CreateComponent();
// Deletes the global engine.  Every model has unregistered by then.
void DestroyComponent();
bool ComponentExists();
// The global engine (borrowed), or null.
CMarmotModelEngine* GetModelEngine();

}  // namespace marmot
