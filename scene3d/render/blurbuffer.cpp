/*
 * Runs a two-pass blur through two same-sized render targets and one screen quad. Create makes
 * them and keeps the flags and kernel for the engine's blur set-up. Apply draws the source into
 * target A and then A into target B, each after its own set-up, so Create must succeed first.
 */
#include "scene3d/render/blurbuffer.h"

#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "interfaces/itexture.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/fullscreenpass.h"

namespace sealengine {

bool CBlurBuffer::Create(int format, int width, int height, int kernel, IGraphEngine* engine, bool firstFlag,
                         bool secondFlag) {
  // Earlier targets are dropped first, so Create can be called again on a buffer that is already
  // made.
  Release();
  if (!m_targetA.Create(width, height, format, 0, false, engine) ||
      !m_targetB.Create(width, height, format, 0, false, engine))
    return ReportError(SJIS("CBlurBuffer::Create()\nレンダーターゲットテクスチャの作成に失敗しました\n"
                            "ビデオカードがこのテクスチャフォーマットに対応していない可能性があります"));
  if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)))
    return false;
  // The flags and kernel are stored only after both targets and the quad are made.
  m_firstFlag = firstFlag;
  m_secondFlag = secondFlag;
  m_kernel = kernel;
  return true;
}

void CBlurBuffer::Release() {
  m_quad.Release();
  m_targetB.Release();
  m_targetA.Release();
}

bool CBlurBuffer::Apply(IGraphEngine* engine, ITexture* source, int width, int height) {
  if (engine == nullptr || source == nullptr)
    return false;
  if (!BeginFullScreenPass(engine, kShaderPassState) ||
      !engine->SetupShadeOff(m_firstFlag, m_secondFlag, m_kernel, kFirstDirection != 0, width, height) ||
      !DrawFullScreenInto(engine, m_targetA, source, kTargetFilterLinear, m_quad))
    return false;
  // This set-up differs from the first only in its direction flag.
  if (!engine->SetupShadeOff(m_firstFlag, m_secondFlag, m_kernel, kSecondDirection != 0, width, height))
    return false;
  // A is bound as the input while B is drawn, and it is unbound only after B ends.
  return m_targetA.BindTexture() && m_targetB.Begin() && m_quad.Draw() && m_targetB.End() &&
         m_targetA.UnbindTexture() && engine->EndShaderUse();
}

}  // namespace sealengine
