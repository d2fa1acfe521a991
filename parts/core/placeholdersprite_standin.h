// STAND-IN until the remaining sprite kinds land (loop CG, text, gauges,
// numeral, construction, CG detection, flat, 3D layer, movie): a slot of such
// a type holds a placeholder that reports its type code, saves and reads an
// empty block, has no size and never draws.  Each kind's owner adds its
// constructor to the factory in llparts.cpp; the file goes with the last one.
#pragma once

#include <cstdint>

#include "parts/sprites/sprite.h"

namespace partsengine {

class CPlaceholderSprite final : public CSprite {
public:
  explicit CPlaceholderSprite(int32_t type) : m_type(type) {}

  int32_t GetType() const override { return m_type; }
  bool IsDirty() const override { return false; }
  void ClearDirty() override {}
  void Draw() override {}
  void ApplyDrawState(SPartsDrawState&) override {}
  void SetMipmap(bool) override {}
  bool HasSprite() const override { return false; }
  bool HitTest(int32_t, int32_t, const SPartsDrawState&, bool) override { return false; }
  int32_t GetWidth() const override { return 0; }
  int32_t GetHeight() const override { return 0; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker&) const override { return true; }
  bool Load(int32_t, fileimage::CFileImageAnalyser&, bool) override { return true; }
  bool Dump(const std::string&, std::string&) const override { return true; }
  bool ReadEX(int32_t, const common::CEXTreeReader&, bool) override { return true; }
  void CollectEngineSprites(EngineSpriteList&) const override {}

private:
  int32_t m_type;
};

}  // namespace partsengine
