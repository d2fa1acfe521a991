// An index buffer of the graphics engine: 16- or 32-bit indices, dynamic
// (Lock/Unlock, write-discard) or immutable.
#pragma once

#include "base/interface.h"

class IIndexBuffer : public IInterface {
public:
  virtual bool CreateDynamic(int indexCount, bool wide) = 0;
  virtual bool CreateStatic(int indexCount, bool wide, const void* data) = 0;
  virtual void ReleaseBuffer() = 0;
  virtual bool IsFilled() = 0;
  virtual void* Lock() = 0;
  virtual bool Unlock() = 0;
  virtual bool HasIndices() = 0;
  virtual int GetIndexCount() = 0;
  virtual bool Is16Bit() = 0;
  virtual bool Bind() = 0;

protected:
  ~IIndexBuffer() = default;
};
