// Game textures: the cache's keys, purge and reduction level, the
// power-of-two message and texture lists of numbered frames.
#include "scene3d/resources/gametexture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "base/interface.h"
#include "interfaces/idecodecg.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"

namespace {

using imagewriters::Bytes;
using scene3dtest::EWhere;
using scene3dtest::Flat;
using scene3dtest::PixelOf;

class GameTextures : public scene3dtest::CTextureFolder {
protected:
  Bytes Png(int32_t width, int32_t height, uint8_t red = 50) {
    return imagewriters::WritePNG(Flat(width, height, red, 60, 70, 80), 6, 8);
  }
};

TEST(TextureFrameNames, NumberBeforeTheLowerCaseExtension) {
  const struct {
    int32_t frame;
    const char* name;
    const char* want;
  } cases[] = {{2, "tree.PNG", "tree[2].png"},       {1, "noext", "noext[1]."},
               {3, "a.b\\fire.Tga", "a.b\\fire[3].tga"}, {1, "a.b\\plain", "a.b\\plain[1]."},
               {1, "", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(sealengine::MakeTextureFrameName(c.frame, c.name), c.want) << c.name;
}

TEST_F(GameTextures, CacheSharesTexturesByNameAndAlphaMap) {
  PutImage("wall.png", Png(256, 128), EWhere::kLoose);
  PutImage("wall_a.png", Png(256, 128, 90), EWhere::kLoose);
  PutImage("123456789", Png(4, 4), EWhere::kLoose);
  MakeImageManager(true);
  sealengine::CGameTextureCache cache(*m_manager);
  testsupport::CNoticeCapture notices;

  const auto wall = cache.Get("wall.png", "");
  ASSERT_TRUE(wall);
  EXPECT_EQ(cache.Get("wall.png", "").get(), wall.get());
  const auto mapped = cache.Get("wall.png", "wall_a.png");
  ASSERT_TRUE(mapped);
  EXPECT_NE(mapped.get(), wall.get());
  EXPECT_EQ(mapped->GetName(), "wall.png");
  EXPECT_EQ(PixelOf(mapped->GetDrawSurface().Get(), 0, 0), (std::vector<uint8_t>{50, 60, 70, 80}));
  // Normal textures share the key form and the map.
  const auto normal = cache.GetNormal("wall.png", "wall_a.png");
  EXPECT_EQ(normal.get(), mapped.get());
  EXPECT_EQ(cache.GetEntryCount(), 2u);

  // A failed load is not cached and is tried again.
  EXPECT_FALSE(cache.Get("missing.png", ""));
  EXPECT_FALSE(cache.GetNormal("missing.png", ""));
  EXPECT_EQ(cache.GetEntryCount(), 2u);
  EXPECT_TRUE(notices.Errors().empty());

  // The name checksum is the standard CRC-32 of the name.
  const auto check = cache.Get("123456789", "");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->GetNameChecksum(), 0xCBF43926u);
  EXPECT_NE(wall->GetNameChecksum(), 0u);
  sealengine::CGameTexture unnamed;
  ASSERT_TRUE(unnamed.SetSurface(*m_manager, wall->GetLoadedSurface().Get(), ""));
  EXPECT_EQ(unnamed.GetNameChecksum(), 0u);
}

TEST_F(GameTextures, PurgeKeepsTexturesHeldElsewhere) {
  PutImage("a.png", Png(8, 8), EWhere::kArchive);
  PutImage("b.png", Png(8, 8), EWhere::kArchive);
  MakeImageManager(false);
  sealengine::CGameTextureCache cache(*m_manager);
  auto held = cache.Get("a.png", "");
  ASSERT_TRUE(held && cache.Get("b.png", ""));
  cache.PurgeUnused();
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.Get("a.png", "").get(), held.get());
  held.reset();
  cache.PurgeUnused();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST_F(GameTextures, SidesThatAreNoPowerOfTwoAreReportedAndUsed) {
  PutImage("wide.png", Png(256, 128), EWhere::kLoose);
  PutImage("odd.png", Png(300, 200), EWhere::kLoose);
  PutImage("odd_n.png", Png(300, 200), EWhere::kLoose);
  MakeImageManager(true);
  sealengine::CGameTextureCache cache(*m_manager);
  testsupport::CNoticeCapture notices;
  ASSERT_TRUE(cache.Get("wide.png", ""));
  EXPECT_TRUE(notices.Errors().empty());
  const auto odd = cache.Get("odd.png", "");
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->IsPowerOfTwoSize());
  EXPECT_EQ(odd->GetDrawSurface()->GetWidth(), 300);
  ASSERT_TRUE(cache.GetNormal("odd_n.png", ""));
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"テクスチャ [odd.png]\nは２の累乗サイズではありません",
                                                        "法線テクスチャ [odd_n.png]\nは２の累乗サイズではありません"}));
}

TEST_F(GameTextures, ReductionLevelsRemakeTheReducedCopies) {
  PutImage("wide.png", Png(256, 128), EWhere::kArchive);
  PutImage("tiny.png", Png(2, 2), EWhere::kArchive);
  MakeImageManager(false);
  sealengine::CGameTextureCache cache(*m_manager);
  const auto wide = cache.Get("wide.png", "");
  ASSERT_TRUE(wide);
  EXPECT_FALSE(wide->GetReducedSurface());
  EXPECT_EQ(wide->GetDrawSurface().Get(), wide->GetLoadedSurface().Get());

  ASSERT_TRUE(cache.SetReductionLevel(2));
  EXPECT_EQ(cache.GetReductionLevel(), 2);
  const auto reduced = wide->GetDrawSurface();
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced.Get(), wide->GetReducedSurface().Get());
  EXPECT_EQ(reduced->GetWidth(), 64);
  EXPECT_EQ(reduced->GetHeight(), 32);
  EXPECT_EQ(PixelOf(reduced.Get(), 63, 31), (std::vector<uint8_t>{50, 60, 70, 80}));
  // New textures take the cache's level.
  const auto tiny = cache.Get("tiny.png", "");
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->GetReductionLevel(), 2);
  EXPECT_EQ(tiny->GetDrawSurface()->GetWidth(), 1);

  ASSERT_TRUE(cache.SetReductionLevel(0));
  EXPECT_FALSE(wide->GetReducedSurface());
  EXPECT_EQ(wide->GetDrawSurface().Get(), wide->GetLoadedSurface().Get());
  EXPECT_EQ(wide->GetDrawSurface()->GetWidth(), 256);
}

TEST_F(GameTextures, AFailedReductionKeepsTheCachesLevel) {
  PutImage("wide.png", Png(16, 16), EWhere::kArchive);
  MakeImageManager(false, /*withGraph=*/false);  // no pixel engine: no reduced copies
  sealengine::CGameTextureCache cache(*m_manager);
  const auto wide = cache.Get("wide.png", "");
  ASSERT_TRUE(wide);
  EXPECT_FALSE(cache.SetReductionLevel(1));
  EXPECT_EQ(cache.GetReductionLevel(), 0);
  // The texture that failed keeps the new level, without a reduced copy.
  EXPECT_EQ(wide->GetReductionLevel(), 1);
  EXPECT_FALSE(wide->GetReducedSurface());
  // Textures loaded at a level whose copy cannot be made do not load.
  EXPECT_FALSE(cache.SetReductionLevel(2));
  sealengine::CGameTexture other;
  other.SetReductionLevel(1);
  EXPECT_FALSE(other.Load(*m_manager, "wide.png"));
}

// A decoder that runs a hook before it decodes: the hook runs on the
// loading thread while that thread holds the cache.
class CHookedDecoder final : public common::SuicideRefCounter<IDecodeCG> {
public:
  explicit CHookedDecoder(common::CInterfacePtr<IDecodeCG> inner) : m_inner(std::move(inner)) {}
  ICGSurface* Decode(const uint8_t* data, int32_t size) override {
    if (hook)
      hook();
    return m_inner->Decode(data, size);
  }
  int32_t GetFormat(const uint8_t* data, int32_t size) override { return m_inner->GetFormat(data, size); }

  std::function<void()> hook;

private:
  common::CInterfacePtr<IDecodeCG> m_inner;
};

TEST_F(GameTextures, AskingForTheLevelItHasNeverWaitsForALoad) {
  PutImage("wall.png", Png(8, 8), EWhere::kLoose);
  PutImage("roof.png", Png(8, 8), EWhere::kLoose);
  auto* hooked = new CHookedDecoder(m_decoder);
  m_decoder = common::AdoptInterface(static_cast<IDecodeCG*>(hooked));
  MakeImageManager(true);
  sealengine::CGameTextureCache cache(*m_manager);
  ASSERT_TRUE(cache.SetReductionLevel(1));

  // While a worker decodes, another thread (the frame) sets the level the
  // cache has and reads it back; the decode waits for that frame at most a
  // generous while, so a frame that waited for the decode shows as a
  // frame that did not finish in time.
  bool frameFinished = false;
  std::atomic<int32_t> frameLevel{-1};
  std::future<bool> frame;
  hooked->hook = [&] {
    frame = std::async(std::launch::async, [&cache, &frameLevel] {
      const bool set = cache.SetReductionLevel(1);
      frameLevel = cache.GetReductionLevel();
      return set;
    });
    frameFinished = frame.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  };
  std::thread worker([&cache] { EXPECT_TRUE(cache.Get("wall.png", "")); });
  worker.join();
  EXPECT_TRUE(frameFinished);
  ASSERT_TRUE(frame.valid());
  EXPECT_TRUE(frame.get());
  EXPECT_EQ(frameLevel.load(), 1);

  // A new level still waits for the load and then remakes every copy.
  hooked->hook = nullptr;
  const auto roof = cache.Get("roof.png", "");
  ASSERT_TRUE(roof);
  ASSERT_TRUE(cache.SetReductionLevel(2));
  EXPECT_EQ(roof->GetReductionLevel(), 2);
  EXPECT_EQ(roof->GetDrawSurface()->GetWidth(), 2);
}

TEST_F(GameTextures, ListsTakeNumberedFramesUntilOneIsMissing) {
  for (const bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "loose" : "archive");
    const EWhere where = debug ? EWhere::kLoose : EWhere::kArchive;
    m_archive = afawriter::CAFAWriter{3};
    const std::string folder = debug ? "loose\\" : "packed\\";
    for (const char* name : {"fire.PNG", "fire[1].png", "fire[2].png", "fire[4].png"})
      PutImage(folder + name, Png(8, 8), where);
    for (const char* name : {"smoke.png", "smoke[1].png", "smoke[2].png", "smoke_a.png", "smoke_a[1].png"})
      PutImage(folder + name, Png(8, 8), where);
    PutImage(folder + "bad.png", Png(8, 8), where);
    PutImage(folder + "bad[1].png", Bytes{'n', 'o'}, where);
    MakeImageManager(debug);
    sealengine::CGameTextureCache cache(*m_manager);
    testsupport::CNoticeCapture notices;

    sealengine::CGameTextureList list;
    ASSERT_TRUE(list.Load(folder + "fire.PNG", "", cache));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Get(2)->GetName(), folder + "fire[2].png");
    EXPECT_EQ(list.Get(7).get(), list.Get(0).get());
    EXPECT_EQ(list.Get(-1).get(), list.Get(0).get());
    // With an alpha map every frame needs both files.
    ASSERT_TRUE(list.Load(folder + "smoke.png", folder + "smoke_a.png", cache));
    EXPECT_EQ(list.GetCount(), 2u);
    // A frame that does not load ends the list quietly.
    ASSERT_TRUE(list.Load(folder + "bad.png", "", cache));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(notices.Errors().empty());

    ASSERT_TRUE(list.Load("", "", cache));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.Get(0));
    EXPECT_FALSE(list.Load("none.png", "", cache));
    EXPECT_FALSE(list.Load("none.png", "none_a.png", cache));
    EXPECT_EQ(notices.Errors(),
              (std::vector<std::string>{"テクスチャ【 none.png 】\nの読み込みに失敗しました",
                                        "テクスチャ【 none.png 】\n【 none_a.png 】\nの読み込みに失敗しました"}));
  }
}

}  // namespace
