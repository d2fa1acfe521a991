// The bone data a skinned draw carries: a list of bone matrices and the
// palette that maps the slots a mesh's vertices use to entries of that list.
// Plain interfaces without reference counting: the draw borrows them.
#pragma once

#include <cstdint>

#include "base/math3d.h"

class IMatrixList {
public:
  virtual int32_t Count() const = 0;
  // Null when i is negative or not below Count.
  virtual const math3d::SMatrix* Get(int32_t i) const = 0;
  virtual ~IMatrixList() = default;
};

class IMatrixIndexList {
public:
  virtual int32_t Count() const = 0;
  // The bone number of palette slot i; 0 when i is negative or not below
  // Count.
  virtual int32_t Get(int32_t i) const = 0;
  virtual ~IMatrixIndexList() = default;
};
