// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
#include "system/hostapi/filemapping.h"

#include "platform/sharedmemory.h"

namespace win32only {

// The block object is made once and reused by every Create and Open, so m_block is never null.
CFileMapping::CFileMapping() : m_block(std::make_unique<platform::CSharedMemory>()) {}

CFileMapping::~CFileMapping() { Close(); }

bool CFileMapping::Create(const std::string& name, uint32_t size) {
  // Closing first means a failure leaves the view, size and name cleared.
  Close();
  if (!m_block->Create(name, size))
    return false;
  m_view = m_block->GetView();
  m_size = size;
  m_name = name;
  return true;
}

bool CFileMapping::Open(const std::string& name) {
  Close();
  if (!m_block->Open(name))
    return false;
  m_view = m_block->GetView();
  m_size = m_block->GetSize();
  m_name = name;
  return true;
}

// Size and name stay, so the block can still be identified after unmapping.
void CFileMapping::Unmap() {
  m_block->Unmap();
  m_view = nullptr;
}

void CFileMapping::Close() {
  m_block->Close();
  m_view = nullptr;
  m_size = 0;
  m_name.clear();
}

}  // namespace win32only
