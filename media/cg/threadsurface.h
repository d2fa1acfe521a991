// Surfaces that are handed out at once and filled in later by a worker.
//
// CPendingSurface answers every surface call with 0, null or false until a
// worker stores the finished surface (SetInner), and forwards to it from
// then on.  The inner pointer is written once, after the surface is
// complete, and never replaced: a reader sees nothing or the finished
// picture.
//
// cgmanager::CThreadSurface is the placeholder of an asynchronous CG
// request: the loader thread loads the CG and stores it.  The manager
// pointer is used only inside the loader job, which the manager's reset
// stops before the manager goes, so a placeholder may outlive its manager.
#pragma once

#include <string>
#include <utility>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"

namespace cgmanager {

class CCGManager;

class CPendingSurface : public common::SuicideRefCounter<ISurface> {
public:
  bool IsLoaded() const { return m_inner.IsNotNull(); }
  // The finished surface itself (borrowed); null until stored.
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

protected:
  // Stores the finished surface; called once, by the worker.
  void SetInner(common::CInterfacePtr<ISurface> inner) { m_inner = std::move(inner); }

private:
  common::CInterfacePtr<ISurface> m_inner;
};

class CThreadSurface final : public CPendingSurface {
public:
  CThreadSurface(CCGManager* manager, std::string name) : m_manager(manager), m_name(std::move(name)) {}

  // The loader job: loads the CG through the manager's whole lookup and
  // stores it; false (and still empty) when it is not found.
  bool LoadInto();

private:
  CCGManager* const m_manager;
  const std::string m_name;
};

}  // namespace cgmanager
