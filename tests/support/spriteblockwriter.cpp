/*
 * Writes each sprite kind's save block as a flat byte sequence through CFileImageMaker, one
 * function per kind, in the field order the kind's reader takes. Version-gated fields are int32
 * below kSpriteByteFieldsVersion and a single byte from that version on. The highlight and clipper
 * counts can be given apart from the elements, so a block can lie about its length.
 */
#include "tests/support/spriteblockwriter.h"

#include "base/fileimage.h"
#include "parts/core/sprite.h"

namespace spriteblockwriter {

Bytes WriteCGSpriteBlock(const std::string& name, int32_t transform, const int32_t area[4], int32_t version) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  // Below the gate the transform takes four bytes; at or above it, one.
  if (version < partsengine::kSpriteByteFieldsVersion)
    w.WriteInt32(transform);
  else
    w.WriteU8(transform);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes WriteRectangleDetectionBlock(uint8_t mode, const float corners[8], const int32_t area[4]) {
  fileimage::CFileImageMaker w;
  w.WriteU8(mode);
  // The eight corner floats come in x, y pairs between the mode byte and the area.
  for (int i = 0; i < 8; ++i)
    w.WriteFloat(corners[i]);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

namespace {

void PutDecoration(fileimage::CFileImageMaker& w, const STextDecorationFields& d) {
  w.WriteInt32(d.type);
  w.WriteInt32(d.size);
  // The colour is written from index 2 down, so rgb {255, 0, 0} is written as 0, 0, 255.
  for (int i = 2; i >= 0; --i)
    w.WriteInt32(d.rgb[i]);
  w.WriteFloat(d.weight);
  w.WriteFloat(d.edge);
  for (int i = 2; i >= 0; --i)
    w.WriteInt32(d.edgeRgb[i]);
  w.WriteInt32(d.charSpacing);
  w.WriteInt32(d.lineSpacing);
}

}  // namespace

Bytes WriteTextDecoration(const STextDecorationFields& decoration) {
  fileimage::CFileImageMaker w;
  PutDecoration(w, decoration);
  return w.GetBytes();
}

Bytes WriteTextSpriteBlock(const STextSpriteFields& f, int32_t version) {
  fileimage::CFileImageMaker w;
  // The text decoration comes first, then the ruby decoration, each in the same layout as
  // WriteTextDecoration.
  PutDecoration(w, f.textDecoration);
  PutDecoration(w, f.rubyDecoration);
  w.WriteU8(f.showNewline);
  w.WriteInt32(f.elapsed);
  w.WriteInt32(f.charTime);
  if (version < partsengine::kSpriteByteFieldsVersion)
    w.WriteInt32(f.textPosition);
  else
    w.WriteU8(f.textPosition);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(f.area[i]);
  // A negative claim means the real count is used; a claim of 0 with two highlights still writes
  // both highlights' ten ints.
  w.WriteInt32(f.claimedHighlights >= 0 ? f.claimedHighlights : static_cast<int32_t>(f.highlights.size()));
  for (const auto& h : f.highlights)
    for (int32_t value : h)
      w.WriteInt32(value);
  // The text follows the highlights as a C string, and the two flag bytes end the block.
  w.WriteCString(f.text);
  w.WriteU8(f.tagProcessing);
  w.WriteU8(f.dashJoin);
  return w.GetBytes();
}

Bytes WriteGaugeBlock(const std::string& name, float numerator, float denominator, uint8_t reverse,
                      const int32_t area[4]) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  w.WriteFloat(numerator);
  w.WriteFloat(denominator);
  w.WriteU8(reverse);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes WriteLoopCGBlock(const std::string& name, int32_t start, int32_t count, int32_t milliseconds,
                       const int32_t area[4]) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  w.WriteInt32(start);
  w.WriteInt32(count);
  w.WriteInt32(milliseconds);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes WriteCGDetectionBlock(const std::string& name, const int32_t area[4]) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  for (int i = 0; i < 4; ++i)
    w.WriteInt32(area[i]);
  return w.GetBytes();
}

Bytes Write3DLayerBlock(uint8_t hasPlugin, const Bytes& pluginState) {
  fileimage::CFileImageMaker w;
  w.WriteU8(hasPlugin);
  // The plug-in state follows without a length and is written only when it is non-empty, whatever
  // hasPlugin says.
  if (!pluginState.empty())
    w.WriteBytes(pluginState.data(), int(pluginState.size()));
  return w.GetBytes();
}

Bytes WriteMovieBlock(uint8_t created, const std::string& fileName, int32_t soundId, int32_t soundGroup,
                      const int32_t colour[3], int32_t playTime) {
  fileimage::CFileImageMaker w;
  w.WriteU8(created);
  w.WriteCString(fileName);
  w.WriteInt32(soundId);
  w.WriteInt32(soundGroup);
  // Unlike the decoration colours, the movie colour is written red first.
  for (int i = 0; i < 3; ++i)
    w.WriteInt32(colour[i]);
  w.WriteInt32(playTime);
  return w.GetBytes();
}

Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t claimedCount) {
  fileimage::CFileImageMaker w;
  // The claimed count comes first, and every pair is written whatever the claim.
  w.WriteInt32(claimedCount);
  for (const auto& [number, count] : entries) {
    w.WriteInt32(number);
    w.WriteInt32(count);
  }
  return w.GetBytes();
}

Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries) {
  // The real number of pairs serves as the count.
  return WriteAlphaClipperBlock(entries, static_cast<int32_t>(entries.size()));
}

}  // namespace spriteblockwriter
