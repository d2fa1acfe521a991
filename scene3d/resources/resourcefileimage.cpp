/*
 * Keeps one file's bytes in whichever holder the read step fills. Each load clears both holders
 * first, so a failed step leaves the image not loaded, and the getters prefer the memory over the
 * vector.
 */
#include "scene3d/resources/resourcefileimage.h"

namespace sealengine {

bool CResourceFileImage::LoadBytes(const std::function<bool(std::vector<uint8_t>&)>& read) {
  Clear();
  return read(m_bytes);
}

bool CResourceFileImage::LoadMemory(const std::function<bool(common::CInterfacePtr<IMemory>&)>& read) {
  Clear();
  common::CInterfacePtr<IMemory> memory;
  if (!read(memory))
    return false;
  m_memory = std::move(memory);
  return true;
}

const uint8_t* CResourceFileImage::GetData() const {
  if (m_memory)
    return m_memory->GetData();
  // An empty vector gives null rather than its data pointer.
  return m_bytes.empty() ? nullptr : m_bytes.data();
}

size_t CResourceFileImage::GetSize() const {
  if (m_memory)
    return static_cast<size_t>(m_memory->GetSize());
  return m_bytes.size();
}

bool CResourceFileImage::IsLoaded() const { return m_memory.IsNotNull() || !m_bytes.empty(); }

void CResourceFileImage::Clear() {
  m_bytes = {};
  m_memory.Release();
}

}  // namespace sealengine
