// Shared pieces of the text sprite tests: glyph boxes in place of the text
// surfaces (tests/support/glyphboxes.h), the pixel engine and surface
// factory the pages are made with, a 640 x 480 screen, and readers of where
// a holder's record was placed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "interfaces/textsurface.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/sprites/textline.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/partstest.h"
#include "tests/support/glyphboxes.h"

namespace texttest {

using partstest::ToSJIS;

// Gothic at a size, white, no weight or edge.
inline textsurface::CTextSurfaceProperty Look(int32_t size) {
  textsurface::CTextSurfaceProperty look;
  look.fontSize = size;
  return look;
}

inline partsengine::CTextDecoration Decoration(int32_t size, int32_t charSpacing = 0, int32_t lineSpacing = 0) {
  partsengine::CTextDecoration decoration;
  decoration.property = Look(size);
  decoration.charSpacing = charSpacing;
  decoration.lineSpacing = lineSpacing;
  return decoration;
}

// The screen box of a holder's drawn quad: left, top, right, bottom.
struct SBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
};

inline SBox ScreenBox(const partsengine::CSpriteSurface& holder) {
  const chipmunk::CSprite* s = holder.GetSprite().get();
  SBox b;
  if (s == nullptr)
    return b;
  b = SBox{s->screenCorners[0][0], s->screenCorners[0][1], s->screenCorners[0][0], s->screenCorners[0][1]};
  for (int i = 1; i < 4; ++i) {
    b.left = std::min(b.left, s->screenCorners[i][0]);
    b.right = std::max(b.right, s->screenCorners[i][0]);
    b.top = std::min(b.top, s->screenCorners[i][1]);
    b.bottom = std::max(b.bottom, s->screenCorners[i][1]);
  }
  // Placement carries float noise of the camera: whole pixels are meant.
  auto snap = [](float v) { return std::round(v * 64.0f) / 64.0f + 0.0f; };
  return SBox{snap(b.left), snap(b.top), snap(b.right), snap(b.bottom)};
}

inline std::string BoxText(const SBox& b) {
  auto f = [](float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
      s.pop_back();
    return s;
  };
  return "(" + f(b.left) + ", " + f(b.top) + ")-(" + f(b.right) + ", " + f(b.bottom) + ")";
}

// The alpha a holder's record was given.
inline int32_t AlphaOf(const partsengine::CSpriteSurface& holder) {
  return holder.HasSprite() ? holder.GetSprite()->alpha : -1;
}

// A parts' drawing state on the 640 x 480 screen at (x, y), origin mode 1.
inline partsengine::SPartsDrawState StateAt(float x, float y, int32_t originMode = 1) {
  partsengine::SPartsDrawState state;
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  state.transform.halfScreenWidth = projection.halfWidth;
  state.transform.halfScreenHeight = projection.halfHeight;
  state.transform.Compose(x, y, projection, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0, false, false);
  state.originMode = originMode;
  return state;
}

class TextTest : public testing::Test {
protected:
  static constexpr int32_t kScreenWidth = 640;
  static constexpr int32_t kScreenHeight = 480;

  void SetUp() override {
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    partsengine::CreateGlobalProjection(kScreenWidth, kScreenHeight);
  }
  void TearDown() override {
    // Pages kept for later layouts hold this test's boxes.
    partsengine::ReleaseKeptGlyphPages();
    partsengine::DestroyGlobalProjection();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes{boxes};
};

}  // namespace texttest
