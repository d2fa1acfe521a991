// What the flat tests share: a decoder of their own, reading written files,
// and small timelines and pictures to write.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatformat.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"

namespace flattest {

using flatwriter::Bytes;
using flatwriter::CFlatWriter;
using partsengine::CFlatData;

// Image decoding over a surface factory of the test's own.
struct SDecoder {
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};

  // A new object read from the bytes; null when Load answers false.
  std::shared_ptr<CFlatData> Read(const Bytes& file) {
    auto data = std::make_shared<CFlatData>();
    if (!data->Load(file.data(), static_cast<int64_t>(file.size()), &decoder))
      return nullptr;
    return data;
  }
};

inline Bytes Picture(int32_t width, int32_t height, uint32_t seed = 1) {
  return imagewriters::WriteQNT(imagewriters::Pattern(width, height, seed), true, true);
}

inline flatwriter::SGraphicKey KeyAt(float x, float y) {
  flatwriter::SGraphicKey key;
  key.x = x;
  key.y = y;
  return key;
}

// A graphic layer of frameCount frames, one key per frame at x = frame.
inline flatwriter::SLayer GraphicLayer(const std::string& name, const std::string& source, int32_t start,
                                       int32_t frameCount) {
  flatwriter::SLayer layer;
  layer.name = name;
  layer.sourceName = source;
  layer.type = partsengine::kFlatLayerGraphic;
  layer.startFrame = start;
  layer.frameCount = frameCount;
  for (int32_t i = 0; i < frameCount; ++i)
    layer.keys.push_back({KeyAt(float(i), 0)});
  return layer;
}

inline flatwriter::SLayer ScriptLayer(std::vector<flatwriter::SScriptKey> keys) {
  flatwriter::SLayer layer;
  layer.name = "script";
  layer.type = partsengine::kFlatLayerScript;
  layer.frameCount = 1;
  layer.scriptKeys = std::move(keys);
  return layer;
}

inline flatwriter::SScriptKey Label(int32_t frame, const std::string& label) {
  return {frame, {{partsengine::kFlatScriptLabel, 0, label}}, true};
}

}  // namespace flattest
