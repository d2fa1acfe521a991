/*
 * Reads the parts motion tables from the main EX data and turns a time into display values on a
 * parts' model. LoadPartsMotions walks the motion tree and hands each named table to
 * SPartsMotion::Read, which checks the frame column and reads one SPartsMotionKey per row.
 * ApplyAtTime then picks the key for a time, blends it with the next one through
 * InterpolateMotionKey when the time falls between frames, and writes the result with
 * ApplyMotionKey. Nothing here is shared between motions; each one owns its keys.
 */
#include "parts/core/motion.h"

#include <algorithm>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "exdata/exreader.h"
#include "exdata/mainexfile.h"
#include "parts/core/model.h"
#include "parts/surface/projection.h"

namespace partsengine {

namespace {

// A column by name with the key's current value as the default.
void ReadColumn(IEXTableReader* table, int32_t row, const char* column, float& value) {
  // The key's current value is the default, so a missing column leaves the field at its declared
  // default when the key is fresh.
  value = table->GetFloat(row, table->GetColumnIndex(column), value);
}

void ReadColumn(IEXTableReader* table, int32_t row, const char* column, int32_t& value) {
  value = table->GetInt(row, table->GetColumnIndex(column), value);
}

// The difference is taken in 64 bits before conversion, so a and b far apart do not wrap; a=0,
// b=255, t=0.5 gives 127.5, converted to 127.
int32_t Blend(int32_t a, int32_t b, float t) {
  return FloatToIntSaturated(static_cast<float>(static_cast<int64_t>(b) - a) * t + static_cast<float>(a));
}

}  // namespace

bool SPartsMotionKey::Read(int32_t row, IEXTableReader* table) {
  // Rows are read by index, so a row outside 0..rows-1 fails before any field changes.
  if (!table || row < 0 || row >= table->GetRowCount())
    return false;
  ReadColumn(table, row, "PosX", posX);
  ReadColumn(table, row, "PosY", posY);
  ReadColumn(table, row, "ScaleX", scaleX);
  ReadColumn(table, row, "ScaleY", scaleY);
  ReadColumn(table, row, "AngleX", angleX);
  ReadColumn(table, row, "AngleY", angleY);
  ReadColumn(table, row, "AngleZ", angleZ);
  ReadColumn(table, row, "AreaX", areaX);
  ReadColumn(table, row, "AreaY", areaY);
  ReadColumn(table, row, "AreaWidth", areaWidth);
  ReadColumn(table, row, "AreaHeight", areaHeight);
  ReadColumn(table, row, "OriginX", originX);
  ReadColumn(table, row, "OriginY", originY);
  ReadColumn(table, row, "OriginType", originType);
  ReadColumn(table, row, "ReverseTB", reverseTB);
  ReadColumn(table, row, "ReverseLR", reverseLR);
  ReadColumn(table, row, "MulColorR", mulColorR);
  ReadColumn(table, row, "MulColorG", mulColorG);
  ReadColumn(table, row, "MulColorB", mulColorB);
  ReadColumn(table, row, "AddColorR", addColorR);
  ReadColumn(table, row, "AddColorG", addColorG);
  ReadColumn(table, row, "AddColorB", addColorB);
  ReadColumn(table, row, "DrawFilterType", drawFilterType);
  ReadColumn(table, row, "TextureFilterType", textureFilterType);
  ReadColumn(table, row, "Alpha", alpha);
  return true;
}

bool SPartsMotion::Read(IEXTableReader* table) {
  // Both fields are reset first, so a failed or empty read never leaves keys from an earlier
  // table.
  firstFrame = 0;
  keys.clear();
  const int32_t rows = table ? table->GetRowCount() : 0;
  if (rows <= 0)
    return true;
  const int32_t frameColumn = table->GetColumnIndex("Frame");
  keys.resize(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) {
    // A row that yields no frame takes the default -1 and fails as a frame below 0.
    const int32_t frame = table->GetInt(i, frameColumn, -1);
    if (frame < 0) {
      DebugPrint(SJIS("【パーツモーション】０フレーム以下の指定データがあります") + "\n");
      return false;
    }
    if (i == 0)
      firstFrame = frame;
    // Row i must hold firstFrame + i; the sum is in 64 bits, so a first frame near INT32_MAX fails
    // instead of wrapping.
    if (static_cast<int64_t>(frame) != static_cast<int64_t>(firstFrame) + i) {
      DebugPrint(SJIS("【パーツモーション】フレーム指定が不正です。フレームは１ずつ増やしてください。") + "\n");
      return false;
    }
    // On a failed frame, keys keeps its full size, with rows past the bad one still at their
    // defaults.
    keys[static_cast<size_t>(i)].Read(i, table);
  }
  return true;
}

void SPartsMotion::ApplyAtTime(int32_t time, int32_t rate, CGUIModel& model) const {
  if (keys.empty())
    return;
  // Time over milliseconds per frame: at rate 30 a frame lasts 33.3 ms, so time 50 gives position
  // 1.5.
  const float position = static_cast<float>(time) / (1000.0f / static_cast<float>(rate));
  const int32_t frame = FloatToIntSaturated(position);
  const int64_t last = static_cast<int64_t>(keys.size()) - 1;
  // With firstFrame 0 and position 1.5, frame 1 gives index 1; an index outside the keys is
  // clamped to 0 or the last key.
  const int64_t index = std::max<int64_t>(std::min<int64_t>(static_cast<int64_t>(frame) - firstFrame, last), 0);
  const float fraction = position - static_cast<float>(frame);
  // Position 1.5 blends keys 1 and 2 at 0.5; the last key, or a whole frame, applies a single key.
  if (fraction != 0.0f && index + 1 <= last)
    ApplyMotionKey(InterpolateMotionKey(keys[size_t(index)], keys[size_t(index + 1)], fraction), model);
  else
    ApplyMotionKey(keys[size_t(index)], model);
}

bool LoadPartsMotions(PartsMotionMap& motions) {
  const common::CInterfacePtr<IEXReaderList> list = mainexfile::GetMainEXReaderList();
  if (!list)
    return false;
  IEXTreeReader* tree = list->GetNode(globals::PartsMotionDataName().c_str());
  // No motion tree is not an error: the map is left as it was.
  if (!tree)
    return true;
  const int32_t count = tree->GetValueCount();
  for (int32_t i = 0; i < count; ++i) {
    common::CStringWrapper name;
    // Values without a name are skipped.
    if (!tree->GetValueName(&name, i))
      continue;
    SPartsMotion motion;
    if (!motion.Read(tree->GetTable(name.str().c_str()))) {
      DebugPrint(SJIS("【パーツモーション】読み込みに失敗しました ") + name.str() + "\n");
      return false;
    }
    // A later motion with the same name replaces the earlier one.
    motions[name.str()] = std::move(motion);
  }
  return true;
}

SPartsMotionKey InterpolateMotionKey(const SPartsMotionKey& a, const SPartsMotionKey& b, float t) {
  auto blend = [t](float from, float to) { return (to - from) * t + from; };
  SPartsMotionKey key;
  key.posX = blend(a.posX, b.posX);
  key.posY = blend(a.posY, b.posY);
  key.scaleX = blend(a.scaleX, b.scaleX);
  key.scaleY = blend(a.scaleY, b.scaleY);
  key.angleX = blend(a.angleX, b.angleX);
  key.angleY = blend(a.angleY, b.angleY);
  key.angleZ = blend(a.angleZ, b.angleZ);
  key.areaX = Blend(a.areaX, b.areaX, t);
  key.areaY = Blend(a.areaY, b.areaY, t);
  key.areaWidth = Blend(a.areaWidth, b.areaWidth, t);
  key.areaHeight = Blend(a.areaHeight, b.areaHeight, t);
  key.originX = Blend(a.originX, b.originX, t);
  key.originY = Blend(a.originY, b.originY, t);
  key.mulColorR = Blend(a.mulColorR, b.mulColorR, t);
  key.mulColorG = Blend(a.mulColorG, b.mulColorG, t);
  key.mulColorB = Blend(a.mulColorB, b.mulColorB, t);
  key.addColorR = Blend(a.addColorR, b.addColorR, t);
  key.addColorG = Blend(a.addColorG, b.addColorG, t);
  key.addColorB = Blend(a.addColorB, b.addColorB, t);
  key.alpha = Blend(a.alpha, b.alpha, t);
  key.originType = a.originType;
  key.reverseTB = a.reverseTB;
  key.reverseLR = a.reverseLR;
  key.drawFilterType = a.drawFilterType;
  key.textureFilterType = a.textureFilterType;
  return key;
}

void ApplyMotionKey(const SPartsMotionKey& key, CGUIModel& model) {
  model.x = key.posX;
  model.y = key.posY;
  model.originX = key.originX;
  model.originY = key.originY;
  // Only the low byte is kept: an origin type of 257 becomes 1.
  model.originMode = static_cast<uint8_t>(key.originType & 0xFF);
  model.alpha = std::clamp(key.alpha, 0, 255);
  // The colour setters clamp each channel, so only alpha needs clamping here.
  model.SetAddColor(key.addColorR, key.addColorG, key.addColorB);
  model.SetMultiplyColor(key.mulColorR, key.mulColorG, key.mulColorB);
  model.drawFilter = static_cast<uint8_t>(key.drawFilterType & 0xFF);
  model.textureFiltering = static_cast<uint8_t>(key.textureFilterType & 0xFF);
  model.scaleX = key.scaleX;
  model.scaleY = key.scaleY;
  model.rotationX = key.angleX;
  model.rotationY = key.angleY;
  model.rotationZ = key.angleZ;
  model.displayArea = common::CRect(key.areaX, key.areaY, key.areaWidth, key.areaHeight);
  model.flipVertical = key.reverseTB != 0;
  model.flipHorizontal = key.reverseLR != 0;
}

}  // namespace partsengine
