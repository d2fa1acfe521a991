// Parts motions: named frame-by-frame animations of a parts' display values,
// written as tables in the main EX data under "Ｅ＿パーツモーション" (one
// table per motion, named by its definition).  Each row is one frame; the
// columns are found by name and a missing column keeps its default.
//
// The engine reads them all at its start and, on request, applies a motion
// at a time to a parts' model: the key of the frame the time falls on,
// blended with the next key between two frames.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class IEXTableReader;

namespace partsengine {

class CGUIModel;

// One frame: the defaults are those of a missing column.
struct SPartsMotionKey {
  // False only for a row outside the table.
  bool Read(int32_t row, IEXTableReader* table);

  float posX = 0.0f;
  float posY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float angleX = 0.0f;
  float angleY = 0.0f;
  float angleZ = 0.0f;
  int32_t areaX = 0;
  int32_t areaY = 0;
  int32_t areaWidth = 0;
  int32_t areaHeight = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t originType = 1;
  int32_t reverseTB = 0;
  int32_t reverseLR = 0;
  int32_t mulColorR = 255;
  int32_t mulColorG = 255;
  int32_t mulColorB = 255;
  int32_t addColorR = 0;
  int32_t addColorG = 0;
  int32_t addColorB = 0;
  int32_t drawFilterType = 0;
  int32_t textureFilterType = 1;
  int32_t alpha = 255;
};

// Key i belongs to frame firstFrame + i.
struct SPartsMotion {
  // Frames must start at 0 or above and rise by one a row; a bad frame is
  // written to the debug output and fails the read.  No table reads as a
  // table without rows: a motion without keys.
  bool Read(IEXTableReader* table);
  // The motion at a time in milliseconds for a frame rate in frames a
  // second: before the first frame key 0 (blended toward key 1), past the
  // last frame the last key.  A motion without keys changes nothing.
  void ApplyAtTime(int32_t time, int32_t rate, CGUIModel& model) const;

  int32_t firstFrame = 0;
  std::vector<SPartsMotionKey> keys;
};

// By motion name, exact bytes.
using PartsMotionMap = std::unordered_map<std::string, SPartsMotion>;

// Fills the map from the main EX data: false without main EX data or when a
// motion fails to read (those read before stay); true without any motion
// tree.
bool LoadPartsMotions(PartsMotionMap& motions);

// Floats blended, ints blended in float and truncated; the origin type, the
// flips and the filter types taken from a.
SPartsMotionKey InterpolateMotionKey(const SPartsMotionKey& a, const SPartsMotionKey& b, float t);
// Copies a key into the model: alpha and colours clamped to 0..255, the
// small fields by their low byte, a flip on for any value other than 0.
void ApplyMotionKey(const SPartsMotionKey& key, CGUIModel& model);

}  // namespace partsengine
