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

  // Kind setters: each sets Command to its kind and that kind's fields from
  // its parameters, in the order the save stream keeps them (the CG part
  // copy takes its destination before its source, the text its whole
  // property); every other field stays as it is.  Flags are true when
  // nonzero.  X, Y, W, H: DestRect [0], [1], [4], [5]; X1, Y1, X2, Y2:
  // DestRect [0] to [3]; RX, RY: Radius.
  void SetCreateCGSurface(const std::string& name);                                                   // 2
  void SetFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t whole);  // 3
  void SetBlendFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t a,
                    int32_t whole);  // 4
  void SetFillWithAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t a,
                        int32_t whole);  // 6
  void SetTextBlend(int32_t x, int32_t y, const std::string& text, const textsurface::CTextSurfaceProperty& property,
                    int32_t charSpacing, int32_t lineSpacing);  // 7
  void SetGradient(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t r2, int32_t g2,
                   int32_t b2, int32_t whole);  // 9
  void SetRectanglePixel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t width,
                         int32_t corner, int32_t angle);  // 10
  void SetCGPartCopy(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh, uint8_t interpolation);  // 12
  void SetAlphaMapGradientVertical(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t a2,
                                   int32_t whole);  // 25
  void SetAlphaMapGradientHorizontal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t a2,
                                     int32_t whole);  // 26
  void SetLinePixelAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g, int32_t b, int32_t a,
                         int32_t width, int32_t end, int32_t angle);  // 30
  void SetFillEllipseInRectPixelAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                      int32_t a, int32_t angle);  // 111
  void SetFillEllipseAlphaOnly(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t angle);  // 112
  void SetFillEllipseInRectAlphaOnly(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t angle);  // 113
  void SetFillEllipseBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b, int32_t a,
                           int32_t angle);  // 114
  void SetFillEllipseInRectBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                 int32_t a, int32_t angle);  // 115
  void SetFillEllipseAlphaBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                                int32_t a, int32_t angle);  // 116
  void SetFillEllipseInRectAlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                      int32_t a, int32_t angle);  // 117
  void SetFillSectorPixel(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                          int32_t g, int32_t b, int32_t angle);  // 118
  void SetFillSectorInRectPixel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t sweep, int32_t r,
                                int32_t g, int32_t b, int32_t angle);  // 119
  void SetFillSectorPixelAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                               int32_t g, int32_t b, int32_t a, int32_t angle);  // 120
  void SetFillSectorInRectPixelAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t sweep,
                                     int32_t r, int32_t g, int32_t b, int32_t a, int32_t angle);  // 121
  void SetFillSectorAlphaOnly(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t a,
                              int32_t angle);  // 122
  void SetFillSectorInRectAlphaOnly(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t sweep,
                                    int32_t a, int32_t angle);  // 123
  void SetFillSectorBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                          int32_t g, int32_t b, int32_t a, int32_t angle);  // 124
  void SetFillSectorInRectBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t sweep, int32_t r,
                                int32_t g, int32_t b, int32_t a, int32_t angle);  // 125
  void SetFillSectorAlphaBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                               int32_t g, int32_t b, int32_t a, int32_t angle);  // 126
  void SetFillSectorInRectAlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t sweep,
                                     int32_t r, int32_t g, int32_t b, int32_t a, int32_t angle);  // 127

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

private:
  void SetRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void SetRadii(int32_t x, int32_t y, int32_t rx, int32_t ry);
  void SetColor1(int32_t r, int32_t g, int32_t b, int32_t a);
  void SetColor1(int32_t r, int32_t g, int32_t b);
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
