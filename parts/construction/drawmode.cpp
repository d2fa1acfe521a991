/*
 * Draws through a transparent scratch surface of the target's size, then copies back only the
 * drawn box, by the target's blend or alpha blend, at the same position on both surfaces.
 */
#include "parts/construction/drawmode.h"

#include "parts/surface/shapetarget.h"

namespace partsengine {

bool DrawBlended(IShapeTarget& target, bool alphaBlend, const std::function<bool(IShapeTarget&)>& draw) {
  const std::unique_ptr<CSurfaceShapeTarget> temporary =
      CSurfaceShapeTarget::CreateTransparent(target.GetWidth(), target.GetHeight());
  if (!temporary->HasTexture() || !draw(*temporary))
    return false;
  // An empty box means nothing was drawn; that is a failure, and no blend happens.
  const common::CRect box = temporary->GetDrawnBounds();
  if (box.size.width <= 0 || box.size.height <= 0)
    return false;
  ISurface* source = temporary->GetSurface();
  const int32_t x = box.position.x;
  const int32_t y = box.position.y;
  if (alphaBlend)
    target.AlphaBlendSurface(x, y, source, x, y, box.size.width, box.size.height);
  else
    target.BlendSurface(x, y, source, x, y, box.size.width, box.size.height);
  return true;
}

}  // namespace partsengine
