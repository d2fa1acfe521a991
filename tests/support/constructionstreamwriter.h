// Writes the construction sprite's save stream for tests and fuzz seeds at
// any parts data version from 34 (the layout of each kind from the reader's
// own field table).  Header only: it calls the parts library, which the
// test binaries and fuzz targets link and the support library does not.
#pragma once

#include <cstdint>
#include <vector>

#include "base/fileimage.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionstream.h"

namespace constructionstreamwriter {

using Bytes = std::vector<uint8_t>;

// The step count (the list's unless claimedCount is 0 or more), the steps
// in the layout of the version, the area x, y, width, height.
inline Bytes WriteConstructionStream(const partsengine::CConstructionProcessList& steps, const int32_t area[4],
                                     int32_t version, int32_t claimedCount = -1) {
  fileimage::CFileImageMaker writer;
  writer.WriteInt32(claimedCount >= 0 ? claimedCount : steps.Count());
  for (const partsengine::CConstructionProcess& step : steps.Steps())
    partsengine::WriteConstructionStep(writer, step, version);
  for (int i = 0; i < 4; ++i)
    writer.WriteInt32(area[i]);
  return writer.GetBytes();
}

// One step of every kind 0..127 with distinct values in every field the
// kind stores (points for the point kinds, a name for the CG kinds, text
// and font for the text kinds).
inline partsengine::CConstructionProcessList EveryKind() {
  partsengine::CConstructionProcessList list;
  for (int32_t kind = 0; kind < 128; ++kind) {
    partsengine::CConstructionProcess s;
    s.Command = kind;
    s.InterpolationType = 2;
    for (int i = 0; i < 4; ++i) {
      s.SourceRect[i] = kind + 1 + i;
      s.Color1[i] = 10 * i + kind % 7;
      s.Color2[i] = 200 - 10 * i;
    }
    for (int i = 0; i < 6; ++i)
      s.DestRect[i] = 3 + 5 * i;
    s.Blur = 4;
    s.CharSpacing = -1;
    s.LineSpacing = 2;
    s.TextProperty.Construct(1, 18, 10, 20, 30, 1.5f, 0.75f, 40, 50, 60);
    s.Text = "A\nB";
    s.CGName = "abc";
    s.Whole = true;
    s.Radius[0] = 7;
    s.Radius[1] = 7;  // single-radius kinds load both from one
    s.LineWidth = 3;
    s.Rounding[0] = true;
    s.Rounding[1] = true;
    s.RotationAngle = 30;
    s.ArcAngles[0] = 20;
    s.ArcAngles[1] = 250;
    s.Points = {1, 2, 30, 4, 16, 28};
    list.Append(s);
  }
  return list;
}

}  // namespace constructionstreamwriter
