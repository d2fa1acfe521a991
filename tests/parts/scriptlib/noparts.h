// What a "PartsEngine" function answers when it has no parts, view or data
// to work on (a parts number below 1, a missing activity or message, an
// unloaded animation): the zero of its result kind, except the rows below.
// The sweep test holds every row to this table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace partsengine {

// AllocatePartsNumber, GetLayerIndex, GetLayerRootAt,
// GetActivityExtensionNumber, GetMessageUserID, GetMessageUserSubID,
// GetMessageEventID, GetPartsUserID, GetPartsType, GetPartsAlphaClipper,
// GetListBoxCursorIndex, GetPartsFlatLastFrame, GetParts3DLayerPluginId,
// AllocateEngineId.
inline constexpr int32_t kNoPartsMinusOne[] = {1, 8, 9, 41, 59, 60, 61, 67, 75, 150, 394, 746, 783, 799};
inline constexpr int32_t kGetLayoutBoxAlignment = 485;
// IsMessageWindowFlatAtEnd, IsPartsFlatAtEnd, IsPartsMovieFinished.
inline constexpr int32_t kNoPartsTrue[] = {508, 740, 789};
inline constexpr int32_t kGetPartsFlatRate = 766;

// -1 for the number allocators, the layer and message look-ups and the few
// getters whose rows say so; 1 for the layout box alignment.
inline int32_t NoPartsInt(int32_t index) {
  if (std::find(std::begin(kNoPartsMinusOne), std::end(kNoPartsMinusOne), index) != std::end(kNoPartsMinusOne))
    return -1;
  return index == kGetLayoutBoxAlignment ? 1 : 0;
}
// True for the tests a script waits on (the message window's flat, a flat
// animation, a movie at its end): a script waiting for an end never waits
// for ever.
inline bool NoPartsBool(int32_t index) {
  return std::find(std::begin(kNoPartsTrue), std::end(kNoPartsTrue), index) != std::end(kNoPartsTrue);
}
// 1.0 for the flat playback rate.
inline float NoPartsFloat(int32_t index) { return index == kGetPartsFlatRate ? 1.0f : 0.0f; }

}  // namespace partsengine
