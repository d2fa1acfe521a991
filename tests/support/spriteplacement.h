// Sprite records placed by view pixels, for the sprite engine's tests and
// benchmark.
#pragma once

#include "base/types.h"
#include "graphics/sprites/sprite.h"

namespace testsupport {

// Places the sprite as an upright quad covering view pixels [left, left +
// width) x [top, top + height) of a view of viewWidth x viewHeight, showing
// the texel rectangle (u, v, texelWidth, texelHeight) of its surface.
inline void PlaceSprite(chipmunk::CSprite& sprite, float left, float top, float width, float height, int viewWidth,
                        int viewHeight, float u, float v, float texelWidth, float texelHeight) {
  const float xs[4] = {left, left + width, left, left + width};
  const float ys[4] = {top, top, top + height, top + height};
  float corners[16];
  for (int i = 0; i < 4; ++i) {
    corners[i * 4] = 2.0f * xs[i] / static_cast<float>(viewWidth);
    corners[i * 4 + 1] = -2.0f * ys[i] / static_cast<float>(viewHeight);
    corners[i * 4 + 2] = 0.0f;
    corners[i * 4 + 3] = 1.0f;
  }
  const float texels[8] = {u, v, u + texelWidth, v, u, v + texelHeight, u + texelWidth, v + texelHeight};
  sprite.SetTransform(corners, corners, texels, common::CSize(viewWidth, viewHeight));
}

}  // namespace testsupport
