/*
 * Implements the invisible hit-area sprite. It has two modes: SetRectSize selects rectangle mode
 * and SetQuad selects quadrilateral mode, and both write the same four float corners. GetWidth and
 * GetHeight take the size from those corners, clipped by the surface area in rectangle mode.
 * HitTest uses either the shared projected-rectangle test or a quad test around the parts' screen
 * origin. Save and Load, Dump and ReadEX all carry the mode flag, then the corners, then the area,
 * and Save and Load must keep the same field order.
 */
#include "parts/sprites/rectangledetectionsprite.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// One key shared by Dump and ReadEX, so dump text and EX input name the mode the same way.
const std::string& RectangleModeKey() { return SJIS("矩形モード"); }

// Indices follow m_corners' order; any index other than 0 to 2 maps to the lower-right key.
const std::string& CornerKey(int corner) {
  switch (corner) {
    case 0: return SJIS("左上");
    case 1: return SJIS("右上");
    case 2: return SJIS("左下");
    default: return SJIS("右下");
  }
}

// Saturates a 64-bit difference to the int32 range: INT32_MIN minus an origin of 10 stays
// INT32_MIN instead of wrapping.
int32_t ClampRectangleInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

void CRectangleDetectionSprite::SetRectSize(int32_t width, int32_t height) {
  // In this mode GetWidth and GetHeight read only corner 1's x and corner 2's y, so the corners
  // must keep the box layout that SetRectCorners writes.
  m_rectangleMode = true;
  SetRectCorners(static_cast<float>(width), static_cast<float>(height));
}

void CRectangleDetectionSprite::SetRectCorners(float width, float height) {
  m_corners[0] = SPointF{0.0f, 0.0f};
  m_corners[1] = SPointF{width, 0.0f};
  m_corners[2] = SPointF{0.0f, height};
  m_corners[3] = SPointF{width, height};
}

void CRectangleDetectionSprite::SetQuad(int32_t upperLeftX, int32_t upperLeftY, int32_t upperRightX,
                                        int32_t upperRightY, int32_t lowerLeftX, int32_t lowerLeftY,
                                        int32_t lowerRightX, int32_t lowerRightY) {
  m_rectangleMode = false;
  const int32_t values[8] = {upperLeftX, upperLeftY, upperRightX, upperRightY,
                             lowerLeftX, lowerLeftY, lowerRightX, lowerRightY};
  // Corner i takes values[2i] as x and values[2i+1] as y.
  for (int i = 0; i < 4; ++i)
    m_corners[i] = SPointF{static_cast<float>(values[i * 2]), static_cast<float>(values[i * 2 + 1])};
}

void CRectangleDetectionSprite::GetQuad(int32_t out[8]) const {
  for (int i = 0; i < 4; ++i) {
    out[i * 2] = FloatToIntSaturated(m_corners[i].x);
    out[i * 2 + 1] = FloatToIntSaturated(m_corners[i].y);
  }
}

// ===========================================================================
// Size and hit test
// ===========================================================================

int32_t CRectangleDetectionSprite::GetWidth() const {
  // ClipSurfaceAreaEither returns the full w x h when the area's width or height is below 1, and
  // otherwise the area clipped to it. Example: w = 100 with area (20, 0, 200, 50) gives width 100
  // - 20 = 80.
  if (m_rectangleMode) {
    const int32_t w = FloatToIntSaturated(m_corners[1].x);
    const int32_t h = FloatToIntSaturated(m_corners[2].y);
    return ClipSurfaceAreaEither(w, h, m_area).size.width;
  }
  // In quadrilateral mode the width is the spread of the four x values: x values 10, 50, 0, 40
  // give 50 - 0 = 50.
  float low = m_corners[0].x, high = m_corners[0].x;
  for (const SPointF& c : m_corners) {
    low = std::min(low, c.x);
    high = std::max(high, c.x);
  }
  return FloatToIntSaturated(high - low);
}

int32_t CRectangleDetectionSprite::GetHeight() const {
  if (m_rectangleMode) {
    const int32_t w = FloatToIntSaturated(m_corners[1].x);
    const int32_t h = FloatToIntSaturated(m_corners[2].y);
    return ClipSurfaceAreaEither(w, h, m_area).size.height;
  }
  float low = m_corners[0].y, high = m_corners[0].y;
  for (const SPointF& c : m_corners) {
    low = std::min(low, c.y);
    high = std::max(high, c.y);
  }
  return FloatToIntSaturated(high - low);
}

bool CRectangleDetectionSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool) {
  if (m_rectangleMode)
    return IsPointInProjectedRect(x, y, state, GetWidth(), GetHeight());
  // The parts' origin on the screen, in the test point's pixels.
  float originX = 0.0f;
  float originY = 0.0f;
  // Projects the local point (0, 0) through the state's transform and projection. The corners are
  // measured from that screen point, so rotation, scale and flips move only the origin, not the
  // quad's shape.
  ProjectPartsPoint(originX, originY, 0.0f, 0.0f, state.transform.matrix, state.GetProjection());
  const int32_t localX = ClampRectangleInt(int64_t{x} - FloatToIntSaturated(originX));
  const int32_t localY = ClampRectangleInt(int64_t{y} - FloatToIntSaturated(originY));
  // The corners are scaled, never transformed: at scale 2 a corner at (10, 5) tests as (20, 10)
  // from the origin.
  const float scale = systemservice::GetDisplayScale();
  SPointF corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = SPointF{m_corners[i].x * scale, m_corners[i].y * scale};
  return IsPointInQuad(localX, localY, corners);
}

// ===========================================================================
// Save block, dump and EX
// ===========================================================================

bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& writer) const {
  // Layout: mode byte, eight corner floats (x then y for each corner), four area int32 values;
  // Load reads exactly this order.
  writer.WriteBool(m_rectangleMode);
  for (const SPointF& c : m_corners) {
    writer.WriteFloat(c.x);
    writer.WriteFloat(c.y);
  }
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CRectangleDetectionSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool) {
  // Each field is stored as it is read: a short block leaves the fields read
  // so far changed.
  if (!reader.ReadBool(m_rectangleMode))
    return false;
  for (SPointF& c : m_corners)
    if (!reader.ReadFloat(c.x) || !reader.ReadFloat(c.y))
      return false;
  return reader.ReadInt32(m_area.position.x) && reader.ReadInt32(m_area.position.y) &&
         reader.ReadInt32(m_area.size.width) && reader.ReadInt32(m_area.size.height);
}

bool CRectangleDetectionSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteBool(RectangleModeKey(), m_rectangleMode);
  for (int i = 0; i < 4; ++i)
    writer.WriteFloats(CornerKey(i), {m_corners[i].x, m_corners[i].y});
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CRectangleDetectionSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool) {
  // Any value other than 1, including a missing key that reads as 0, selects quadrilateral mode,
  // unlike the constructor's default of rectangle mode.
  m_rectangleMode = tree.GetInt(RectangleModeKey(), 0) == 1;
  for (int i = 0; i < 4; ++i) {
    const common::CEXArrayReader corner(tree.GetArray(CornerKey(i)));
    // Missing entries take the 0.0 defaults given here.
    m_corners[i] = SPointF{corner.GetFloat(0, 0.0f), corner.GetFloat(1, 0.0f)};
  }
  bool present = false;
  // An absent area reads as (0, 0, 0, 0), which ClipSurfaceAreaEither treats as no clip at all.
  m_area = ReadEXSurfaceArea(tree, present);
  return true;
}

}  // namespace partsengine
