#include "graphics/text/textsurfacemanager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "interfaces/imainsystem.h"
#include "tests/graphics/text/textfixture.h"
#include "tests/support/fakemainsystem.h"

namespace {

using fnawriter::SFont;
using fnawriter::SPack;
using fnawriter::SSize;
using textsurface::CTextSurfaceManager;
using textsurface::CTextSurfaceProperty;
using texttest::Look;

// A distinct two-byte text for each number (no pack is asked for its glyph).
std::string NumberedText(int i) { return {char(0x81 + i / 150), char(0x40 + i % 150)}; }

class TextManager : public texttest::CTextTest {
protected:
  void SetUp() override {
    CTextTest::SetUp();
    m_manager.SetSurfaceFactory(texttest::MakeFactory());
    m_manager.SetGraph(texttest::MakeGraph());
    m_manager.SetFontPackPath("testFont.fnl");
  }

  CTextSurfaceManager m_manager;
};

TEST_F(TextManager, RepeatedRequestsShareOneSurfaceAndAlphaIsPartOfTheKey) {
  auto first = m_manager.MakeTextSurface(Look(0, 16), texttest::kHiraganaA);
  ASSERT_TRUE(first.IsNotNull());
  EXPECT_EQ(m_manager.MakeTextSurface(Look(0, 16), texttest::kHiraganaA).Get(), first.Get());
  CTextSurfaceProperty fainter = Look(0, 16);
  fainter.color.a = 10;
  auto second = m_manager.MakeTextSurface(fainter, texttest::kHiraganaA);
  EXPECT_NE(second.Get(), first.Get());
  EXPECT_TRUE(texttest::SamePixels(first.Get(), second.Get()));
  // A text that begins another is a key of its own.
  auto longer = m_manager.MakeTextSurface(Look(0, 16), texttest::kHiraganaA + "A");
  EXPECT_NE(longer.Get(), first.Get());
  EXPECT_EQ(m_manager.GetCacheCount(), 3u);
  EXPECT_EQ(m_manager.GetCachedBytes(), 3 * 16 * 16 * 4);
  // Failures are not cached.
  EXPECT_TRUE(m_manager.MakeTextSurface(Look(0, -3), "A").IsNull());
  EXPECT_EQ(m_manager.GetCacheCount(), 3u);
}

TEST_F(TextManager, AFullCacheEvictsTheLeastRecentlyUsedDownBelowHalf) {
  // Blank 64 × 64 cells: a font-pack type without a pack.
  const CTextSurfaceProperty blank = Look(256, 64);
  std::vector<common::CInterfacePtr<ISurface>> held(1024);
  for (int i = 0; i < 1023; ++i) {
    held[size_t(i)] = m_manager.MakeTextSurface(blank, NumberedText(i));
    ASSERT_TRUE(held[size_t(i)].IsNotNull());
  }
  EXPECT_EQ(m_manager.MakeTextSurface(blank, NumberedText(0)).Get(), held[0].Get());  // now the most recent
  held[1023] = m_manager.MakeTextSurface(blank, NumberedText(1023));
  ASSERT_EQ(held[1023]->GetWidth(), 64);
  ASSERT_EQ(m_manager.GetCacheCount(), 1024u);
  ASSERT_EQ(m_manager.GetCachedBytes(), CTextSurfaceManager::kCacheLimit);

  // The next request trims 513 entries (leaving 511, just below 8 MiB), then renders.
  ASSERT_TRUE(m_manager.MakeTextSurface(blank, NumberedText(2000)).IsNotNull());
  EXPECT_EQ(m_manager.GetCacheCount(), 512u);
  EXPECT_EQ(m_manager.GetCachedBytes(), 512 * 64 * 64 * 4);
  // Gone: entries 1 to 513, the least recently used (their surfaces live on
  // with their holders, and asking again draws anew).  Kept: 0 and 514 on.
  for (int i : {1, 200, 513})
    EXPECT_NE(m_manager.MakeTextSurface(blank, NumberedText(i)).Get(), held[size_t(i)].Get()) << i;
  for (int i : {0, 514, 1022, 1023})
    EXPECT_EQ(m_manager.MakeTextSurface(blank, NumberedText(i)).Get(), held[size_t(i)].Get()) << i;
  EXPECT_EQ(held[1]->GetWidth(), 64);
}

TEST_F(TextManager, PackCharactersDrawFromTheNearestStoredSizeAndScale) {
  SPack pack;
  pack.fonts = {SFont{{SSize{64, {fnawriter::SolidGlyph(0x82A0, 64, 64)}}}}};
  WritePack("testFont.fnl", pack);
  struct SCase {
    int32_t size;
    int32_t side;
  } cases[] = {{12, 12}, {16, 16}, {20, 20}};
  for (const SCase& c : cases) {
    auto surface = m_manager.MakeTextSurface(Look(256, c.size), texttest::kHiraganaA);
    ASSERT_TRUE(surface.IsNotNull()) << c.size;
    EXPECT_EQ(surface->GetWidth(), c.side);
    EXPECT_EQ(surface->GetHeight(), c.side);
    EXPECT_EQ(texttest::Alpha(surface.Get(), c.side / 2, c.side / 2), 255);
    // Cached under the size asked for.
    EXPECT_EQ(m_manager.MakeTextSurface(Look(256, c.size), texttest::kHiraganaA).Get(), surface.Get());
  }
  // Without the pack: blank cells of the asked size, unscaled.
  CTextSurfaceManager nopack;
  nopack.SetSurfaceFactory(texttest::MakeFactory());
  nopack.SetGraph(texttest::MakeGraph());
  nopack.SetFontPackPath("absentFont.fnl");
  auto blank = nopack.MakeTextSurface(Look(256, 20), "A");
  ASSERT_TRUE(blank.IsNotNull());
  EXPECT_EQ(blank->GetWidth(), 10);
  EXPECT_EQ(blank->GetHeight(), 20);
}

// The construction worker and the main thread render at the same time: each
// result must be what a lone thread gets.
TEST_F(TextManager, TwoThreadsRenderCharactersAndDashBarsAlike) {
  textsurface::CDashTextSurfaceCreater dash;
  dash.SetSurfaceFactory(texttest::MakeFactory());
  dash.SetGraph(texttest::MakeGraph());
  struct SJob {
    CTextSurfaceProperty look;
    int32_t width, height;
    std::string text;
  };
  const SJob jobs[2] = {{Look(0, 24, 1.0f, 0), 48, 24, texttest::kKanji}, {Look(1, 20, 0, 2.0f), 20, 40, "g"}};
  common::CInterfacePtr<ISurface> expected[2][2];
  for (int j = 0; j < 2; ++j) {
    expected[j][0] = dash.CreateSurface(jobs[j].width, jobs[j].height, jobs[j].look);
    CTextSurfaceManager lone;
    lone.SetSurfaceFactory(texttest::MakeFactory());
    lone.SetGraph(texttest::MakeGraph());
    expected[j][1] = lone.MakeTextSurface(jobs[j].look, jobs[j].text);
    ASSERT_TRUE(expected[j][0].IsNotNull() && expected[j][1].IsNotNull());
  }
  int mismatches[2] = {0, 0};
  auto work = [&](int j) {
    for (int round = 0; round < 200; ++round) {
      auto bar = dash.CreateSurface(jobs[j].width, jobs[j].height, jobs[j].look);
      mismatches[j] += !texttest::SamePixels(bar.Get(), expected[j][0].Get());
      // Each round a new look (the size varies), so every round renders.
      CTextSurfaceProperty look = jobs[j].look;
      look.color.a = round;
      auto glyph = m_manager.MakeTextSurface(look, jobs[j].text);
      mismatches[j] += !texttest::SamePixels(glyph.Get(), expected[j][1].Get());
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

// ---- the component --------------------------------------------------------------

class TextComponent : public texttest::CTextTest {
protected:
  void TearDown() override {
    textsurface::DestroyComponent();
    CTextTest::TearDown();
  }
};

TEST_F(TextComponent, ServicesAnswerEmptyUntilCreatedAndInitialised) {
  int32_t width = -1;
  EXPECT_TRUE(textsurface::MakeTextSurface(Look(0, 16), "A").IsNull());
  EXPECT_FALSE(textsurface::GetCharWidth(Look(0, 16), "A", width));
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(textsurface::CreateDashTextSurface(32, 32, Look(0, 16)).IsNull());

  ASSERT_TRUE(textsurface::CreateComponent());
  // Widths need no services; surfaces do.
  EXPECT_TRUE(textsurface::GetCharWidth(Look(0, 16), "A", width));
  EXPECT_EQ(width, 8);
  EXPECT_TRUE(textsurface::MakeTextSurface(Look(0, 16), "A").IsNull());

  testsupport::CFakeMainSystem mainSystem;
  EXPECT_FALSE(textsurface::Initialize(nullptr));
  EXPECT_FALSE(textsurface::Initialize(&mainSystem));  // no start-up settings
  mainSystem.Serve<IQeb40Ini>(&mainSystem.ini);
  EXPECT_FALSE(textsurface::Initialize(&mainSystem));  // no global factory or pixel engine here
  EXPECT_FALSE(textsurface::InitializeServices("code.ain", texttest::MakeFactory(), {}));

  ASSERT_TRUE(textsurface::InitializeServices("code.ain", texttest::MakeFactory(), texttest::MakeGraph()));
  EXPECT_EQ(textsurface::GetManagerForTest()->GetFontPackPath(), "codeFont.fnl");
  auto surface = textsurface::MakeTextSurface(Look(0, 16), "A");
  ASSERT_TRUE(surface.IsNotNull());
  EXPECT_EQ(textsurface::CreateDashTextSurface(32, 32, Look(0, 16))->GetWidth(), 32);

  // A restart makes everything anew: an empty cache and no services.
  ASSERT_TRUE(textsurface::CreateComponent());
  EXPECT_EQ(textsurface::GetManagerForTest()->GetCacheCount(), 0u);
  EXPECT_TRUE(textsurface::MakeTextSurface(Look(0, 16), "A").IsNull());
  textsurface::DestroyComponent();
  EXPECT_EQ(textsurface::GetManagerForTest(), nullptr);
  EXPECT_EQ(surface->GetWidth(), 8);  // the caller's surface lives on
}

TEST_F(TextComponent, FontPackPathComesFromTheCodeName) {
  struct SCase {
    const char* codeName;
    const char* path;
  } cases[] = {{"code.ain", "codeFont.fnl"},
               {"game", "gameFont.fnl"},
               {"dir.v2\\prog", "dir.v2\\progFont.fnl"},
               {"a\\b.c.ain", "a\\b.cFont.fnl"},
               {"", "Font.fnl"}};
  ASSERT_TRUE(textsurface::CreateComponent());
  for (const SCase& c : cases) {
    ASSERT_TRUE(textsurface::InitializeServices(c.codeName, texttest::MakeFactory(), texttest::MakeGraph()));
    EXPECT_EQ(textsurface::GetManagerForTest()->GetFontPackPath(), c.path) << c.codeName;
  }
}

}  // namespace
