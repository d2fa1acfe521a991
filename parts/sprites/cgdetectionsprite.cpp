/*
 * SetCGName and SetSurfaceArea mark the sprite dirty only when something actually changes. Draw
 * states and hit tests pass the area to the surface, and the size is the CG clipped to the area.
 * Save, Load, Dump and ReadEX carry only the name and the area.
 */
#include "parts/sprites/cgdetectionsprite.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

bool CCGDetectionSprite::SetCGName(const std::string& name) {
  if (name == m_name)
    return true;
  // A failed load returns before the name changes, so the old name stays and a later call with the
  // same name tries the load again.
  if (!m_surface.LoadCG(name, true))
    return false;
  m_name = name;
  m_dirty = true;
  return true;
}

void CCGDetectionSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  const common::CRect area(x, y, width, height);
  if (area == m_area)
    return;
  m_area = area;
  m_dirty = true;
}

void CCGDetectionSprite::ApplyDrawState(SPartsDrawState& state) {
  if (!m_surface.HasSprite())
    return;
  state.surfaceArea = m_area;
  m_surface.ApplyDrawState(state);
}

bool CCGDetectionSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool) {
  // The state is copied so that applying the area leaves the caller's state unchanged; the
  // pixel-test argument is ignored and true is always passed.
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  return m_surface.HitTest(x, y, true);
}

int32_t CCGDetectionSprite::GetWidth() const {
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.width;
}

int32_t CCGDetectionSprite::GetHeight() const {
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.height;
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteCString(m_name);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CCGDetectionSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool) {
  std::string name;
  int32_t area[4] = {};
  if (!reader.ReadCString(name))
    return false;
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  // The area is set before the name, and a name that fails to load is not reported, so a whole
  // block still loads true.
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  SetCGName(name);
  return true;
}

bool CCGDetectionSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(CGNameKey(), m_name);
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CCGDetectionSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool) {
  bool present = false;
  // The present flag is not consulted here.
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  SetSurfaceArea(area.position.x, area.position.y, area.size.width, area.size.height);
  SetCGName(tree.GetString(CGNameKey(), std::string()));
  return true;
}

}  // namespace partsengine
