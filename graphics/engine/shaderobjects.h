// The engine's shader objects and constant buffers.
//
// A vertex shader keeps the code it was made from and the element codes of
// its input layout; a pixel shader keeps its code: after a device reset both
// make themselves again from these copies.  A constant buffer keeps a shadow
// copy of what it last uploaded and sends nothing when the data is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/registry.h"
#include "graphics/engine/resource.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

namespace gfx = platform::gfx;

class CVertexShader final : public CRegisteredResource<IInterface, CVertexShader> {
public:
  explicit CVertexShader(CGraphEngine* engine) : CRegisteredResource(engine) {}

  // Makes the shader from its code and the layout of the element codes.
  bool Create(const void* code, int size, const std::vector<int32_t>& codes);
  void Reset();
  // Sets the shader and its layout; false without a layout.
  bool Bind();
  bool Restore();

  static CResourceKind<CVertexShader>& KindOf(CGraphEngine& engine);
  void ReleaseDeviceObjects();
  int GetBytes() const { return static_cast<int>(m_code.size()); }
  bool HasShader() const { return m_shader.IsNotNull(); }
  bool HasLayout() const { return m_layout.IsNotNull(); }
  gfx::CVertexShader* GetShader() const { return m_shader.Get(); }
  const std::vector<uint8_t>& GetCode() const { return m_code; }

private:
  common::CInterfacePtr<gfx::CVertexShader> m_shader;
  std::vector<uint8_t> m_code;
  common::CInterfacePtr<gfx::CInputLayout> m_layout;
  std::vector<int32_t> m_codes;
};

class CPixelShader final : public CRegisteredResource<IInterface, CPixelShader> {
public:
  explicit CPixelShader(CGraphEngine* engine) : CRegisteredResource(engine) {}

  bool Create(const void* code, int size);
  bool Restore();
  bool Bind();

  static CResourceKind<CPixelShader>& KindOf(CGraphEngine& engine);
  void ReleaseDeviceObjects() { m_shader.Release(); }
  int GetBytes() const { return static_cast<int>(m_code.size()); }
  gfx::CPixelShader* GetShader() const { return m_shader.Get(); }
  const std::vector<uint8_t>& GetCode() const { return m_code; }

private:
  common::CInterfacePtr<gfx::CPixelShader> m_shader;
  std::vector<uint8_t> m_code;
};

// A uniform block of std140 layout, owned by one shader set.
class CConstantBuffer {
public:
  explicit CConstantBuffer(CGraphEngine& engine) : m_engine(engine) {}

  bool Create(int size);
  void Release();
  bool BindVertex(int slot);
  bool BindPixel();
  // Uploads the buffer's whole contents from `size` bytes of `data`; false
  // (and nothing sent) when size is not the buffer's size.
  bool Update(const void* data, size_t size);
  // Uploads the first `size` bytes alone (at most the buffer's size); the
  // rest keeps what it held.  For blocks of records of which a draw reads
  // only the first few.
  bool UpdatePrefix(const void* data, size_t size);
  // As UpdatePrefix, but always sends the bytes without comparing them with
  // what the buffer holds: for blocks rewritten by nearly every draw.
  bool WritePrefix(const void* data, size_t size);
  int GetSize() const { return static_cast<int>(m_shadow.size()); }
  bool IsCreated() const { return m_buffer.IsNotNull(); }

private:
  CGraphEngine& m_engine;
  common::CInterfacePtr<gfx::CBuffer> m_buffer;
  std::vector<uint8_t> m_shadow;
  // False once WritePrefix sent bytes the shadow did not keep, until a
  // whole-buffer update makes the shadow true again.
  bool m_shadowKnown = true;
};

}  // namespace graphengined3d11
