// The byte stream of a construction sprite in the parts save blocks:
//   int32 step count (0 or below: none), the steps, then the surface area
//   x, y, width, height (int32 each).
// A step is its Command (int32) and, for a kind 0..127, the fields that
// kind uses in a fixed order (one table drives writing and reading); any
// other Command has nothing after it and reads back as an empty step.
// int32 little-endian; bools one byte (read true only for 1); floats their
// raw bits; strings zero-ended; point lists an int32 count and the ints.
//
// The writer writes the layout of the version it is given (Save: the
// newest); the reader accepts every layout from version 34:
//   below 42  kinds 3, 4, 5, 6, 9, 25, 26 end without the Whole byte;
//   below 39  the CG part kinds store the interpolation as an int32;
//   below 44  kind 18 stores x1, y1, x2, y2, R, G, B and one dropped int32
//             (width 1, no end rounding, no rotation);
//   below 45  kind 10 stores x, y, width, height, R, G, B only (width 1, no
//             corner rounding, no rotation).
// Reading checks every count against the bytes left before it sizes
// anything; a short stream fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parts/construction/constructionprocess.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// The version whose layout Save writes.
inline constexpr int32_t kConstructionStreamVersion = 45;

// A loaded step costs far more memory than its bytes (an empty one is
// four): a stream reads this many steps freely and one more for every
// kConstructionBytesPerStep bytes of its own steps read so far, each step
// counting at most that many (a step of that size pays for itself, in the
// layout of every version); never the bytes after the stream.  A stream
// claiming more steps fails as a short one does.
inline constexpr size_t kConstructionFreeSteps = 256;
inline constexpr size_t kConstructionBytesPerStep = 16;
// stepBytes: the sum over the steps read of their sizes, each at most
// kConstructionBytesPerStep.
constexpr size_t ConstructionStepBudget(size_t stepBytes) {
  return kConstructionFreeSteps + stepBytes / kConstructionBytesPerStep;
}

void WriteConstructionStep(fileimage::CFileImageMaker& writer, const CConstructionProcess& step, int32_t version);
// A fresh step filled from the stream; false on a short read (the step
// holds what was read so far).
bool ReadConstructionStep(fileimage::CFileImageAnalyser& reader, int32_t version, CConstructionProcess& step);

}  // namespace partsengine
