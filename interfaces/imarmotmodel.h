// A model the model engine advances once per frame (see
// IMarmotModelEngine).  The 3D application is one.
#pragma once

class IMarmotModel {
public:
  // The model's per-frame update; false stops the frame's updates.
  virtual bool Update() = 0;

protected:
  ~IMarmotModel() = default;
};
