// Vertex and index buffers, and the table of vertex element codes.
//
// Element codes (every element in stream 0, each right after the previous
// one; a code reads at attribute location = code):
//   0 POSITION 4 floats    4 COLOR 0 RGBA8 normalised   8 TEXCOORD 2 2 floats
//   1 POSITION 3 floats    5 COLOR 1 RGBA8 normalised   9 BLENDINDICES 0 4 x uint8
//   2 NORMAL 3 floats      6 TEXCOORD 0 2 floats       10 BLENDWEIGHT 0 4 floats
//   3 TANGENT 3 floats     7 TEXCOORD 1 2 floats       11 BLENDINDICES 1 int32
// Code 11 counts 16 bytes toward the vertex size although its element reads
// 4.  A list holding any other code has vertex size 0 and no layout.
//
// A buffer keeps what it needs to be made again after a device reset: its
// codes and counts, and the data of an immutable buffer.  A dynamic buffer
// comes back empty (not filled) and its owner fills it again.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/registry.h"
#include "graphics/engine/resource.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/ivertexbuffer.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

namespace gfx = platform::gfx;

// The vertex size of a code list; 0 when a code is invalid.
int VertexSize(const int32_t* codes, int count);
// The input elements of a code list; false (and nothing) when a code is
// invalid.
bool BuildInputElements(const int32_t* codes, int count, std::vector<gfx::SInputElement>& elements);
// The layout for a code list and a vertex shader's code; null when a code is
// invalid or the device refuses.
gfx::CInputLayout* CreateInputLayout(const std::vector<int32_t>& codes, const void* code, size_t size,
                                     gfx::CDevice* device);

class CVertexBuffer final : public CRegisteredResource<IVertexBuffer, CVertexBuffer> {
public:
  explicit CVertexBuffer(CGraphEngine* engine) : CRegisteredResource(engine) {}
  ~CVertexBuffer() override = default;

  bool CreateDynamic(int vertexCount, const int32_t* codes, int codeCount, bool reserved) override;
  bool CreateStatic(int vertexCount, const int32_t* codes, int codeCount, const void* data) override;
  void ReleaseBuffer() override;
  bool IsCreated() override { return m_buffer.IsNotNull(); }
  void* Lock() override;
  bool Unlock() override;
  int GetVertexCount() override { return m_vertexCount; }
  bool Bind() override;
  bool DrawTriangles(int firstVertex, int triangleCount) override;
  bool DrawIndexedTriangles(int, int, int, int firstIndex, int triangleCount) override;
  bool DrawStrip() override;
  bool DrawLines() override;
  bool DrawIndexedInstanced(int, int, int, int firstIndex, int triangleCount, int instanceCount) override;
  bool IsFilled() override { return m_filled; }

  static CResourceKind<CVertexBuffer>& KindOf(CGraphEngine& engine);
  void ReleaseDeviceObjects();
  bool Restore();
  int GetBytes() const { return m_bytes; }

private:
  // Checks shared by the draws: 1 draw, 0 nothing to draw (true), -1 fail.
  int DrawCheck(gfx::ETopology topology);
  bool Create(int vertexCount, const int32_t* codes, int codeCount, bool dynamic, const void* data);

  common::CInterfacePtr<gfx::CBuffer> m_buffer;
  std::vector<int32_t> m_codes;
  std::vector<uint8_t> m_data;  // the initial data of an immutable buffer
  int m_bytes = 0;
  int m_vertexCount = 0;
  bool m_reserved = false;
  bool m_filled = false;
  bool m_locked = false;
};

class CIndexBuffer final : public CRegisteredResource<IIndexBuffer, CIndexBuffer> {
public:
  explicit CIndexBuffer(CGraphEngine* engine) : CRegisteredResource(engine) {}
  ~CIndexBuffer() override = default;

  bool CreateDynamic(int indexCount, bool wide) override;
  bool CreateStatic(int indexCount, bool wide, const void* data) override;
  void ReleaseBuffer() override;
  bool IsFilled() override { return m_filled; }
  void* Lock() override;
  bool Unlock() override;
  bool HasIndices() override { return m_indexCount > 0; }
  int GetIndexCount() override { return m_indexCount; }
  bool Is16Bit() override { return !m_wide; }
  bool Bind() override;

  static CResourceKind<CIndexBuffer>& KindOf(CGraphEngine& engine);
  void ReleaseDeviceObjects();
  bool Restore();
  int GetBytes() const { return m_indexCount * (m_wide ? 4 : 2); }

private:
  bool Create(int indexCount, bool wide, bool dynamic, const void* data);

  common::CInterfacePtr<gfx::CBuffer> m_buffer;
  std::vector<uint8_t> m_data;
  int m_indexCount = 0;
  bool m_wide = false;
  bool m_filled = false;
  bool m_locked = false;
};

}  // namespace graphengined3d11
