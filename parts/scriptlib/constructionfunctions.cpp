// "PartsEngine" construction sprite functions: a state of a parts shows the
// picture a drawing program paints.  The script writes the program step by
// step, reads steps back and builds; nothing is painted until it builds.
// Like every sprite function they give the state's slot a construction
// sprite first; a state outside 0..3 names no slot.
//
// A step crosses between script and engine as four arrays:
//   ints, 40 elements:
//     0 kind, 1 interpolation (its low 8 bits), 2-5 source rectangle,
//     6-11 destination rectangle, 12-15 colour 1 RGBA, 16-19 colour 2 RGBA,
//     20 character spacing, 21 line spacing, 22 font type, 23 font size,
//     24-26 font colour RGB, 27-29 edge colour RGB (each 0..255; the
//     alphas are 255 and do not cross), 30 whole surface (1 or 0), 31 blur,
//     32-33 radii, 34 line width, 35-36 rounding (1 or 0), 37 rotation,
//     38-39 arc start and sweep
//   floats, 2 elements: font weight, edge width
//   strings, 2 elements: text, CG name
//   points: x0, y0, x1, y1, ..., any length
// Arrays shorter than that, or of another element kind, count as missing:
// nothing is added and nothing is written.
#include <algorithm>
#include <cmath>
#include <vector>

#include "parts/construction/constructionsprite.h"
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

constexpr int32_t kStepIntCount = 40;
constexpr int32_t kStepFloatCount = 2;
constexpr int32_t kStepStringCount = 2;

CConstructionSprite* ConstructionSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetConstructionSprite(state) : nullptr;
}

bool HasStepArrays(const CIntArray& values, const CFloatArray& floats, const CStringArray& strings,
                   const CIntArray& points) {
  return values.HasAtLeast(kStepIntCount) && floats.HasAtLeast(kStepFloatCount) &&
         strings.HasAtLeast(kStepStringCount) && points.Exists();
}

// The step of the arrays, on the defaults of an empty step.
CConstructionProcess StepFromArrays(const std::vector<int32_t>& v, const CFloatArray& floats,
                                    const CStringArray& strings, std::vector<int32_t> points) {
  CConstructionProcess step;
  step.Command = v[0];
  step.InterpolationType = uint8_t(v[1] & 0xFF);
  std::copy_n(v.begin() + 2, 4, step.SourceRect);
  std::copy_n(v.begin() + 6, 6, step.DestRect);
  std::copy_n(v.begin() + 12, 4, step.Color1);
  std::copy_n(v.begin() + 16, 4, step.Color2);
  step.CharSpacing = v[20];
  step.LineSpacing = v[21];
  textsurface::CTextSurfaceProperty& text = step.TextProperty;
  text.fontType = v[22];
  text.fontSize = v[23];
  text.color.Set(v[24], v[25], v[26], 255);
  text.edgeColor.Set(v[27], v[28], v[29], 255);
  // A NaN would break the ordering of the text cache's keys: it reads as 0.
  text.weight = std::isnan(floats.At(0)) ? 0.0f : floats.At(0);
  text.edgeWidth = std::isnan(floats.At(1)) ? 0.0f : floats.At(1);
  step.Whole = v[30] != 0;
  step.Blur = v[31];
  step.Radius[0] = v[32];
  step.Radius[1] = v[33];
  step.LineWidth = v[34];
  step.Rounding[0] = v[35] != 0;
  step.Rounding[1] = v[36] != 0;
  step.RotationAngle = v[37];
  step.ArcAngles[0] = v[38];
  step.ArcAngles[1] = v[39];
  step.Text = strings.At(0);
  step.CGName = strings.At(1);
  step.Points = std::move(points);
  return step;
}

std::vector<int32_t> StepToInts(const CConstructionProcess& step) {
  std::vector<int32_t> v(kStepIntCount, 0);
  v[0] = step.Command;
  v[1] = step.InterpolationType;
  std::copy_n(step.SourceRect, 4, v.begin() + 2);
  std::copy_n(step.DestRect, 6, v.begin() + 6);
  std::copy_n(step.Color1, 4, v.begin() + 12);
  std::copy_n(step.Color2, 4, v.begin() + 16);
  v[20] = step.CharSpacing;
  v[21] = step.LineSpacing;
  const textsurface::CTextSurfaceProperty& text = step.TextProperty;
  v[22] = text.fontType;
  v[23] = text.fontSize;
  v[24] = text.color.r;
  v[25] = text.color.g;
  v[26] = text.color.b;
  v[27] = text.edgeColor.r;
  v[28] = text.edgeColor.g;
  v[29] = text.edgeColor.b;
  v[30] = step.Whole ? 1 : 0;
  v[31] = step.Blur;
  v[32] = step.Radius[0];
  v[33] = step.Radius[1];
  v[34] = step.LineWidth;
  v[35] = step.Rounding[0] ? 1 : 0;
  v[36] = step.Rounding[1] ? 1 : 0;
  v[37] = step.RotationAngle;
  v[38] = step.ArcAngles[0];
  v[39] = step.ArcAngles[1];
  return v;
}

}  // namespace

// Empties the program; the picture stays until the next build.
bool ClearPartsConstruction(int32_t parts, int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->ClearSteps();
  return true;
}

// Runs the program now and shows its picture; false when a step failed.
bool BuildPartsConstruction(int32_t parts, int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  return sprite && sprite->Build();
}

// Runs the program on the construction worker; the state shows nothing
// until the worker is done (IsPartsEngineLoading answers true meanwhile).
bool BuildPartsConstructionAsync(int32_t parts, int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  return sprite && sprite->BuildAsync();
}

// Stored only when all four are 0 or above; true either way.
bool SetPartsConstructionSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetPartsConstructionSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height,
                                     int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  if (!sprite)
    return;
  const common::CRect& area = sprite->GetSurfaceArea();
  x.Set(area.position.x);
  y.Set(area.position.y);
  width.Set(area.size.width);
  height.Set(area.size.height);
}

int32_t GetPartsConstructionStepCount(int32_t parts, int32_t state) {
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  return sprite ? sprite->GetStepCount() : 0;
}

// Appends the step of the arrays; the picture changes at the next build.
void AddPartsConstructionStep(int32_t parts, CIntArray values, CFloatArray floats, CStringArray strings,
                              CIntArray points, int32_t state) {
  if (!HasStepArrays(values, floats, strings, points))
    return;
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  if (!sprite)
    return;
  std::vector<int32_t> ints = values.Values();
  if (ints.size() < size_t(kStepIntCount))
    return;
  sprite->AddStep(StepFromArrays(ints, floats, strings, points.Values()));
}

// Step `index` into the arrays (an index outside the program reads the
// empty step, kind -1); the point array takes the step's point count.
void GetPartsConstructionStep(int32_t parts, int32_t index, CIntArray values, CFloatArray floats,
                              CStringArray strings, CIntArray points, int32_t state) {
  if (!HasStepArrays(values, floats, strings, points))
    return;
  CConstructionSprite* sprite = ConstructionSpriteOf(parts, state);
  if (!sprite)
    return;
  const CConstructionProcess step = sprite->GetStep(index);
  const std::vector<int32_t> ints = StepToInts(step);
  for (int32_t i = 0; i < kStepIntCount; ++i)
    values.SetAt(i, ints[size_t(i)]);
  floats.SetAt(0, step.TextProperty.weight);
  floats.SetAt(1, step.TextProperty.edgeWidth);
  strings.SetAt(0, step.Text);
  strings.SetAt(1, step.CGName);
  points.Assign(step.Points);
}

}  // namespace partsengine::script
