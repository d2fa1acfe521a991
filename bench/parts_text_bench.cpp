// A 400-character marked-up Japanese page in a text sprite, with real fonts:
//
//   BM_TextSetText400: laying the page out again after clearing it (SetText:
//   tokens, then segments, each taken over from the last layout when it
//   comes out alike), beside fetching the page's 400 characters from the
//   text surfaces, warm.  "vs_fetch" is the median of the pairs' layout /
//   fetch ratios (goal: at most 2).
//
//   BM_TextSetText400NewSprite: the same page laid out by a new sprite,
//   which has no earlier layout to take segments over from: every
//   segment's glyphs fetched, the page's distinct glyphs packed onto the
//   pages its segments share, a holder made for every character (its dash
//   bar pieces are those an earlier sprite drew: text sprites share them),
//   and the sprite released again.  Its glyphs are found on the page an
//   earlier layout of the same text packed (text sprites keep the pages of
//   their last few layouts, and share them).
//
//   BM_TextSetText400NewSpriteNewPages: the same, with the kept pages let
//   go first: a page of glyphs no kept page holds.
//
//   BM_TextFrame400: the per-frame layout pass over the page mid-reveal
//   (with a highlight), beside ApplyDrawState of 400 CG sprites at the same
//   places.  "vs_cg" is the median of the pairs' text / CG ratios (goal: at
//   most 1.5).
//
//   BM_TextFrame400Moving: the same pass with the clock moving on by a
//   60 Hz frame each time (over half a second mid-reveal, then from its
//   start again), so the glyphs fading in change from pass to pass.
//
// Each iteration is one pair, the order alternating.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "bench/benchturns.h"
#include "bench/partsbenchruntime.h"
#include "graphics/text/textsurfacemanager.h"
#include "interfaces/iafafile.h"
#include "interfaces/textsurface.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graph.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/sprites/cgsprite.h"
#include "parts/sprites/textline.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/support/fontenv.h"
#include "tests/support/imagewriters.h"

namespace {

constexpr int kCharacters = 400;

// The page: ten lines of 40 characters of kana and kanji, with ruby, a
// dash run, colour, time and alignment tags.
std::string Page() {
  const std::string body = SJIS(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いて"
      "いた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人");
  const std::vector<std::string> characters = partsengine::SplitTextCharacters(body);
  std::string page;
  int count = 0;
  for (int line = 0; line < 10; ++line) {
    if (line > 0)
      page += "\n";
    if (line == 3)
      page += SJIS("${pos 中下}");
    for (int i = 0; i < 40; ++i, ++count) {
      if (i == 4)
        page += SJIS("${ruby text=ふりがな}");
      if (i == 10)
        page += "${font r=255 g=80 b=80}";
      if (i == 20)
        page += "${time 20}";
      if (i >= 30 && i < 33)
        page += "\x81\x5C";
      else
        page += characters[static_cast<size_t>(count) % characters.size()];
      if (i == 6)
        page += "${/ruby}";
      if (i == 16)
        page += "${/font}";
      if (i == 26)
        page += "${/time}";
    }
    if (line == 3)
      page += "${/pos}";
  }
  return page;
}

struct SFixture {
  common::CInterfacePtr<IAFAFile> archive;
  textsurface::CTextSurfaceProperty look;
  std::string page;
  std::vector<std::string> characters;  // the page's characters, tags left out
  std::vector<common::CInterfacePtr<partsengine::CCGSprite>> cgs;
  std::vector<partsengine::SPartsDrawState> cgStates;
  std::string error;

  bool Make();
};

bool SFixture::Make() {
  fontenv::UseSystemFontConfig();
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  decodecg::CreateComponent();
  cgmanager::CreateComponent();
  // One 24 x 24 CG, "cg", every byte 200.
  auto* cgArchive = new partsbench::CCGArchive;
  cgArchive->Put("cg", imagewriters::SPicture{24, 24, imagewriters::Bytes(24 * 24 * 4, 200)});
  archive = common::AdoptInterface<IAFAFile>(cgArchive);
  if (!cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr))
    return error = "no CG manager", false;
  if (!textsurface::CreateComponent() ||
      !textsurface::InitializeServices("code.ain", surfacefactory::GetSurfaceFactory(),
                                       common::AdoptInterface<IGraph>(new graph::CGraphImplement)))
    return error = "no text surfaces", false;
  partsengine::CreateGlobalProjection(1280, 720);
  look.Construct(0, 24, 255, 255, 255, 0.0f, 1.0f, 0, 0, 0);
  page = Page();

  // The page's characters as laid out: a sprite's segments tell them.
  common::CInterfacePtr<partsengine::CTextSprite> probe(new partsengine::CTextSprite(), common::AdoptRef);
  probe->SetTagProcessing(true);
  probe->SetTextProperty(look);
  probe->SetText(page);
  for (const auto& segment : probe->GetSegments())
    for (const std::string& c : partsengine::SplitTextCharacters(segment->GetText()))
      characters.push_back(c);
  if (characters.size() != kCharacters)
    return error = "the page is not 400 characters", false;

  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  for (int i = 0; i < kCharacters; ++i) {
    common::CInterfacePtr<partsengine::CCGSprite> sprite(new partsengine::CCGSprite(), common::AdoptRef);
    if (!sprite->SetCG("cg", 0))
      return error = "SetCG failed", false;
    cgs.push_back(std::move(sprite));
    partsengine::SPartsDrawState state;
    state.transform.halfScreenWidth = projection.halfWidth;
    state.transform.halfScreenHeight = projection.halfHeight;
    state.transform.Compose(static_cast<float>(100 + (i % 40) * 24), static_cast<float>(100 + (i / 40) * 26),
                            projection, 1, 1, 0, 0, 0, 0, 0, false, false);
    cgStates.push_back(std::move(state));
  }
  return true;
}

SFixture& Fixture() {
  static SFixture* fixture = [] {
    auto* f = new SFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

partsengine::SPartsDrawState TextState() {
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  partsengine::SPartsDrawState state;
  state.transform.halfScreenWidth = projection.halfWidth;
  state.transform.halfScreenHeight = projection.halfHeight;
  state.transform.Compose(100, 100, projection, 1, 1, 0, 0, 0, 0, 0, false, false);
  state.originMode = 1;
  return state;
}

// Times a and b in pairs, a first in the first pair; reports a's time and
// the median a / b ratio under the name.
template <class TA, class TB>
void RunPairs(benchmark::State& state, const char* ratioName, TA a, TB b) {
  std::array<std::vector<double>, 2> times;
  if (benchturns::RunInTurns<2>(state, {[&] { return a(), true; }, [&] { return b(), true; }}, times))
    benchturns::ReportPairs(state, times, ratioName, false, "text_us", "reference_us", 1e6);
}

void BM_TextSetText400(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  common::CInterfacePtr<partsengine::CTextSprite> sprite(new partsengine::CTextSprite(), common::AdoptRef);
  sprite->SetTagProcessing(true);
  sprite->SetTextProperty(f.look);
  sprite->SetText(f.page);  // warms the text surfaces
  int64_t sink = 0;
  RunPairs(
      state, "vs_fetch",
      [&] {
        sprite->SetText(std::string());
        sprite->SetText(f.page);
        sink += static_cast<int64_t>(sprite->GetSegments().size());
      },
      [&] {
        for (const std::string& c : f.characters)
          sink += textsurface::MakeTextSurface(f.look, c)->GetWidth();
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TextSetText400)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(201);

// Pairs of the page laid out by a sprite that never showed it (nothing of
// an earlier layout to take over: the page's glyphs packed, or found on a
// kept page, and every holder made) and the page's fetches; with
// `newPages`, the kept pages are let go before each layout, so that its
// distinct glyphs are copied onto a page of its own.
void RunNewSpritePairs(benchmark::State& state, bool newPages) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  int64_t sink = 0;
  RunPairs(
      state, "vs_fetch",
      [&] {
        if (newPages)
          partsengine::ReleaseKeptGlyphPages();
        common::CInterfacePtr<partsengine::CTextSprite> sprite(new partsengine::CTextSprite(), common::AdoptRef);
        sprite->SetTagProcessing(true);
        sprite->SetTextProperty(f.look);
        sprite->SetText(f.page);
        sink += static_cast<int64_t>(sprite->GetSegments().size());
      },
      [&] {
        for (const std::string& c : f.characters)
          sink += textsurface::MakeTextSurface(f.look, c)->GetWidth();
      });
  benchmark::DoNotOptimize(sink);
}

void BM_TextSetText400NewSprite(benchmark::State& state) { RunNewSpritePairs(state, false); }
BENCHMARK(BM_TextSetText400NewSprite)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(101);

void BM_TextSetText400NewSpriteNewPages(benchmark::State& state) { RunNewSpritePairs(state, true); }
BENCHMARK(BM_TextSetText400NewSpriteNewPages)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(101);

// The page on a text sprite revealing it 30 ms a character, highlighted.
common::CInterfacePtr<partsengine::CTextSprite> RevealingPage(const SFixture& f) {
  common::CInterfacePtr<partsengine::CTextSprite> sprite(new partsengine::CTextSprite(), common::AdoptRef);
  sprite->SetTagProcessing(true);
  sprite->SetTextProperty(f.look);
  sprite->SetCharTime(30);
  sprite->SetText(f.page);
  sprite->AddHighlight(50, 40, 0, 0, 160);
  return sprite;
}

// Pairs of one frame pass over the page (after `advance` set its clock)
// and one over the 400 CG sprites.
template <typename Advance>
void RunFramePairs(benchmark::State& state, SFixture& f, partsengine::CTextSprite& sprite, Advance advance) {
  const partsengine::SPartsDrawState textState = TextState();
  RunPairs(
      state, "vs_cg",
      [&] {
        advance();
        partsengine::SPartsDrawState copy = textState;
        sprite.ApplyDrawState(copy);
      },
      [&] {
        for (size_t i = 0; i < f.cgs.size(); ++i) {
          partsengine::SPartsDrawState copy = f.cgStates[i];
          f.cgs[i]->ApplyDrawState(copy);
        }
      });
  if (sprite.IsRevealFinished())
    state.SkipWithError("the reveal ended");
}

void BM_TextFrame400(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  common::CInterfacePtr<partsengine::CTextSprite> sprite = RevealingPage(f);
  // Mid-reveal: the clock stays at 6 s, half-way through the page.
  sprite->AdvanceTime(6000);
  RunFramePairs(state, f, *sprite.Get(), [] {});
}
BENCHMARK(BM_TextFrame400)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(501);

void BM_TextFrame400Moving(benchmark::State& state) {
  SFixture& f = Fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  common::CInterfacePtr<partsengine::CTextSprite> sprite = RevealingPage(f);
  // The clock moves a 60 Hz frame a pass, so the fading glyphs change.
  int32_t frame = 0;
  RunFramePairs(state, f, *sprite.Get(), [&] {
    sprite->RestartTime();
    sprite->AdvanceTime(6000 + (frame++ % 32) * 16);
  });
}
BENCHMARK(BM_TextFrame400Moving)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(501);

}  // namespace
