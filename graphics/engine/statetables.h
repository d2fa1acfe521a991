// The blend-state and sampler tables: every blend state (7 modes, colour
// writes off and on) and every sampler (5 filter kinds, wrapping and
// clamped) the engine can use, made once per device.  Applying one is a
// lookup, and nothing is sent when it is already in force.
#pragma once

#include "base/interfaceptr.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

namespace gfx = platform::gfx;

class CBlendStateTable {
public:
  bool Create(gfx::CDevice* device);
  void Release();
  // Mode 0-6 with colour writes on or off.  Mode 0 with writes on is the
  // context's default state (no state object).
  bool Apply(int mode, bool colorWrite, gfx::CContext* context);
  // The state in force is no longer known: the next Apply sends.
  void Forget() { m_currentKnown = false; }

private:
  common::CInterfacePtr<gfx::CBlendState> m_off[7];
  common::CInterfacePtr<gfx::CBlendState> m_on[7];
  gfx::CBlendState* m_current = nullptr;
  bool m_currentKnown = false;
};

class CSamplerTable {
public:
  bool Create(gfx::CDevice* device);
  void Release();
  void ForgetStages();
  // Stage 0-7; filter kind 0 point, 1 linear, 2-4 anisotropic 4, 8, 16.
  bool Bind(int stage, int filter, int unused, bool clamp, gfx::CContext* context);

private:
  common::CInterfacePtr<gfx::CSamplerState> m_wrap[5];
  common::CInterfacePtr<gfx::CSamplerState> m_clamp[5];
  gfx::CSamplerState* m_stages[8] = {};  // null: not known
};

}  // namespace graphengined3d11
