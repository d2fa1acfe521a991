// The software drawing operations of the sprite surface holder.  Rectangle
// and surface operations share one path: no record fails; the rectangle is
// normalised and clipped to GetWidth x GetHeight (ClipRect); an empty result
// fails; the colours are clamped; the pixel engine draws on the writable
// texture.  Without a pixel engine they report success and change nothing.
#include <algorithm>

#include "graphics/sprites/sprite.h"
#include "parts/sprites/spritesurface.h"

namespace partsengine {

namespace {

int32_t Clamp255(int32_t value) { return std::clamp(value, 0, 255); }

// The edges of a rectangle whose width or height may be negative.
struct SEdges {
  int64_t left;
  int64_t top;
  int64_t right;
  int64_t bottom;
};

SEdges EdgesOf(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t x1 = int64_t{x} + width;
  const int64_t y1 = int64_t{y} + height;
  return SEdges{std::min<int64_t>(x, x1), std::min<int64_t>(y, y1), std::max<int64_t>(x, x1),
                std::max<int64_t>(y, y1)};
}

}  // namespace

void CSpriteSurface::ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  if (!m_sprite)
    return;
  const int64_t w = GetWidth();
  const int64_t h = GetHeight();
  const SEdges e = EdgesOf(x, y, width, height);
  const int64_t left = std::min(w, std::max<int64_t>(0, e.left));
  const int64_t top = std::min(h, std::max<int64_t>(0, e.top));
  // A canvas smaller than 0 (a damaged CG description) leaves an empty
  // rectangle rather than a negative one.
  x = static_cast<int32_t>(left);
  y = static_cast<int32_t>(top);
  width = static_cast<int32_t>(std::max<int64_t>(0, std::min(w, std::max<int64_t>(0, e.right)) - left));
  height = static_cast<int32_t>(std::max<int64_t>(0, std::min(h, std::max<int64_t>(0, e.bottom)) - top));
}

bool CSpriteSurface::IsRectEmpty(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (!m_sprite)
    return true;
  const SEdges e = EdgesOf(x, y, width, height);
  return e.left < 0 || e.top < 0 || e.right > GetWidth() || e.bottom > GetHeight() || e.left == e.right ||
         e.top == e.bottom;
}

bool CSpriteSurface::PrepareRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  if (!m_sprite)
    return false;
  ClipRect(x, y, width, height);
  return !IsRectEmpty(x, y, width, height);
}

bool CSpriteSurface::FillRectWithAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get())
    graph->FillPixels(texture.Get(), x, y, width, height, Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
  return true;
}

bool CSpriteSurface::CopySurface(int32_t x, int32_t y, ISurface* source, int32_t, int32_t, int32_t width,
                                 int32_t height) {
  if (!PrepareRect(x, y, width, height) || source == nullptr)
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get())
    graph->CopyPixels(texture.Get(), x, y, source, 0, 0, width, height);
  return true;
}

}  // namespace partsengine
