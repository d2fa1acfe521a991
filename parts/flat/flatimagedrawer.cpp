/*
 * Holds the images of one flat graphic as sprite-surface holders and picks which one shows on a
 * frame. Bind builds one holder for the named image, plus one for each numbered name "_01", "_02"…
 * that exists. BindShared keeps a single holder and has ShowShared swap its surface along a name
 * list made once by SequenceNames. Update maps the frame to an image index by play mode, shows
 * only that image, and applies the draw state, offset by the image's atlas rectangle when it has
 * one. HitTest then tests the image of the last updated frame.
 */
#include "parts/flat/flatimagedrawer.h"

#include <cinttypes>
#include <cstdio>

#include "base/path.h"
#include "graphics/sprites/sprite.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatnamepairs.h"

namespace partsengine {

namespace {

// "%s_%02d.%s": the stem, the number in two digits or more, the extension.
std::string SequenceName(const std::string& stem, int32_t number, const std::string& extension) {
  // Sixteen bytes hold any int32 with its sign and terminator. %02 pads 1 to "01" but leaves 123
  // as "123", so ("walk", 3, "png") gives "walk_03.png".
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02" PRId32, number);
  std::string name;
  name.reserve(stem.size() + extension.size() + 8);
  name.append(stem).append("_").append(digits).append(".").append(extension);
  return name;
}

}  // namespace

CFlatImageDrawer::CFlatImageDrawer(const CFlatNamePairs* namePairs) : m_namePairs(namePairs) {}

CFlatImageDrawer::~CFlatImageDrawer() = default;

void CFlatImageDrawer::Reset() {
  // m_texturesSuspended is kept, so images added after a Reset follow the current suspension.
  m_playMode = kFlatPlaySingle;
  m_framesPerImage = 1;
  m_lastFrame = 0;
  m_images.clear();
  m_data.reset();
  m_shared.reset();
  m_sharedShown = 0;
}

common::CInterfacePtr<ISurface> CFlatImageDrawer::SurfaceByName(const std::string& name) const {
  // A name pair's surface overrides the flat's image of the same name, and HasAnyCGPair skips the
  // per-name lookup when there are no pairs.
  if (m_namePairs != nullptr && m_namePairs->HasAnyCGPair()) {
    common::CInterfacePtr<ISurface> pair = m_namePairs->GetCGPairSurface(name);
    if (pair.IsNotNull())
      return pair;
  }
  if (!m_data)
    return {};
  common::CInterfacePtr<ICGSurface> image = m_data->GetImage(name);
  return common::CInterfacePtr<ISurface>(image.Get());
}

bool CFlatImageDrawer::RectByName(const std::string& name, common::CRect& rect) const {
  // A name with a CG pair takes no atlas rectangle, so Update applies the caller's surface area to
  // it unchanged.
  if (m_namePairs != nullptr && m_namePairs->HasCGPair(name))
    return false;
  return m_data && m_data->GetAtlasRect(name, rect);
}

void CFlatImageDrawer::AddImage(const std::string& name, ISurface* surface) {
  SImage image;
  image.holder = std::make_unique<CSpriteSurface>();
  // Suspension follows the drawer's state, so an image added while suspended matches the images
  // already held.
  if (m_texturesSuspended)
    image.holder->SuspendTexture();
  image.holder->SetSurface(surface);
  // Each new sprite starts hidden; Update shows only the frame's image.
  if (chipmunk::CSprite* sprite = image.holder->GetSprite().get()) {
    sprite->mipmap = m_data->IsMipmapped(surface);
    sprite->visible = false;
  }
  image.hasRect = RectByName(name, image.rect);
  image.name = name;
  m_images.push_back(std::move(image));
}

void CFlatImageDrawer::Bind(int32_t framesPerImage, int32_t playMode, std::shared_ptr<CFlatData> data,
                            const std::string& name) {
  // Null data leaves the previous binding untouched, because Reset runs only after this check.
  if (!data)
    return;
  Reset();
  m_data = std::move(data);
  // Single mode adds the image even when no surface is found, so the list always holds one entry.
  if (playMode == kFlatPlaySingle) {
    common::CInterfacePtr<ISurface> surface = SurfaceByName(name);
    AddImage(name, surface.Get());
    return;
  }
  // A non-positive frames-per-image leaves m_data set but no images, so ImageIndexForFrame returns
  // -1 and never divides by zero.
  if (framesPerImage <= 0)
    return;
  m_playMode = playMode;
  m_framesPerImage = framesPerImage;
  // The unnumbered name is optional here. For example, "walk.png" with "walk_01.png" and
  // "walk_02.png" gives three images, or two when only the numbered ones exist.
  if (common::CInterfacePtr<ISurface> surface = SurfaceByName(name); surface.IsNotNull())
    AddImage(name, surface.Get());
  const std::string stem = common::RemoveExtension(name);
  const std::string extension = common::GetExtensionLower(name);
  // A sequence ends at its first missing number; no image list of a flat
  // reaches the last int32.
  for (int32_t n = 1; n < INT32_MAX; ++n) {
    const std::string numbered = SequenceName(stem, n, extension);
    common::CInterfacePtr<ISurface> surface = SurfaceByName(numbered);
    if (surface.IsNull())
      break;
    AddImage(numbered, surface.Get());
  }
}

// Computes the names Bind would collect, without making holders, so several drawers can share one
// list through BindShared.
std::vector<std::string> CFlatImageDrawer::SequenceNames(int32_t framesPerImage, int32_t playMode,
                                                         const CFlatData& data, const CFlatNamePairs* namePairs,
                                                         const std::string& name) {
  std::vector<std::string> names;
  if (playMode == kFlatPlaySingle || framesPerImage <= 0)
    return names;
  auto exists = [&](const std::string& candidate) {
    // Same lookup order as SurfaceByName, so a name counts when either a pair or the flat supplies
    // it.
    if (namePairs != nullptr && namePairs->HasAnyCGPair() && namePairs->GetCGPairSurface(candidate).IsNotNull())
      return true;
    return data.GetImage(candidate).IsNotNull();
  };
  if (exists(name))
    names.push_back(name);
  const std::string stem = common::RemoveExtension(name);
  const std::string extension = common::GetExtensionLower(name);
  for (int32_t n = 1; n < INT32_MAX; ++n) {
    std::string numbered = SequenceName(stem, n, extension);
    if (!exists(numbered))
      break;
    names.push_back(std::move(numbered));
  }
  return names;
}

void CFlatImageDrawer::BindShared(int32_t framesPerImage, int32_t playMode, std::shared_ptr<CFlatData> data,
                                  const std::string& name, std::shared_ptr<const std::vector<std::string>> names) {
  // Single mode, a non-positive frames-per-image and a null list fall back to Bind.
  if (playMode == kFlatPlaySingle || framesPerImage <= 0 || !names) {
    Bind(framesPerImage, playMode, std::move(data), name);
    return;
  }
  if (!data)
    return;
  Reset();
  m_data = std::move(data);
  m_playMode = playMode;
  m_framesPerImage = framesPerImage;
  // An empty list leaves the drawer bound with no image, so ImageForFrame finds nothing and Update
  // does nothing.
  if (names->empty())
    return;
  m_shared = std::move(names);
  m_sharedShown = 0;
  common::CInterfacePtr<ISurface> surface = SurfaceByName(m_shared->front());
  // The one holder starts on the first name, which matches m_sharedShown 0.
  AddImage(m_shared->front(), surface.Get());
}

void CFlatImageDrawer::ShowShared(int32_t index) {
  // An index already shown is skipped, so an unchanged frame costs no surface lookup.
  if (!m_shared || m_images.empty() || index == m_sharedShown || index < 0 || index >= SequenceLength())
    return;
  m_sharedShown = index;
  SImage& image = m_images.front();
  image.name = (*m_shared)[size_t(index)];
  common::CInterfacePtr<ISurface> surface = SurfaceByName(image.name);
  image.holder->SetSurface(surface.Get());
  // The mipmap flag is taken from the flat for the new surface; visibility is left as it was.
  if (chipmunk::CSprite* sprite = image.holder->GetSprite().get())
    sprite->mipmap = m_data->IsMipmapped(surface.Get());
  image.hasRect = RectByName(image.name, image.rect);
}

int32_t CFlatImageDrawer::ImageIndexForFrame(int32_t frame) const {
  if (!m_data || m_images.empty())
    return -1;
  const int32_t n = SequenceLength();
  if (m_playMode == kFlatPlaySingle || n == 1)
    return 0;
  // Negative frames count as frame 0. For example, with 3 frames per image, frame 7 gives i = 2.
  const int32_t i = (frame < 0 ? 0 : frame) / m_framesPerImage;
  // A two-image ping-pong equals a loop; the formula below would give the same period of 2.
  if (m_playMode == kFlatPlayLoop || (m_playMode == kFlatPlayPingPong && n == 2))
    return i % n;
  if (m_playMode == kFlatPlayPingPong) {
    // Ping-pong runs 0 to n-1 and back with period 2n-2. With n = 4 it goes 0,1,2,3,2,1; for i =
    // 4, r = 4 and the result is 6 - 4 = 2.
    const int32_t r = i % (2 * n - 2);
    return r < n ? r : 2 * n - 2 - r;
  }
  // Mode 0, and every mode without a meaning of its own: once, then hold.
  return i < n - 1 ? i : n - 1;
}

CSpriteSurface* CFlatImageDrawer::ImageForFrame(int32_t frame) {
  const int32_t index = ImageIndexForFrame(frame);
  // With a shared list the single holder is switched to that index and returned.
  if (index >= 0 && m_shared) {
    ShowShared(index);
    return m_images.front().holder.get();
  }
  return index < 0 ? nullptr : m_images[size_t(index)].holder.get();
}

void CFlatImageDrawer::Update(int32_t frame, const SPartsDrawState& state) {
  if (!m_data || m_images.empty())
    return;
  int32_t current = ImageIndexForFrame(frame);
  if (m_shared) {
    ShowShared(current);
    // The single shared holder is index 0, so it is the image made visible.
    current = 0;
  }
  const common::CRect& area = state.surfaceArea;
  // An all-zero area uses the atlas rectangle as it is. Otherwise the positions are added and the
  // area's size is kept: a rectangle at (64,0) with area (10,20,30,40) gives (74,20,30,40).
  const bool zeroArea =
      area.position.x == 0 && area.position.y == 0 && area.size.width == 0 && area.size.height == 0;
  for (size_t i = 0; i < m_images.size(); ++i) {
    SImage& image = m_images[i];
    chipmunk::CSprite* sprite = image.holder->GetSprite().get();
    // Without a sprite, image.visible keeps its earlier value.
    if (sprite != nullptr)
      image.visible = static_cast<int32_t>(i) == current;
    if (!image.hasRect) {
      image.holder->ApplyDrawState(state);
    } else {
      // state itself stays unchanged; each image with a rectangle gets its own adjusted copy in
      // m_scratch.
      m_scratch = state;
      if (zeroArea)
        m_scratch.surfaceArea = image.rect;
      else
        m_scratch.surfaceArea =
            common::CRect(static_cast<int32_t>(int64_t{image.rect.position.x} + area.position.x),
                          static_cast<int32_t>(int64_t{image.rect.position.y} + area.position.y), area.size.width,
                          area.size.height);
      image.holder->ApplyDrawState(m_scratch);
    }
    // The holder's visibility is the drawer's: shown only for the frame's image.
    if (sprite != nullptr)
      sprite->visible = image.visible && state.shown != 0;
  }
  // Remembered for HitTest, which tests the image of this frame.
  m_lastFrame = frame;
}

void CFlatImageDrawer::Draw() {
  for (SImage& image : m_images)
    image.holder->Draw();
}

void CFlatImageDrawer::SetVisible(bool visible) {
  for (SImage& image : m_images) {
    chipmunk::CSprite* sprite = image.holder->GetSprite().get();
    if (sprite == nullptr)
      continue;
    // Sets every image at once, including those not on the current frame; the next Update shows
    // only the frame's image again.
    image.visible = visible;
    sprite->visible = visible;
  }
}

// Each image of that name is refreshed, keeping its previous mipmap flag and visibility instead of
// taking them from the flat as AddImage does.
void CFlatImageDrawer::ReloadImage(const std::string& name) {
  for (SImage& image : m_images) {
    if (image.name != name)
      continue;
    const bool wasVisible = image.visible;
    const bool mipmap = image.holder->GetSprite() ? image.holder->GetSprite()->mipmap : false;
    common::CInterfacePtr<ISurface> surface = SurfaceByName(name);
    image.holder->SetSurface(surface.Get());
    if (chipmunk::CSprite* sprite = image.holder->GetSprite().get()) {
      sprite->mipmap = mipmap;
      sprite->visible = wasVisible;
    }
    image.hasRect = RectByName(name, image.rect);
  }
}

void CFlatImageDrawer::SuspendTextures() {
  m_texturesSuspended = true;
  for (SImage& image : m_images)
    image.holder->SuspendTexture();
}

void CFlatImageDrawer::ResumeTextures() {
  m_texturesSuspended = false;
  for (SImage& image : m_images)
    image.holder->ResumeTexture();
}

void CFlatImageDrawer::CollectSprites(EngineSpriteList& list) const {
  for (const SImage& image : m_images)
    list.push_back(image.holder->GetSprite());
}

bool CFlatImageDrawer::HitTest(int32_t x, int32_t y, bool pixelTest) {
  // Uses the last updated frame; with a shared list this also switches the holder to that frame's
  // name.
  CSpriteSurface* image = ImageForFrame(m_lastFrame);
  return image != nullptr && image->HitTest(x, y, pixelTest);
}

}  // namespace partsengine
