/*
 * Sets up and draws the renderer's full-screen passes. BeginFullScreenPass turns off the depth
 * state and may set a blend. Sprite passes add a point-sampled texture and the sprite set-up.
 * DrawFullScreenInto draws one quad into a target after the caller's shader set-up.
 */
#include "scene3d/render/fullscreenpass.h"

#include "interfaces/igraphengine.h"
#include "interfaces/itexture.h"
#include "scene3d/render/rendertarget.h"
#include "scene3d/render/screenquad.h"

namespace sealengine {

bool BeginFullScreenPass(IGraphEngine* engine, const SFullScreenPassState& state) {
  if (engine == nullptr || !engine->SetZTest(false) || !engine->SetZWrite(false))
    return false;
  // A state without a blend mode succeeds here and keeps the blend already in force.
  return !state.blendMode || engine->SetBlendMode(*state.blendMode);
}

bool BeginFullScreenSprite(IGraphEngine* engine, ITexture* texture, const SFullScreenSprite& sprite) {
  return texture != nullptr && BeginFullScreenPass(engine, kSpritePassState) &&
         texture->Bind(0, kTargetFilterPoint, 0, true) &&
         engine->SetupTransformedSpriteDraw(true, false, sprite.sourceAlpha, false, false, sprite.tint);
}

bool DrawFullScreenInto(IGraphEngine* engine, CRenderTargetHolder& target, ITexture* input, int filter,
                        CScreenQuad& quad) {
  // The input is bound only after the target begins, and the shader use ends after the target
  // ends.
  return engine != nullptr && input != nullptr && target.Begin() && input->Bind(0, filter, 0, true) && quad.Draw() &&
         target.End() && engine->EndShaderUse();
}

}  // namespace sealengine
