// Shared pieces of the particle tests: EX texts made into trees, and effects
// whose emitters are then set field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/sjis.h"
#include "exdata/exfile.h"
#include "scene3d/particles/particleeffect.h"

namespace particletest {

inline common::CInterfacePtr<IEXReader> Definition(const std::string& utf8) {
  std::string text;
  common::UTF8ToSJIS(text, utf8);
  auto reader = exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_TRUE(reader) << utf8;
  return reader;
}

// An effect of `count` emitters with ids 0, 1, ... and every key at its
// default.
inline std::unique_ptr<sealengine::CParticleEffect> MakeEffect(int count) {
  std::string text = "エミッタリスト";
  for (int i = 0; i < count; ++i)
    text += (i == 0 ? " * \"" : "* \"") + std::to_string(i) + "\"\n** エミッタ名 = \"e" + std::to_string(i) + "\"\n";
  auto effect = std::make_unique<sealengine::CParticleEffect>("fx");
  const auto tree = Definition(text);
  EXPECT_TRUE(effect->Load(tree.Get()));
  return effect;
}

inline sealengine::SParticlePositionKey PositionKey(int32_t frame, int32_t mode, float x, float y = 0, float z = 0) {
  sealengine::SParticlePositionKey key;
  key.frame = frame;
  key.mode = mode;
  key.x = x;
  key.y = y;
  key.z = z;
  return key;
}

}  // namespace particletest
