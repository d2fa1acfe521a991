// The graphics engine as the main view drives it: the least a frame needs.
// The engine owns its device, its draw plug-ins, the scaling render target
// and the blit quad; the view decides when each step happens and with what
// sizes.  Every operation that can fail answers false.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interface.h"
#include "base/interfaceid.h"

// One corner of the quad that copies the scaled picture to the window:
// transformed vertices in client pixels.
struct SBlitVertex {
  float x = 0;
  float y = 0;
  float z = 0.5f;
  float rhw = 1.0f;
  uint32_t color = 0xFFFFFFFF;
  float u = 0;
  float v = 0;
};

class IGraphEngine : public IInterface {
public:
  // ---- device --------------------------------------------------------------
  virtual bool HasDevice() = 0;
  // Creates the device when there is none yet.
  virtual bool InitDevice() = 0;
  // The device was lost and its objects must be released and restored.
  virtual bool NeedsRestore() = 0;
  virtual bool ReleaseDeviceObjects() = 0;
  virtual bool RestoreDeviceObjects() = 0;
  virtual void SetRenderSize(int width, int height) = 0;
  virtual void SetClientSize(int width, int height) = 0;

  // ---- draw plug-ins -------------------------------------------------------
  virtual bool AnyPluginActive() = 0;
  virtual bool PreparePlugins() = 0;
  virtual bool DrawPlugins() = 0;
  virtual void DetachAllPlugins() = 0;

  // ---- frame ---------------------------------------------------------------
  virtual void ResetTextureStages() = 0;
  virtual void UnbindTextureStages() = 0;
  virtual bool Clear(uint32_t argb) = 0;
  virtual bool BeginFrame() = 0;
  virtual bool Present() = 0;

  // ---- scaled frames -------------------------------------------------------
  // The render target the picture is drawn into before scaling (32-bit RGBA,
  // power-of-two sides) and its viewport (0, 0, width, height, depth 0..1).
  virtual bool CreateScaleTarget(int textureWidth, int textureHeight, int viewportWidth, int viewportHeight) = 0;
  virtual void ReleaseScaleTarget() = 0;
  // Makes the scale target current with its viewport / restores the back
  // buffer and its viewport.
  virtual bool BeginScaleTarget() = 0;
  virtual void EndScaleTarget() = 0;
  // The blit quad: four vertices top-left, top-right, bottom-left,
  // bottom-right.
  virtual bool SetBlitQuad(const SBlitVertex* vertices) = 0;
  virtual void ReleaseBlitQuad() = 0;
  // The filtered scaling pass; false when the engine has none or it cannot
  // begin.
  virtual bool BeginFilteredScale(int clientWidth, int clientHeight, int textureWidth, int textureHeight) = 0;
  virtual bool EndFilteredScale() = 0;
  // The plain pass: the transformed-sprite shader with white colour.
  virtual bool UseSpriteShader() = 0;
  // Depth test, depth write and rasterizer flags off for the blit.
  virtual void DisableDepthAndRaster() = 0;
  // Binds the scale target to stage 0 (point sampling when asked) and draws
  // the blit quad.
  virtual bool DrawBlitQuad(bool pointSampling) = 0;

  // ---- read-back -------------------------------------------------------------
  // Renders the current frame at width by height into rgba: 4 bytes a pixel
  // (red, green, blue, alpha), row 0 on top, rows packed.  False when
  // nothing can be rendered (rgba is then empty).
  virtual bool RenderToImage(int width, int height, std::vector<uint8_t>& rgba) = 0;
};

TAZRE_INTERFACE_ID(IGraphEngine, "{0C03E68B-24CE-459D-96F1-EE307D3B9DFF}");
