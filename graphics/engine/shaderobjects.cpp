// Shader objects and constant buffers.
#include "graphics/engine/shaderobjects.h"

#include <cstring>

#include "graphics/engine/buffers.h"
#include "graphics/engine/graphengine.h"

namespace graphengined3d11 {

// ---------------------------------------------------------------------------
// CVertexShader

CResourceKind<CVertexShader>& CVertexShader::KindOf(CGraphEngine& engine) { return engine.Registry().vertexShaders; }

// The element codes are copied into a local before Reset, so a reference into this object's own
// m_codes stays usable afterwards.
bool CVertexShader::Create(const void* code, int size, const std::vector<int32_t>& codes) {
  // The arguments may be this object's own copies (Restore).
  const std::vector<int32_t> elements = codes;
  // Reset runs before any check, so a call that fails leaves no shader, layout, code or element
  // codes behind.
  Reset();
  gfx::CDevice* device = DeviceOf(m_engine);
  if (code == nullptr || size <= 0 || device == nullptr)
    return false;
  m_shader.Attach(device->CreateVertexShader(code, static_cast<size_t>(size)));
  if (m_shader.IsNull())
    return false;
  const auto* bytes = static_cast<const uint8_t*>(code);
  // The code is kept only once the shader exists, and the layout is built against this kept copy;
  // a layout failure resets it again, so m_code is non-empty only after a full success.
  m_code.assign(bytes, bytes + size);
  m_layout.Attach(CreateInputLayout(elements, m_code.data(), m_code.size(), device));
  if (m_layout.IsNull()) {
    Reset();
    return false;
  }
  // Element codes are stored last and only on success, so Restore finds the code and the codes
  // together or neither.
  m_codes = elements;
  return true;
}

void CVertexShader::Reset() {
  m_codes.clear();
  m_layout.Release();
  m_shader.Release();
  m_code.clear();
}

// Drops only the device objects; m_code and m_codes stay, so Restore can make them again after a
// device reset.
void CVertexShader::ReleaseDeviceObjects() {
  m_layout.Release();
  m_shader.Release();
}

bool CVertexShader::Bind() {
  // The layout is made only after the shader, and both are dropped together, so a layout implies a
  // shader; the engine check turns an orphan's bind into false.
  if (m_layout.IsNull() || m_engine == nullptr)
    return false;
  m_engine->SetVertexShader(m_shader.Get());
  m_engine->SetInputLayout(m_layout.Get());
  return true;
}

bool CVertexShader::Restore() {
  // An object never made, or whose last Create failed, has nothing to remake and counts as
  // restored.
  if (m_code.empty())
    return true;
  // Moved into locals because Create's Reset clears both members before it reads its arguments.
  const std::vector<uint8_t> code = std::move(m_code);
  const std::vector<int32_t> codes = std::move(m_codes);
  return Create(code.data(), static_cast<int>(code.size()), codes);
}

// ---------------------------------------------------------------------------
// CPixelShader

CResourceKind<CPixelShader>& CPixelShader::KindOf(CGraphEngine& engine) { return engine.Registry().pixelShaders; }

bool CPixelShader::Create(const void* code, int size) {
  m_shader.Release();
  // The code is copied before m_code is cleared, since the pointer may lead into m_code; any
  // failure below leaves m_code empty.
  std::vector<uint8_t> copy;
  if (code != nullptr && size > 0)
    copy.assign(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + size);
  m_code.clear();
  gfx::CDevice* device = DeviceOf(m_engine);
  if (copy.empty() || device == nullptr)
    return false;
  m_shader.Attach(device->CreatePixelShader(copy.data(), copy.size()));
  if (m_shader.IsNull())
    return false;
  m_code = std::move(copy);
  return true;
}

bool CPixelShader::Restore() {
  if (m_code.empty())
    return true;
  // A copy rather than a move: Create copies the bytes again and clears m_code itself.
  const std::vector<uint8_t> code = m_code;
  return Create(code.data(), static_cast<int>(code.size()));
}

bool CPixelShader::Bind() {
  if (m_shader.IsNull() || m_engine == nullptr)
    return false;
  m_engine->SetPixelShader(m_shader.Get());
  return true;
}

// ---------------------------------------------------------------------------
// CConstantBuffer

bool CConstantBuffer::Create(int size) {
  // Making the buffer again drops the previous buffer and shadow first; a size of 0 or less then
  // returns false with neither.
  Release();
  gfx::CDevice* device = m_engine.Holder().GetDevice();
  if (size <= 0 || device == nullptr)
    return false;
  gfx::SBufferDesc desc;
  desc.byteWidth = static_cast<uint32_t>(size);
  desc.bindFlags = gfx::kBindConstantBuffer;
  // Made zeroed, as the shadow says it is.
  m_shadow.assign(static_cast<size_t>(size), 0);
  // The shadow matches the zeroed initial data given to the device, so a first Update of all zeros
  // sends nothing.
  m_shadowKnown = true;
  m_buffer.Attach(device->CreateBuffer(desc, m_shadow.data()));
  if (m_buffer.IsNull()) {
    m_shadow.clear();
    return false;
  }
  return true;
}

void CConstantBuffer::Release() {
  m_shadow.clear();
  m_buffer.Release();
}

bool CConstantBuffer::BindVertex(int slot) {
  if (m_buffer.IsNull())
    return false;
  m_engine.SetVertexConstantBuffer(slot, m_buffer.Get());
  return true;
}

bool CConstantBuffer::BindPixel() {
  if (m_buffer.IsNull())
    return false;
  m_engine.SetPixelConstantBuffer(m_buffer.Get());
  return true;
}

bool CConstantBuffer::Update(const void* data, size_t size) {
  // Only an exact-size update is taken here; a 16-byte buffer refuses 12 bytes, which UpdatePrefix
  // would accept.
  if (size != m_shadow.size())
    return false;
  return UpdatePrefix(data, size);
}

bool CConstantBuffer::UpdatePrefix(const void* data, size_t size) {
  gfx::CContext* context = m_engine.Holder().GetContext();
  if (m_buffer.IsNull() || data == nullptr || context == nullptr || size == 0 || size > m_shadow.size())
    return false;
  // Skips the upload when the shadow is trusted and the prefix bytes already match it.
  if (m_shadowKnown && std::memcmp(data, m_shadow.data(), size) == 0)
    return true;
  context->UpdateSubresourcePrefix(m_buffer.Get(), data, static_cast<uint32_t>(size));
  std::memcpy(m_shadow.data(), data, size);
  // A shorter prefix leaves the flag as it was. After WritePrefix sets it false, an UpdatePrefix
  // of 16 of 64 bytes sends and leaves it false. Only a full 64-byte update sets it true.
  if (size == m_shadow.size())
    m_shadowKnown = true;
  return true;
}

bool CConstantBuffer::WritePrefix(const void* data, size_t size) {
  gfx::CContext* context = m_engine.Holder().GetContext();
  if (m_buffer.IsNull() || data == nullptr || context == nullptr || size == 0 || size > m_shadow.size())
    return false;
  context->UpdateSubresourcePrefix(m_buffer.Get(), data, static_cast<uint32_t>(size));
  // The shadow is not written here, so it no longer matches the buffer, and every UpdatePrefix
  // sends until a whole-buffer update.
  m_shadowKnown = false;
  return true;
}

}  // namespace graphengined3d11
