// The engine's memory over a game's length: each piece of frame work that
// makes and drops picture-size storage (a capture a frame, captures as the
// view's size changes, a movie shown or only stepped, eight movies at once,
// a 3D layer's targets as its options and viewport change) runs in tazrerun
// for 100 and for 300 frames, and the longer run's peak resident size may
// pass the shorter one's by four buffers of the render size at most
// (tests/support/memoryruns.h).  The benchmarks run the same loops longer,
// and a few more (BM_MemoryRun).
//
// Under AddressSanitizer the engine's allocator maps every large block by
// itself, so freed storage never stays behind in the heap and these runs
// show nothing: the sanitizer build leaves this folder out, and the runs
// play on the build without sanitizers (tools/dev.sh test, stage "memory
// runs").
#include <gtest/gtest.h>

#include <cstdio>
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

class MemoryRuns : public ::testing::TestWithParam<SPath> {};

TEST_P(MemoryRuns, TheLongerRunsPeakStaysWithinAFewRenderBuffersOfTheShorterOnes) {
#if defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator hides the heap's growth";
#endif
  const SPath& path = GetParam();
  const memoryruns::SMeasured shorter =
      memoryruns::Measure(TAZRE_TAZRERUN, "memory-" + path.name, path.program(memoryruns::kTestShortFrames));
  const memoryruns::SMeasured longer =
      memoryruns::Measure(TAZRE_TAZRERUN, "memory-" + path.name, path.program(memoryruns::kTestLongFrames));
  const memoryruns::SExcess excess = memoryruns::CompareRuns(
      shorter, longer, memoryruns::kMarginBuffers,
      path.name + ": " + std::to_string(memoryruns::kTestLongFrames) + " frames over " +
          std::to_string(memoryruns::kTestShortFrames) + " grew by");
  ASSERT_TRUE(excess.ran) << excess.error;
  EXPECT_TRUE(excess.withinMargin()) << excess.error;
  std::printf("%s: peak %.1f MiB after %d frames, %.1f MiB after %d (margin %.1f MiB)\n", path.name.c_str(),
              double(shorter.peak) / memoryruns::kMiB, memoryruns::kTestShortFrames,
              double(longer.peak) / memoryruns::kMiB, memoryruns::kTestLongFrames,
              double(excess.margin) / memoryruns::kMiB);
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

}  // namespace
