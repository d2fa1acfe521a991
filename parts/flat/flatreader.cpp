// The ".flat" reader: CFlatData::Load and the record readers of layers,
// keys, stop motions and emitters.
//
// A load runs in two passes over the file image:
//   1. The walk follows the chunk framing from the first byte to the last:
//      header fields, the spans of timeline payloads, the framing of every
//      library entry and texture atlas.  It notes every masked name and
//      record for the mask finder (flatmask.h) and lists what the second
//      pass is to do, in file order.  Library and atlas chunks are "parsed in
//      place": the next chunk starts right after their content, whatever
//      their size field says; every other chunk is skipped by its size.
//   2. Every timeline (the root ones and the library's) is inflated and
//      read, by the version in force where it stands.  Timelines are never
//      masked, and the names their layers show are plain text that the mask
//      finder compares masked names with.
//   3. Once the mask is known, the steps run in order: headers set the
//      version and the masked-names flag, library items and atlases are
//      decoded and stored, the timelines read in step 2 take their places.
// Both passes check every read against the end of what they read from (the
// whole image, a timeline body, an entry's data); every count is checked
// against the bytes left before anything is reserved for it.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>

#include "base/nutria.h"
#include "interfaces/idecodecg.h"
#include "media/codec/decodecgcomponent.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatformat.h"
#include "parts/flat/flatmask.h"

namespace partsengine {

namespace {

using fileimage::CFileImageAnalyser;

struct SSpan {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

// ---------------------------------------------------------------------------
// Field reading

bool Has(const CFileImageAnalyser& reader, uint64_t count) { return count <= reader.GetRemaining(); }

bool SkipBytes(CFileImageAnalyser& reader, uint64_t count) {
  return Has(reader, count) && reader.Skip(static_cast<int>(count));
}

// A u32 count whose top bit means "none".
bool ReadCount(CFileImageAnalyser& reader, uint32_t& count) {
  if (!reader.ReadUInt32(count))
    return false;
  if (count & kFlatCountTopBit)
    count = 0;
  return true;
}

// count records of at least recordBytes each fit in what is left.
bool CountFits(const CFileImageAnalyser& reader, uint64_t count, uint64_t recordBytes) {
  return count <= reader.GetRemaining() / recordBytes;
}

// A padded string of a given length: the field of the length rounded up to
// a multiple of 4, cut at its first zero byte.
bool ReadPadded(CFileImageAnalyser& reader, uint64_t length, std::string& out) {
  const uint64_t field = FlatPadded(length);
  return Has(reader, field) && reader.ReadFixedString(out, static_cast<int>(field));
}

// A raw name: u32 length, the bytes, padding to a multiple of 4.
bool ReadRawName(CFileImageAnalyser& reader, SSpan& name) {
  uint32_t length;
  if (!reader.ReadUInt32(length) || !Has(reader, length))
    return false;
  name = {reader.GetCursor(), length};
  return SkipBytes(reader, FlatPadded(length));
}

uint32_t LoadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads fields one after another; the first failed read makes every later
// one answer 0 and Ok() false.
class CFieldReader {
public:
  explicit CFieldReader(CFileImageAnalyser& reader) : m_reader(reader) {}

  int32_t Int() {
    int32_t value = 0;
    if (m_ok && !m_reader.ReadInt32(value))
      Fail();
    return m_ok ? value : 0;
  }
  float Float() {
    float value = 0;
    if (m_ok && !m_reader.ReadFloat(value))
      Fail();
    return m_ok ? value : 0.0f;
  }
  uint8_t Byte32() { return static_cast<uint8_t>(Int() & 0xFF); }
  bool Bool32() { return Int() == 1; }
  std::string Padded() {
    std::string text;
    uint32_t length = 0;
    if (m_ok && !(m_reader.ReadUInt32(length) && ReadPadded(m_reader, length, text)))
      Fail();
    return text;
  }
  void Fail() { m_ok = false; }
  bool Ok() const { return m_ok; }

private:
  CFileImageAnalyser& m_reader;
  bool m_ok = true;
};

// What the objects of one record cost the budget beyond their own size: a
// hash map node or a shared pointer's control block.
constexpr uint64_t kEntryOverhead = 64;

float Inverse(float value) { return 1.0f / value; }
float Inverse(int32_t value) { return 1.0f / static_cast<float>(value); }

// ---------------------------------------------------------------------------
// Keys and records

// One graphic key; the caller has checked that FlatGraphicKeyBytes(version)
// bytes are left.
void ReadGraphicKey(const uint8_t* p, int32_t version, CFlatKeyDataGraphic& key) {
  auto i32 = [&p]() {
    const int32_t value = static_cast<int32_t>(LoadU32(p));
    p += 4;
    return value;
  };
  auto f32 = [&p]() {
    float value;
    const uint32_t bits = LoadU32(p);
    std::memcpy(&value, &bits, 4);
    p += 4;
    return value;
  };
  const bool floatPosition = version >= kFlatVersionFloatPosition;
  key.X = floatPosition ? f32() : static_cast<float>(i32());
  key.Y = floatPosition ? f32() : static_cast<float>(i32());
  key.ScaleX = f32();
  key.ScaleY = f32();
  key.RotateX = f32();
  key.RotateY = f32();
  key.RotateZ = f32();
  key.AddR = i32();
  key.AddG = i32();
  key.AddB = i32();
  key.MulR = i32();
  key.MulG = i32();
  key.MulB = i32();
  key.Alpha = i32();
  key.AreaX = i32();
  key.AreaY = i32();
  key.AreaWidth = i32();
  key.AreaHeight = i32();
  key.DrawMode = static_cast<uint8_t>(i32() & 0xFF);
  if (version >= kFlatVersionKeyFilter)
    key.Filter = static_cast<uint8_t>(i32() & 0xFF);
  key.OriginX = i32();
  key.OriginY = i32();
  if (version >= kFlatVersionKeyAnchor)
    key.Anchor = static_cast<uint8_t>(i32() & 0xFF);
  key.ReverseY = i32() == 1;
  key.ReverseX = i32() == 1;
}

// FrameCount key lists: one key each before kFlatVersionKeyLists, a counted
// list each from it.
bool ReadGraphicFrames(CFileImageAnalyser& reader, int32_t version, int32_t frameCount,
                       CFlatGraphicKeyFrames& frames, CFlatReadBudget& budget) {
  const bool counted = version >= kFlatVersionKeyLists;
  const uint64_t keyBytes = FlatGraphicKeyBytes(version);
  const uint64_t frames64 = static_cast<uint64_t>(frameCount);
  if (!CountFits(reader, frames64, counted ? kFlatKeyListCountBytes : keyBytes) ||
      !budget.Take(frames64 * sizeof(uint32_t)))
    return false;
  // One key a frame before counted lists; with them, keys are reserved as
  // their counts arrive.
  if (!counted && !budget.Take(frames64 * sizeof(CFlatKeyDataGraphic)))
    return false;
  frames.Reserve(static_cast<size_t>(frameCount), counted ? 0 : static_cast<size_t>(frameCount));
  for (int32_t frame = 0; frame < frameCount; ++frame) {
    frames.BeginFrame();
    uint32_t count = 1;
    if (counted && !ReadCount(reader, count))
      return false;
    if (!CountFits(reader, count, keyBytes) || (counted && !budget.Take(count * sizeof(CFlatKeyDataGraphic))))
      return false;
    for (uint32_t i = 0; i < count; ++i) {
      ReadGraphicKey(reader.GetCursor(), version, frames.AddKey());
      reader.Skip(static_cast<int>(keyBytes));
    }
  }
  frames.Finish();
  return true;
}

// Tagged items up to the end tag.
bool ReadScriptKey(CFileImageAnalyser& reader, CFlatKeyDataScript& key) {
  for (;;) {
    uint32_t tag;
    if (!reader.ReadUInt32(tag))
      return false;
    switch (tag) {
      case kFlatScriptEnd:
        return true;
      case kFlatScriptJump:
        if (!reader.ReadInt32(key.JumpFrame))
          return false;
        break;
      case kFlatScriptStop:
        key.Stop = true;
        break;
      case kFlatScriptLabel: {
        uint32_t length;
        if (!reader.ReadUInt32(length) || !ReadPadded(reader, length, key.Label))
          return false;
        break;
      }
      default:
        break;  // an item this reader does not know carries nothing
    }
  }
}

bool ReadStopMotion(CFileImageAnalyser& reader, CFlatStopMotionData& motion) {
  CFieldReader f(reader);
  motion.ImageName = f.Padded();
  motion.FramesPerImage = f.Int();
  motion.PlayMode = f.Int();
  return f.Ok() && motion.FramesPerImage > 0;
}

bool ReadEmitter(CFileImageAnalyser& reader, int32_t v, CFlatEmitterData& e) {
  CFieldReader f(reader);
  e.ImageName = f.Padded();
  if (v >= kFlatVersionMipmapFlag)
    e.Anchor = f.Byte32();
  e.EmitShape = f.Int();
  e.ShapeSizeA = f.Float();
  e.ShapeSizeB = f.Float();
  e.ParticleCount = f.Int();
  e.Lifetime = f.Int();
  e.InverseLifetime = Inverse(e.Lifetime);
  if (v >= kFlatVersionMipmapFlag) {
    for (float* value : {&e.ScaleStart, &e.ScaleStartVar, &e.ScaleEnd, &e.ScaleEndVar, &e.ScaleXStart,
                         &e.ScaleXStartVar, &e.ScaleXEnd, &e.ScaleXEndVar, &e.ScaleYStart, &e.ScaleYStartVar,
                         &e.ScaleYEnd, &e.ScaleYEndVar})
      *value = f.Float();
  } else {
    for (float* value : {&e.ScaleStart, &e.ScaleEnd, &e.ScaleXStart, &e.ScaleXEnd, &e.ScaleYStart, &e.ScaleYEnd})
      *value = f.Float();
  }
  if (v >= kFlatVersionSameRandom)
    e.ScaleSameRandom = f.Bool32();
  e.DirectionMode = f.Int();
  e.DirectionX = f.Float();
  e.DirectionY = f.Float();
  e.DirectionZ = f.Float();
  e.Spread = f.Float();
  e.CoordinateMode = f.Int();
  if (v >= kFlatVersionEmitterPositionMode)
    e.PositionMode = f.Int();
  if (v >= kFlatVersionInheritOrigin)
    e.InheritOrigin = f.Int();
  if (v >= kFlatVersionEmitterInherit) {
    for (int32_t* value : {&e.InheritAlpha, &e.InheritRotation, &e.InheritScale, &e.InheritAddColour,
                           &e.InheritMulColour, &e.InheritDrawMode, &e.InheritReverseX, &e.InheritReverseY})
      *value = f.Int();
  }
  e.Speed = f.Float();
  e.Acceleration = f.Float();
  e.ExtraDistance = f.Float();
  e.ExtraCurve = f.Float();
  if (v >= kFlatVersionEmitterInherit)
    e.SpeedVariance = f.Float();
  e.Gravity = f.Bool32();
  e.Mass = f.Float();
  e.InverseMass = Inverse(e.Mass);
  e.Drag = f.Float();
  e.InverseDrag = Inverse(e.Drag);
  if (v >= kFlatVersionEmitterInherit)
    e.AlignToDirection = f.Bool32();
  if (v >= kFlatVersionMipmapFlag) {
    for (float* value : {&e.RotXStart, &e.RotXStartVar, &e.RotXEnd, &e.RotXEndVar, &e.RotYStart, &e.RotYStartVar,
                         &e.RotYEnd, &e.RotYEndVar, &e.RotZStart, &e.RotZStartVar, &e.RotZEnd, &e.RotZEndVar})
      *value = f.Float();
  } else {
    for (float* value : {&e.RotXStart, &e.RotXEnd, &e.RotYStart, &e.RotYEnd, &e.RotZStart, &e.RotZEnd})
      *value = f.Float();
  }
  if (v >= kFlatVersionSameRandom)
    e.RotationSameRandom = f.Bool32();
  e.FadeInFrames = f.Int();
  e.InverseFadeInFrames = Inverse(e.FadeInFrames);
  e.FadeOutFrames = f.Int();
  e.InverseFadeOutFrames = Inverse(e.FadeOutFrames);
  e.DrawMode = f.Byte32();
  e.RandomSeed = f.Int();
  e.PathMode = f.Int();
  e.TargetX = f.Float();
  e.TargetY = f.Float();
  e.TargetZ = f.Float();
  e.TargetImageName = f.Padded();
  return f.Ok();
}

// A timeline payload ("MTLC" or a library timeline) of a file version.
std::shared_ptr<CFlatTimeLineData> ReadTimeLinePayload(SSpan payload, int32_t version, CFlatReadBudget& budget) {
  auto timeLine = std::make_shared<CFlatTimeLineData>();
  if (version < kFlatVersionCompressed) {
    CFileImageAnalyser reader(payload.bytes, payload.size);
    return timeLine->ReadBody(reader, version, budget) ? timeLine : nullptr;
  }
  if (payload.size < 4)
    return nullptr;
  const uint64_t unpacked = LoadU32(payload.bytes);
  const uint64_t packed = payload.size - 4;
  if (unpacked == 0 || unpacked > uint64_t{INT32_MAX} || unpacked > packed * kFlatMaxInflateRatio + kFlatInflateSlack ||
      !budget.Take(unpacked))
    return nullptr;
  // Not zero-filled first: the inflater writes or zeroes every byte.  An
  // allocation that fails is a failed load.
  std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[unpacked]);
  nutria::CZlibDecompressor inflater;
  if (!body || !inflater.Decompress(body.get(), static_cast<int32_t>(unpacked), payload.bytes + 4,
                           static_cast<int32_t>(packed)))
    return nullptr;
  CFileImageAnalyser reader(body.get(), static_cast<size_t>(unpacked));
  return timeLine->ReadBody(reader, version, budget) ? timeLine : nullptr;
}

// ---------------------------------------------------------------------------
// The walk (first pass)

struct SHeaderStep {
  bool secondForm = false;
  int32_t version = 0;
  int32_t frameRate = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  float cameraDistance = 0;
  float viewWidthInMetres = 0;
  int32_t partsWidth = 0;
  int32_t partsHeight = 0;
};

struct SRawName {
  SSpan bytes;
  bool masked = false;
};

struct STimeLineStep {
  SSpan payload;
  int32_t version = 0;
};

struct SEntryStep {
  SRawName name;
  int32_t type = 0;
  SSpan data;
  bool dataMasked = false;
  int32_t version = 0;
};

struct SAtlasPartStep {
  SRawName name;
  common::CRect rect;
};

struct SAtlasStep {
  SSpan image;
  size_t firstPart = 0;
  size_t partCount = 0;
};

enum class EStep { Header, TimeLine, Entry, Atlas, MaskedNames };

struct SStep {
  EStep kind;
  size_t index;  // into the list of its kind
};

class CFlatWalk {
public:
  CFlatWalk(const uint8_t* bytes, size_t size, bool haveDecoder)
      : m_reader(bytes, size), m_haveDecoder(haveDecoder) {}

  bool Run();

  std::vector<SStep> steps;
  std::vector<SHeaderStep> headers;
  std::vector<STimeLineStep> timeLines;
  std::vector<SEntryStep> entries;
  std::vector<SAtlasStep> atlases;
  std::vector<SAtlasPartStep> parts;
  CFlatMaskFinder maskFinder;

private:
  bool WalkHeader(uint32_t size);
  bool WalkLibrary();
  bool WalkAtlases();

  CFileImageAnalyser m_reader;
  const bool m_haveDecoder;
  int32_t m_version = 0;
  bool m_namesMasked = false;
};

bool CFlatWalk::Run() {
  while (!m_reader.IsAtEnd()) {
    std::string tag;
    uint32_t size;
    if (!m_reader.ReadFixedString(tag, kFlatTagBytes) || !m_reader.ReadUInt32(size) || !Has(m_reader, size))
      return false;
    if (tag == kFlatTagHeader) {
      if (!WalkHeader(size))
        return false;
    } else if (tag == kFlatTagTimeLine) {
      steps.push_back({EStep::TimeLine, timeLines.size()});
      timeLines.push_back({{m_reader.GetCursor(), size}, m_version});
      SkipBytes(m_reader, size);
    } else if (tag == kFlatTagLibrary) {
      if (!m_haveDecoder || !WalkLibrary())
        return false;
    } else if (tag == kFlatTagAtlases) {
      if (!m_haveDecoder || !WalkAtlases())
        return false;
    } else if (tag == kFlatTagMaskedNames) {
      m_namesMasked = true;
      steps.push_back({EStep::MaskedNames, 0});
      SkipBytes(m_reader, size);
    } else {
      SkipBytes(m_reader, size);
    }
  }
  return true;
}

bool CFlatWalk::WalkHeader(uint32_t size) {
  if (size != kFlatHeaderFirstFormBytes && size != kFlatHeaderSecondFormBytes)
    return SkipBytes(m_reader, size);
  SHeaderStep h;
  CFieldReader f(m_reader);
  h.secondForm = size == kFlatHeaderSecondFormBytes;
  if (h.secondForm)
    h.version = f.Int();
  h.frameRate = f.Int();
  h.viewWidth = f.Int();
  h.viewHeight = f.Int();
  h.cameraDistance = f.Float();
  h.viewWidthInMetres = f.Float();
  h.partsWidth = f.Int();
  h.partsHeight = f.Int();
  if (h.secondForm)
    f.Int();  // not used
  else
    h.version = f.Int();
  if (!f.Ok() || (h.secondForm && !SkipBytes(m_reader, kFlatHeaderSecondFormReservedBytes)))
    return false;
  m_version = h.version;
  if (h.secondForm && h.version >= kFlatVersionMaskedHeader)
    m_namesMasked = true;
  steps.push_back({EStep::Header, headers.size()});
  headers.push_back(h);
  return true;
}

bool CFlatWalk::WalkLibrary() {
  uint32_t count;
  if (!ReadCount(m_reader, count) || !CountFits(m_reader, count, kFlatMinEntryBytes))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    SEntryStep entry;
    int32_t size;
    if (!ReadRawName(m_reader, entry.name.bytes) || !m_reader.ReadInt32(entry.type) || !m_reader.ReadInt32(size) ||
        size <= 0 || !Has(m_reader, uint64_t(size)))
      return false;
    entry.data = {m_reader.GetCursor(), static_cast<size_t>(size)};
    if (!SkipBytes(m_reader, FlatPadded(uint64_t(size))))
      return false;
    entry.version = m_version;
    entry.name.masked = m_namesMasked;
    entry.dataMasked = m_namesMasked && (entry.type == kFlatEntryStopMotion || entry.type == kFlatEntryEmitter);
    if (entry.name.masked)
      maskFinder.AddName(entry.name.bytes.bytes, entry.name.bytes.size);
    if (entry.dataMasked)
      maskFinder.AddRecord(entry.data.bytes, entry.data.size);
    steps.push_back({EStep::Entry, entries.size()});
    entries.push_back(entry);
  }
  return true;
}

bool CFlatWalk::WalkAtlases() {
  uint32_t count;
  if (!ReadCount(m_reader, count) || !CountFits(m_reader, count, kFlatMinAtlasBytes))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    SAtlasStep atlas;
    uint32_t imageSize;
    if (!m_reader.ReadUInt32(imageSize) || (imageSize & kFlatCountTopBit) || !Has(m_reader, imageSize))
      return false;
    atlas.image = {m_reader.GetCursor(), imageSize};
    int32_t partCount;
    if (!SkipBytes(m_reader, FlatPadded(imageSize)) || !m_reader.ReadInt32(partCount))
      return false;
    if (partCount > 0 && !CountFits(m_reader, uint64_t(partCount), kFlatAtlasPartBytes))
      return false;
    atlas.firstPart = parts.size();
    for (int32_t p = 0; p < partCount; ++p) {
      SAtlasPartStep part;
      part.name.masked = true;
      CFieldReader f(m_reader);
      if (!ReadRawName(m_reader, part.name.bytes))
        return false;
      const int32_t x = f.Int(), y = f.Int(), width = f.Int(), height = f.Int();
      if (!f.Ok())
        return false;
      part.rect = common::CRect(x, y, width, height);
      maskFinder.AddName(part.name.bytes.bytes, part.name.bytes.size);
      parts.push_back(part);
    }
    atlas.partCount = parts.size() - atlas.firstPart;
    steps.push_back({EStep::Atlas, atlases.size()});
    atlases.push_back(atlas);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The steps (second pass)

class CFlatBuild {
public:
  CFlatBuild(CFlatData& data, CFlatWalk& walk, IDecodeCG2* decoder) : m_data(data), m_walk(walk), m_decoder(decoder) {}

  // Reads every timeline and shows the mask finder the names their layers
  // show.
  bool ReadTimeLines();
  bool Run(uint8_t mask);

private:
  void ApplyHeader(const SHeaderStep& h);
  void AddReferences(const CFlatTimeLineData& timeLine);
  bool AddLibraryItem(size_t index);
  bool AddAtlas(const SAtlasStep& atlas);
  std::string NameOf(const SRawName& name) const;
  // A decoded image, its pixels taken from the budget; empty when it does
  // not decode or the budget is spent.
  common::CInterfacePtr<ICGSurface> Decode(const uint8_t* bytes, size_t size);

  CFlatData& m_data;
  CFlatWalk& m_walk;
  IDecodeCG2* const m_decoder;
  uint8_t m_mask = 0;
  CFlatReadBudget m_budget{kFlatMaxLoadBytes};
  std::vector<std::shared_ptr<CFlatTimeLineData>> m_rootTimeLines;  // by timeline step
  std::unordered_map<size_t, std::shared_ptr<CFlatTimeLineData>> m_libraryTimeLines;  // by entry
  // Lookup forms of every stored library item and atlas part.
  std::unordered_set<std::string> m_usedNames;
};

void CFlatBuild::AddReferences(const CFlatTimeLineData& timeLine) {
  for (const auto& layer : timeLine.Layers)
    if (!layer->SourceName.empty())
      m_walk.maskFinder.AddReference(layer->SourceName);
}

bool CFlatBuild::ReadTimeLines() {
  for (const STimeLineStep& step : m_walk.timeLines) {
    std::shared_ptr<CFlatTimeLineData> timeLine = ReadTimeLinePayload(step.payload, step.version, m_budget);
    if (!timeLine)
      return false;
    AddReferences(*timeLine);
    m_rootTimeLines.push_back(std::move(timeLine));
  }
  for (size_t i = 0; i < m_walk.entries.size(); ++i) {
    const SEntryStep& entry = m_walk.entries[i];
    if (entry.type != kFlatEntryTimeLine)
      continue;
    std::shared_ptr<CFlatTimeLineData> timeLine = ReadTimeLinePayload(entry.data, entry.version, m_budget);
    if (!timeLine)
      return false;
    AddReferences(*timeLine);
    m_libraryTimeLines.emplace(i, std::move(timeLine));
  }
  return true;
}

bool CFlatBuild::Run(uint8_t mask) {
  m_mask = mask;
  for (const SStep& step : m_walk.steps) {
    switch (step.kind) {
      case EStep::Header:
        ApplyHeader(m_walk.headers[step.index]);
        break;
      case EStep::MaskedNames:
        m_data.NamesMasked = true;
        break;
      case EStep::TimeLine: {
        // A later root timeline replaces an earlier one, with a root sound
        // layer of its own.
        std::shared_ptr<CFlatTimeLineData>& timeLine = m_rootTimeLines[step.index];
        timeLine->AddRootSoundLayer();
        m_data.RootTimeLine = std::move(timeLine);
        break;
      }
      case EStep::Entry:
        if (!AddLibraryItem(step.index))
          return false;
        break;
      case EStep::Atlas:
        if (!AddAtlas(m_walk.atlases[step.index]))
          return false;
        break;
    }
  }
  return true;
}

void CFlatBuild::ApplyHeader(const SHeaderStep& h) {
  CFlatData& d = m_data;
  d.Version = h.version;
  d.FrameRate = h.frameRate;
  d.ViewWidth = h.viewWidth;
  d.ViewHeight = h.viewHeight;
  d.CameraDistance = h.cameraDistance;
  d.ViewWidthInMetres = h.viewWidthInMetres;
  d.PartsWidth = h.partsWidth;
  d.PartsHeight = h.partsHeight;
  // Float divisions: a zero divisor gives an infinity, not a failure.
  d.FrameTime = 1.0f / static_cast<float>(h.frameRate);
  d.PixelsPerMetre = static_cast<float>(h.viewWidth) / h.viewWidthInMetres;
  d.MetresPerPixel = 1.0f / d.PixelsPerMetre;
  if (h.secondForm && h.version >= kFlatVersionMaskedHeader)
    d.NamesMasked = true;
}

std::string CFlatBuild::NameOf(const SRawName& name) const {
  std::string text(reinterpret_cast<const char*>(name.bytes.bytes), name.bytes.size);
  if (name.masked)
    for (char& c : text)
      c = static_cast<char>(c ^ m_mask);
  return text;
}

common::CInterfacePtr<ICGSurface> CFlatBuild::Decode(const uint8_t* bytes, size_t size) {
  if (!m_decoder || size == 0)
    return {};
  // A picture whose header alone claims more than the budget is not decoded.
  int32_t width = 0, height = 0;
  if (m_decoder->GetSize(bytes, static_cast<int32_t>(size), width, height) &&
      !m_budget.Allows(uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4))
    return {};
  common::CInterfacePtr<ICGSurface> surface =
      common::AdoptInterface(m_decoder->Decode(bytes, static_cast<int32_t>(size)));
  if (surface.IsNull() ||
      !m_budget.Take(uint64_t(std::max(surface->GetPitch(), 0)) * uint64_t(std::max(surface->GetHeight(), 0))))
    return {};
  return surface;
}

bool CFlatBuild::AddLibraryItem(size_t index) {
  const SEntryStep& entry = m_walk.entries[index];
  std::string name = NameOf(entry.name);
  std::string lookup = NormalizeFlatName(name);
  if (m_usedNames.count(lookup) || !m_budget.Take(2 * (kEntryOverhead + name.size())))
    return false;

  std::vector<uint8_t> unmasked;
  SSpan data = entry.data;
  if (entry.dataMasked) {
    unmasked.assign(data.bytes, data.bytes + data.size);
    for (uint8_t& byte : unmasked)
      byte ^= m_mask;
    data = {unmasked.data(), unmasked.size()};
  }

  CFlatData& d = m_data;
  switch (entry.type) {
    case kFlatEntryImage: {
      int32_t flag = 0;
      if (d.Version >= kFlatVersionMipmapFlag) {
        if (data.size < 4)
          return false;
        flag = static_cast<int32_t>(LoadU32(data.bytes));
        data = {data.bytes + 4, data.size - 4};
      }
      common::CInterfacePtr<ICGSurface> surface = Decode(data.bytes, data.size);
      if (surface.IsNull())
        return false;
      d.MipmapFlags[surface.Get()] = flag;
      d.Images[name] = std::move(surface);
      break;
    }
    case kFlatEntrySound:
      if (!m_budget.Take(data.size))
        return false;
      d.Sounds[name] = common::AdoptInterface(common::CreateMemory(data.bytes, static_cast<int32_t>(data.size)));
      break;
    case kFlatEntryTimeLine:
      d.TimeLines[name] = std::move(m_libraryTimeLines.at(index));
      break;
    case kFlatEntryStopMotion: {
      if (!m_budget.Take(sizeof(CFlatStopMotionData) + data.size))
        return false;
      auto motion = std::make_shared<CFlatStopMotionData>();
      CFileImageAnalyser reader(data.bytes, data.size);
      if (!ReadStopMotion(reader, *motion))
        return false;
      d.StopMotions[name] = std::move(motion);
      break;
    }
    case kFlatEntryEmitter: {
      if (!m_budget.Take(sizeof(CFlatEmitterData) + data.size))
        return false;
      auto emitter = std::make_shared<CFlatEmitterData>();
      CFileImageAnalyser reader(data.bytes, data.size);
      if (!ReadEmitter(reader, d.Version, *emitter))
        return false;
      d.Emitters[name] = std::move(emitter);
      break;
    }
    default:
      return true;  // a kind this reader does not keep; its name stays free
  }
  m_usedNames.insert(std::move(lookup));
  return true;
}

bool CFlatBuild::AddAtlas(const SAtlasStep& atlas) {
  if (atlas.image.size == 0)
    return true;  // parts without a picture are dropped
  common::CInterfacePtr<ICGSurface> surface = Decode(atlas.image.bytes, atlas.image.size);
  if (surface.IsNull())
    return false;
  for (size_t i = atlas.firstPart; i < atlas.firstPart + atlas.partCount; ++i) {
    const SAtlasPartStep& part = m_walk.parts[i];
    std::string name = NameOf(part.name);
    if (!m_budget.Take(2 * (kEntryOverhead + name.size()) + sizeof(SFlatAtlasPart)))
      return false;
    m_usedNames.insert(NormalizeFlatName(name));
    m_data.AtlasParts.emplace(std::move(name), SFlatAtlasPart{surface, part.rect});
  }
  m_data.MipmapFlags[surface.Get()] = 1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layers and timeline bodies

CFlatReadBudget::CFlatReadBudget(uint64_t limit) : m_left(limit) {}

bool CFlatLayerData::Read(CFileImageAnalyser& reader, int32_t version, CFlatReadBudget& budget) {
  *this = CFlatLayerData();
  uint32_t nameLength;
  int32_t sourceLength;
  if (!reader.ReadUInt32(nameLength) || !ReadPadded(reader, nameLength, Name) || !reader.ReadInt32(sourceLength) ||
      sourceLength < 0 || !ReadPadded(reader, uint64_t(sourceLength), SourceName) || !reader.ReadInt32(Type) ||
      !reader.ReadInt32(StartFrame) || !reader.ReadInt32(FrameCount))
    return false;
  const int64_t last = int64_t{StartFrame} + FrameCount - 1;
  if (FrameCount < 0 || last > std::numeric_limits<int32_t>::max() || last < std::numeric_limits<int32_t>::min() ||
      !budget.Take(sizeof(CFlatLayerData) + kEntryOverhead + Name.size() + SourceName.size()))
    return false;

  switch (Type) {
    case kFlatLayerGraphic:
      return ReadGraphicFrames(reader, version, FrameCount, GraphicKeys, budget);
    case kFlatLayerSound: {
      uint32_t count;
      if (!ReadCount(reader, count) || !CountFits(reader, count, kFlatSoundKeyBytes) ||
          !budget.Take(count * (sizeof(CFlatKeyDataSound) + 2 * kEntryOverhead)))
        return false;
      for (uint32_t i = 0; i < count; ++i) {
        int32_t frame;
        if (!reader.ReadInt32(frame) || !SoundKeys.emplace(frame, std::make_shared<CFlatKeyDataSound>()).second)
          return false;
      }
      return true;
    }
    case kFlatLayerScript: {
      uint32_t count;
      if (!ReadCount(reader, count) || !CountFits(reader, count, kFlatMinScriptKeyBytes) ||
          !budget.Take(count * (sizeof(CFlatKeyDataScript) + 2 * kEntryOverhead)))
        return false;
      for (uint32_t i = 0; i < count; ++i) {
        int32_t frame;
        auto key = std::make_shared<CFlatKeyDataScript>();
        if (!reader.ReadInt32(frame) || !ReadScriptKey(reader, *key) || !budget.Take(key->Label.size()) ||
            !ScriptKeys.emplace(frame, key).second)
          return false;
      }
      return true;
    }
    default:
      return true;
  }
}

bool CFlatTimeLineData::ReadBody(CFileImageAnalyser& reader, int32_t version, CFlatReadBudget& budget) {
  uint32_t count;
  if (!ReadCount(reader, count) || !CountFits(reader, count, kFlatMinLayerBytes))
    return false;
  if (!budget.Take(uint64_t(count) * sizeof(std::shared_ptr<CFlatLayerData>)))
    return false;
  Layers.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto layer = std::make_shared<CFlatLayerData>();
    if (!layer->Read(reader, version, budget))
      return false;
    AddLayer(std::move(layer));
  }
  return true;
}

// ---------------------------------------------------------------------------
// CFlatData::Load

bool CFlatData::Load(const uint8_t* bytes, int64_t length) {
  common::CInterfacePtr<IDecodeCG2> decoder = decodecg::GetDecodeCG2();
  return Load(bytes, length, decoder.Get());
}

bool CFlatData::Load(const uint8_t* bytes, int64_t length, IDecodeCG2* decoder) {
  Clear();
  if (!bytes || length <= 0 || length > kFlatMaxFileBytes)
    return false;
  CFlatWalk walk(bytes, static_cast<size_t>(length), decoder != nullptr);
  CFlatBuild build(*this, walk, decoder);
  if (walk.Run() && build.ReadTimeLines())
    if (std::optional<uint8_t> mask = walk.maskFinder.Find(); mask && build.Run(*mask))
      return true;
  Clear();
  return false;
}

}  // namespace partsengine
