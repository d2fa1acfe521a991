// Writes ".flat" animation files for tests, fuzz seeds and benchmarks, with
// the reader's own format constants (parts/flat/flatformat.h).
//
//   flatwriter::CFlatWriter w(0x5A);            // the mask byte of the file
//   w.Header({.version = 15});                   // second form: names masked
//   w.TimeLine(timeLine);                        // "MTLC", zlib from version 4
//   w.Library({w.Image("bg", imagewriters::WriteQNT(picture, true, true)),
//              w.StopMotion("walk", {"walk_00", 2, 1})});
//   w.Atlases({{qnt, {{"btn_on", 0, 0, 32, 16}}}});
//   flatwriter::Bytes file = w.Build();
//
// Chunks are written in the order called.  The writer follows the state a
// reader keeps while it reads: the version of the latest header decides the
// layout of later chunks, and names are masked from the first second-form
// header of version 12 or more, or from "ELNA", on; atlas part names are
// always masked.  Damage is made through the claimed counts and sizes, or by
// cutting or editing the built bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flatwriter {

using Bytes = std::vector<uint8_t>;

struct SHeader {
  int32_t version = 15;
  int32_t frameRate = 60;
  int32_t viewWidth = 640;
  int32_t viewHeight = 480;
  float cameraDistance = 10.0f;
  float viewWidthInMetres = 6.4f;
  int32_t partsWidth = 320;
  int32_t partsHeight = 240;
  int32_t unused = 0;  // second form only
};

struct SGraphicKey {
  float x = 0, y = 0;  // written as int32 before version 5
  float scaleX = 1, scaleY = 1;
  float rotateX = 0, rotateY = 0, rotateZ = 0;
  int32_t addR = 0, addG = 0, addB = 0;
  int32_t mulR = 255, mulG = 255, mulB = 255;
  int32_t alpha = 255;
  int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  int32_t drawMode = 0;
  int32_t filter = 1;  // from version 9
  int32_t originX = 0, originY = 0;
  int32_t anchor = 1;  // from version 8
  int32_t reverseY = 0, reverseX = 0;
};

// One item of a script key: tag 1 writes value, tag 3 writes label, every
// other tag writes nothing after itself.
struct SScriptItem {
  uint32_t tag = 0;
  int32_t value = 0;
  std::string label;
};

struct SScriptKey {
  int32_t frame = 0;
  std::vector<SScriptItem> items;
  bool terminated = true;  // false: no end tag
};

struct SLayer {
  std::string name;
  std::string sourceName;
  int32_t type = 0;
  int32_t startFrame = 0;
  int32_t frameCount = 0;
  // Graphic layers: one list per frame; before version 15 only each list's
  // first key is written (a list must hold one).
  std::vector<std::vector<SGraphicKey>> keys;
  std::vector<int32_t> soundFrames;
  std::vector<SScriptKey> scriptKeys;
  // Written in place of the sound or script key count.
  std::optional<uint32_t> claimedKeyCount;
  // Written in place of every graphic frame's key count (version 15 on).
  std::optional<uint32_t> claimedListCount;
};

struct STimeLine {
  std::vector<SLayer> layers;
  std::optional<uint32_t> claimedLayerCount;
};

struct SStopMotion {
  std::string imageName;
  int32_t framesPerImage = 1;
  int32_t playMode = 0;
};

// An emitter record; fields the file's version does not carry are left out.
struct SEmitter {
  std::string imageName;
  int32_t anchor = 5;
  int32_t emitShape = 0;
  float shapeSizeA = 0, shapeSizeB = 0;
  int32_t particleCount = 0;
  int32_t lifetime = 0;
  // ScaleStart, ScaleStartVar, ScaleEnd, ScaleEndVar, then the same for X
  // and Y; before version 1 the variances are left out.
  float scale[12] = {};
  int32_t scaleSameRandom = 0;
  int32_t directionMode = 0;
  float directionX = 0, directionY = 0, directionZ = 0;
  float spread = 0;
  int32_t coordinateMode = 0;
  int32_t positionMode = 2;
  int32_t inheritOrigin = 2;
  int32_t inherit[8] = {};  // alpha, rotation, scale, add colour, mul colour, draw mode, reverse x, reverse y
  float speed = 0, acceleration = 0, extraDistance = 0, extraCurve = 0;
  float speedVariance = 0;
  int32_t gravity = 0;
  float mass = 0;
  float drag = 0;
  int32_t alignToDirection = 0;
  float rotation[12] = {};  // X, Y, Z as the scale curves
  int32_t rotationSameRandom = 0;
  int32_t fadeInFrames = 0, fadeOutFrames = 0;
  int32_t drawMode = 0;
  int32_t randomSeed = 0;
  int32_t pathMode = 0;
  float targetX = 0, targetY = 0, targetZ = 0;
  std::string targetImageName;
};

struct SEntry {
  std::string name;
  int32_t type = 0;
  Bytes data;  // plain; the writer masks stop-motion and emitter data itself
  std::optional<int32_t> claimedSize;
};

struct SAtlasPart {
  std::string name;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct SAtlas {
  Bytes image;  // empty: image size 0
  std::vector<SAtlasPart> parts;
  std::optional<uint32_t> claimedImageSize;
};

class CFlatWriter {
public:
  explicit CFlatWriter(uint8_t mask = 0x5A) : m_mask(mask) {}

  // ---- chunks ------------------------------------------------------------------------
  // "FLAT" of 64 bytes (second form) or 32 (first form).
  CFlatWriter& Header(const SHeader& header, bool secondForm = true);
  // "MTLC".
  CFlatWriter& TimeLine(const STimeLine& timeLine);
  // "LIBL".
  CFlatWriter& Library(const std::vector<SEntry>& entries, std::optional<uint32_t> claimedCount = {});
  // "TALT".
  CFlatWriter& Atlases(const std::vector<SAtlas>& atlases, std::optional<uint32_t> claimedCount = {});
  // "ELNA": names are masked from here on.
  CFlatWriter& MaskedNames();
  // Any chunk; the size field says claimedSize when given.
  CFlatWriter& Chunk(std::string_view tag, const Bytes& payload, std::optional<uint32_t> claimedSize = {});

  // ---- library entries, for the version of the latest header ----------------------------
  SEntry Image(const std::string& name, const Bytes& image, int32_t mipmap = 0) const;
  SEntry Sound(const std::string& name, const Bytes& bytes) const;
  SEntry TimeLineEntry(const std::string& name, const STimeLine& timeLine) const;
  SEntry StopMotion(const std::string& name, const SStopMotion& motion) const;
  SEntry Emitter(const std::string& name, const SEmitter& emitter) const;

  // A timeline payload (zlib from version 4) and the body inside it.
  Bytes TimeLinePayload(const STimeLine& timeLine) const;
  Bytes TimeLineBody(const STimeLine& timeLine) const;

  int32_t GetVersion() const { return m_version; }
  bool AreNamesMasked() const { return m_namesMasked; }
  uint8_t GetMask() const { return m_mask; }
  const Bytes& Build() const { return m_bytes; }

private:
  const uint8_t m_mask;
  int32_t m_version = 0;
  bool m_namesMasked = false;
  Bytes m_bytes;
};

// A padded string as the format writes it: the length, the text, zero bytes
// up to a multiple of 4.
void AppendPadded(Bytes& out, std::string_view text);

}  // namespace flatwriter
