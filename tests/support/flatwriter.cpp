/*
 * Builds a .flat file chunk by chunk into one buffer that Build returns. Each chunk method encodes
 * its payload with the little-endian helpers, and Chunk then frames it with a four-byte tag and a
 * size. Header records the version and may switch on name masking. Both values steer every later
 * chunk and library entry: the version adds or drops fields, and masking XORs names and some entry
 * data with the writer's mask byte. Claimed counts and sizes replace the real ones when given, so
 * a file can state what its bytes do not hold.
 */
#include "tests/support/flatwriter.h"

#include <cstring>

#include "base/imemory.h"
#include "base/nutria.h"
#include "parts/flat/flatformat.h"

namespace flatwriter {

namespace ps = partsengine;

namespace {

// Least significant byte first: 0x01020304 writes 04 03 02 01.
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The two's-complement bits are reused, so -1 writes FF FF FF FF.
void PutI32(Bytes& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }
void PutF32(Bytes& out, float value) {
  // The float's IEEE bits are copied rather than its value converted, so 1.0f writes 00 00 80 3F.
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}
void PutBytes(Bytes& out, const uint8_t* bytes, size_t size) { out.insert(out.end(), bytes, bytes + size); }
// Padding is counted from the text's own length rather than out.size(), so it aligns the text that
// follows the 4-byte length field, whatever the buffer already holds.
void PadTo4(Bytes& out, size_t length) { out.resize(out.size() + (ps::FlatPadded(length) - length), 0); }

// A raw name: length, the bytes (masked when asked), zero padding.
void PutRawName(Bytes& out, const std::string& name, bool masked, uint8_t mask) {
  PutU32(out, static_cast<uint32_t>(name.size()));
  // Only the name bytes are XORed; the length before them and the padding after them stay plain.
  // With mask 0x5A, 'a' (0x61) becomes 0x3B.
  for (char c : name)
    out.push_back(static_cast<uint8_t>(masked ? static_cast<uint8_t>(c) ^ mask : static_cast<uint8_t>(c)));
  PadTo4(out, name.size());
}

void PutGraphicKey(Bytes& out, const SGraphicKey& k, int32_t version) {
  // Before the float-position version, x and y are truncated toward zero to int32, so 2.7 writes
  // 2.
  if (version >= ps::kFlatVersionFloatPosition) {
    PutF32(out, k.x);
    PutF32(out, k.y);
  } else {
    PutI32(out, static_cast<int32_t>(k.x));
    PutI32(out, static_cast<int32_t>(k.y));
  }
  for (float value : {k.scaleX, k.scaleY, k.rotateX, k.rotateY, k.rotateZ})
    PutF32(out, value);
  for (int32_t value : {k.addR, k.addG, k.addB, k.mulR, k.mulG, k.mulB, k.alpha, k.areaX, k.areaY, k.areaWidth,
                        k.areaHeight, k.drawMode})
    PutI32(out, value);
  // filter and anchor exist only from their versions. An older file leaves them out, and every
  // later field moves up by 4 bytes.
  if (version >= ps::kFlatVersionKeyFilter)
    PutI32(out, k.filter);
  PutI32(out, k.originX);
  PutI32(out, k.originY);
  if (version >= ps::kFlatVersionKeyAnchor)
    PutI32(out, k.anchor);
  PutI32(out, k.reverseY);
  PutI32(out, k.reverseX);
}

void PutScriptKey(Bytes& out, const SScriptKey& key) {
  PutI32(out, key.frame);
  // Each item is its tag plus a value for a jump or a padded string for a label; other tags carry
  // nothing. Without terminated the end tag is left off, and the items run straight into whatever
  // follows.
  for (const SScriptItem& item : key.items) {
    PutU32(out, item.tag);
    if (item.tag == ps::kFlatScriptJump)
      PutI32(out, item.value);
    else if (item.tag == ps::kFlatScriptLabel)
      AppendPadded(out, item.label);
  }
  if (key.terminated)
    PutU32(out, ps::kFlatScriptEnd);
}

void PutLayer(Bytes& out, const SLayer& layer, int32_t version) {
  AppendPadded(out, layer.name);
  AppendPadded(out, layer.sourceName);
  PutI32(out, layer.type);
  PutI32(out, layer.startFrame);
  PutI32(out, layer.frameCount);
  switch (layer.type) {
    case ps::kFlatLayerGraphic:
      for (const std::vector<SGraphicKey>& list : layer.keys) {
        // From the key-list version, each frame writes a count and then every key, and
        // claimedListCount replaces every frame's count alike. Earlier versions write exactly one
        // key per frame, a default key when the list is empty.
        if (version >= ps::kFlatVersionKeyLists) {
          PutU32(out, layer.claimedListCount.value_or(static_cast<uint32_t>(list.size())));
          for (const SGraphicKey& key : list)
            PutGraphicKey(out, key, version);
        } else {
          PutGraphicKey(out, list.empty() ? SGraphicKey() : list.front(), version);
        }
      }
      break;
    case ps::kFlatLayerSound:
      // claimedKeyCount overrides the count, but every real frame is still written.
      PutU32(out, layer.claimedKeyCount.value_or(static_cast<uint32_t>(layer.soundFrames.size())));
      for (int32_t frame : layer.soundFrames)
        PutI32(out, frame);
      break;
    case ps::kFlatLayerScript:
      PutU32(out, layer.claimedKeyCount.value_or(static_cast<uint32_t>(layer.scriptKeys.size())));
      for (const SScriptKey& key : layer.scriptKeys)
        PutScriptKey(out, key);
      break;
    // Other layer types write only the common fields above.
    default:
      break;
  }
}

}  // namespace

void AppendPadded(Bytes& out, std::string_view text) {
  // The length counts only the text, not the padding: "abc" writes 3, then the three bytes, then
  // one zero.
  PutU32(out, static_cast<uint32_t>(text.size()));
  PutBytes(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  PadTo4(out, text.size());
}

// ---- chunks ------------------------------------------------------------------------------
CFlatWriter& CFlatWriter::Chunk(std::string_view tag, const Bytes& payload, std::optional<uint32_t> claimedSize) {
  // The tag is cut or zero-filled to exactly four bytes, so "AB" writes 'A', 'B', 0, 0.
  for (size_t i = 0; i < 4; ++i)
    m_bytes.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0);
  // The size counts only the payload, not the 8 bytes of tag and size.
  PutU32(m_bytes, claimedSize.value_or(static_cast<uint32_t>(payload.size())));
  PutBytes(m_bytes, payload.data(), payload.size());
  return *this;
}

CFlatWriter& CFlatWriter::Header(const SHeader& h, bool secondForm) {
  Bytes payload;
  // The second form puts the version first and zero-fills the payload to
  // kFlatHeaderSecondFormBytes; the first form puts the version last.
  if (secondForm)
    PutI32(payload, h.version);
  PutI32(payload, h.frameRate);
  PutI32(payload, h.viewWidth);
  PutI32(payload, h.viewHeight);
  PutF32(payload, h.cameraDistance);
  PutF32(payload, h.viewWidthInMetres);
  PutI32(payload, h.partsWidth);
  PutI32(payload, h.partsHeight);
  if (secondForm) {
    PutI32(payload, h.unused);
    payload.resize(ps::kFlatHeaderSecondFormBytes, 0);
  } else {
    PutI32(payload, h.version);
  }
  // Entries and timelines read m_version when they are built, so the header that governs them must
  // be written first.
  m_version = h.version;
  // Masking only ever switches on: a later header of a lower version leaves it set.
  if (secondForm && h.version >= ps::kFlatVersionMaskedHeader)
    m_namesMasked = true;
  return Chunk(ps::kFlatTagHeader, payload);
}

CFlatWriter& CFlatWriter::TimeLine(const STimeLine& timeLine) {
  return Chunk(ps::kFlatTagTimeLine, TimeLinePayload(timeLine));
}

CFlatWriter& CFlatWriter::Library(const std::vector<SEntry>& entries, std::optional<uint32_t> claimedCount) {
  Bytes payload;
  PutU32(payload, claimedCount.value_or(static_cast<uint32_t>(entries.size())));
  for (const SEntry& entry : entries) {
    // Each name follows m_namesMasked as it stands when Library is called.
    PutRawName(payload, entry.name, m_namesMasked, m_mask);
    PutI32(payload, entry.type);
    // A claimed size replaces the size field, but all the real data bytes are still written and
    // padded by their true length.
    PutI32(payload, entry.claimedSize.value_or(static_cast<int32_t>(entry.data.size())));
    // Only stop-motion and emitter data are masked along with the names; every other entry's data
    // stays plain.
    const bool maskData =
        m_namesMasked && (entry.type == ps::kFlatEntryStopMotion || entry.type == ps::kFlatEntryEmitter);
    for (uint8_t byte : entry.data)
      payload.push_back(maskData ? byte ^ m_mask : byte);
    PadTo4(payload, entry.data.size());
  }
  return Chunk(ps::kFlatTagLibrary, payload);
}

CFlatWriter& CFlatWriter::Atlases(const std::vector<SAtlas>& atlases, std::optional<uint32_t> claimedCount) {
  Bytes payload;
  PutU32(payload, claimedCount.value_or(static_cast<uint32_t>(atlases.size())));
  for (const SAtlas& atlas : atlases) {
    PutU32(payload, atlas.claimedImageSize.value_or(static_cast<uint32_t>(atlas.image.size())));
    PutBytes(payload, atlas.image.data(), atlas.image.size());
    PadTo4(payload, atlas.image.size());
    // The part count has no claimed override.
    PutI32(payload, static_cast<int32_t>(atlas.parts.size()));
    for (const SAtlasPart& part : atlas.parts) {
      // Part names are masked whether or not m_namesMasked is set.
      PutRawName(payload, part.name, true, m_mask);
      for (int32_t value : {part.x, part.y, part.width, part.height})
        PutI32(payload, value);
    }
  }
  return Chunk(ps::kFlatTagAtlases, payload);
}

CFlatWriter& CFlatWriter::MaskedNames() {
  // Library is the only chunk that reads the flag, so this affects library chunks written after
  // it.
  m_namesMasked = true;
  return Chunk(ps::kFlatTagMaskedNames, {});
}

// ---- library entries ------------------------------------------------------------------------
SEntry CFlatWriter::Image(const std::string& name, const Bytes& image, int32_t mipmap) const {
  SEntry entry{name, ps::kFlatEntryImage, {}, {}};
  // The data is the mipmap value (from the mipmap-flag version on) followed by the image bytes.
  if (m_version >= ps::kFlatVersionMipmapFlag)
    PutI32(entry.data, mipmap);
  PutBytes(entry.data, image.data(), image.size());
  return entry;
}

SEntry CFlatWriter::Sound(const std::string& name, const Bytes& bytes) const {
  return SEntry{name, ps::kFlatEntrySound, bytes, {}};
}

SEntry CFlatWriter::TimeLineEntry(const std::string& name, const STimeLine& timeLine) const {
  return SEntry{name, ps::kFlatEntryTimeLine, TimeLinePayload(timeLine), {}};
}

SEntry CFlatWriter::StopMotion(const std::string& name, const SStopMotion& motion) const {
  SEntry entry{name, ps::kFlatEntryStopMotion, {}, {}};
  // Written plain; Library masks this data when names are masked.
  AppendPadded(entry.data, motion.imageName);
  PutI32(entry.data, motion.framesPerImage);
  PutI32(entry.data, motion.playMode);
  return entry;
}

SEntry CFlatWriter::Emitter(const std::string& name, const SEmitter& e) const {
  const int32_t v = m_version;
  SEntry entry{name, ps::kFlatEntryEmitter, {}, {}};
  Bytes& out = entry.data;
  AppendPadded(out, e.imageName);
  if (v >= ps::kFlatVersionMipmapFlag)
    PutI32(out, e.anchor);
  PutI32(out, e.emitShape);
  PutF32(out, e.shapeSizeA);
  PutF32(out, e.shapeSizeB);
  PutI32(out, e.particleCount);
  PutI32(out, e.lifetime);
  // Before version 1 only the start and end values, without variances.
  auto curves = [&](const float (&values)[12]) {
    for (int i = 0; i < 12; ++i)
      if (v >= ps::kFlatVersionMipmapFlag || i % 2 == 0)
        PutF32(out, values[i]);
  };
  curves(e.scale);
  if (v >= ps::kFlatVersionSameRandom)
    PutI32(out, e.scaleSameRandom);
  PutI32(out, e.directionMode);
  for (float value : {e.directionX, e.directionY, e.directionZ, e.spread})
    PutF32(out, value);
  PutI32(out, e.coordinateMode);
  if (v >= ps::kFlatVersionEmitterPositionMode)
    PutI32(out, e.positionMode);
  if (v >= ps::kFlatVersionInheritOrigin)
    PutI32(out, e.inheritOrigin);
  // All eight inherit flags are written as int32, or none are.
  if (v >= ps::kFlatVersionEmitterInherit)
    for (int32_t value : e.inherit)
      PutI32(out, value);
  for (float value : {e.speed, e.acceleration, e.extraDistance, e.extraCurve})
    PutF32(out, value);
  if (v >= ps::kFlatVersionEmitterInherit)
    PutF32(out, e.speedVariance);
  PutI32(out, e.gravity);
  PutF32(out, e.mass);
  PutF32(out, e.drag);
  if (v >= ps::kFlatVersionEmitterInherit)
    PutI32(out, e.alignToDirection);
  curves(e.rotation);
  if (v >= ps::kFlatVersionSameRandom)
    PutI32(out, e.rotationSameRandom);
  for (int32_t value : {e.fadeInFrames, e.fadeOutFrames, e.drawMode, e.randomSeed, e.pathMode})
    PutI32(out, value);
  for (float value : {e.targetX, e.targetY, e.targetZ})
    PutF32(out, value);
  AppendPadded(out, e.targetImageName);
  return entry;
}

// ---- timelines --------------------------------------------------------------------------------
Bytes CFlatWriter::TimeLineBody(const STimeLine& timeLine) const {
  // A claimed layer count replaces the real one, but every layer is still written.
  Bytes body;
  PutU32(body, timeLine.claimedLayerCount.value_or(static_cast<uint32_t>(timeLine.layers.size())));
  for (const SLayer& layer : timeLine.layers)
    PutLayer(body, layer, m_version);
  return body;
}

Bytes CFlatWriter::TimeLinePayload(const STimeLine& timeLine) const {
  Bytes body = TimeLineBody(timeLine);
  // Before the compressed version, the body is the payload as it is.
  if (m_version < ps::kFlatVersionCompressed)
    return body;
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed =
      common::AdoptInterface(compressor->Compress(body.data(), static_cast<int32_t>(body.size())));
  Bytes payload;
  // The payload is the uncompressed size followed by the zlib stream, so a 40-byte body starts 28
  // 00 00 00.
  PutU32(payload, static_cast<uint32_t>(body.size()));
  // If compression gives nothing, only the size is written.
  if (packed.IsNotNull() && packed->GetSize() > 0)
    PutBytes(payload, packed->GetData(), static_cast<size_t>(packed->GetSize()));
  return payload;
}

}  // namespace flatwriter
