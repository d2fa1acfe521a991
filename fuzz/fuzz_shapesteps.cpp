// Shape steps with arbitrary values (step records come from saves and
// scripts) on a small surface: every value, however large or negative, must
// end in a drawing, a skip or a failure, never a crash, an overrun or a hang.
#include <cstddef>
#include <cstdint>

#include "base/debugoutput.h"
#include "fuzz/shapestepsfuzz.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "parts/surface/shapetarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool factory = surfacefactory::CreateComponent();
  (void)factory;
  if (size < 1)
    return 0;
  CDebugOutputCapture quiet;
  partsengine::CSurfaceShapeTarget target(
      common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(48, 40, true, (data[0] & 1) == 0)));
  shapestepsfuzz::CReader in(data + 1, size - 1);
  shapestepsfuzz::SRecord record;
  for (int i = 0; i < 8 && shapestepsfuzz::ReadRecord(in, record); ++i) {
    record.step.Points = record.points;
    partsengine::RunShapeStep(target, record.step);
  }
  return 0;
}
