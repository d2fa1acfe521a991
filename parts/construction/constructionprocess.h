// A construction step (one drawing instruction of a drawing program) and the
// step list.  A program is an ordered list of steps that the construction
// worker runs on an empty drawing target; every kind uses this one record
// and reads only the fields it needs.
//
// Fields (defaults in brackets):
//   Command            the step kind 0..127; any other value (the -1 of an
//                      empty step included) is skipped by the executor [-1]
//   InterpolationType  sampling of the scaled CG-part kinds, the byte as
//                      given [1]
//   SourceRect         x, y, width, height of a CG part [0]
//   DestRect           x (x1, centre x), y (y1, centre y), x2, y2, width,
//                      height [0]
//   Color1, Color2     R, G, B, A, plain ints, not clamped [0]
//   Blur, CharSpacing, LineSpacing [0]
//   TextProperty       the text look of the text kinds [its defaults]
//   Text, CGName       Shift-JIS strings [empty]
//   Whole              the whole surface instead of the rectangle [false]
//   Radius             radius or radii [0]
//   LineWidth          [0; 1 when read from EX text without the key]
//   Rounding           [0] rounded ends, [1] rounded corners [false]
//   RotationAngle, ArcAngles (start, sweep) degrees [0]
//   Points             x0, y0, x1, y1, ... [empty]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"

namespace common {
class CEXTreeReader;
}

namespace partsengine {

class CDumpWriter;

// The first data version in which kind 18 means the one-pixel line of the
// current table; older programs meant the line with alpha (kind 30).
inline constexpr int32_t kLinePixelKindVersion = 44;

class CConstructionProcess {
public:
  CConstructionProcess() = default;
  CConstructionProcess(const CConstructionProcess&) = default;
  CConstructionProcess& operator=(const CConstructionProcess&) = default;
  virtual ~CConstructionProcess() = default;

  // Every field equal; floats compare as floats, so a NaN font weight never
  // equals anything, not even a copy of itself.
  bool operator==(const CConstructionProcess& other) const;
  bool operator!=(const CConstructionProcess& other) const { return !(*this == other); }

  int32_t GetPointCount() const { return static_cast<int32_t>(Points.size()); }

  // The 24 EX text lines of the step (the point list only when not empty).
  void DumpText(CDumpWriter& writer) const;
  // The fields from an EX tree; the record is expected to hold its defaults.
  void ReadEX(int32_t version, const common::CEXTreeReader& tree);

  int32_t Command = -1;
  uint8_t InterpolationType = 1;
  int32_t SourceRect[4] = {};
  int32_t DestRect[6] = {};
  int32_t Color1[4] = {};
  int32_t Color2[4] = {};
  int32_t Blur = 0;
  int32_t CharSpacing = 0;
  int32_t LineSpacing = 0;
  textsurface::CTextSurfaceProperty TextProperty;
  std::string Text;
  std::string CGName;
  bool Whole = false;
  int32_t Radius[2] = {};
  int32_t LineWidth = 0;
  bool Rounding[2] = {};
  int32_t RotationAngle = 0;
  int32_t ArcAngles[2] = {};
  std::vector<int32_t> Points;
};

class CConstructionProcessList {
public:
  CConstructionProcessList() = default;
  CConstructionProcessList(const CConstructionProcessList&) = default;
  CConstructionProcessList& operator=(const CConstructionProcessList&) = default;
  virtual ~CConstructionProcessList() = default;

  void Append(const CConstructionProcess& step) { m_steps.push_back(step); }
  void Clear() { m_steps.clear(); }
  int32_t Count() const { return static_cast<int32_t>(m_steps.size()); }
  bool IsEmpty() const { return m_steps.empty(); }
  // A copy of the step; an empty step outside the list.
  CConstructionProcess At(int32_t index) const;
  const std::vector<CConstructionProcess>& Steps() const { return m_steps; }

  bool operator==(const CConstructionProcessList& other) const { return m_steps == other.m_steps; }
  bool operator!=(const CConstructionProcessList& other) const { return !(*this == other); }

private:
  std::vector<CConstructionProcess> m_steps;
};

}  // namespace partsengine
