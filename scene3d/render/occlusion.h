// Ambient occlusion: the Z map is turned into raw occlusion (one quad
// through the engine's occlusion set-up into a colour target: white, with
// the occlusion in alpha), blurred (kernel 3, flags 0 and 1), then
// composited over the picture: alpha blended in the occlusion colour, so
// each pixel moves toward that colour by how occluded it is, or in white
// by one minus alpha as a view of the visibility alone.
//
// The buffer is made for a size alone: where the picture stands is given to
// each composite, so a view that moves keeps its targets.
#pragma once

#include <cstdint>
#include <span>

#include "scene3d/render/blurbuffer.h"
#include "scene3d/render/rendertarget.h"
#include "scene3d/render/screenquad.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

struct SProjection;

class COcclusionBuffer {
public:
  static constexpr int kKernel = 3;
  // The occlusion settings hold the colour in floats 0-2 and the six
  // shader parameters from float 3 on.
  static constexpr size_t kFirstParameter = 3;
  static constexpr size_t kParameterCount = 6;
  static constexpr int kCompositeBlend = 1;
  static constexpr int kDebugCompositeBlend = 6;

  COcclusionBuffer() = default;
  COcclusionBuffer(const COcclusionBuffer&) = delete;
  COcclusionBuffer& operator=(const COcclusionBuffer&) = delete;

  bool Create(int width, int height, IGraphEngine* engine);
  void Release();
  bool RestoreQuads();
  // Raw occlusion of the Z map, then its blur.  Parameters the settings do
  // not have are 0.
  bool Draw(IGraphEngine* engine, ITexture* zMap, int zWidth, int zHeight, const SProjection& projection,
            std::span<const float> settings);
  // Over the picture whose top left corner is at (x, y) of the render
  // target in use.  `color` is 0x00RRGGBB; debug draws in white.
  bool Composite(IGraphEngine* engine, int x, int y, uint32_t color, bool debug);

  ITexture* GetResult() const;
  const CRenderTargetHolder& GetTarget() const { return m_target; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

private:
  int m_width = 0;
  int m_height = 0;
  CScreenQuad m_quad;
  CRenderTargetHolder m_target;
  CBlurBuffer m_blur;
};

}  // namespace sealengine
