/*
 * Implements the lookups and small helpers of a loaded flat animation. Every name lookup first
 * passes the requested name through NormalizeFlatName and then searches maps that compare bytes
 * exactly, and atlas parts win over library images of the same name. A timeline's LastFrame grows
 * as layers are appended, and each layer's end frame is computed in 64 bits and then clamped to
 * int32. GetInfoText builds its statistics text once, keeps it in InfoText and returns that copy
 * on every later call.
 */
#include "parts/flat/flatdata.h"

#include <limits>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "parts/flat/flatformat.h"

namespace partsengine {

// Walks the bytes once, so "a/b/c" becomes "a\b\c"; a lead byte as the last byte simply ends the
// loop.
std::string NormalizeFlatName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<uint8_t>(out[i]);
    if (common::IsSJISLeadByte(byte)) {
      // Skipping the trail byte keeps a two-byte character whole, whatever value that byte has.
      ++i;  // the second byte stays whatever it is
      continue;
    }
    if (byte == '/')
      out[i] = '\\';
  }
  return out;
}

// ---------------------------------------------------------------------------
// Layers and timelines

int32_t CFlatLayerData::GetLastFrame() const {
  // Read layers keep this inside int32; a layer filled by hand saturates.
  const int64_t last = int64_t{StartFrame} + FrameCount - 1;
  // The sum is done in 64 bits so a large StartFrame cannot overflow: StartFrame 10 with
  // FrameCount 5 gives 14, and FrameCount 0 gives 9, one frame before the start.
  if (last > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (last < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(last);
}

// ScriptKeys is an unordered map, so when several keys carry the same label, the one met first in
// its iteration order wins, which need not be the earliest frame.
int32_t CFlatLayerData::FindScriptKeyFrame(std::string_view text) const {
  if (Type != kFlatLayerScript || text.empty())
    return -1;
  for (const auto& [frame, key] : ScriptKeys)
    if (key && !key->Label.empty() && key->Label == text)
      return frame;
  return -1;
}

const std::string& RootSoundLayerName() { return SJIS("ルートサウンドレイヤ"); }

// SourceName stays empty, and the empty name is where the companion sound is stored, so this
// one-frame layer with a single key at frame 0 plays that sound.
std::shared_ptr<CFlatLayerData> CFlatLayerData::MakeRootSoundLayer() {
  auto layer = std::make_shared<CFlatLayerData>();
  layer->Type = kFlatLayerSound;
  layer->Name = RootSoundLayerName();
  layer->StartFrame = 0;
  layer->FrameCount = 1;
  layer->SoundKeys.emplace(0, std::make_shared<CFlatKeyDataSound>());
  return layer;
}

// A null layer is dropped without touching LastFrame, and LastFrame only ever rises: starting from
// -1, layers ending at 14 and then 9 leave it at 14.
void CFlatTimeLineData::AddLayer(std::shared_ptr<CFlatLayerData> layer) {
  if (!layer)
    return;
  // The last frame is read before the pointer is moved into Layers, because the pointer is empty
  // after the move.
  const int32_t last = layer->GetLastFrame();
  if (last > LastFrame)
    LastFrame = last;
  Layers.push_back(std::move(layer));
}

void CFlatTimeLineData::AddRootSoundLayer() { AddLayer(CFlatLayerData::MakeRootSoundLayer()); }

// ---------------------------------------------------------------------------
// CFlatData lookups

void CFlatData::Clear() {
  FrameRate = 0;
  FrameTime = 0;
  ViewWidth = 0;
  ViewHeight = 0;
  CameraDistance = 0;
  ViewWidthInMetres = 0;
  PixelsPerMetre = 0;
  MetresPerPixel = 0;
  PartsWidth = 0;
  PartsHeight = 0;
  Version = 0;
  NamesMasked = false;
  RootTimeLine.reset();
  AtlasParts.clear();
  Images.clear();
  MipmapFlags.clear();
  Sounds.clear();
  TimeLines.clear();
  StopMotions.clear();
  Emitters.clear();
}

// The atlas parts are searched before the library images, the same order GetImage uses.
bool CFlatData::HasImage(std::string_view name) const {
  const std::string key = NormalizeFlatName(name);
  return AtlasParts.count(key) > 0 || Images.count(key) > 0;
}

bool CFlatData::HasTimeLine(std::string_view name) const { return TimeLines.count(NormalizeFlatName(name)) > 0; }

bool CFlatData::HasStopMotion(std::string_view name) const { return StopMotions.count(NormalizeFlatName(name)) > 0; }

bool CFlatData::HasEmitter(std::string_view name) const { return Emitters.count(NormalizeFlatName(name)) > 0; }

common::CInterfacePtr<ICGSurface> CFlatData::GetImage(std::string_view name) const {
  const std::string key = NormalizeFlatName(name);
  if (auto part = AtlasParts.find(key); part != AtlasParts.end())
    return part->second.Surface;
  if (auto image = Images.find(key); image != Images.end())
    return image->second;
  return {};
}

bool CFlatData::GetAtlasRect(std::string_view name, common::CRect& rect) const {
  auto part = AtlasParts.find(NormalizeFlatName(name));
  if (part == AtlasParts.end())
    return false;
  rect = part->second.Rect;
  return true;
}

void CFlatData::GetImageSize(std::string_view name, int32_t& width, int32_t& height) const {
  std::string key = NormalizeFlatName(name);
  // A stop motion's name is swapped for its normalized ImageName before any image search, and a
  // null stop-motion entry leaves the name as it was.
  if (auto motion = StopMotions.find(key); motion != StopMotions.end() && motion->second)
    key = NormalizeFlatName(motion->second->ImageName);
  if (auto part = AtlasParts.find(key); part != AtlasParts.end()) {
    width = part->second.Rect.size.width;
    height = part->second.Rect.size.height;
    return;
  }
  // A null library image leaves both outputs untouched, just like a name that is not found.
  if (auto image = Images.find(key); image != Images.end() && image->second) {
    width = image->second->GetWidth();
    height = image->second->GetHeight();
  }
}

// Only a stored flag of exactly 1 counts as mipmapped; a surface with no entry is not.
bool CFlatData::IsMipmapped(const ISurface* surface) const {
  auto flag = MipmapFlags.find(surface);
  return flag != MipmapFlags.end() && flag->second == 1;
}

common::CInterfacePtr<IMemory> CFlatData::GetSound(std::string_view name) const {
  auto sound = Sounds.find(NormalizeFlatName(name));
  return sound == Sounds.end() ? common::CInterfacePtr<IMemory>() : sound->second;
}

// The name is stored as given, without NormalizeFlatName. Sizes above the int32 maximum are
// refused because CreateMemory takes an int32 length.
bool CFlatData::AddSound(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return false;
  Sounds[name] = common::AdoptInterface(common::CreateMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
  return true;
}

std::shared_ptr<CFlatTimeLineData> CFlatData::GetTimeLine(std::string_view name) const {
  auto timeLine = TimeLines.find(NormalizeFlatName(name));
  return timeLine == TimeLines.end() ? nullptr : timeLine->second;
}

std::shared_ptr<CFlatStopMotionData> CFlatData::GetStopMotion(std::string_view name) const {
  auto motion = StopMotions.find(NormalizeFlatName(name));
  return motion == StopMotions.end() ? nullptr : motion->second;
}

std::shared_ptr<CFlatEmitterData> CFlatData::GetEmitter(std::string_view name) const {
  auto emitter = Emitters.find(NormalizeFlatName(name));
  return emitter == Emitters.end() ? nullptr : emitter->second;
}

// Both maps are unordered, so names keep the atlas-before-images grouping, but their order within
// each group is not fixed.
void CFlatData::GetImageNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& [name, part] : AtlasParts)
    names.push_back(name);
  for (const auto& [name, image] : Images)
    names.push_back(name);
}

void CFlatData::GetSoundNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& [name, sound] : Sounds)
    names.push_back(name);
}

// Layers are tried in file order, null ones are skipped, and the first frame found ends the
// search.
int32_t CFlatData::FindScriptKeyFrame(std::string_view text) const {
  if (!RootTimeLine)
    return -1;
  for (const auto& layer : RootTimeLine->Layers) {
    if (!layer)
      continue;
    const int32_t frame = layer->FindScriptKeyFrame(text);
    if (frame != -1)
      return frame;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Statistics text

std::string CFlatData::GetInfoText() {
  // Once the text is built, later changes to the header fields or maps no longer show up in it.
  if (!InfoText.empty())
    return InfoText;

  // Texture memory of one image in kilobytes: the power-of-two texture at 4
  // bytes a pixel, 6 with its mipmaps.
  double total = 0;
  std::string images;
  for (const auto& [name, surface] : Images) {
    // A null surface is left out of both the total and the list, yet Images.size() below still
    // counts it.
    if (!surface)
      continue;
    const bool mipmapped = IsMipmapped(surface.Get());
    const double pixels = double(common::RoundUpToPowerOfTwo(surface->GetHeight())) *
                          double(common::RoundUpToPowerOfTwo(surface->GetWidth()));
    // The factors are 4/1024 and 6/1024: a texture of 512 x 256 pixels, which is 131072 pixels,
    // gives 512 kb, or 768 kb when mipmapped.
    const double kilobytes = pixels * (mipmapped ? 0.005859375 : 0.00390625);
    total += kilobytes;
    images += common::FormatString(SJIS(" >> %s [%d x %d]\n >> αマップ%s ミップマップ%s\n >> %f kb\n\n"), name,
                                   surface->GetWidth(), surface->GetHeight(),
                                   surface->HasAlpha() ? SJIS("あり") : SJIS("なし"),
                                   mipmapped ? SJIS("あり") : SJIS("なし"), kilobytes);
  }

  std::string text;
  text += common::FormatString(SJIS("FPS\n > %d\n\n"), FrameRate);
  text += common::FormatString(SJIS("ビューサイズ (px)\n > [%d, %d]\n\n"), ViewWidth, ViewHeight);
  text += common::FormatString(SJIS("カメラからの距離 (m)\n > %f\n\n"), CameraDistance);
  // The value is recomputed from the view fields rather than read from PixelsPerMetre; when
  // ViewWidthInMetres is 0, the float division prints an infinity or a NaN.
  text += common::FormatString(SJIS("１ｍのピクセル数\n > %f\n\n"), float(ViewWidth) / ViewWidthInMetres);
  text += common::FormatString(SJIS("パーツとしてのサイズ (px)\n > [%d, %d]\n\n"), PartsWidth, PartsHeight);
  text += common::FormatString(SJIS("終了フレーム\n > %d\n\n"), RootTimeLine ? RootTimeLine->LastFrame : -1);
  text += common::FormatString(SJIS("サウンド数\n > %d\n\n"), static_cast<int32_t>(Sounds.size()));
  // The kilobyte total covers only the library images and not the atlas surfaces.
  text += common::FormatString(SJIS("テクスチャ数\n > %d枚 %f kb\n\n"), static_cast<int32_t>(Images.size()), total);
  text += images;
  InfoText = text;
  return text;
}

}  // namespace partsengine
