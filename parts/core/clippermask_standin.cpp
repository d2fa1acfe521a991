// STAND-IN until the parts component lands: no parts offers a mask sprite,
// so a parts clipped by another draws unmasked.  The component's owner
// deletes this file and defines GetAlphaClipperMaskSprite with the views'
// mask sprites.
#include "parts/core/drawstate.h"

namespace partsengine {

std::shared_ptr<chipmunk::CSprite> GetAlphaClipperMaskSprite(const CGUIComponent&) { return nullptr; }

}  // namespace partsengine
