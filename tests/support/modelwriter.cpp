/*
 * Writes a model's fields into a CFileImageMaker in the order the block stores them, switching
 * single fields on the format version. The second tag, the subtract flag and the speed-up flag
 * appear only from their own versions, and a run of filler bytes appears only up to the padding
 * version. A handful of small fields change width at the byte-fields version, handled by one
 * lambda. The two-argument overload passes the child list's size as the count; the three-argument
 * one lets a test write a count that disagrees with the children that follow.
 */
#include "tests/support/modelwriter.h"

#include "base/fileimage.h"
#include "parts/core/model.h"

namespace modelwriter {

using namespace partsengine;

Bytes WriteModelBlock(const CGUIModel& m, int32_t version) {
  return WriteModelBlock(m, version, static_cast<int32_t>(m.childNumbers.size()));
}

Bytes WriteModelBlock(const CGUIModel& m, int32_t version, int32_t childCount) {
  fileimage::CFileImageMaker w;
  // Fields that became bytes at the byte-fields version were int32 before.
  auto small = [&](uint8_t value) {
    // value is a uint8_t in both branches, so before the byte-fields version the int32 still only
    // carries 0 to 255.
    if (version >= kModelByteFieldsVersion)
      w.WriteU8(value);
    else
      w.WriteInt32(value);
  };
  w.WriteInt32(m.firstTag);
  if (version >= kModelSecondTagVersion)
    w.WriteInt32(m.secondTag);
  w.WriteBool(m.enabled);
  w.WriteBool(m.saveTarget);
  w.WriteBool(m.stateHold);
  w.WriteFloat(m.x);
  w.WriteFloat(m.y);
  w.WriteInt32(m.z);
  w.WriteInt32(m.originX);
  w.WriteInt32(m.originY);
  small(m.originMode);
  w.WriteBool(m.flipVertical);
  w.WriteBool(m.flipHorizontal);
  w.WriteBool(m.shown);
  w.WriteBool(m.shownInEditor);
  w.WriteBool(m.windowShowLink);
  w.WriteBool(m.windowEffectLink);
  w.WriteInt32(m.alpha);
  for (int32_t c : m.addColor)
    w.WriteInt32(c);
  if (version >= kModelSubtractVersion)
    w.WriteBool(m.subtractColor);
  for (int32_t c : m.multiplyColor)
    w.WriteInt32(c);
  small(m.drawFilter);
  w.WriteFloat(m.scaleX);
  w.WriteFloat(m.scaleY);
  w.WriteFloat(m.rotationX);
  w.WriteFloat(m.rotationY);
  w.WriteFloat(m.rotationZ);
  w.WriteInt32(m.displayArea.position.x);
  w.WriteInt32(m.displayArea.position.y);
  w.WriteInt32(m.displayArea.size.width);
  w.WriteInt32(m.displayArea.size.height);
  w.WriteBool(m.clipEnabled);
  w.WriteInt32(m.clipArea.position.x);
  w.WriteInt32(m.clipArea.position.y);
  w.WriteInt32(m.clipArea.size.width);
  w.WriteInt32(m.clipArea.size.height);
  for (int32_t margin : m.margins)
    w.WriteInt32(margin);
  w.WriteInt32(m.alphaClipperNumber);
  w.WriteInt32(m.onCursorShowLinkNumber);
  w.WriteInt32(m.scrollXLinkNumber);
  w.WriteInt32(m.scrollYLinkNumber);
  w.WriteInt32(m.scrollAlphaLinkNumber);
  w.WriteInt32(m.checkBoxShowLinkNumber);
  w.WriteInt32(m.textureFiltering);  // always an int32
  small(m.textureAddressing);
  w.WriteBool(m.mipmap);
  w.WriteInt32(m.parentNumber);
  // The count is written as given but every child number still follows, so a count of 5 over two
  // children leaves three int32 fewer than the count claims.
  w.WriteInt32(childCount);
  for (int32_t child : m.childNumbers)
    w.WriteInt32(child);
  w.WriteBool(m.clickAllowed);
  w.WriteBool(m.pointerPassesThrough);
  w.WriteBool(m.drag);
  // swipeMode goes out as a raw byte at every version, unlike the fields passed through small.
  w.WriteU8(m.swipeMode);
  w.WriteBool(m.gazePointUpdate);
  for (bool anchor : m.anchors)
    w.WriteBool(anchor);
  w.WriteBool(m.pixelHitTest);
  w.WriteBool(m.coordinatesAsRate);
  small(m.updateLock);
  w.WriteBool(m.wheelEnabled);
  for (const std::string& name : m.soundNames)
    w.WriteCString(name);
  // Up to and including kModelPaddingLastVersion, kModelPaddingBytes filler bytes of 0xEE sit
  // between the sound names and the comment; later versions go straight on to the comment.
  if (version <= kModelPaddingLastVersion) {
    for (int i = 0; i < kModelPaddingBytes; ++i)
      w.WriteU8(0xEE);
  }
  w.WriteCString(m.comment);
  w.WriteBool(m.textureSuspend);
  if (version >= kModelSpeedUpVersion)
    w.WriteBool(m.speedUpEnabled);
  return w.GetBytes();
}

}  // namespace modelwriter
