// cgmanager::CThreadSurface: the placeholder an asynchronous CG request
// hands out at once.  The loader thread loads the CG and stores the result
// as the inner surface; until then every surface call answers 0, null or
// false, and afterwards it forwards to the inner surface.
//
// The inner pointer is written once, by the loader thread, after the surface
// is complete, and never replaced: a reader sees nothing or the finished
// picture.  The manager pointer is used only inside the loader job, which
// the manager's reset stops before the manager goes, so a placeholder may
// outlive its manager.
#pragma once

#include <string>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"

namespace cgmanager {

class CCGManager;

class CThreadSurface final : public common::SuicideRefCounter<ISurface> {
public:
  CThreadSurface(CCGManager* manager, std::string name) : m_manager(manager), m_name(std::move(name)) {}

  // The loader job: loads the CG through the manager's whole lookup and
  // stores it; false (and still empty) when it is not found.
  bool LoadInto();
  bool IsLoaded() const { return m_inner.IsNotNull(); }
  // The loaded surface itself (borrowed); null until loaded.
  ISurface* GetInner() const { return m_inner.Get(); }

  uint8_t* GetPixelAddress(int32_t x, int32_t y) override;
  uint8_t* GetAuxPixelAddress(int32_t x, int32_t y) override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetBitsPerPixel() override;
  int32_t GetPitch() override;
  int32_t GetAuxPitch() override;
  bool HasColour() override;
  bool HasAlpha() override;

private:
  CCGManager* const m_manager;
  const std::string m_name;
  common::CInterfacePtr<ISurface> m_inner;
};

}  // namespace cgmanager
