/*
 * Runs the load job of an asynchronous CG placeholder and forwards each surface query to the
 * stored surface, fetching the inner pointer into a local once per call and answering 0, null or
 * false while it is empty.
 */
#include "media/cg/threadsurface.h"

#include "media/cg/cgmanager.h"

namespace cgmanager {

bool CThreadSurface::LoadInto() {
  if (!m_manager)
    return false;
  // The load runs on the calling worker thread; on failure nothing is stored, so the placeholder
  // keeps its empty answers.
  common::CInterfacePtr<ISurface> loaded = m_manager->LoadCG(m_name);
  if (loaded.IsNull())
    return false;
  SetInner(std::move(loaded));
  return true;
}

uint8_t* CPendingSurface::GetPixelAddress(int32_t x, int32_t y) {
  // Coordinates are passed on unchecked; an empty placeholder answers null for any x and y.
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetPixelAddress(x, y) : nullptr;
}

uint8_t* CPendingSurface::GetAuxPixelAddress(int32_t x, int32_t y) {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetAuxPixelAddress(x, y) : nullptr;
}

int32_t CPendingSurface::GetWidth() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetWidth() : 0;
}

int32_t CPendingSurface::GetHeight() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetHeight() : 0;
}

int32_t CPendingSurface::GetBitsPerPixel() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetBitsPerPixel() : 0;
}

int32_t CPendingSurface::GetPitch() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetPitch() : 0;
}

int32_t CPendingSurface::GetAuxPitch() {
  ISurface* inner = m_inner.Get();
  return inner ? inner->GetAuxPitch() : 0;
}

bool CPendingSurface::HasColour() {
  ISurface* inner = m_inner.Get();
  return inner && inner->HasColour();
}

bool CPendingSurface::HasAlpha() {
  ISurface* inner = m_inner.Get();
  return inner && inner->HasAlpha();
}

}  // namespace cgmanager
