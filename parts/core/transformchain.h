// One level of a placement, the one record of it the parts tree has: the
// graphic keys of a flat animation and the parts that show one are both
// listed as such levels (CGUIComponent::CollectTransformChain for the
// parts), and the link to the parts that shows an animation.
//
// A transform chain lists levels from the innermost outwards: the graphic
// keys of a layer's current frame (last key first), then those of the layer
// that shows its timeline, and so on up to the root timeline, then the
// levels of the parts that shows the flat.  Whoever composes a chain
// reverses it first, so the outermost level is folded in first.
#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {

struct SFlatTransformEntry {
  uint8_t ReverseX = 0;
  uint8_t ReverseY = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  float X = 0.0f;
  float Y = 0.0f;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float RotateX = 0.0f;  // degrees
  float RotateY = 0.0f;
  float RotateZ = 0.0f;
};

using FlatTransformChain = std::vector<SFlatTransformEntry>;

// The parts that shows a flat animation: it appends its own placement and
// its parents' (innermost first) to a chain.  The flat sprite serves it from
// its parts component; an animation shown by nothing has no such levels.
class IFlatPartsLink {
public:
  virtual void CollectTransformChain(FlatTransformChain& chain) const = 0;

protected:
  ~IFlatPartsLink() = default;
};

}  // namespace partsengine
