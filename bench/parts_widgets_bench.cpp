// The update of 200 unchanged plain buttons of 200 x 30 beside the update of
// 200 CG parts showing a 200 x 30 CG: BM_PartsButtonUpdate200 updates each
// parts as a layer updates its roots (the tree's drawing state, the view,
// the sprites' placement); BM_PartsButtonEngineUpdate200 runs whole frames
// of two parts engines, one with the buttons and one with the CG parts.
// The buttons' faces are built by a first update and not rebuilt after.  The
// argument is the number of states (1 to 3) in which the CG parts shows the
// CG: a button's face places an image in each of its three states on every
// update, a CG parts with one image places one.  A face whose inputs did not
// change keeps its drawing state (it is not composed again), and its three
// state sprites keep their records when nothing wrote to them since their
// last placement.
//
// Each iteration is one pair (which goes first alternates), timed in the
// thread's CPU time; the reported time is the buttons' and "vs_cg" is the
// median of the pairs' button / CG ratios (1.0: a button costs what a CG
// parts costs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/partsbenchruntime.h"
#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/thread.h"
#include "bench/benchturns.h"
#include "graphics/engine/graphengine.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/button.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/partsscreen.h"

namespace {

constexpr int kWidgetBenchParts = 200;
constexpr int kWidgetBenchWidth = 200;
constexpr int kWidgetBenchHeight = 30;

// The same comparison as whole frames of the parts engine: one engine with
// 200 buttons, one with 200 CG parts (one image each), each frame the
// engine's update (sort keys, the tree's drawing states, the views, the
// pushes to the sprite engine).
struct SWidgetEngineFixture : partsbench::SPartsBenchRuntime {
  common::CInterfacePtr<IAFAFile> archive;
  std::unique_ptr<partsengine::CGUIEngine> buttons;
  std::unique_ptr<partsengine::CGUIEngine> cgParts;
  std::string error;

  bool Make();
};

bool SWidgetEngineFixture::Make() {
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  decodecg::CreateComponent();
  cgmanager::CreateComponent();
  archive = partsbench::GradientCGArchive(kWidgetBenchWidth, kWidgetBenchHeight, 1, 4);
  if (!cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr))
    return error = "no CG manager", false;
  if (!Start(1280, 720, error))
    return false;
  buttons = std::make_unique<partsengine::CGUIEngine>();
  cgParts = std::make_unique<partsengine::CGUIEngine>();
  for (int i = 0; i < kWidgetBenchParts; ++i) {
    auto button = buttons->GetComponent(1000 + i);
    button->SetType(partsengine::kPartsTypeButton, 1);
    button->Model().x = float(i % 6 * 210);
    button->Model().y = float(i / 6 * 20);
    auto parts = cgParts->GetComponent(1000 + i);
    if (!parts->GetPartsView()->SetCGName("cg", 1))
      return error = "SetCG failed", false;
    parts->Model().x = button->Model().x;
    parts->Model().y = button->Model().y;
  }
  for (int pass = 0; pass < 2; ++pass) {
    buttons->Update(16, 16, true, 1.0f, 1.0f);
    cgParts->Update(16, 16, true, 1.0f, 1.0f);
  }
  return true;
}

SWidgetEngineFixture& WidgetEngineFixture() {
  static SWidgetEngineFixture* fixture = [] {
    auto* f = new SWidgetEngineFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

struct SWidgetBenchFixture {
  partsengine::SSpriteContext context;
  std::unique_ptr<partsengine::CPartsListTable> registry;
  std::vector<std::shared_ptr<partsengine::CGUIComponent>> buttons;
  // CG parts showing the CG in state 1, and in states 1 to 3.
  std::vector<std::shared_ptr<partsengine::CGUIComponent>> cgParts;
  std::vector<std::shared_ptr<partsengine::CGUIComponent>> cgParts3;
  partsengine::SPartsDrawState layer;
  std::string error;

  bool Make();
};

bool SWidgetBenchFixture::Make() {
  // The screen, the CG and the sprite engine are the engine benchmark's.
  if (!WidgetEngineFixture().error.empty())
    return error = WidgetEngineFixture().error, false;
  registry = std::make_unique<partsengine::CPartsListTable>(nullptr, &context);
  layer.SetProjection(partsengine::CGUIModel().projection);
  for (int i = 0; i < kWidgetBenchParts; ++i) {
    auto button = registry->GetOrCreateComponent(1000 + i);
    button->SetType(partsengine::kPartsTypeButton, 1);
    button->Model().x = float(i % 6 * 210);
    button->Model().y = float(i / 6 * 20);
    buttons.push_back(button);
    auto parts = registry->GetOrCreateComponent(2000 + i);
    if (!parts->GetPartsView()->SetCGName("cg", 1))
      return error = "SetCG failed", false;
    parts->Model().x = button->Model().x;
    parts->Model().y = button->Model().y;
    cgParts.push_back(parts);
    auto threeStates = registry->GetOrCreateComponent(3000 + i);
    for (int32_t state = 1; state <= 3; ++state) {
      if (!threeStates->GetPartsView()->SetCGName("cg", state))
        return error = "SetCG failed", false;
    }
    threeStates->Model().x = button->Model().x;
    threeStates->Model().y = button->Model().y;
    cgParts3.push_back(threeStates);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (auto* list : {&buttons, &cgParts, &cgParts3})
      for (auto& parts : *list)
        parts->Update(16, 16, layer, 0, 0);
  }
  for (auto& button : buttons) {
    auto& view = *static_cast<partsengine::CGUIButtonView*>(button->GetView());
    if (view.Model().IsChanged() || view.Face().GetPartsView()->GetWidth(1) != kWidgetBenchWidth)
      return error = "a button face was not built", false;
  }
  return true;
}

SWidgetBenchFixture& WidgetBenchFixture() {
  static SWidgetBenchFixture* fixture = [] {
    auto* f = new SWidgetBenchFixture();
    if (!f->Make() && f->error.empty())
      f->error = "set-up failed";
    return f;
  }();
  return *fixture;
}

// Ten updates of each of the parts.
bool RunUpdates(SWidgetBenchFixture& f, std::vector<std::shared_ptr<partsengine::CGUIComponent>>& parts) {
  for (int repeat = 0; repeat < 10; ++repeat)
    for (auto& component : parts)
      component->Update(16, 16, f.layer, 0, 0);
  return true;
}

// The buttons and the CG parts in turns, buttons first, each side timed on
// the calling thread's CPU clock (a run of a tenth of a millisecond on a
// busy machine is often taken off its core, and the time it waits there is
// not the update's); one pair's time is that of ten updates.
void RunButtonPairs(benchmark::State& state, const std::function<bool()>& buttons, const std::function<bool()>& cg) {
  std::array<std::vector<double>, 2> times;
  if (benchturns::RunInTurns<2>(state, {buttons, cg}, times, {.clock = benchturns::ThreadSeconds}))
    benchturns::ReportPairs(state, times, "vs_cg", false, "buttons_ms", "cg_ms", 100.0);
}

void BM_PartsButtonUpdate200(benchmark::State& state) {
  SWidgetBenchFixture& f = WidgetBenchFixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  auto& reference = state.range(0) == 3 ? f.cgParts3 : f.cgParts;
  RunButtonPairs(state, [&] { return RunUpdates(f, f.buttons); }, [&] { return RunUpdates(f, reference); });
}
BENCHMARK(BM_PartsButtonUpdate200)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

bool RunEngineFrames(partsengine::CGUIEngine& engine) {
  for (int repeat = 0; repeat < 10; ++repeat) {
    chipmunk::ClearDrawSprites();
    engine.Update(16, 16, true, 1.0f, 1.0f);
  }
  return true;
}

void BM_PartsButtonEngineUpdate200(benchmark::State& state) {
  SWidgetEngineFixture& f = WidgetEngineFixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  RunButtonPairs(state, [&] { return RunEngineFrames(*f.buttons); }, [&] { return RunEngineFrames(*f.cgParts); });
}
BENCHMARK(BM_PartsButtonEngineUpdate200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

}  // namespace
