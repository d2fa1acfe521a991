// Image drawers: sequences and their play modes, atlas rectangles, CG pairs
// and texture suspension.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/flat/flatimagedrawer.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace flattest {
namespace {

using partsengine::CFlatData;
using partsengine::CFlatImageDrawer;

class FlatDrawer : public testing::Test {
protected:
  // Images a_01.png .. a_03.png (no a.png), b.png with b_01.png, and "one".
  std::shared_ptr<CFlatData> Sequences() {
    // A layer refers to a library name: the reader finds the names' mask by it.
    flatwriter::STimeLine root;
    root.layers.push_back(GraphicLayer("l", "one", 0, 1));
    const Bytes file = BuildFlat(root, [](CFlatWriter& w) {
      return std::vector<flatwriter::SEntry>{
          w.Image("a_01.png", Picture(2, 2, 1)), w.Image("a_02.png", Picture(2, 2, 2)),
          w.Image("a_03.png", Picture(2, 2, 3)), w.Image("b.png", Picture(2, 2, 4)),
          w.Image("b_01.png", Picture(2, 2, 5)), w.Image("one", Picture(2, 2, 6))};
    });
    auto data = std::make_shared<CFlatData>();
    EXPECT_TRUE(data->Load(file.data(), int64_t(file.size()), &decoder.decoder)) << file.size();
    return data;
  }

  SDecoder decoder;
};

TEST_F(FlatDrawer, SequencesRunToTheirFirstMissingNumber) {
  partsengine::CFlatNamePairs pairs;
  CFlatImageDrawer drawer(&pairs);
  auto data = Sequences();
  drawer.Bind(4, partsengine::kFlatPlayOnce, data, "a.png");
  ASSERT_EQ(drawer.GetImageCount(), 3);
  EXPECT_EQ(drawer.GetImageName(0), "a_01.png");
  EXPECT_EQ(drawer.GetImageName(2), "a_03.png");
  drawer.Bind(1, partsengine::kFlatPlayLoop, data, "b.png");
  ASSERT_EQ(drawer.GetImageCount(), 2);
  EXPECT_EQ(drawer.GetImageName(0), "b.png");
  EXPECT_EQ(drawer.GetImageName(1), "b_01.png");
  // A sequence without frames per image stays empty; a single image is made
  // even without a surface.
  drawer.Bind(0, partsengine::kFlatPlayOnce, data, "a.png");
  EXPECT_EQ(drawer.GetImageCount(), 0);
  drawer.Bind(0, partsengine::kFlatPlaySingle, data, "missing");
  EXPECT_EQ(drawer.GetImageCount(), 1);
}

TEST_F(FlatDrawer, PlayModesPickTheImageOfAFrame) {
  struct SCase {
    const char* what;
    const char* name;
    int32_t framesPerImage;
    int32_t mode;
    std::vector<std::pair<int32_t, int32_t>> frames;  // frame, image index
  };
  const SCase cases[] = {
      {"once, then hold", "a.png", 4, 0, {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {100, 2}}},
      {"forth and back", "a.png", 4, 2, {{0, 0}, {4, 1}, {8, 2}, {12, 1}, {16, 0}, {20, 1}}},
      {"loop", "a.png", 1, 1, {{0, 0}, {2, 2}, {3, 0}, {7, 1}}},
      {"two images forth and back alternate", "b.png", 1, 2, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}},
      {"two images once stay on the second", "b.png", 1, 0, {{0, 0}, {1, 1}, {5, 1}}},
      {"an unknown mode acts as once", "a.png", 1, 7, {{0, 0}, {1, 1}, {2, 2}, {50, 2}}},
      {"a negative frame is frame 0", "a.png", 1, 1, {{-1, 0}, {-1000, 0}, {INT32_MIN, 0}}},
      {"single image", "one", 3, 3, {{0, 0}, {99, 0}}},
  };
  partsengine::CFlatNamePairs pairs;
  auto data = Sequences();
  for (const SCase& c : cases) {
    CFlatImageDrawer drawer(&pairs);
    drawer.Bind(c.framesPerImage, c.mode, data, c.name);
    for (const auto& [frame, index] : c.frames)
      EXPECT_EQ(drawer.ImageIndexForFrame(frame), index) << c.what << " frame " << frame;
  }
}

TEST_F(FlatDrawer, UpdateShowsOnlyTheFramesImage) {
  partsengine::CFlatNamePairs pairs;
  CFlatImageDrawer drawer(&pairs);
  drawer.Bind(4, partsengine::kFlatPlayOnce, Sequences(), "a.png");
  partsengine::SPartsDrawState state;
  drawer.Update(5, state);
  EXPECT_FALSE(drawer.GetImage(0).GetSprite()->visible);
  EXPECT_TRUE(drawer.GetImage(1).GetSprite()->visible);
  EXPECT_FALSE(drawer.GetImage(2).GetSprite()->visible);
  // A hidden parts shows none; every image still takes the state.
  state.shown = 0;
  state.alpha = 77;
  drawer.Update(5, state);
  EXPECT_FALSE(drawer.GetImage(1).GetSprite()->visible);
  EXPECT_EQ(drawer.GetImage(2).GetSprite()->alpha, 77);
}

TEST_F(FlatDrawer, AtlasPartsAndCGPairs) {
  // The CG manager knows "plain", 100 x 50.
  spritestest::SPictures pictures;
  common::CInterfacePtr<spritestest::CMemoryArchive> archive =
      common::AdoptInterface(new spritestest::CMemoryArchive);
  spritestest::PutFixtureCGs(*archive.Get(), pictures);
  spritestest::CCGComponents cg(archive.Get());
  ASSERT_TRUE(cg.ready);
  flatwriter::SGraphicKey key = KeyAt(0, 0);
  key.areaX = 2, key.areaY = 3, key.areaWidth = 10, key.areaHeight = 10;
  flatwriter::SLayer cut = GraphicLayer("cut", "btn", 0, 2);
  cut.keys = {{key}, {KeyAt(0, 0)}};
  flatwriter::STimeLine root;
  root.layers.push_back(cut);
  auto data = decoder.Read(BuildFlat(root, {}, SmallHeader(), {{Picture(200, 100), {{"btn", 100, 50, 40, 30}}, {}}}));
  ASSERT_TRUE(data);

  // The key's area is taken inside the atlas rectangle; without one the
  // rectangle is shown.
  CPlay play(data);
  play.Tick();
  CFlatImageDrawer& drawer = *play.Layer(0).GetDrawer();
  const chipmunk::CSprite* sprite = drawer.GetImage(0).GetSprite().get();
  EXPECT_EQ(std::vector<float>(sprite->texels, sprite->texels + 8),
            (std::vector<float>{102, 53, 112, 53, 102, 63, 112, 63}));
  play.Tick();
  EXPECT_EQ(std::vector<float>(sprite->texels, sprite->texels + 8),
            (std::vector<float>{100, 50, 140, 50, 100, 80, 140, 80}));

  // A CG pair shows its CG whole: the key's area is taken in it.
  ISurface* atlas = drawer.GetImage(0).GetTexture().Get();
  play.pairs.AddCGPair("btn", "plain");
  play.Root().ReloadImage("btn");
  play.playback.Seek(0);
  play.Tick();
  sprite = drawer.GetImage(0).GetSprite().get();
  EXPECT_EQ(drawer.GetImage(0).GetTexture().Get(), play.pairs.GetCGPairSurface("btn").Get());
  EXPECT_EQ(drawer.GetImage(0).GetWidth(), 100);
  EXPECT_EQ(sprite->texels[0], 2.0f);
  EXPECT_EQ(sprite->texels[2], 12.0f);
  // A pair whose CG did not load shows the flat's image, whole as well.
  play.pairs.AddCGPair("btn", "no such cg");
  play.Root().ReloadImage("btn");
  play.Tick(0);
  EXPECT_EQ(drawer.GetImage(0).GetTexture().Get(), atlas);
  EXPECT_EQ(sprite->texels[0], 2.0f);
  // Removing it restores the atlas part.
  play.pairs.RemoveCGPair("btn");
  play.Root().ReloadImage("btn");
  play.Tick(0);
  EXPECT_EQ(sprite->texels[0], 102.0f);
}

TEST_F(FlatDrawer, TexturesSuspendedBeforeAndAfterBinding) {
  partsengine::CFlatNamePairs pairs;
  CFlatImageDrawer drawer(&pairs);
  drawer.SuspendTextures();
  drawer.Bind(1, partsengine::kFlatPlayLoop, Sequences(), "a.png");
  for (int32_t i = 0; i < drawer.GetImageCount(); ++i) {
    EXPECT_TRUE(drawer.GetImage(i).IsTextureSuspended());
    EXPECT_TRUE(drawer.GetImage(i).GetSprite()->noTexture);
  }
  drawer.ResumeTextures();
  for (int32_t i = 0; i < drawer.GetImageCount(); ++i)
    EXPECT_FALSE(drawer.GetImage(i).GetSprite()->noTexture);
}

}  // namespace
}  // namespace flattest
