// The shape steps of the drawing programs: kinds 10, 18 and 30 to 127, each
// one shape family in one drawing mode (drawmode.h).
//
// A step reads the fields of its step record that SShapeStep carries, tests
// its target and sizes, draws, and on failure writes its own message
// ("【構築手順】..." through DebugPrint) and answers false.  Failures without
// a message: a target without surface, AlphaOnly without alpha map, point
// lists of fewer than 2 points.  Sizes of 0 or less succeed without drawing,
// as each family's kinds say.
#pragma once

#include <cstdint>
#include <span>

namespace partsengine {

class IShapeTarget;

// The fields of a construction step that the shape kinds read.
struct SShapeStep {
  int32_t Command = -1;
  int32_t DestRect[6] = {};  // x, y (or x1, y1, x2, y2), width at [4], height at [5]
  int32_t Color1[4] = {};    // R, G, B, A, unclamped
  int32_t Radius[2] = {};
  int32_t LineWidth = 0;
  bool Rounding[2] = {};  // [0] ends, [1] corners
  int32_t RotationAngle = 0;
  int32_t ArcAngles[2] = {};        // start, sweep
  std::span<const int32_t> Points;  // x0, y0, x1, y1, ...; borrowed from the record

  // From any step record with these members (the construction step's).
  template <class Record>
  static SShapeStep From(const Record& record) {
    SShapeStep s;
    s.Command = record.Command;
    for (int i = 0; i < 6; ++i)
      s.DestRect[i] = record.DestRect[i];
    for (int i = 0; i < 4; ++i)
      s.Color1[i] = record.Color1[i];
    for (int i = 0; i < 2; ++i) {
      s.Radius[i] = record.Radius[i];
      s.Rounding[i] = record.Rounding[i] != 0;
      s.ArcAngles[i] = record.ArcAngles[i];
    }
    s.LineWidth = record.LineWidth;
    s.RotationAngle = record.RotationAngle;
    s.Points = std::span<const int32_t>(record.Points.data(), record.Points.size());
    return s;
  }
};

using ShapeStepFunction = bool (*)(IShapeTarget& target, const SShapeStep& step);

// The function of a shape kind (it reads step.Command no further), or null
// for a kind that is not a shape step.
ShapeStepFunction FindShapeStep(int kind);
// Runs the step of step.Command; false for a kind that is not a shape step.
bool RunShapeStep(IShapeTarget& target, const SShapeStep& step);
// The kind's name ("LinePixel"), or null.
const char* ShapeStepName(int kind);

}  // namespace partsengine
