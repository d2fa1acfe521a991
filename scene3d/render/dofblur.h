// Depth of field: the scene colour is blurred (colour target, kernel 11,
// flags 0 and 1), then one quad mixes the sharp and the blurred colour by
// the Z map through the engine's depth-of-field set-up into the current
// target.
#pragma once

#include "scene3d/render/blurbuffer.h"
#include "scene3d/render/screenquad.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

class CDofBlur {
public:
  static constexpr int kKernel = 11;

  CDofBlur() = default;
  CDofBlur(const CDofBlur&) = delete;
  CDofBlur& operator=(const CDofBlur&) = delete;

  bool Create(int width, int height, IGraphEngine* engine);
  void Release();
  bool RestoreQuads();
  // `focus`, `range` and `strength` are the scene's three depth-of-field
  // values; the strength reaches the shader scaled by 0.001.
  bool Apply(ITexture* color, ITexture* zMap, IGraphEngine* engine, float firstDepth, float focus, float range,
             float strength);

  bool IsMade() const { return m_quad.IsMade(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  const CBlurBuffer& GetBlur() const { return m_blur; }

private:
  int m_width = 0;
  int m_height = 0;
  CBlurBuffer m_blur;
  CScreenQuad m_quad;
};

}  // namespace sealengine
