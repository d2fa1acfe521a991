/*
 * Holds one render texture from the graphics engine together with the size, sample count and depth
 * flag it was made with. Create releases the old target first, so any failure leaves the holder
 * empty, and it records the values only after the texture is made. Begin, BindTexture and
 * UnbindTexture fail without a texture, while End succeeds, so ending after a failed Create
 * reports no error.
 */
#include "scene3d/render/rendertarget.h"

#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "scene3d/common/errorqueue.h"

namespace sealengine {

bool CRenderTargetHolder::Create(int width, int height, int format, int samples, bool depth, IGraphEngine* engine) {
  Release();
  if (engine == nullptr)
    return false;
  common::CInterfacePtr<IRenderTexture> texture(engine->CreateRenderTexture(), common::AdoptRef);
  if (texture.IsNull())
    return false;
  // Stored before the texture's own Create so that a failure can drop it through the holder.
  m_texture = texture;
  if (!texture->Create(width, height, 1, format, samples, depth)) {
    m_texture.Release();
    return ReportError(SJIS("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります"));
  }
  m_width = width;
  m_height = height;
  m_samples = samples;
  m_depth = depth ? 1 : 0;
  m_made = 1;
  return true;
}

void CRenderTargetHolder::Release() {
  m_texture.Release();
  // Every recorded value returns to 0, so IsMade and HasDepth read false afterwards.
  m_width = m_height = m_depth = m_samples = m_made = 0;
}

bool CRenderTargetHolder::Begin() {
  IRenderTexture* texture = GetTexture();
  return texture != nullptr && texture->Begin();
}

bool CRenderTargetHolder::End() {
  IRenderTexture* texture = GetTexture();
  return texture == nullptr || texture->End();
}

bool CRenderTargetHolder::BindTexture() {
  IRenderTexture* texture = GetTexture();
  return texture != nullptr && texture->Bind(0, kTargetFilterLinear, 0, true);
}

bool CRenderTargetHolder::UnbindTexture() {
  IRenderTexture* texture = GetTexture();
  return texture != nullptr && texture->Unbind(0);
}

}  // namespace sealengine
