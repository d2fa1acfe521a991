// The caches around texture images: resource surfaces purged once only the
// surface cache holds them and detached when it is cleared; normal textures
// with their inverted alpha from every image format, loose and archived;
// and the game-texture and surface-texture caches asked from several
// threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/resources/surfacetexture.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"

namespace texturecachestest {

using imagewriters::Bytes;
using imagewriters::SPicture;
using scene3dtest::EWhere;
using scene3dtest::Flat;
using scene3dtest::PixelOf;

class TextureCaches : public scene3dtest::CTextureFolder {};

TEST_F(TextureCaches, SurfacesOnlyTheCacheHoldsArePurgedAndAClearDetachesTheRest) {
  PutImage("a.png", imagewriters::WritePNG(Flat(4, 2, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  PutImage("b.png", imagewriters::WritePNG(Flat(4, 2, 5, 6, 7, 8), 6, 8), EWhere::kLoose);
  MakeImageManager(true);
  sealengine::CSurfaceCache& cache = m_manager->GetSurfaceCache();

  auto held = m_manager->GetSurface("a.png");
  ASSERT_TRUE(held);
  {
    const auto dropped = m_manager->GetSurface("b.png");
    const auto inverted = m_manager->GetInvertedAlphaSurface("a.png");
    ASSERT_TRUE(dropped && inverted);
    EXPECT_EQ(held->GetRefCount(), 2);  // the cache's reference and ours
  }
  EXPECT_EQ(cache.GetEntryCount(), 3u);
  cache.PurgeUnused();
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(m_manager->GetSurface("a.png").Get(), held.Get());

  // Cleared while held: the surface works on and, released last, leaves the
  // cache alone; the next request decodes a new one.
  m_manager->ClearCaches();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
  EXPECT_FALSE(held->IsCached());
  EXPECT_EQ(held->GetRefCount(), 1);
  EXPECT_EQ(PixelOf(held.Get(), 3, 1), (std::vector<uint8_t>{1, 2, 3, 4}));
  const sealengine::CResourceSurface* old = held.Get();
  const auto again = m_manager->GetSurface("a.png");
  ASSERT_TRUE(again);
  EXPECT_NE(again.Get(), old);
  held.Release();
  cache.PurgeUnused();
  EXPECT_EQ(cache.GetEntryCount(), 1u);  // `again` is still held
}

// A 4 x 2 picture: byte 0 of pixel (x, y) is 20 + 50x + y, alpha 90 + x.
SPicture CachesPicture() {
  SPicture picture = Flat(4, 2, 0, 0, 0, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = static_cast<uint8_t>(20 + 50 * x + y);
      p[1] = static_cast<uint8_t>(7 * x);
      p[2] = static_cast<uint8_t>(3 + y);
      p[3] = static_cast<uint8_t>(90 + x);
    }
  return picture;
}

// Normal textures draw their image with an inverted alpha: 255 minus the
// colour's byte 0 when the image has alpha, 0 when it has none; with a
// second image, 255 minus the second's byte 0 when it has colour, else
// minus its alpha.  The texture keeps the first name.
TEST_F(TextureCaches, NormalTexturesInvertTheirImageOrTheirSecondImage) {
  const SPicture picture = CachesPicture();
  enum class EAlpha { kZero, kInvertedByte0, kInvertedAlpha };
  struct SCase {
    const char* label;
    Bytes image;
    Bytes second;  // empty: none
    EAlpha alpha;
  };
  const SCase cases[] = {
      {"bmp24", imagewriters::WriteBMP(picture, 24), {}, EAlpha::kZero},
      {"tga32", imagewriters::WriteTGA(picture, 32, false), {}, EAlpha::kInvertedByte0},
      {"png-rgba", imagewriters::WritePNG(picture, 6, 8), {}, EAlpha::kInvertedByte0},
      {"qnt-colour", imagewriters::WriteQNT(picture, true, false), {}, EAlpha::kZero},
      {"qnt-both", imagewriters::WriteQNT(picture, true, true), {}, EAlpha::kInvertedByte0},
      {"second-bmp8", imagewriters::WriteBMP(picture, 24), imagewriters::WriteBMP(picture, 8),
       EAlpha::kInvertedAlpha},
      {"second-png-rgb", imagewriters::WriteBMP(picture, 24), imagewriters::WritePNG(picture, 2, 8),
       EAlpha::kInvertedByte0},
      {"second-qnt-alpha", imagewriters::WritePNG(picture, 6, 8), imagewriters::WriteQNT(picture, false, true),
       EAlpha::kInvertedAlpha},
  };
  for (const bool debug : {true, false}) {
    m_archive = afawriter::CAFAWriter{3};
    const EWhere where = debug ? EWhere::kLoose : EWhere::kArchive;
    const std::string folder = debug ? "loose\\" : "packed\\";
    for (size_t c = 0; c < std::size(cases); ++c) {
      PutImage(folder + "n" + std::to_string(c) + ".img", cases[c].image, where);
      if (!cases[c].second.empty())
        PutImage(folder + "n" + std::to_string(c) + "_s.img", cases[c].second, where);
    }
    MakeImageManager(debug);
    sealengine::CGameTextureCache cache(*m_manager);
    testsupport::CNoticeCapture notices;
    for (size_t c = 0; c < std::size(cases); ++c) {
      const SCase& test = cases[c];
      SCOPED_TRACE(std::string(test.label) + (debug ? " loose" : " archive"));
      const std::string name = folder + "n" + std::to_string(c) + ".img";
      const std::string second = test.second.empty() ? "" : folder + "n" + std::to_string(c) + "_s.img";
      const auto texture = cache.GetNormal(name, second);
      ASSERT_TRUE(texture);
      EXPECT_EQ(texture->GetName(), name);
      const auto surface = texture->GetDrawSurface();
      ASSERT_TRUE(surface);
      for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
          const uint8_t* p = picture.At(x, y);
          const uint8_t alpha = test.alpha == EAlpha::kZero          ? 0
                                : test.alpha == EAlpha::kInvertedByte0 ? static_cast<uint8_t>(255 - p[0])
                                                                       : static_cast<uint8_t>(255 - p[3]);
          const std::vector<uint8_t> pixel = PixelOf(surface.Get(), x, y);
          EXPECT_EQ(pixel[3], alpha) << x << "," << y;
          EXPECT_EQ(pixel[0], p[0]) << x << "," << y;
        }
      // The same key asked as a colour texture is the normal one.
      EXPECT_EQ(cache.Get(name, second).get(), texture.get());
    }
    EXPECT_TRUE(notices.Errors().empty());
  }
}

// Threads ask the game-texture cache for the same names while the main
// thread changes the reduction level and purges: each key is loaded under
// the cache's lock, so every thread holding a texture at the end holds the
// cache's one, and every texture follows the last level.
TEST_F(TextureCaches, GameTexturesAskedFromSeveralThreadsWhileTheLevelChanges) {
  constexpr int kNames = 4;
  for (int i = 0; i < kNames; ++i)
    PutImage("t" + std::to_string(i) + ".png", imagewriters::WritePNG(Flat(16, 8, 10, 20, 30, 40), 6, 8),
             EWhere::kArchive);
  MakeImageManager(false);
  sealengine::CGameTextureCache cache(*m_manager);
  std::atomic<int> finished{0};
  constexpr int kThreads = 3;
  std::vector<std::vector<sealengine::GameTexturePtr>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        kept[t].clear();
        for (int i = 0; i < kNames; ++i) {
          sealengine::GameTexturePtr texture = cache.Get("t" + std::to_string(i) + ".png", "");
          if (texture) {
            if (const auto surface = texture->GetDrawSurface())
              (void)surface->GetWidth();
            kept[t].push_back(std::move(texture));
          }
        }
      }
      ++finished;
    });
  for (int step = 0; finished < kThreads; ++step) {
    EXPECT_TRUE(cache.SetReductionLevel(step % 3));
    cache.PurgeUnused();
  }
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(cache.SetReductionLevel(2));
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(kept[t].size(), static_cast<size_t>(kNames)) << t;
    for (int i = 0; i < kNames; ++i) {
      const auto& texture = kept[t][static_cast<size_t>(i)];
      EXPECT_EQ(texture.get(), cache.Get("t" + std::to_string(i) + ".png", "").get()) << t << " " << i;
      EXPECT_EQ(texture->GetReductionLevel(), 2);
      EXPECT_EQ(texture->GetDrawSurface()->GetWidth(), 4);
    }
  }
  EXPECT_EQ(cache.GetEntryCount(), static_cast<size_t>(kNames));
}

// Loading threads ask the surface-texture cache for surfaces while the
// main thread removes unshared entries: one texture per surface object for
// every thread that holds it.  After a clear, a surface gets a new entry.
TEST(SurfaceTextureCacheThreads, OneTexturePerSurfaceWhileUnsharedEntriesGo) {
  surfacefactory::CSurfaceFactory factory;
  std::vector<common::CInterfacePtr<ISurface>> surfaces;
  for (int i = 0; i < 4; ++i)
    surfaces.push_back(common::AdoptInterface(factory.CreateSurface(2, 2, 32)));
  sealengine::CSurfaceTextureCache cache;
  constexpr int kThreads = 3;
  std::atomic<int> finished{0};
  std::vector<std::vector<sealengine::SurfaceTexturePtr>> held(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        // Passing textures are dropped at once; the last round's are kept.
        for (const auto& surface : surfaces)
          (void)cache.Get(surface.Get());
      }
      for (const auto& surface : surfaces)
        held[t].push_back(cache.Get(surface.Get()));
      ++finished;
    });
  while (finished < kThreads)
    cache.RemoveUnshared();
  for (auto& thread : threads)
    thread.join();
  cache.RemoveUnshared();
  EXPECT_EQ(cache.GetEntryCount(), surfaces.size());
  for (size_t i = 0; i < surfaces.size(); ++i) {
    for (int t = 1; t < kThreads; ++t)
      EXPECT_EQ(held[t][i].get(), held[0][i].get()) << i;
    EXPECT_EQ(cache.Get(surfaces[i].Get()).get(), held[0][i].get()) << i;
  }
  cache.Clear();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
  EXPECT_NE(cache.Get(surfaces[0].Get()).get(), held[0][0].get());
}

}  // namespace texturecachestest
