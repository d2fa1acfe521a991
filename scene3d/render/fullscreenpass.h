// The device state of the renderer's full-screen passes, stated once.  Each
// pass draws a screen quad (screenquad.h) with the depth test and depth
// writes off.  The shader passes (the separable blur, the raw occlusion,
// the depth-of-field mix) then switch blending to opaque before their
// engine set-up; the sprite passes (the occlusion composite, the
// shadow map's debug sprite) bind their texture point-sampled at stage 0,
// go through the engine's transformed-sprite set-up and set (or keep) the
// blend themselves.
#pragma once

#include <cstdint>
#include <optional>

class IGraphEngine;
class ITexture;

namespace sealengine {

class CRenderTargetHolder;
class CScreenQuad;

// The engine's blend mode 0: the pass overwrites what is there.
inline constexpr int kFullScreenOpaqueBlend = 0;

struct SFullScreenPassState {
  // The blend mode set as the pass begins; none for a pass that sets its
  // own when it draws (or keeps the one in force).
  std::optional<int> blendMode;
};

inline constexpr SFullScreenPassState kShaderPassState{kFullScreenOpaqueBlend};
inline constexpr SFullScreenPassState kSpritePassState{};

// How a sprite pass draws its texture.
struct SFullScreenSprite {
  // ARGB the texture is multiplied by.
  uint32_t tint = 0xFFFFFFFFu;
  // The texture's own alpha goes through to the blend.
  bool sourceAlpha = false;
};

// Depth test off, depth writes off, then the state's blend mode; false
// without an engine or at the first failing call.
bool BeginFullScreenPass(IGraphEngine* engine, const SFullScreenPassState& state);
// A sprite pass's start: the pass state, the texture at stage 0 (point,
// clamped) and the engine's transformed-sprite set-up.
bool BeginFullScreenSprite(IGraphEngine* engine, ITexture* texture, const SFullScreenSprite& sprite);
// One quad into a target after the engine's shader set-up: begins the
// target, binds the input at stage 0 (clamped, with the filter), draws,
// ends the target and the shader use; false at the first failing step.
bool DrawFullScreenInto(IGraphEngine* engine, CRenderTargetHolder& target, ITexture* input, int filter,
                        CScreenQuad& quad);

}  // namespace sealengine
