#include "media/cg/threadsurface.h"

#include "media/cg/cgmanager.h"

namespace cgmanager {

bool CThreadSurface::LoadInto() {
  if (!m_manager)
    return false;
  common::CInterfacePtr<ISurface> loaded = m_manager->LoadCG(m_name);
  if (loaded.IsNull())
    return false;
  m_inner = std::move(loaded);
  return true;
}

uint8_t* CThreadSurface::GetPixelAddress(int32_t x, int32_t y) {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetPixelAddress(x, y) : nullptr;
}

uint8_t* CThreadSurface::GetAuxPixelAddress(int32_t x, int32_t y) {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetAuxPixelAddress(x, y) : nullptr;
}

int32_t CThreadSurface::GetWidth() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetWidth() : 0;
}

int32_t CThreadSurface::GetHeight() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetHeight() : 0;
}

int32_t CThreadSurface::GetBitsPerPixel() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetBitsPerPixel() : 0;
}

int32_t CThreadSurface::GetPitch() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetPitch() : 0;
}

int32_t CThreadSurface::GetAuxPitch() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetAuxPitch() : 0;
}

bool CThreadSurface::HasColour() {
  ISurface* inner = m_inner.Get();
  return inner && inner->HasColour();
}

bool CThreadSurface::HasAlpha() {
  ISurface* inner = m_inner.Get();
  return inner && inner->HasAlpha();
}

}  // namespace cgmanager
