// Chains built from EX text: order, unknown and missing kinds, independent
// filters of one kind, and the bounds on what a definition may ask.
#include <gtest/gtest.h>

#include "sound/filters/amplitude.h"
#include "sound/filters/biquad.h"
#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Build;
using filtertest::Format;
using filtertext::Kind;
namespace kind = kiwi::filterkind;

template <class T>
bool Is(const common::CInterfacePtr<kiwi::IFilterProcess>& filter) {
  return dynamic_cast<T*>(filter.Get()) != nullptr;
}

TEST(FilterChainTest, SubTreesBuildInOrderAndUnknownKindsAreSkipped) {
  auto format = Format(1);
  auto built = Build({{Kind(kind::kHighPass), "freq = 200.0", "qFactor = 0.7"},
                      {Kind("エコー"), "ratio = 2.0"},
                      {"ratio = 2.0"},
                      {Kind(kind::kGain), "ratio = 0.5"},
                      {Kind(kind::kGain), "ratio = 0.5"}},
                     format.Get());
  ASSERT_EQ(built.chain.size(), 3u);
  EXPECT_TRUE(Is<kiwi::CHighPassFilterProcess>(built.chain[0]));
  EXPECT_TRUE(Is<kiwi::CGainProcess>(built.chain[1]));
  EXPECT_TRUE(Is<kiwi::CGainProcess>(built.chain[2]));
  EXPECT_NE(built.chain[1].Get(), built.chain[2].Get());

  // The chain runs in order.
  auto gainThenClip = Build({{Kind(kind::kGain), "ratio = 4.0"}, {Kind(kind::kClip), "ratio = 0.5"}}, format.Get());
  auto clipThenGain = Build({{Kind(kind::kClip), "ratio = 0.5"}, {Kind(kind::kGain), "ratio = 4.0"}}, format.Get());
  std::vector<float> a{10000.0f};
  std::vector<float> b{10000.0f};
  kiwi::RunChainMono(gainThenClip.chain, a, 1);
  kiwi::RunChainMono(clipThenGain.chain, b, 1);
  EXPECT_EQ(a[0], 16383.5f);
  EXPECT_EQ(b[0], 40000.0f);
}

TEST(FilterChainTest, MissingTreesAndFormatsGiveEmptyChains) {
  auto mono = Format(1);
  EXPECT_TRUE(kiwi::BuildFilterChain(nullptr, mono.Get()).empty());
  auto built = Build({{Kind(kind::kGain)}}, mono.Get());
  IEXTreeReader* tree = built.reader->GetNode((kiwi::FilterDefinitionPrefix() + "t").c_str());
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(kiwi::BuildFilterChain(tree, nullptr).empty());
  EXPECT_EQ(kiwi::BuildFilterChain(tree, mono.Get()).size(), 1u);
  // Formats the chain cannot process get no filter.
  for (const auto& format : {Format(3), Format(2, 24), Format(1, 16, 0), Format(1, 16, 1000000)})
    EXPECT_TRUE(kiwi::BuildFilterChain(tree, format.Get()).empty());
  // A chain without sub-trees.
  auto empty = Build({}, mono.Get());
  EXPECT_TRUE(empty.chain.empty());
}

TEST(FilterChainTest, ParametersAndChainLengthsAreBounded) {
  auto format = Format(1);
  // Ratios are held to ±kAmplitudeMaxRatio.
  auto gain = Build({{Kind(kind::kGain), "ratio = 1000000000.0"}}, format.Get());
  ASSERT_EQ(gain.chain.size(), 1u);
  std::vector<float> v{1.0f};
  gain.chain[0]->ProcessMono(v, 1);
  EXPECT_EQ(v[0], kiwi::kAmplitudeMaxRatio);
  // A limit of ratio 0 still limits (to the smallest threshold) and never divides by 0.
  auto limit = Build({{Kind(kind::kLimit), "ratio = 0.0", "returnTime = -5"}}, format.Get());
  ASSERT_EQ(limit.chain.size(), 1u);
  std::vector<float> w{1000.0f, 0.0f, -1000.0f};
  limit.chain[0]->ProcessMono(w, 3);
  for (float x : w)
    EXPECT_TRUE(std::isfinite(x) && std::fabs(x) < 1.0f);
  // A chain tree longer than kFilterMaxChainLength keeps its first filters.
  std::vector<filtertext::Filter> many(kiwi::kFilterMaxChainLength + 10, filtertext::Filter{Kind(kind::kGain)});
  EXPECT_EQ(Build(many, format.Get()).chain.size(), static_cast<size_t>(kiwi::kFilterMaxChainLength));
  // Durations: ms × rate / 1000, truncated, held to kFilterMaxMilliseconds.
  EXPECT_EQ(kiwi::filterkeys::MillisecondsToFrames(10, format.Get()), 441u);
  EXPECT_EQ(kiwi::filterkeys::MillisecondsToFrames(-10, format.Get()), 0u);
  auto odd = Format(1, 16, 22050);
  EXPECT_EQ(kiwi::filterkeys::MillisecondsToFrames(1, odd.Get()), 22u);
  EXPECT_EQ(kiwi::filterkeys::MillisecondsToFrames(1 << 30, format.Get()),
            static_cast<uint32_t>(kiwi::kFilterMaxMilliseconds) * 441u / 10u);
}

}  // namespace
