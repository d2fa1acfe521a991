// What the flat playback tests share: sounds that record their plays, flats
// built from a timeline and a library, and a playback stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/drawstate.h"
#include "parts/flat/flatlayer.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"
#include "parts/flat/flatsound.h"
#include "tests/parts/flat/flattestsupport.h"

namespace flattest {

// Every sound made while it is installed logs its name when played: a
// memory sound by its bytes as text, a named one as "name:" + the name.
class CRecordingSounds final : public partsengine::ISoundMaker {
public:
  CRecordingSounds() { partsengine::SetSoundMakerForTest(this); }
  ~CRecordingSounds() { partsengine::SetSoundMakerForTest(nullptr); }
  CRecordingSounds(const CRecordingSounds&) = delete;
  CRecordingSounds& operator=(const CRecordingSounds&) = delete;

  common::CInterfacePtr<partsengine::ISound> FromMemory(IMemory* bytes) override {
    return Make(std::string(reinterpret_cast<const char*>(bytes->GetData()), size_t(bytes->GetSize())));
  }
  common::CInterfacePtr<partsengine::ISound> FromName(const std::string& name) override {
    return Make("name:" + name);
  }

  std::vector<std::string> played;

private:
  class CSound final : public common::SuicideRefCounter<partsengine::ISound> {
  public:
    CSound(std::string label, std::vector<std::string>* log) : m_label(std::move(label)), m_log(log) {}
    bool Play() override {
      m_log->push_back(m_label);
      return true;
    }

  private:
    std::string m_label;
    std::vector<std::string>* m_log;
  };
  common::CInterfacePtr<partsengine::ISound> Make(std::string label) {
    return common::AdoptInterface<partsengine::ISound>(new CSound(std::move(label), &played));
  }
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
