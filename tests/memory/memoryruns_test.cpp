// The engine's memory over a game's length: each piece of frame work that
// makes and drops picture-size storage (a capture a frame, captures as the
// view's size changes, a movie shown or only stepped, eight movies at once,
// a 3D layer's targets as its options and viewport change) runs in tazrerun
// for 100 and for 700 frames, and the longer run's peak resident size may
// pass the shorter one's by four buffers of the render size at most
// (tests/support/memoryruns.h).  Memory kept at every frame adds up over the
// 600 frames between: a loop that shows every frame and keeps 40 KiB more
// in each must pass the margin.  The benchmarks run the same loops longer,
// and a few more (BM_MemoryRun).
//
// Under AddressSanitizer the engine's allocator maps every large block by
// itself, so freed storage never stays behind in the heap and these runs
// show nothing: the sanitizer build leaves this folder out, and the runs
// play on the build without sanitizers (tools/dev.sh test, stage "memory
// runs").
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/memoryruns.h"
#include "tests/support/sanitizers.h"

namespace memoryruns {

// Failures name the path.
void PrintTo(const SPath& path, std::ostream* out) { *out << path.name; }

}  // namespace memoryruns

namespace {

using memoryruns::SPath;

// The program at the tests' two lengths, compared with their margin; prints
// both peaks and the growth a frame.
memoryruns::SExcess CompareLengths(const std::string& name, const std::function<memoryruns::SProgram(int)>& program) {
  using namespace memoryruns;
  const SMeasured shorter =
      Measure(TAZRE_TAZRERUN, "memory-" + name, program(kTestShortFrames), kRunsAllocatorKeepsNothing);
  const SMeasured longer =
      Measure(TAZRE_TAZRERUN, "memory-" + name, program(kTestLongFrames), kRunsAllocatorKeepsNothing);
  const SExcess excess = CompareRuns(
      shorter, longer, kMarginBuffers,
      name + ": " + std::to_string(kTestLongFrames) + " frames over " + std::to_string(kTestShortFrames) + " grew by");
  if (excess.ran)
    std::printf("%s: peak %.1f MiB after %d frames, %.1f MiB after %d, %.1f KiB a frame (margin %.1f MiB)\n",
                name.c_str(), double(shorter.peak) / kMiB, kTestShortFrames, double(longer.peak) / kMiB,
                kTestLongFrames, double(excess.excess) / 1024.0 / (kTestLongFrames - kTestShortFrames),
                double(excess.margin) / kMiB);
  return excess;
}

class MemoryRuns : public ::testing::TestWithParam<SPath> {};

TEST_P(MemoryRuns, TheLongerRunsPeakStaysWithinAFewRenderBuffersOfTheShorterOnes) {
#if defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator hides the heap's growth";
#endif
  const SPath& path = GetParam();
  const memoryruns::SExcess excess = CompareLengths(path.name, path.program);
  ASSERT_TRUE(excess.ran) << excess.error;
  EXPECT_TRUE(excess.withinMargin()) << excess.error;
}

std::vector<SPath> TestedPaths() {
  std::vector<SPath> paths;
  for (const SPath& path : memoryruns::Paths())
    if (path.inTests)
      paths.push_back(path);
  return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemoryRuns, ::testing::ValuesIn(TestedPaths()),
                         [](const ::testing::TestParamInfo<SPath>& info) { return info.param.name; });

// The check itself: programs that keep memory frame after frame must pass
// the margin.  (These come after the paths, so that the two shards of the
// test command share the runs about evenly.)
class MemoryRunsCheck : public ::testing::TestWithParam<SPath> {};

TEST_P(MemoryRunsCheck, TheLongerRunsPeakPassesTheMargin) {
#if defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator hides the heap's growth";
#endif
  const SPath& leak = GetParam();
  const memoryruns::SExcess excess = CompareLengths(leak.name, leak.program);
  ASSERT_TRUE(excess.ran) << excess.error;
  EXPECT_FALSE(excess.withinMargin()) << leak.name << ": the peak grew by " << excess.excess
                                      << " bytes only, within the margin of " << excess.margin;
}

// Frames shown one after another while the script keeps 40 KiB more in
// each, as a present that leaked would (over 8 GB an hour at 60 frames a
// second).
const SPath kLeaks[] = {
    {"shown_frames_keeping_40KiB",
     [](int frames) { return memoryruns::Leaking(memoryruns::ShownFrames(frames), 40 << 10); }, true},
};

INSTANTIATE_TEST_SUITE_P(Leaks, MemoryRunsCheck, ::testing::ValuesIn(kLeaks),
                         [](const ::testing::TestParamInfo<SPath>& info) { return info.param.name; });

// ---- the heap's bytes in use -------------------------------------------------

// A game's frames with the pointer over the view and its messages read as
// the sample game reads them: the heap the engine hands out may not grow
// with the frames, not even by a few hundred bytes a frame (over an hour,
// tens of megabytes).
struct SHeapPath {
  std::string name;
  // The run, made and played when the test runs: a program can carry files
  // of megabytes.
  std::function<memoryruns::SHeapCurve()> run;
  bool leaks;  // the check must see this program's growth
};

void PrintTo(const SHeapPath& path, std::ostream* out) { *out << path.name; }

class HeapRuns : public ::testing::TestWithParam<SHeapPath> {};

TEST_P(HeapRuns, TheHeapInUseStaysFlatOverThousandsOfFrames) {
#if defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator keeps no such count";
#endif
  using namespace memoryruns;
  const SHeapPath& path = GetParam();
  const SHeapCurve curve = path.run();
  const SHeapGrowth growth = HeapGrowth(curve, kHeapLimits, path.name);
  ASSERT_TRUE(growth.ran) << growth.report;
  std::printf("%s\n", growth.report.c_str());
  if (path.leaks)
    EXPECT_FALSE(growth.withinLimit) << growth.report << ": a leak the check must see";
  else
    EXPECT_TRUE(growth.withinLimit) << growth.report;
}

// A console program's run, with `planted` bytes kept in the engine at every
// present.
std::function<memoryruns::SHeapCurve()> Console(const std::string& name, std::function<memoryruns::SProgram()> program,
                                                int planted = 0) {
  return
      [name, program, planted] { return memoryruns::MeasureHeap(TAZRE_TAZRERUN, "heap-" + name, program(), planted); };
}

// The sample game played over and over, its frames unpaced and a tenth of
// them presented: past the warm-up's 12,000 frames (its queues full), six
// plays more, some 500 presents.  Its steps take the paths no console row
// takes (the 3D layer, sounds and music, a save and its load, a movie with
// its sound).  A play runs the same frames on any machine (some 84
// presents) and keeps nothing, and each of the check's stretches of 100
// presents holds a whole play and so the same least: the row is held to
// the others' bound.
constexpr int kSamplePlaysPastWarmUp = 6;

std::function<memoryruns::SHeapCurve()> Sample(int planted = 0) {
  return [planted] {
    using namespace memoryruns;
    return MeasureSampleHeap(TAZRE_TAZRERUN, {TAZRE_SAMPLE_GAME_DIR, TAZRE_SAMPLE_DECLARATIONS, TAZRE_SAMPLE_SOURCE},
                             kHeapLimits.warmUpPresents * kHeapPresentEvery, kSamplePlaysPastWarmUp, kHeapPresentEvery,
                             planted);
  };
}

std::vector<SHeapPath> HeapPaths() {
  using namespace memoryruns;
  // A tenth of the frames shown; past the first 12,000 frames the queues of
  // a game have filled up to their bound.
  const auto movie = [] { return AsTheSampleReads(MovieInParts(kHeapFrames, kHeapPresentEvery, 320, 180)); };
  return {
      {"pointer_resting",
       Console("pointer_resting", [] { return PointerFrames(kHeapFrames, kHeapPresentEvery, false); }), false},
      {"pointer_moving", Console("pointer_moving", [] { return PointerFrames(kHeapFrames, kHeapPresentEvery, true); }),
       false},
      // A movie playing again and again in a parts.
      {"movie", Console("movie", movie), false},
      {"sample_played_over", Sample(), false},
      // The check itself comes last: 100 bytes and 1 KiB more kept at every
      // present by the script (an array grown at the frames that present),
      // and 100 bytes kept by the engine itself at every present, on the
      // movie's row and on the sample's.
      {"pointer_resting_keeping_100B_a_present",
       Console("leak100",
               [] { return Leaking(PointerFrames(kHeapFrames, kHeapPresentEvery, false), 100, kHeapPresentEvery); }),
       true},
      {"pointer_resting_keeping_1KiB_a_present",
       Console("leak1024",
               [] { return Leaking(PointerFrames(kHeapFrames, kHeapPresentEvery, false), 1024, kHeapPresentEvery); }),
       true},
      {"movie_with_100B_kept_in_the_engine_a_present", Console("movie", movie, 100), true},
      {"sample_played_over_with_100B_kept_in_the_engine_a_present", Sample(100), true},
  };
}

INSTANTIATE_TEST_SUITE_P(Paths, HeapRuns, ::testing::ValuesIn(HeapPaths()),
                         [](const ::testing::TestParamInfo<SHeapPath>& info) { return info.param.name; });

}  // namespace
