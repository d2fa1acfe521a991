// One loaded ".flat" animation and the items it is made of.
//
// A CFlatData is filled once by Load (on the caller's thread or the flat
// loader's) before anybody else sees it, and only read afterwards; it is
// shared through std::shared_ptr by the file manager's cache and by every
// player that shows it.  The one exception to "read only" is the statistics
// text, built lazily by GetInfoText on the main thread.
//
// Animations are stored baked: every frame of a graphic layer carries its
// own keys and nothing is interpolated between frames.
//
// Names.  The name maps are keyed by the names as written in the file
// (Shift-JIS bytes).  Every lookup first brings the requested name into
// lookup form (NormalizeFlatName: '/' becomes '\') and then compares bytes
// exactly, so a stored name that itself contains '/' is never found.
//
// Invariants after a successful Load: no two library items and atlas parts
// share a name in lookup form, except atlas parts among themselves (the
// first keeps the name); every library image and atlas surface has a
// MipmapFlags entry; every graphic layer has exactly FrameCount key lists;
// RootTimeLine, when present, ends with the root sound layer; every layer's
// StartFrame + FrameCount - 1 is an int32.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/fileimage.h"
#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/icgsurface.h"

class IDecodeCG2;

namespace partsengine {

// A copy of name with every '/' replaced by '\'; the second byte of a
// two-byte Shift-JIS character (first byte 0x81-0x9F or 0xE0-0xEF) is never
// changed.
std::string NormalizeFlatName(std::string_view name);

// ---------------------------------------------------------------------------
// Keys

// One key of one frame of a graphic layer.
class CFlatKeyDataGraphic {
public:
  std::string Name;  // not filled from files
  float X = 0;       // translation, pixels
  float Y = 0;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  // Crop of the image; all zero: the whole image.
  int32_t AreaX = 0;
  int32_t AreaY = 0;
  int32_t AreaWidth = 0;
  int32_t AreaHeight = 0;
  float RotateX = 0;  // degrees
  float RotateY = 0;
  float RotateZ = 0;
  int32_t OriginX = 0;  // origin of scaling and rotation, pixels
  int32_t OriginY = 0;
  uint8_t Anchor = 1;  // 1..9: top left, top centre, ... bottom right
  bool ReverseY = false;
  bool ReverseX = false;
  int32_t MulR = 255;  // combined as inherited * value / 255
  int32_t MulG = 255;
  int32_t MulB = 255;
  int32_t AddR = 0;  // summed with the inherited colour
  int32_t AddG = 0;
  int32_t AddB = 0;
  uint8_t DrawMode = 0;  // 0 keeps the inherited mode
  uint8_t Filter = 1;    // 0 switches texture filtering off
  int32_t Alpha = 255;   // combined as inherited * value / 255
};

// The keys of every frame of a graphic layer: element i is the keys of frame
// StartFrame + i, as a span.  All keys of a layer lie in one array.
class CFlatGraphicKeyFrames {
public:
  size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
  bool empty() const { return size() == 0; }
  std::span<const CFlatKeyDataGraphic> operator[](size_t frame) const {
    return {m_keys.data() + m_starts[frame], m_keys.data() + m_starts[frame + 1]};
  }
  size_t KeyCount() const { return m_keys.size(); }

  // Building, frame by frame: BeginFrame, its keys, ..., then Finish.
  void Clear() {
    m_keys.clear();
    m_starts.clear();
  }
  void Reserve(size_t frames, size_t keys) {
    m_starts.reserve(frames + 1);
    m_keys.reserve(keys);
  }
  void BeginFrame() { m_starts.push_back(static_cast<uint32_t>(m_keys.size())); }
  CFlatKeyDataGraphic& AddKey() { return m_keys.emplace_back(); }
  void Finish() { m_starts.push_back(static_cast<uint32_t>(m_keys.size())); }

private:
  std::vector<CFlatKeyDataGraphic> m_keys;
  std::vector<uint32_t> m_starts;  // frame i: keys [m_starts[i], m_starts[i + 1])
};

// A sound key: the sound is the layer's SourceName.
class CFlatKeyDataSound {
public:
  std::string SoundName;  // the reader leaves it empty
};

class CFlatKeyDataScript {
public:
  int32_t JumpFrame = -1;  // -1: no jump
  bool Stop = false;
  std::string Label;
};

// What is left of the memory one load may make (kFlatMaxLoadBytes).
class CFlatReadBudget {
public:
  explicit CFlatReadBudget(uint64_t limit);
  // False, and nothing left, when bytes are more than what is left.
  bool Take(uint64_t bytes) {
    if (bytes > m_left) {
      m_left = 0;
      return false;
    }
    m_left -= bytes;
    return true;
  }
  bool Allows(uint64_t bytes) const { return bytes <= m_left; }

private:
  uint64_t m_left;
};

// ---------------------------------------------------------------------------
// Layers and timelines

class CFlatLayerData {
public:
  int32_t Type = 0;  // kFlatLayerGraphic, kFlatLayerSound, kFlatLayerScript; others carry no keys
  std::string Name;
  std::string SourceName;  // the library item the layer shows or plays
  int32_t StartFrame = 0;  // first frame on the owning timeline
  int32_t FrameCount = 0;
  // Graphic layers: FrameCount elements; element i holds the keys of frame
  // StartFrame + i.
  CFlatGraphicKeyFrames GraphicKeys;
  std::unordered_map<int32_t, std::shared_ptr<CFlatKeyDataSound>> SoundKeys;
  std::unordered_map<int32_t, std::shared_ptr<CFlatKeyDataScript>> ScriptKeys;

  // StartFrame + FrameCount - 1.
  int32_t GetLastFrame() const;
  // -1 unless a script layer; else the frame of a key whose Label is not
  // empty and equals text, or -1.
  int32_t FindScriptKeyFrame(std::string_view text) const;

  // Resets the layer and reads one layer record of the given file version.
  // False on the first fault: a field past the end, a count larger than the
  // bytes left, a negative FrameCount, a last frame outside int32, a frame
  // number repeated among the sound or script keys, a script key without
  // its end tag, the budget spent.
  bool Read(fileimage::CFileImageAnalyser& reader, int32_t version, CFlatReadBudget& budget);

  // The layer that plays the flat's companion sound (the sound stored under
  // the empty name) from frame 0 of the root timeline.
  static std::shared_ptr<CFlatLayerData> MakeRootSoundLayer();
};

// The name of the root sound layer.
const std::string& RootSoundLayerName();

class CFlatTimeLineData {
public:
  std::vector<std::shared_ptr<CFlatLayerData>> Layers;  // file order
  int32_t LastFrame = -1;  // the largest last frame of the layers; -1 without any

  // Appends and raises LastFrame to at least the layer's last frame.
  void AddLayer(std::shared_ptr<CFlatLayerData> layer);
  void AddRootSoundLayer();

  // A timeline body: a count of layers, then the layer records.
  bool ReadBody(fileimage::CFileImageAnalyser& reader, int32_t version, CFlatReadBudget& budget);
};

// ---------------------------------------------------------------------------
// Library items

// An image sequence that starts at ImageName.
class CFlatStopMotionData {
public:
  std::string ImageName;
  int32_t FramesPerImage = 1;  // above 0 after reading
  int32_t PlayMode = 0;        // 0 once and hold, 1 loop, 2 forth and back, 3 first image only
};

// A particle emitter.  The reciprocals are computed when their value is read
// (an infinity for 0); the particle code multiplies by them.
class CFlatEmitterData {
public:
  std::string ImageName;
  uint8_t Anchor = 5;
  int32_t EmitShape = 0;
  float ShapeSizeA = 0;
  float ShapeSizeB = 0;
  int32_t ParticleCount = 0;
  int32_t Lifetime = 0;  // frames
  float InverseLifetime = 0;
  float ScaleStart = 0, ScaleStartVar = 0, ScaleEnd = 0, ScaleEndVar = 0;
  float ScaleXStart = 0, ScaleXStartVar = 0, ScaleXEnd = 0, ScaleXEndVar = 0;
  float ScaleYStart = 0, ScaleYStartVar = 0, ScaleYEnd = 0, ScaleYEndVar = 0;
  bool ScaleSameRandom = false;
  int32_t DirectionMode = 0;
  float DirectionX = 0, DirectionY = 0, DirectionZ = 0;
  float Spread = 0;  // degrees
  int32_t CoordinateMode = 0;
  int32_t PositionMode = 2;
  int32_t InheritOrigin = 2;
  int32_t InheritAlpha = 0, InheritRotation = 0, InheritScale = 0, InheritAddColour = 0;
  int32_t InheritMulColour = 0, InheritDrawMode = 0, InheritReverseX = 0, InheritReverseY = 0;
  float Speed = 0, Acceleration = 0, ExtraDistance = 0, ExtraCurve = 0;
  float SpeedVariance = 0;  // percent
  bool Gravity = false;
  float Mass = 0;
  float InverseMass = 0;
  float Drag = 0;
  float InverseDrag = 0;
  bool AlignToDirection = false;
  float RotXStart = 0, RotXStartVar = 0, RotXEnd = 0, RotXEndVar = 0;
  float RotYStart = 0, RotYStartVar = 0, RotYEnd = 0, RotYEndVar = 0;
  float RotZStart = 0, RotZStartVar = 0, RotZEnd = 0, RotZEndVar = 0;
  bool RotationSameRandom = false;
  int32_t FadeInFrames = 0;
  float InverseFadeInFrames = 0;
  int32_t FadeOutFrames = 0;
  float InverseFadeOutFrames = 0;
  uint8_t DrawMode = 0;
  int32_t RandomSeed = 0;
  int32_t PathMode = 0;
  float TargetX = 0, TargetY = 0, TargetZ = 0;
  std::string TargetImageName;
};

// A named rectangle of a texture atlas.
struct SFlatAtlasPart {
  common::CInterfacePtr<ICGSurface> Surface;
  common::CRect Rect;
};

// ---------------------------------------------------------------------------
class CFlatData {
public:
  CFlatData() = default;
  CFlatData(const CFlatData&) = delete;
  CFlatData& operator=(const CFlatData&) = delete;
  virtual ~CFlatData() = default;

  // Clears the object and reads a whole file image; true when reading
  // reached the end of the data without a fault.  Images are decoded by the
  // global image decoder, or by the one given.  On false the object is left
  // cleared.  Null bytes, a length of 0 or less, or one above
  // kFlatMaxFileBytes give false at once.
  bool Load(const uint8_t* bytes, int64_t length);
  bool Load(const uint8_t* bytes, int64_t length, IDecodeCG2* decoder);

  // Header fields 0, NamesMasked false, RootTimeLine released, every map
  // emptied; InfoText stays.
  void Clear();

  bool HasImage(std::string_view name) const;
  bool HasTimeLine(std::string_view name) const;
  bool HasStopMotion(std::string_view name) const;
  bool HasEmitter(std::string_view name) const;
  // The atlas surface of an atlas part, else the library image, else empty.
  common::CInterfacePtr<ICGSurface> GetImage(std::string_view name) const;
  bool GetAtlasRect(std::string_view name, common::CRect& rect) const;
  // A stop motion's name stands for its ImageName.  The atlas part's
  // rectangle size, else the library image's size; both outputs unchanged
  // when neither exists.
  void GetImageSize(std::string_view name, int32_t& width, int32_t& height) const;
  bool IsMipmapped(const ISurface* surface) const;
  common::CInterfacePtr<IMemory> GetSound(std::string_view name) const;
  // Stores a copy of non-empty bytes under the name (replacing what was
  // there); false for no bytes.
  bool AddSound(const std::string& name, const std::vector<uint8_t>& bytes);
  std::shared_ptr<CFlatTimeLineData> GetTimeLine(std::string_view name) const;
  std::shared_ptr<CFlatStopMotionData> GetStopMotion(std::string_view name) const;
  std::shared_ptr<CFlatEmitterData> GetEmitter(std::string_view name) const;
  // Every atlas part name, then every library image name.
  void GetImageNames(std::vector<std::string>& names) const;
  // Every sound name, the companion sound's empty name included.
  void GetSoundNames(std::vector<std::string>& names) const;
  // The first answer other than -1 of the root timeline's layers in order;
  // -1 without a root timeline.
  int32_t FindScriptKeyFrame(std::string_view text) const;
  // The statistics text for the development tools; built at the first call
  // and kept.  Main thread only.
  std::string GetInfoText();

  // ---- header ----------------------------------------------------------------------
  int32_t FrameRate = 0;   // frames per second
  float FrameTime = 0;     // 1 / FrameRate
  int32_t ViewWidth = 0;   // pixels
  int32_t ViewHeight = 0;  // pixels
  float CameraDistance = 0;     // metres
  float ViewWidthInMetres = 0;  // metres
  float PixelsPerMetre = 0;     // ViewWidth / ViewWidthInMetres
  float MetresPerPixel = 0;     // 1 / PixelsPerMetre
  int32_t PartsWidth = 0;       // size as a parts, pixels
  int32_t PartsHeight = 0;
  int32_t Version = 0;
  bool NamesMasked = false;

  // ---- content -----------------------------------------------------------------------
  std::shared_ptr<CFlatTimeLineData> RootTimeLine;  // empty when the file has none
  std::unordered_map<std::string, SFlatAtlasPart> AtlasParts;
  std::unordered_map<std::string, common::CInterfacePtr<ICGSurface>> Images;
  std::map<const ISurface*, int32_t> MipmapFlags;  // 1 for atlas surfaces; as read for images
  std::unordered_map<std::string, common::CInterfacePtr<IMemory>> Sounds;
  std::unordered_map<std::string, std::shared_ptr<CFlatTimeLineData>> TimeLines;
  std::unordered_map<std::string, std::shared_ptr<CFlatStopMotionData>> StopMotions;
  std::unordered_map<std::string, std::shared_ptr<CFlatEmitterData>> Emitters;
  std::string InfoText;
};

}  // namespace partsengine
