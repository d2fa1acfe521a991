/*
 * Shows one CG through one sprite surface. SetCG and SetCGAsync look the CG up through the CG
 * manager and load it into the surface, or release the surface for an empty name. Name, transform
 * and the dirty flag are recorded only after a load succeeds. Every member that may write to the
 * surface first calls ForgetPlacement, so the kept placement stops vouching for it. SetCG stops
 * watching the image's size because its load is finished on return; SetCGAsync starts watching it.
 * Load and ReadEX also go back through SetCG, and ApplyDrawState records the size before the
 * surface places.
 */
#include "parts/sprites/cgsprite.h"

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "media/cg/cgmanager.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

const std::string& TransformKey() { return SJIS("変形"); }

// The largest transform: 1 mirrors left to right, 2 top to bottom.
constexpr int32_t kMaxTransform = 2;

}  // namespace

// ===========================================================================
// Showing a CG
// ===========================================================================

bool CCGSprite::SetCG(const std::string& name, int32_t transform) {
  // An unchanged name and transform answer true at once, without forgetting the placement or
  // marking the sprite dirty.
  if (name == m_name && transform == m_transform)
    return true;
  // Placement is forgotten before the range check, so even a refused call ends what
  // KeepsPlacementUnder vouches for.
  ForgetPlacement();
  // Refused before loading, so the sprite keeps showing what it showed.
  if (transform < 0 || transform > kMaxTransform)
    return false;
  if (!name.empty()) {
    // The kLoad fetch is used here and kRequest in SetCGAsync. A missing CG writes a debug line
    // and answers false, with m_name and m_transform untouched.
    cgmanager::SCGLookUp cg = cgmanager::LookUpCG(name, cgmanager::ECGFetch::kLoad, true);
    if (!cg.exists) {
      DebugPrint(SJIS("ＣＧファイルが存在しませんでした。【") + name + SJIS("】\n\n"));
      return false;
    }
    // The lookup is moved into the surface together with the transform. On failure, m_name and
    // m_transform still describe the previous call's CG.
    if (!m_surface.LoadCGWithReverse(name, std::move(cg), transform))
      return false;
  } else {
    m_surface.Release();
  }
  // Recording only after success keeps the header's rule that a non-empty name matches the
  // surface's CG.
  m_name = name;
  // The range check above holds the transform to 0..2, so the narrowing cast loses nothing.
  m_transform = static_cast<uint8_t>(transform);
  m_dirty = true;
  // Loaded here: the image has its size.
  m_kept.WatchSize(false);
  return true;
}

bool CCGSprite::SetCGAsync(const std::string& name) {
  // The comparison is against transform 0 because this path always loads untransformed. For
  // example, "a" mirrored (1) followed by SetCGAsync("a") reloads "a" as stored.
  if (name == m_name && m_transform == 0)
    return true;
  ForgetPlacement();
  // Size watching starts before the request because the loader thread fills the image after this
  // returns. Watching stays on even when the lookup below fails.
  m_kept.WatchSize(true);
  if (!name.empty()) {
    cgmanager::SCGLookUp cg = cgmanager::LookUpCG(name, cgmanager::ECGFetch::kRequest, true);
    if (!cg.exists) {
      DebugPrint(SJIS("ＣＧファイルが存在しませんでした。【") + name + SJIS("】\n\n"));
      return false;
    }
    if (!m_surface.LoadCGAsync(std::move(cg)))
      return false;
  } else {
    m_surface.Release();
  }
  m_name = name;
  m_transform = 0;
  m_dirty = true;
  return true;
}

void CCGSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The placement is forgotten even for values that are then ignored.
  ForgetPlacement();
  // Any negative value leaves m_area as it was and the dirty flag unset. For example, (0, 0, -1,
  // 10) changes nothing.
  if (x < 0 || y < 0 || width < 0 || height < 0)
    return;
  m_area = common::CRect(x, y, width, height);
  m_dirty = true;
}

// ===========================================================================
// The sprite operations
// ===========================================================================

void CCGSprite::ApplyDrawState(SPartsDrawState& state) {
  // The size is read before the holder places: a size an asynchronous load
  // changes in between then tells the next update to place again.
  m_kept.Record(m_surface);
  // Without a sprite, only the size record happens; state.surfaceArea is left as the caller gave
  // it.
  if (!m_surface.HasSprite())
    return;
  state.surfaceArea = m_area;
  m_surface.ApplyDrawState(state);
}

void CCGSprite::SetMipmap(bool mipmap) {
  ForgetPlacement();
  if (m_surface.HasSprite())
    m_surface.GetSprite()->mipmap = mipmap;
}

// The copy keeps the caller's state untouched, while the surface still receives this sprite's area
// before the test.
bool CCGSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  // ApplyDrawState wrote to the surface and recorded a size outside a real placement. Forgetting
  // here stops that write from passing for the last placement under a stamp.
  ForgetPlacement();
  return m_surface.HitTest(x, y, pixelTest);
}

int32_t CCGSprite::GetWidth() const {
  // The width of m_area clipped against the image's current size; GetHeight does the same for the
  // height.
  return ClipSurfaceAreaEither(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.width;
}

int32_t CCGSprite::GetHeight() const {
  return ClipSurfaceAreaEither(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.height;
}

void CCGSprite::CollectEngineSprites(EngineSpriteList& list) const { list.push_back(m_surface.GetSprite()); }

void CCGSprite::SetTextureMode(bool suspended) {
  // Suspending or resuming writes to the surface, so the placement is forgotten first.
  ForgetPlacement();
  if (suspended)
    m_surface.SuspendTexture();
  else
    m_surface.ResumeTexture();
}

// ===========================================================================
// Save block, dump and EX
// ===========================================================================

bool CCGSprite::Save(fileimage::CFileImageMaker& writer) const {
  // Field order must match Load: name, transform byte, then x, y, width, height.
  writer.WriteCString(m_name);
  writer.WriteU8(m_transform);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CCGSprite::Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  std::string name;
  if (!reader.ReadCString(name))
    return false;
  uint8_t transform = 0;
  // Older data stored the transform as an int32, and only its low byte is kept. For example, 0x101
  // reads as 1.
  if (version < kSpriteByteFieldsVersion) {
    int32_t wide = 0;
    if (!reader.ReadInt32(wide))
      return false;
    transform = static_cast<uint8_t>(wide & 0xFF);
  } else if (!reader.ReadU8(transform)) {
    return false;
  }
  int32_t area[4] = {};
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  // The area has already been read, but a CG that fails, or a transform above 2, fails the whole
  // load.
  if (!SetCG(name, transform))
    return false;
  // Negative area values are ignored here, leaving the previous area in place.
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  // Set again because SetCG may have returned early for an unchanged CG, and SetSurfaceArea may
  // have ignored the area.
  m_dirty = true;
  return true;
}

bool CCGSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(CGNameKey(), m_name);
  writer.WriteInt(TransformKey(), m_transform);
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CCGSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  // The transform is a byte: only the low 8 bits of the value count.
  const int32_t transform = tree.GetInt(TransformKey(), 0) & 0xFF;
  // SetCG's result is not checked. A missing CG keeps the previous one, while the area below is
  // still read.
  SetCG(tree.GetString(CGNameKey(), std::string()), transform);
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  // An absent area resets to an empty rectangle. A present area with any negative value keeps the
  // old m_area.
  if (!present)
    m_area = common::CRect();
  else if (area.position.x >= 0 && area.position.y >= 0 && area.size.width >= 0 && area.size.height >= 0)
    m_area = area;
  // Always dirty, since m_area may have been assigned directly above.
  m_dirty = true;
  return true;
}

}  // namespace partsengine
