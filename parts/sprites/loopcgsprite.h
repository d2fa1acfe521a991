// The loop CG sprite (type 18): a flip book cycling through a numbered
// series of CGs, one shown at a time, each for a fixed number of
// milliseconds on the time the parts tree hands to AdvanceTime.  Frame i is
// the CG named by formatting the CG name (a format with one integer
// conversion) with start + i.
//
// Frame clock: the first AdvanceTime after a restart only clears the
// restart mark, so the first frame shows a whole period; afterwards the
// elapsed time plus the remainder moves the frame on by whole periods
// (modulo the frame count) and keeps the rest as the new remainder.
//
// Save block: CG name (zero-ended), start number, count, milliseconds, area
// x, y, width, height (int32 each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

// Whether a loop CG name can be formatted with the one frame number: at
// most one conversion, an integer one ("d i u o x X", with flags, a width, a
// precision and an "h", "hh" or "l" size, but no "*"), besides any "%%".
// Any other conversion (a text, a float, a second number) would ask for an
// argument the frame name does not have.
bool IsLoopCGNameFormat(const std::string& name);

class CLoopCGSprite final : public CSprite {
public:
  // A series longer than this is refused: a count from a script or a save
  // cannot make the sprite load without end.
  static constexpr int32_t kMaxFrames = 4096;

  CLoopCGSprite();
  ~CLoopCGSprite() override;

  // Loads the frames when any value differs from the stored ones.  A frame
  // that cannot be loaded (or a count above kMaxFrames, or a name that is no
  // frame-name format, IsLoopCGNameFormat) answers false: the
  // frames loaded before it stay, the stored values and the clock do not
  // change.  Otherwise the animation restarts at the first frame (also when
  // nothing was loaded) and the answer is true.
  bool SetLoopCG(const std::string& name, int32_t start, int32_t count, int32_t milliseconds);
  // Any values; dirty when one differs.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);

  const std::string& GetCGName() const { return m_name; }
  int32_t GetStart() const { return m_start; }
  int32_t GetCount() const { return m_count; }
  int32_t GetMilliseconds() const { return m_milliseconds; }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  int32_t GetCurrentFrame() const { return m_current; }
  int32_t GetRemainder() const { return m_remainder; }
  const std::vector<std::unique_ptr<CSpriteSurface>>& GetFrames() const { return m_frames; }

  int32_t GetType() const override { return kSpriteTypeLoopCG; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override;
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override;
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override;
  void ResumeTextures() override;
  void AdvanceTime(int32_t elapsedMilliseconds) override;
  void RestartTime() override;
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override;

private:
  const CSpriteSurface* CurrentFrame() const;

  std::vector<std::unique_ptr<CSpriteSurface>> m_frames;
  std::string m_name;
  int32_t m_start = 0;
  int32_t m_count = 0;
  int32_t m_milliseconds = 0;
  bool m_restartPending = true;
  int32_t m_remainder = 0;
  int32_t m_current = 0;
  common::CRect m_area;
  bool m_dirty = true;
  bool m_noTexture = false;
};

}  // namespace partsengine
