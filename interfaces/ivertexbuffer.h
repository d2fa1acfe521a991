// A vertex buffer of the graphics engine.  A vertex is described by element
// codes 0-11 (see graphics/engine/vertexformat.h); dynamic buffers are
// refilled with Lock/Unlock (write-discard), immutable ones are made from
// their data once.  The draws use what the caller bound before.
#pragma once

#include <cstdint>

#include "base/interface.h"

class IVertexBuffer : public IInterface {
public:
  virtual bool CreateDynamic(int vertexCount, const int32_t* codes, int codeCount, bool reserved) = 0;
  virtual bool CreateStatic(int vertexCount, const int32_t* codes, int codeCount, const void* data) = 0;
  virtual void ReleaseBuffer() = 0;
  virtual bool IsCreated() = 0;
  // The buffer's bytes for writing (old contents discarded); null on failure.
  virtual void* Lock() = 0;
  virtual bool Unlock() = 0;
  virtual int GetVertexCount() = 0;
  virtual bool Bind() = 0;
  virtual bool DrawTriangles(int firstVertex, int triangleCount) = 0;
  virtual bool DrawIndexedTriangles(int unused1, int unused2, int unused3, int firstIndex, int triangleCount) = 0;
  virtual bool DrawStrip() = 0;
  virtual bool DrawLines() = 0;
  virtual bool DrawIndexedInstanced(int unused1, int unused2, int unused3, int firstIndex, int triangleCount,
                                    int instanceCount) = 0;
  virtual bool IsFilled() = 0;

protected:
  ~IVertexBuffer() = default;
};
