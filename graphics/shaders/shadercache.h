// Shader objects by key for one owner (the sprite shaders, the shader
// system), each built on first use and kept until Clear.
//
// A build that fails is not kept: the next use builds again, and fails and
// is noted again.  Each failure is noted on the debug output with the key
// and the compiler's log; whether it becomes a message is the owner's call.
//
// A vertex and a pixel shader are linked into one program the first time
// they are used together (Link); the pair is then kept as linked until the
// device objects are released (ForgetLinks), after which the restored
// shaders link again on their first use.  A pair that does not link is not
// kept either.
//
// An owner may give the cache a program store: a pair is then loaded from
// the driver's binary kept there instead of linked, and a pair it links is
// kept there for the next run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/shaderobjects.h"

namespace graphengined3d11 {

class CGraphEngine;
class CProgramStore;

class CShaderCache {
public:
  // `owner` names the cache in the notes of failed builds.
  CShaderCache(CGraphEngine& engine, const char* owner) : m_engine(engine), m_owner(owner) {}

  // The shader of `key`: the kept one, or one built now from makeCode() (a
  // std::string of program text; empty when the key has no program) with
  // the input layout of the element codes.  Null when the build fails.
  template <class MakeCode>
  CVertexShader* Vertex(uint32_t key, const std::vector<int32_t>& layout, MakeCode&& makeCode) {
    if (auto found = m_vertex.find(key); found != m_vertex.end())
      return found->second.Get();
    return BuildVertex(key, makeCode(), layout);
  }
  template <class MakeCode>
  CPixelShader* Pixel(uint32_t key, MakeCode&& makeCode) {
    if (auto found = m_pixel.find(key); found != m_pixel.end())
      return found->second.Get();
    return BuildPixel(key, makeCode());
  }

  // Links the kept shaders of the two keys into their program on the pair's
  // first use; false when either is missing or they do not link.
  [[nodiscard]] bool Link(uint32_t vertexKey, uint32_t pixelKey);

  void ForgetLinks() { m_linked.clear(); }
  void SetProgramStore(CProgramStore* store) { m_store = store; }
  void Clear();

  size_t GetVertexCount() const { return m_vertex.size(); }
  // Pairs made from a stored binary, and pairs linked, since construction.
  int GetLoadedCount() const { return m_loaded; }
  int GetLinkedCount() const { return m_linkCount; }
  size_t GetPixelCount() const { return m_pixel.size(); }

private:
  CVertexShader* BuildVertex(uint32_t key, const std::string& code, const std::vector<int32_t>& layout);
  CPixelShader* BuildPixel(uint32_t key, const std::string& code);
  void NoteFailure(const char* stage, uint32_t key, const char* what);

  CGraphEngine& m_engine;
  const char* m_owner;
  std::unordered_map<uint32_t, common::CInterfacePtr<CVertexShader>> m_vertex;
  std::unordered_map<uint32_t, common::CInterfacePtr<CPixelShader>> m_pixel;
  std::unordered_set<uint64_t> m_linked;  // vertex key << 32 | pixel key
  CProgramStore* m_store = nullptr;
  int m_loaded = 0;
  int m_linkCount = 0;
};

}  // namespace graphengined3d11
