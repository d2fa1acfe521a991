/*
 * Implements both gauge kinds in one class; m_vertical picks the axis. The setters only store
 * values and mark the sprite dirty when one differs. The cut is computed in ApplyDrawState every
 * time: the area is clipped to the image, shortened along the gauge's axis by ShownLength, and
 * kept at the gauge's fixed end. A translation then puts the shown part where it sits in the whole
 * image. HitTest runs the same cut on a copy of the state, and Save, Load, Dump and ReadEX carry
 * the name, values, reverse flag and area.
 */
#include "parts/sprites/gaugesprite.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

const std::string& NumeratorKey() { return SJIS("分子"); }
const std::string& DenominatorKey() { return SJIS("分母"); }
const std::string& ReverseKey() { return SJIS("反転"); }

// The shown part of `full` pixels at numerator n over denominator d: the
// whole when d is 0 or less (or NaN) or n equals d; else n clamped to 0..d,
// trunc(full x n / d).  The product is taken in double precision, where no
// float numerator times a pixel count can overflow, and the result is held
// to 0..full, so that a huge value from a script, a save or EX text still
// cuts the gauge by its fraction.
int32_t ShownLength(int32_t full, float n, float d) {
  // !(d > 0) is true for 0, negatives and NaN alike, and a numerator exactly equal to the
  // denominator shows everything.
  if (!(d > 0.0f) || n == d)
    return full;
  // A NaN or non-positive numerator becomes 0, which shows nothing.
  float v = n > 0.0f ? n : 0.0f;
  if (v > d)
    v = d;
  // For example, full 200, n 30, d 120 gives 200 × 30 / 120 = 50 pixels.
  const double shown = static_cast<double>(full) * static_cast<double>(v) / static_cast<double>(d);
  // Catches a product of exactly 0.
  if (!(shown > 0.0))
    return 0;
  // The cast truncates: full 200 at 1/3 gives 66.67, so 66 pixels show.
  return shown >= static_cast<double>(full) ? full : static_cast<int32_t>(shown);
}

}  // namespace

bool CGaugeSprite::SetCGName(const std::string& name) {
  if (name == m_name)
    return true;
  // On failure the name stays and the sprite is not marked dirty.
  if (!m_surface.LoadCG(name, true))
    return false;
  m_name = name;
  m_dirty = true;
  return true;
}

void CGaugeSprite::SetValue(float numerator, float denominator) {
  // Exact float comparison, so a NaN in either value marks the sprite dirty on every call.
  if (numerator == m_numerator && denominator == m_denominator)
    return;
  m_numerator = numerator;
  m_denominator = denominator;
  m_dirty = true;
}

void CGaugeSprite::SetReverse(bool reverse) {
  if (reverse == m_reverse)
    return;
  m_reverse = reverse;
  m_dirty = true;
}

void CGaugeSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  const common::CRect area(x, y, width, height);
  // Compared as a whole rectangle, so any one of the four values differing marks the sprite dirty.
  if (area == m_area)
    return;
  m_area = area;
  m_dirty = true;
}

void CGaugeSprite::ApplyDrawState(SPartsDrawState& state) {
  if (!m_surface.HasSprite())
    return;
  // All cutting starts from the area clipped to the image's size.
  const common::CRect clipped = ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area);
  int32_t x = clipped.position.x, y = clipped.position.y;
  int32_t w = clipped.size.width, h = clipped.size.height;
  float shiftX = 0.0f, shiftY = 0.0f;
  if (!m_vertical) {
    // The uncut width is kept for the shift below.
    const int32_t full = w;
    if (w > 0 && h > 0) {
      const int32_t shown = ShownLength(w, m_numerator, m_denominator);
      // Reverse keeps the right end. For example, w 200 and shown 50 move x by 150 and leave width
      // 50.
      if (m_reverse)
        x += w - shown;
      w = shown;
    }
    // The shift of full − w (150 in that example) draws the kept part where it lies in the whole
    // image. It is taken in 64 bits before the conversion to float.
    if (m_reverse)
      shiftX = static_cast<float>(int64_t{full} - w);
  } else {
    const int32_t full = h;
    if (w > 0 && h > 0) {
      const int32_t shown = ShownLength(h, m_numerator, m_denominator);
      // Without reverse, a vertical gauge keeps its bottom. For example, h 100 and shown 25 move y
      // by 75, and the shift below is also 75.
      if (!m_reverse)
        y += h - shown;
      h = shown;
    }
    if (!m_reverse)
      shiftY = static_cast<float>(int64_t{full} - h);
  }
  // An empty (or, from an area past the image, negative) cut shows nothing.
  if (w <= 0 || h <= 0)
    state.shown = 0;
  else
    state.surfaceArea = common::CRect(x, y, w, h);
  // The translation is applied even when the cut hides the gauge.
  state.transform.Translate(shiftX, shiftY, state.GetProjection());
  m_surface.ApplyDrawState(state);
}

void CGaugeSprite::SetMipmap(bool mipmap) {
  if (m_surface.HasSprite())
    m_surface.GetSprite()->mipmap = mipmap;
}

bool CGaugeSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  SPartsDrawState copy = state;
  // The caller's state is untouched, but the surface receives the cut, so only the shown part can
  // be hit.
  ApplyDrawState(copy);
  return m_surface.HitTest(x, y, pixelTest);
}

int32_t CGaugeSprite::GetWidth() const {
  // The clipped area's size, not the cut.
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.width;
}

int32_t CGaugeSprite::GetHeight() const {
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.height;
}

void CGaugeSprite::SetTextureMode(bool suspended) {
  if (suspended)
    m_surface.SuspendTexture();
  else
    m_surface.ResumeTexture();
}

bool CGaugeSprite::Save(fileimage::CFileImageMaker& writer) const {
  // Field order must match Load: name, numerator, denominator, reverse, then the area's four
  // int32s.
  writer.WriteCString(m_name);
  writer.WriteFloat(m_numerator);
  writer.WriteFloat(m_denominator);
  writer.WriteBool(m_reverse);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CGaugeSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  std::string name;
  float numerator = 0.0f, denominator = 0.0f;
  bool reverse = false;
  int32_t area[4] = {};
  // Every field is read before any setter runs, so a short block changes nothing but the texture
  // mode.
  if (!reader.ReadCString(name) || !reader.ReadFloat(numerator) || !reader.ReadFloat(denominator) ||
      !reader.ReadBool(reverse))
    return false;
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  // Reverse and area are applied first. A CG that fails to load returns false with them set but
  // the values not.
  SetReverse(reverse);
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  if (!SetCGName(name))
    return false;
  SetValue(numerator, denominator);
  return true;
}

bool CGaugeSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(CGNameKey(), m_name);
  // Dump lists the denominator before the numerator, unlike the save block.
  writer.WriteFloat(DenominatorKey(), m_denominator);
  writer.WriteFloat(NumeratorKey(), m_numerator);
  writer.WriteBool(ReverseKey(), m_reverse);
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CGaugeSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  // The area is applied whether or not the tree held one.
  SetSurfaceArea(area.position.x, area.position.y, area.size.width, area.size.height);
  // The result is not checked, so a CG that fails to load keeps the previous one.
  SetCGName(tree.GetString(CGNameKey(), std::string()));
  SetValue(tree.GetFloat(NumeratorKey(), 0.0f), tree.GetFloat(DenominatorKey(), 0.0f));
  // Assigned directly rather than through SetReverse, so a change here does not mark the sprite
  // dirty by itself.
  m_reverse = tree.GetInt(ReverseKey(), 0) != 0;
  return true;
}

}  // namespace partsengine
