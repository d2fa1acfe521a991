// Fuzzes the ".flat" reader: the chunk walk, mask recovery, timelines,
// library entries and atlases, then every lookup and the statistics text
// over whatever was read.  Images decode through a decoder of the target's
// own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/imagedecoder.h"
#include "parts/flat/flatdata.h"

namespace {

void Touch(partsengine::CFlatData& data) {
  volatile int64_t sink = 0;
  std::vector<std::string> names;
  data.GetImageNames(names);
  for (const std::string& name : names) {
    int32_t width = 0, height = 0;
    data.GetImageSize(name, width, height);
    common::CRect rect;
    data.GetAtlasRect(name, rect);
    common::CInterfacePtr<ICGSurface> image = data.GetImage(name);
    fuzzimage::Touch(image.Get());
    sink = sink + width + height + rect.size.width + data.IsMipmapped(image.Get());
  }
  for (const auto& [name, motion] : data.StopMotions) {
    int32_t width = 0, height = 0;
    data.GetImageSize(name, width, height);
    sink = sink + width + motion->FramesPerImage;
  }
  data.GetSoundNames(names);
  for (const std::string& name : names)  // a name stored with '/' is never found
    if (common::CInterfacePtr<IMemory> sound = data.GetSound(name))
      sink = sink + sound->GetSize();
  int labelSearches = 16;  // each search walks every key: keep the input's time linear
  auto walk = [&](const partsengine::CFlatTimeLineData& timeLine) {
    for (const auto& layer : timeLine.Layers) {
      sink = sink + layer->GetLastFrame() + static_cast<int64_t>(layer->SoundKeys.size());
      for (size_t frame = 0; frame < layer->GraphicKeys.size(); ++frame)
        for (const auto& key : layer->GraphicKeys[frame])
          sink = sink + key.Alpha + key.Anchor;
      for (const auto& [frame, key] : layer->ScriptKeys)
        sink = sink + key->JumpFrame + (labelSearches-- > 0 ? data.FindScriptKeyFrame(key->Label) : frame);
    }
  };
  if (data.RootTimeLine)
    walk(*data.RootTimeLine);
  for (const auto& [name, timeLine] : data.TimeLines)
    walk(*timeLine);
  sink = sink + static_cast<int64_t>(data.GetInfoText().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Timelines may inflate 1032 times their bytes: keep each input's memory
  // within the fuzzer's limit.
  if (size > (64u << 10))
    return 0;
  static decodecg::CDecodeCG* decoder =
      new decodecg::CDecodeCG{common::CInterfacePtr<ISurfaceFactory>(&fuzzimage::Factory())};  // lives for the run
  partsengine::CFlatData flat;
  if (flat.Load(data, static_cast<int64_t>(size), decoder))
    Touch(flat);
  return 0;
}
