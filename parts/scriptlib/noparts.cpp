/*
 * Answers a function index's no-parts value from constant index tables: an int comes from the -1
 * list or the alignment index, a bool from the true list, a float from the flat rate index; any
 * other index gets zero.
 */
#include "parts/scriptlib/noparts.h"

#include <algorithm>
#include <iterator>

namespace partsengine {
namespace {

// AllocatePartsNumber, GetLayerIndex, GetLayerRootAt,
// GetActivityExtensionNumber, GetMessageUserID, GetMessageUserSubID,
// GetMessageEventID, GetPartsUserID, GetPartsType, GetPartsAlphaClipper,
// GetListBoxCursorIndex, GetPartsFlatLastFrame, GetParts3DLayerPluginId,
// AllocateEngineId.
constexpr int32_t kMinusOne[] = {1, 8, 9, 41, 59, 60, 61, 67, 75, 150, 394, 746, 783, 799};
constexpr int32_t kGetLayoutBoxAlignment = 485;
// IsMessageWindowFlatAtEnd, IsPartsFlatAtEnd, IsPartsMovieFinished.
constexpr int32_t kTrue[] = {508, 740, 789};
constexpr int32_t kGetPartsFlatRate = 766;

// Linear search; the tables are short and unsorted, so the order of indices within them does not
// matter.
template <size_t N>
bool Holds(const int32_t (&indices)[N], int32_t index) {
  return std::find(std::begin(indices), std::end(indices), index) != std::end(indices);
}

}  // namespace

int32_t NoPartsInt(int32_t index) {
  if (Holds(kMinusOne, index))
    return -1;
  return index == kGetLayoutBoxAlignment ? 1 : 0;
}

bool NoPartsBool(int32_t index) { return Holds(kTrue, index); }

float NoPartsFloat(int32_t index) { return index == kGetPartsFlatRate ? 1.0f : 0.0f; }

}  // namespace partsengine
