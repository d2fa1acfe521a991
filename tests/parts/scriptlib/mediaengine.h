// A parts engine for tests of movies and 3D layers: the engine as
// ScriptEngineTest makes it, beside a main system whose timer reads the
// test's manual clock, the picture components the sprites draw with, and a
// scratch folder for the movies a test writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/partsview.h"
#include "platform/clock.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/apegwriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/scratchfolder.h"

namespace partstest {

class MediaEngineTest : public ScriptEngineTest {
protected:
  void SetUp() override {
    m_system.Serve<ITimer>(&m_timer);
    mainsystem::SetMainSystem(&m_system);
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    ScriptEngineTest::SetUp();
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  // A 32 x 16 movie of the pictures and length written as the file; its
  // path.
  std::string WriteMovie(const std::string& name, const std::vector<apegwriter::SFlatPicture>& pictures,
                         uint32_t length) {
    const apegwriter::Bytes movie = apegwriter::WriteFlatMovie(32, 16, pictures, length).file;
    m_folder.Write(name, std::string(movie.begin(), movie.end()));
    return m_folder.Path(name);
  }
  // CreatePartsMovie with sound 1 in group 0, the colour (10, 20, 30).
  bool CreateMovie(int32_t parts, const std::string& file, int32_t state = 1) {
    return Int("CreatePartsMovie", h.Args().Int(parts).String(file).Int(1).Int(0).Int(10).Int(20).Int(30).Int(state)) !=
           0;
  }
  // The first engine sprite of a parts' state; null when it has none.
  std::shared_ptr<chipmunk::CSprite> EngineSprite(int32_t parts, int32_t state) {
    partsengine::EngineSpriteList list;
    Stack().GetPartsView(parts)->GetLLParts()->GetSlot(state)->CollectEngineSprites(list);
    return list.empty() ? nullptr : list.front();
  }

  // The main system's timer: the manual clock's time.
  class CClockTimer final : public ITimer {
  public:
    int GetTime() override { return int(platform::Clock().Milliseconds()); }
  };

  platform::CManualClock m_clock{5000};
  platform::CScopedClock m_scopedClock{m_clock};
  CClockTimer m_timer;
  testsupport::CFakeMainSystem m_system;
  scratch::CScratchFolder m_folder;
};

}  // namespace partstest
