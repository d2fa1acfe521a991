// A flat sprite kept in the parts data: a parts of type 26 saved with the
// whole scene and loaded again keeps its flat, area, name pairs and rate,
// and saves the same record again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/support/fakevmhost.h"

namespace flattest {
namespace {

using namespace partsengine;

// Each test gets fresh media components, a flat written to disk under the fake host's game folder,
// and a new engine whose flat file manager is initialised against that host.
class FlatPartsData : public testing::Test {
protected:
  void SetUp() override {
    host.SetCodeName("code.ain");
    host.debugMode = true;
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
    ASSERT_TRUE(mainexfile::CreateComponent());
    flatwriter::STimeLine root;
    root.layers.push_back(GraphicLayer("a", "img", 0, 10));
    root.layers.push_back(SoundLayer("snd", "s1", {3}));
    // The flat has one graphic layer of "img" over frames 0 to 9 and one sound layer with a key on
    // frame 3, and its library holds the image and the sound "s1".
    const Bytes flat = BuildFlat(root, [](CFlatWriter& w) {
      return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4)), w.Sound("s1", Text("s1"))};
    });
    // The file is written before the flat file manager's Init runs, and the test later sets the
    // flat name "walk".
    const std::filesystem::path path = host.GameFolder() / "DebugData/01_First/Flat/walk.flat";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(flat.data()), std::streamsize(flat.size()));
    engine = std::make_unique<CGUIEngine>();
    ASSERT_TRUE(engine->FlatFileManager().Init(&host));
  }
  void TearDown() override {
    // The engine is reset first, then the components are destroyed in the reverse of their
    // creation order in SetUp.
    engine.reset();
    mainexfile::DestroyComponent();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  // This returns null when no component has this number or when slot 1 is not a flat sprite, so
  // the cast only happens after the type check.
  CFlatSprite* FlatOf(int32_t number) {
    std::shared_ptr<CGUIComponent> parts = engine->FindComponent(number);
    if (!parts || parts->GetSpriteType(1) != kPartsTypeFlat)
      return nullptr;
    return static_cast<CFlatSprite*>(parts->GetPartsView()->GetLLParts()->GetSlot(1).Get());
  }

  CRecordingSounds sounds;
  fakevmhost::CFakeVMHost host;
  std::unique_ptr<CGUIEngine> engine;
};

TEST_F(FlatPartsData, AFlatSpriteKeepsItsFlatAreaPairsAndRate) {
  SpritePtr slot = engine->GetComponent(5)->GetPartsView()->GetLLParts()->GetSprite(kPartsTypeFlat, 1);
  auto* sprite = static_cast<CFlatSprite*>(slot.Get());
  ASSERT_TRUE(sprite->SetFlatName("walk"));
  sprite->SetSurfaceArea(1, 2, 3, 4);
  sprite->AddCGPair("img", "other");
  sprite->AddSoundPair("s1", "bell");
  sprite->SetPlaybackRate(2.5f);
  // The sprite handle is let go before the engine saves and reloads the scene.
  slot.Release();

  // Both the uncompressed and the compressed form are checked. Each pass saves, loads, checks
  // every value, then saves again and expects the same words.
  for (bool compress : {false, true}) {
    std::vector<int32_t> words;
    ASSERT_TRUE(engine->SaveAll(words, compress));
    ASSERT_TRUE(engine->LoadAll(words)) << compress;
    CFlatSprite* loaded = FlatOf(5);
    ASSERT_NE(loaded, nullptr) << compress;
    EXPECT_EQ(loaded->GetFlatName(), "walk");
    EXPECT_EQ(loaded->GetSurfaceArea(), common::CRect(1, 2, 3, 4));
    EXPECT_EQ(loaded->GetCGPair("img"), "other");
    EXPECT_EQ(loaded->GetSoundPair("s1"), "bell");
    EXPECT_EQ(loaded->GetPlaybackRate(), 2.5f);
    std::vector<int32_t> again;
    ASSERT_TRUE(engine->SaveAll(again, compress));
    EXPECT_EQ(again, words) << compress;
  }
}

}  // namespace
}  // namespace flattest
