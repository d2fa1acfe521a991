// The model engine: the list of models a script advances once per frame
// through the "MarmotModelEngine" library.  The component supplier hands it
// out under mainsystem::kMarmotModelEngineId, borrowed (no reference is
// added: the engine is not counted).
#pragma once

#include "interfaces/imarmotmodel.h"

class IMarmotModelEngine {
public:
  // Appends the model, taking out an earlier entry of it first, so a model
  // is never listed twice.  True.
  virtual bool Register(IMarmotModel* model) = 0;
  // Takes out the model's entry; false when it is not listed.  A model
  // unregisters before it goes: the list holds plain pointers.
  virtual bool Unregister(IMarmotModel* model) = 0;
  virtual ~IMarmotModelEngine() = default;
};
