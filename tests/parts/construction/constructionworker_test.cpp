// The executor, its cache and the asynchronous builds, and the construction
// sprite over them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "base/debugoutput.h"
#include "base/workerqueue.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionsprite.h"
#include "parts/construction/constructionworker.h"
#include "parts/core/dumpwriter.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;
using partsengine::CConstructionSprite;
using partsengine::CConstructionWorker;

// DestRect[4] and DestRect[5] are the width and height the create-surface (0) and fill (3) steps
// use. At most four values of `c1` go into Color1, and all other fields keep their defaults.
CConstructionProcess Kind(int kind, int w = 0, int h = 0, std::vector<int32_t> c1 = {}) {
  CConstructionProcess s;
  s.Command = kind;
  s.DestRect[4] = w;
  s.DestRect[5] = h;
  for (size_t i = 0; i < c1.size() && i < 4; ++i)
    s.Color1[i] = c1[i];
  return s;
}

CConstructionProcessList ListOf(std::initializer_list<CConstructionProcess> steps) {
  CConstructionProcessList list;
  for (const CConstructionProcess& s : steps)
    list.Append(s);
  return list;
}

using Worker = CGTest;

TEST_F(Worker, RunSkipsStopsAndReports) {
  CConstructionWorker worker;
  bool failed = true;
  // An empty program yields no surface but is not a failure.
  EXPECT_TRUE(worker.Run(CConstructionProcessList(), failed).IsNull());
  EXPECT_FALSE(failed) << "an empty list";
  for (int command : {-1, 200}) {
    // A single invalid command leaves no surface to return, so the run fails.
    EXPECT_TRUE(worker.Run(ListOf({Kind(command)}), failed).IsNull()) << command;
    EXPECT_TRUE(failed) << command << ": no surface";
  }
  // 128 in the middle is skipped; the fill after it still runs.
  auto surface = worker.Run(ListOf({Kind(0, 4, 4), Kind(128), Kind(3, 4, 4, {10, 20, 30})}), failed);
  ASSERT_TRUE(surface.IsNotNull());
  EXPECT_FALSE(failed);
  EXPECT_EQ(PixelOf(surface.Get(), 3, 3), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(worker.CachedCount(), 1u);
}

TEST_F(Worker, AFailedProgramKeepsWhatItPaintedAndStaysFailedInTheCache) {
  CConstructionWorker worker;
  // The third step fills off the surface; the fourth never runs.
  CConstructionProcess outside = Kind(3, 2, 2, {1, 1, 1});
  // Moving the fill's x to 50 puts it off the 4 x 4 surface. The run stops there, and the green
  // fill after it never paints.
  outside.DestRect[0] = 50;
  const CConstructionProcessList list =
      ListOf({Kind(0, 4, 4), Kind(3, 4, 4, {200, 0, 0}), outside, Kind(3, 4, 4, {0, 200, 0})});
  bool failed = false;
  CDebugOutputCapture capture;
  auto first = worker.Run(list, failed);
  ASSERT_TRUE(first.IsNotNull());
  EXPECT_TRUE(failed);
  EXPECT_EQ(PixelOf(first.Get(), 0, 0), (Rgba{200, 0, 0, 255}));
  // Exactly one message is printed, by the failing step.
  EXPECT_EQ(capture.Texts().size(), 1u);
  bool again = false;
  // The same list is answered from the cache with the same surface and the failed flag. Since no
  // new message appears, no step ran again.
  auto second = worker.Run(list, again);
  EXPECT_EQ(second.Get(), first.Get()) << "served from the cache";
  EXPECT_TRUE(again) << "the cache keeps the failure";
  EXPECT_EQ(capture.Texts().size(), 1u) << "nothing ran again";
}

TEST_F(Worker, EqualProgramsShareOneSurfaceWhileSomeoneHoldsIt) {
  CConstructionWorker worker;
  const CConstructionProcessList red = ListOf({Kind(0, 2, 2), Kind(3, 2, 2, {255, 0, 0})});
  const CConstructionProcessList blue = ListOf({Kind(0, 2, 2), Kind(3, 2, 2, {0, 0, 255})});
  bool failed = false;
  ISurface* first = nullptr;
  {
    // Two runs of an equal program while the first result is still held return one surface.
    auto a = worker.Run(red, failed);
    auto b = worker.Run(red, failed);
    EXPECT_EQ(a.Get(), b.Get());
    first = a.Get();
  }
  // Nobody holds it now, but nothing swept yet: still served.
  auto c = worker.Run(red, failed);
  EXPECT_EQ(c.Get(), first);
  // Releasing `c` leaves no holder. The next run of a different program then drops the red entry,
  // so only blue is cached until red is run again and painted from scratch.
  c.Release();
  // A new surface sweeps the unheld one out; the red program paints anew.
  auto d = worker.Run(blue, failed);
  EXPECT_EQ(worker.CachedCount(), 1u);
  auto e = worker.Run(red, failed);
  ASSERT_TRUE(e.IsNotNull());
  EXPECT_EQ(worker.CachedCount(), 2u);
  EXPECT_EQ(PixelOf(e.Get(), 1, 1), (Rgba{255, 0, 0, 255}));
}

// A job that holds the worker thread until it is opened.
struct SGate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  bool entered = false;
  void Enter() {
    std::unique_lock hold(lock);
    entered = true;
    changed.notify_all();
    changed.wait(hold, [this] { return open; });
  }
  void WaitEntered() {
    std::unique_lock hold(lock);
    changed.wait(hold, [this] { return entered; });
  }
  void Open() {
    std::lock_guard hold(lock);
    open = true;
    changed.notify_all();
  }
};

// The two sprites run equal programs through one worker, so they end up with one texture.
TEST_F(Worker, SpritesShareBuildsAndAnAsynchronousBuildFillsInLater) {
  CConstructionWorker worker;
  CConstructionSprite one(&worker), two(&worker);
  for (CConstructionSprite* s : {&one, &two}) {
    ASSERT_TRUE(s->AddCreateSurface(100, 50));
    ASSERT_TRUE(s->AddFill(100, 50, 255, 0, 0));
    ASSERT_TRUE(s->Build());
  }
  EXPECT_EQ(one.Surface().GetTexture().Get(), two.Surface().GetTexture().Get());
  EXPECT_EQ(PixelOf(one.Surface().GetTexture().Get(), 99, 49), (Rgba{255, 0, 0, 255}));

  SGate gate;
  // The gate job is queued first and occupies the worker thread, so the asynchronous build waits
  // behind it. WaitEntered makes sure the thread is inside the gate before the not-yet-built
  // checks.
  worker.Push(thread::MakeWorkerThread([&gate] { gate.Enter(); }));
  CConstructionSprite later(&worker);
  ASSERT_TRUE(later.AddCreateSurface(100, 50));
  ASSERT_TRUE(later.AddFill(10, 10, 0, 255, 0));
  ASSERT_TRUE(later.BuildAsync());
  gate.WaitEntered();
  EXPECT_EQ(later.GetWidth(), 0) << "not built yet";
  EXPECT_TRUE(worker.HasPendingBuilds());
  gate.Open();
  // After the gate opens, WaitIdle returns once the queued build has run, and the sprite then
  // shows its 100-pixel width.
  worker.WaitIdle();
  EXPECT_EQ(later.GetWidth(), 100);
  EXPECT_EQ(PixelOf(later.Surface().GetTexture().Get(), 0, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_FALSE(worker.HasPendingBuilds());
}

// A picture the worker paints gets its size by itself: a placement under a
// stamp made while it is painted is not vouched for once it is done; a
// picture built here keeps its size.
TEST_F(Worker, APlacementWhileTheWorkerPaintsIsNotVouchedForOnceItIsDone) {
  CConstructionWorker worker;
  SGate gate;
  worker.Push(thread::MakeWorkerThread([&gate] { gate.Enter(); }));
  CConstructionSprite sprite(&worker);
  // Applies a draw state under the given stamp and clears dirty, so each call records a fresh
  // placement that KeepsPlacementUnder can be asked about.
  auto place = [&](uint64_t stamp) {
    const partsengine::CPlacementStampScope scope(stamp, nullptr);
    partsengine::SPartsDrawState state = StateAt(0, 0);
    sprite.ApplyDrawState(state);
    sprite.ClearDirty();
  };
  ASSERT_TRUE(sprite.AddCreateSurface(100, 50));
  ASSERT_TRUE(sprite.BuildAsync());
  gate.WaitEntered();
  place(5);
  EXPECT_EQ(sprite.GetWidth(), 0) << "not built yet";
  EXPECT_TRUE(sprite.KeepsPlacementUnder(5)) << "nothing changed yet";
  gate.Open();
  worker.WaitIdle();
  ASSERT_EQ(sprite.GetWidth(), 100);
  // Finishing the asynchronous build changed the picture's size, so the placement under stamp 5 is
  // no longer kept.
  EXPECT_FALSE(sprite.KeepsPlacementUnder(5)) << "the picture got its size";
  place(6);
  EXPECT_TRUE(sprite.KeepsPlacementUnder(6));

  // A synchronous rebuild also drops the placement under 6. A placement made after it, under 7, is
  // kept.
  ASSERT_TRUE(sprite.Build());
  EXPECT_FALSE(sprite.KeepsPlacementUnder(6)) << "built again";
  place(7);
  EXPECT_TRUE(sprite.KeepsPlacementUnder(7)) << "built here";
}

TEST_F(Worker, SpriteProgramOperationsAndBuilds) {
  CConstructionWorker worker;
  CConstructionSprite sprite(&worker);
  // Building with no steps succeeds.
  EXPECT_TRUE(sprite.Build()) << "no steps";
  ASSERT_TRUE(sprite.AddCreateSurface(8, 8));
  ASSERT_TRUE(sprite.AddGradient(8, 8, 0, 0, 0, 255, 255, 255));
  // A part that cannot be found fails, and it also leaves the step list empty, dropping the two
  // steps added before.
  EXPECT_FALSE(sprite.AddCreateCGSurface("missing"));
  EXPECT_EQ(sprite.GetStepCount(), 0) << "cleared first";
  ASSERT_TRUE(sprite.AddCreateCGSurface("abc"));
  // A failed part copy adds no step, so the count afterwards is 2 and not 3.
  EXPECT_FALSE(sprite.AddCGPartCopy("missing", 1, 1, 1, 1));
  ASSERT_TRUE(sprite.AddRectangle(0, 0, 3, 1, 9, 9, 9));
  EXPECT_EQ(sprite.GetStepCount(), 2);
  EXPECT_EQ(sprite.GetStep(1).LineWidth, 1);
  // An index past the last step returns a step whose Command is -1.
  EXPECT_EQ(sprite.GetStep(5).Command, -1);
  ASSERT_TRUE(sprite.Build());
  EXPECT_EQ(sprite.GetWidth(), 3);
  EXPECT_TRUE(sprite.IsDirty());

  sprite.SetSurfaceArea(1, 0, 2, 1);
  sprite.ClearDirty();
  // An area with a negative size is ignored. The earlier area and the cleared dirty flag both
  // remain.
  sprite.SetSurfaceArea(0, 0, -1, 10);
  EXPECT_FALSE(sprite.IsDirty());
  EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect(1, 0, 2, 1));
  EXPECT_EQ(sprite.GetWidth(), 2);
  // An all-zero area removes the clip, so the full width of 3 shows again.
  sprite.SetSurfaceArea(0, 0, 0, 0);
  EXPECT_EQ(sprite.GetWidth(), 3) << "an empty area shows everything";

  // A failing program shows what it painted and reports false; one without
  // any surface shows nothing.
  sprite.AddCreateSurface(4, 4);
  sprite.AddFill(4, 4, 1, 2, 3);
  CConstructionProcess outside = Kind(3, 1, 1);
  outside.DestRect[0] = 9;
  // The added step fills at x 9, outside the 4 x 4 surface. Build reports false yet shows the
  // 4-wide picture painted before that step.
  sprite.AddStep(outside);
  CDebugOutputCapture capture;
  EXPECT_FALSE(sprite.Build());
  EXPECT_EQ(sprite.GetWidth(), 4);
  // A create-surface step of width 0 gives no surface at all, so Build fails and no sprite is
  // left.
  sprite.AddCreateSurface(0, 4);
  EXPECT_FALSE(sprite.Build());
  EXPECT_FALSE(sprite.HasSprite());
}

TEST_F(Worker, TheDumpReadsBackAsAnEqualProgram) {
  CConstructionWorker worker;
  CConstructionSprite source(&worker);
  source.AddCreateSurface(20, 10);
  source.AddFillWithAlpha(5, 5, 1, 2, 3, 4);
  CConstructionProcess polygon = Kind(93);
  polygon.Points = {0, 0, 9, 0, 4, 9};
  polygon.Color1[0] = 255;
  source.AddStep(polygon);
  source.SetSurfaceArea(1, 2, 3, 4);
  // Dump appends below an existing root line "S", and the expected lines are compared in Shift
  // JIS.
  std::string text = "S\r\n";
  ASSERT_TRUE(source.Dump(partsengine::kDumpNestUnit, text));
  EXPECT_NE(text.find(partstest::ToSJIS("*\t手順リスト\r\n*\t*\t手順1\r\n*\t*\t*\tコマンド = 0\r\n")),
            std::string::npos)
      << text;
  const auto reader = partstest::ReadEXText(text);
  ASSERT_TRUE(reader.IsNotNull()) << text;
  CConstructionSprite read(&worker);
  // The reading sprite starts with its own 1 x 1 surface. After ReadEX its width of 20 shows that
  // the read program was built.
  read.AddCreateSurface(1, 1);
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(reader->GetNode("S")), false));
  EXPECT_EQ(read.GetSteps(), source.GetSteps()) << text;
  EXPECT_EQ(read.GetSurfaceArea(), common::CRect(1, 2, 3, 4));
  EXPECT_EQ(read.Surface().GetWidth(), 20) << "read programs are built";

  // A node with no step list reads as no steps and an empty area.
  const auto bare = partstest::ReadEXText("S\r\n*\tX = 1\r\n");
  CConstructionSprite empty(&worker);
  empty.AddCreateSurface(1, 1);
  ASSERT_TRUE(empty.ReadEX(45, common::CEXTreeReader(bare->GetNode("S")), false));
  EXPECT_EQ(empty.GetStepCount(), 0);
  EXPECT_EQ(empty.GetSurfaceArea(), common::CRect());
}

}  // namespace
}  // namespace spritestest
