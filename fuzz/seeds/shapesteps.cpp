// Seeds for fuzz_shapesteps: one drawing step of every shape kind, then a
// few steps at the edges of their values.
#include "fuzz/seeds/registry.h"
#include "fuzz/shapestepsfuzz.h"

TAZRE_FUZZ_SEEDS(shapesteps) {
  for (const int kind : shapestepsfuzz::ShapeKinds()) {
    shapestepsfuzz::SRecord r;
    partsengine::SShapeStep& s = r.step;
    s.Command = kind;
    const int32_t rect[6] = {6, 5, 40, 30, 30, 24};
    for (int i = 0; i < 6; ++i)
      s.DestRect[i] = rect[i];
    s.Color1[0] = 200, s.Color1[1] = 100, s.Color1[2] = 50, s.Color1[3] = 180;
    s.Radius[0] = 12, s.Radius[1] = 8;
    s.LineWidth = 1 + kind % 7;
    s.Rounding[0] = kind % 2, s.Rounding[1] = kind % 3 == 0;
    s.RotationAngle = kind * 7;
    s.ArcAngles[0] = 30, s.ArcAngles[1] = 200;
    r.points = {4, 4, 40, 8, 30, 36, 8, 30};
    fuzzseeds::Bytes bytes = {static_cast<uint8_t>(kind % 5 == 0)};
    shapestepsfuzz::WriteRecord(bytes, r);
    // The same kind at extreme values.
    s.DestRect[0] = -2147483647 - 1, s.DestRect[4] = 2147483647;
    s.Radius[0] = 2147483647, s.Radius[1] = 1;
    s.LineWidth = -5;
    s.ArcAngles[0] = -2147483647 - 1;
    r.points = {2147483647, 0, -2147483647 - 1, 5, 3, 2147483647};
    shapestepsfuzz::WriteRecord(bytes, r);
    Add("kind" + std::to_string(kind), bytes);
  }
}
