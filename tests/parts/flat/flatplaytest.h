// What the flat playback tests share: sounds that record their plays, flats
// built from a timeline and a library, and a playback stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/partssound.h"
#include "parts/flat/flatlayer.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/flat/flattestsupport.h"

namespace flattest {

// While it is installed, every parts sound played logs itself: a memory
// sound by its bytes as text, a named one as "name:" + the name.
class CRecordingSounds final : public partsengine::IPartsSoundOutput {
public:
  CRecordingSounds() { partsengine::SetPartsSoundOutputForTest(this); }
  ~CRecordingSounds() { partsengine::SetPartsSoundOutputForTest(nullptr); }
  CRecordingSounds(const CRecordingSounds&) = delete;
  CRecordingSounds& operator=(const CRecordingSounds&) = delete;

  bool PlayNamedSound(int32_t, const std::string& name, const std::string&) override {
    played.push_back("name:" + name);
    return true;
  }
  bool PlayFromMemory(int32_t, const void* bytes, int32_t size, int32_t) override {
    played.emplace_back(static_cast<const char*>(bytes), size_t(size));
    return true;
  }
  void SetupSet(int32_t, int32_t, bool) override {}
  bool ReleaseChannels(int32_t) override { return true; }

  std::vector<std::string> played;
};

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A flat of the header (10 frames a second by default, a 64 x 32 view), the
// library the callback gives (built on the writer, so entries follow its
// version) and the root timeline.
inline flatwriter::SHeader SmallHeader() {
  flatwriter::SHeader header;
  header.frameRate = 10;
  header.viewWidth = 64;
  header.viewHeight = 32;
  header.viewWidthInMetres = 6.4f;
  header.cameraDistance = 10.0f;
  return header;
}

inline Bytes BuildFlat(const flatwriter::STimeLine& root,
                       const std::function<std::vector<flatwriter::SEntry>(CFlatWriter&)>& library = {},
                       const flatwriter::SHeader& header = SmallHeader(),
                       const std::vector<flatwriter::SAtlas>& atlases = {}) {
  CFlatWriter w;
  w.Header(header);
  if (!atlases.empty())
    w.Atlases(atlases);
  if (library) {
    std::vector<flatwriter::SEntry> entries = library(w);
    if (!entries.empty())
      w.Library(entries);
  }
  w.TimeLine(root);
  return w.Build();
}

inline flatwriter::SLayer SoundLayer(const std::string& name, const std::string& source, std::vector<int32_t> frames) {
  flatwriter::SLayer layer;
  layer.name = name;
  layer.sourceName = source;
  layer.type = partsengine::kFlatLayerSound;
  layer.frameCount = 1;
  layer.soundFrames = std::move(frames);
  return layer;
}

inline flatwriter::SScriptKey JumpKey(int32_t frame, int32_t to) {
  return {frame, {{partsengine::kFlatScriptJump, to, {}}}, true};
}
inline flatwriter::SScriptKey StopKey(int32_t frame) { return {frame, {{partsengine::kFlatScriptStop, 0, {}}}, true}; }

// A playback of a flat, ticked by hand at the flat's frame time.
class CPlay {
public:
  explicit CPlay(std::shared_ptr<partsengine::CFlatData> data) : playback(&pairs) {
    playback.SetData(std::move(data));
    state.shown = 1;
  }
  partsengine::CFlatPlayer& Root() { return *playback.GetRootPlayer(); }
  int32_t Frame() { return Root().GetCurrentFrame(); }
  // Time for n frames of a 10 fps flat, then one tick.
  void Tick(int32_t frames = 1) {
    playback.Advance(100 * frames);
    playback.ApplyDrawState(state);
    playback.Tick();
  }
  partsengine::CFlatLayer& Layer(size_t index) { return *Root().GetLayers()[index]; }

  partsengine::CFlatNamePairs pairs;
  partsengine::CFlatPlayback playback;
  partsengine::SPartsDrawState state;
};

}  // namespace flattest
