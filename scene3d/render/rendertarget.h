// The renderer's off-screen targets: a holder for one render texture of the
// graphics engine, and the target-format codes it is made with.
//
// Main thread only; the texture pointer is replaced and read under the
// smart pointer's own lock.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/irendertexture.h"

class IGraphEngine;

namespace sealengine {

// Render-target format codes: 8-bit colour, four 16-bit floats (the Z map),
// two 16-bit floats (the shadow map's depth moments).
inline constexpr int kTargetFormatColor = 1;
inline constexpr int kTargetFormatZMap = 2;
inline constexpr int kTargetFormatShadow = 3;

// Samplers the off-screen passes bind with: point or linear filtering,
// clamped addressing.
inline constexpr int kTargetFilterPoint = 0;
inline constexpr int kTargetFilterLinear = 1;

class CRenderTargetHolder {
public:
  CRenderTargetHolder() = default;
  ~CRenderTargetHolder() { Release(); }
  CRenderTargetHolder(const CRenderTargetHolder&) = delete;
  CRenderTargetHolder& operator=(const CRenderTargetHolder&) = delete;

  // Replaces the held target with a new one of one mip level.  No render
  // texture object from the engine: false silently; the object cannot be
  // made: the user is told the video card may not support it.
  bool Create(int width, int height, int format, int samples, bool depth, IGraphEngine* engine);
  void Release();

  // False without a target.
  bool Begin();
  // Ends (and resolves) the target; true without one.
  bool End();
  // Binds the texture to stage 0, linear and clamped; false without one.
  bool BindTexture();
  // Clears stage 0 through the target; false without one.
  bool UnbindTexture();

  // The held render texture, possibly null (no reference added).
  IRenderTexture* GetTexture() const { return m_texture.Get(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetSamples() const { return m_samples; }
  bool HasDepth() const { return m_depth != 0; }
  bool IsMade() const { return m_made != 0; }

private:
  common::CInterfacePtr<IRenderTexture> m_texture;
  int m_width = 0;
  int m_height = 0;
  int m_depth = 0;
  int m_samples = 0;
  int m_made = 0;
};

}  // namespace sealengine
