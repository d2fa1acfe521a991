// partsengine::CFlatImageDrawer: the images one graphic layer (or one
// particle of an emitter) can show, each a sprite surface of its own, and
// which of them a frame shows.
//
// A drawer shows a single image (play mode 3), or a sequence: the named
// image when it exists, then name_01.ext, name_02.ext, ... up to the first
// missing number, played once and held (mode 0), looped (1), forth and back
// (2).  Other play modes act as mode 0, and negative frames as frame 0.
//
// Every update hands the drawing state to every image, so hidden ones keep
// up with position and colour; only the image of the frame is visible.  An
// image cut from a texture atlas shows its rectangle, and a key's surface
// area is taken inside that rectangle.  A CG name pair shows its CG whole in
// place of the flat's image.
//
// A particle's drawer shows a sequence through one image holder whose
// surface follows the frame, the names resolved once by the emitter and
// shared by all of its drawers: a particle costs one holder, whatever the
// sequence's length.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"
#include "parts/core/sprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CFlatData;
class CFlatNamePairs;

inline constexpr int32_t kFlatPlayOnce = 0;
inline constexpr int32_t kFlatPlayLoop = 1;
inline constexpr int32_t kFlatPlayPingPong = 2;
inline constexpr int32_t kFlatPlaySingle = 3;

class CFlatImageDrawer {
public:
  explicit CFlatImageDrawer(const CFlatNamePairs* namePairs);
  ~CFlatImageDrawer();
  CFlatImageDrawer(const CFlatImageDrawer&) = delete;
  CFlatImageDrawer& operator=(const CFlatImageDrawer&) = delete;

  void Reset();
  // Nothing with empty data.  A sequence with framesPerImage of 0 or less
  // stays empty; a single image is made even when no surface exists for it.
  void Bind(int32_t framesPerImage, int32_t playMode, std::shared_ptr<CFlatData> data, const std::string& name);
  // The names Bind would give images (empty for a single image or a
  // framesPerImage of 0 or less, as Bind makes none then).
  static std::vector<std::string> SequenceNames(int32_t framesPerImage, int32_t playMode, const CFlatData& data,
                                                const CFlatNamePairs* namePairs, const std::string& name);
  // One holder showing, at each update, the image of the frame out of
  // `names` (from SequenceNames); a single image when playMode is single.
  void BindShared(int32_t framesPerImage, int32_t playMode, std::shared_ptr<CFlatData> data, const std::string& name,
                  std::shared_ptr<const std::vector<std::string>> names);

  // The holder a drawer frame shows; null without data or images.
  CSpriteSurface* ImageForFrame(int32_t frame);
  int32_t ImageIndexForFrame(int32_t frame) const;
  // Shows the frame's image and hands the state to every image.
  void Update(int32_t frame, const SPartsDrawState& state);
  void Draw();
  void SetVisible(bool visible);

  // The CG pair's surface when one was loaded, else the flat's image.
  common::CInterfacePtr<ISurface> SurfaceByName(const std::string& name) const;
  // False when a CG pair exists for the name; else the atlas rectangle.
  bool RectByName(const std::string& name, common::CRect& rect) const;
  // Every image fetched by the name takes its surface and rectangle again.
  void ReloadImage(const std::string& name);

  void SuspendTextures();
  void ResumeTextures();

  int32_t GetImageCount() const { return static_cast<int32_t>(m_images.size()); }
  bool HasImages() const { return !m_images.empty(); }
  const std::string& GetImageName(int32_t index) const { return m_images[size_t(index)].name; }
  CSpriteSurface& GetImage(int32_t index) { return *m_images[size_t(index)].holder; }
  int32_t GetLastFrame() const { return m_lastFrame; }
  int32_t GetPlayMode() const { return m_playMode; }
  int32_t GetFramesPerImage() const { return m_framesPerImage; }
  void CollectSprites(EngineSpriteList& list) const;
  // The image of the last updated frame hit at the screen point.
  bool HitTest(int32_t x, int32_t y, bool pixelTest);

private:
  struct SImage {
    std::unique_ptr<CSpriteSurface> holder;
    std::string name;
    bool visible = false;
    bool hasRect = false;
    common::CRect rect;
  };

  void AddImage(const std::string& name, ISurface* surface);
  // The shared holder takes image `index` of the sequence.
  void ShowShared(int32_t index);
  int32_t SequenceLength() const {
    return m_shared ? static_cast<int32_t>(m_shared->size()) : static_cast<int32_t>(m_images.size());
  }

  std::shared_ptr<CFlatData> m_data;
  const CFlatNamePairs* m_namePairs;
  std::vector<SImage> m_images;
  int32_t m_framesPerImage = 1;
  int32_t m_lastFrame = 0;
  int32_t m_playMode = kFlatPlaySingle;
  bool m_texturesSuspended = false;
  SPartsDrawState m_scratch;  // the state of an atlas image, reused
  std::shared_ptr<const std::vector<std::string>> m_shared;  // set: one holder shows these
  int32_t m_sharedShown = 0;
};

}  // namespace partsengine
