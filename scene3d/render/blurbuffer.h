// The two-pass separable blur of the off-screen passes: the source is drawn
// through the engine's blur set-up into target A in direction 1, then A into
// target B in direction 0.  The result is target B.
//
// Users and their set-ups: the shadow map (two-float format, kernel 5, flags
// 1 and 0), the depth-of-field blur (colour, kernel 11, flags 0 and 1), the
// occlusion buffer (colour, kernel 3, flags 0 and 1).
#pragma once

#include "scene3d/render/rendertarget.h"
#include "scene3d/render/screenquad.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

class CBlurBuffer {
public:
  static constexpr int kFirstDirection = 1;
  static constexpr int kSecondDirection = 0;

  CBlurBuffer() = default;
  CBlurBuffer(const CBlurBuffer&) = delete;
  CBlurBuffer& operator=(const CBlurBuffer&) = delete;

  // Both targets without depth and the quad over width x height.  A target
  // that cannot be made is reported (after the holder's own message); a
  // first target already made stays made until the next Create or Release.
  bool Create(int format, int width, int height, int kernel, IGraphEngine* engine, bool firstFlag, bool secondFlag);
  void Release();
  // Blurs the source (width x height) into target B; the first failing step
  // answers false.
  bool Apply(IGraphEngine* engine, ITexture* source, int width, int height);
  // Refills the quad after the engine re-created its buffers.
  bool RestoreQuad() { return m_quad.Restore(); }

  IRenderTexture* GetResult() const { return m_targetB.GetTexture(); }
  const CRenderTargetHolder& GetTargetA() const { return m_targetA; }
  const CRenderTargetHolder& GetTargetB() const { return m_targetB; }
  int GetKernel() const { return m_kernel; }
  bool IsMade() const { return m_quad.IsMade(); }

private:
  bool m_firstFlag = false;
  bool m_secondFlag = false;
  int m_kernel = 3;
  CRenderTargetHolder m_targetA;
  CRenderTargetHolder m_targetB;
  CScreenQuad m_quad;
};

}  // namespace sealengine
