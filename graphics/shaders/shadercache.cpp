// Shader caches.
#include "graphics/shaders/shadercache.h"

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "graphics/engine/graphengine.h"
#include "graphics/shaders/programstore.h"

namespace graphengined3d11 {

namespace {

// The compiler's last log for failure notes; "no device" when the engine holds none.
const char* LastLog(CGraphEngine& engine) {
  gfx::CDevice* device = engine.Holder().GetDevice();
  return device != nullptr ? device->LastShaderLog().c_str() : "no device";
}

}  // namespace

CVertexShader* CShaderCache::BuildVertex(uint32_t key, const std::string& code, const std::vector<int32_t>& layout) {
  if (code.empty()) {
    NoteFailure("vertex", key, "no program");
    return nullptr;
  }
  common::CInterfacePtr<CVertexShader> shader = m_engine.NewVertexShader();
  if (!shader->Create(code.data(), static_cast<int>(code.size()), layout)) {
    NoteFailure("vertex", key, LastLog(m_engine));
    return nullptr;
  }
  // The raw pointer stays valid after the move because the map now holds the reference.
  CVertexShader* built = shader.Get();
  m_vertex.emplace(key, std::move(shader));
  return built;
}

CPixelShader* CShaderCache::BuildPixel(uint32_t key, const std::string& code) {
  if (code.empty()) {
    NoteFailure("pixel", key, "no program");
    return nullptr;
  }
  common::CInterfacePtr<CPixelShader> shader = m_engine.NewPixelShader();
  if (!shader->Create(code.data(), static_cast<int>(code.size()))) {
    NoteFailure("pixel", key, LastLog(m_engine));
    return nullptr;
  }
  CPixelShader* built = shader.Get();
  m_pixel.emplace(key, std::move(shader));
  return built;
}

bool CShaderCache::Link(uint32_t vertexKey, uint32_t pixelKey) {
  // Vertex key in the high 32 bits: keys 0x1 and 0x2 give 0x0000000100000002, so each ordered pair
  // has its own entry.
  const uint64_t pair = uint64_t{vertexKey} << 32 | pixelKey;
  if (m_linked.count(pair) != 0)
    return true;
  const auto vertex = m_vertex.find(vertexKey);
  const auto pixel = m_pixel.find(pixelKey);
  gfx::CDevice* device = m_engine.Holder().GetDevice();
  if (vertex == m_vertex.end() || pixel == m_pixel.end() || device == nullptr)
    return false;
  gfx::CVertexShader* vs = vertex->second->GetShader();
  gfx::CPixelShader* ps = pixel->second->GetShader();
  // The store is used only when one is set and the device handles program binaries; the same flag
  // goes to LinkProgram.
  const bool stored = m_store != nullptr && device->SupportsProgramBinary();
  SProgramIdentity identity;
  if (stored) {
    identity = ProgramIdentity(vertex->second->GetCode(), pixel->second->GetCode(), device->DriverName());
    SProgramBinary binary;
    if (m_store->Find(identity, binary)) {
      if (device->LoadProgramBinary(vs, ps, binary.format, binary.bytes.data(), binary.bytes.size())) {
        m_linked.insert(pair);
        // Counted as loaded, not as linked.
        ++m_loaded;
        return true;
      }
      m_store->Drop(identity);  // refused: linked and kept anew below
    }
  }
  // Reached with no store, no kept binary, or a refused one; a pair that fails stays out of
  // m_linked, so each later Link tries again.
  if (!device->LinkProgram(vs, ps, stored)) {
    DebugPrintLine(common::FormatString("%s: shaders 0x%08x and 0x%08x do not link: %s", m_owner, vertexKey, pixelKey,
                                        device->LastShaderLog().c_str()));
    return false;
  }
  m_linked.insert(pair);
  ++m_linkCount;
  SProgramBinary binary;
  // Failing to fetch or keep the binary does not fail the link.
  if (stored && device->GetProgramBinary(vs, ps, binary.format, binary.bytes))
    m_store->Keep(identity, binary);
  return true;
}

void CShaderCache::Clear() {
  // Links go with the shaders: a pair left in m_linked would make Link return true for shaders no
  // longer held.
  m_linked.clear();
  m_pixel.clear();
  m_vertex.clear();
}

// Only noted on the debug output; the build itself returns null to its caller.
void CShaderCache::NoteFailure(const char* stage, uint32_t key, const char* what) {
  DebugPrintLine(common::FormatString("%s: %s shader 0x%08x not built: %s", m_owner, stage, key, what));
}

}  // namespace graphengined3d11
