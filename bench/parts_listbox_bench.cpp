// A list box's update after a one-row scroll, with 10,000 items beside the
// same with 20 items: each step moves the scroll bar by one row (down to
// the end of the shorter list's range, then back up), then runs the update
// that follows the bar and the one that rebuilds the rows from the new top,
// as a frame would.  Both lists are 200 x 150 with nine visible rows, on a
// screen with the sprite engine and the parts' drawing state.
//
// Each iteration is one pair (which goes first alternates); the reported
// time is the 10,000-item list's and "vs_20" is the median of the pairs'
// ratios (1.0: a long list scrolls as fast as a short one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "bench/benchturns.h"
#include "bench/partsbenchruntime.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainsystem.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/listbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/surface/projection.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/partsscreen.h"

namespace {

struct SListBenchFixture : partsbench::SPartsBenchRuntime {
  partsengine::SSpriteContext context;
  std::unique_ptr<partsengine::CPartsListTable> registry;
  std::shared_ptr<partsengine::CGUIComponent> shortList;
  std::shared_ptr<partsengine::CGUIComponent> longList;
  partsengine::SPartsDrawState layer;
  std::string error;

  bool Make();
};

std::shared_ptr<partsengine::CGUIComponent> MakeBenchList(partsengine::CPartsListTable& registry, int32_t number,
                                                          int32_t items, float x) {
  auto parts = registry.GetOrCreateComponent(number);
  parts->SetType(partsengine::kPartsTypeListBox, 1);
  parts->Model().x = x;
  auto& view = *static_cast<partsengine::CGUIListBoxView*>(parts->GetView());
  for (int32_t i = 0; i < items; ++i)
    view.Model().AddItem("item " + std::to_string(i));
  return parts;
}

bool SListBenchFixture::Make() {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  if (!Start(640, 480, error))
    return false;
  registry = std::make_unique<partsengine::CPartsListTable>(nullptr, &context);
  layer.SetProjection(partsengine::CGUIModel().projection);
  shortList = MakeBenchList(*registry, 10, 20, 0.0f);
  longList = MakeBenchList(*registry, 11, 10000, 300.0f);
  for (int pass = 0; pass < 2; ++pass) {
    shortList->Update(16, 16, layer, 0, 0);
    longList->Update(16, 16, layer, 0, 0);
  }
  return true;
}

SListBenchFixture& ListBenchFixture() {
  static SListBenchFixture* fixture = [] {
    auto* f = new SListBenchFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

// Ten one-row scrolls, each followed by its two updates.  The window runs
// between 0 and 11 (the 20-item list's last top) in both lists.
double TimeListScrolls(SListBenchFixture& f, partsengine::CGUIComponent& parts, int& step) {
  auto& view = *static_cast<partsengine::CGUIListBoxView*>(parts.GetView());
  partsengine::CGUIScrollbarModel& bar = view.Scrollbar().Model();
  const double start = benchturns::Seconds();
  for (int repeat = 0; repeat < 10; ++repeat, ++step) {
    const int phase = step % 22;
    bar.SetScrollPos(phase < 11 ? phase + 1 : 21 - phase);
    parts.Update(16, 16, f.layer, 0, 0);
    parts.Update(16, 16, f.layer, 0, 0);
  }
  return benchturns::Seconds() - start;
}

void BM_PartsListBoxScroll10000(benchmark::State& state) {
  SListBenchFixture& f = ListBenchFixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::vector<double> longTimes, shortTimes, ratios;
  int longStep = 0, shortStep = 0;
  bool longFirst = true;
  for (auto _ : state) {
    double longTime = 0, shortTime = 0;
    if (longFirst) {
      longTime = TimeListScrolls(f, *f.longList, longStep);
      shortTime = TimeListScrolls(f, *f.shortList, shortStep);
    } else {
      shortTime = TimeListScrolls(f, *f.shortList, shortStep);
      longTime = TimeListScrolls(f, *f.longList, longStep);
    }
    longFirst = !longFirst;
    state.SetIterationTime(longTime);
    longTimes.push_back(longTime);
    shortTimes.push_back(shortTime);
    ratios.push_back(longTime / shortTime);
  }
  state.counters["vs_20"] = benchturns::Median(ratios);
  state.counters["long_ms"] = benchturns::Median(longTimes) * 100.0;
  state.counters["short_ms"] = benchturns::Median(shortTimes) * 100.0;
  state.counters["pairs"] = static_cast<double>(ratios.size());
}
BENCHMARK(BM_PartsListBoxScroll10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

}  // namespace
