// The "KiwiSoundEngine" library through the dispatcher harness.
#include "sound/kiwilibrary.h"

#include <gtest/gtest.h>

#include "tests/sound/soundfixture.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"

namespace {

namespace pf = pagefixtures;
using hllharness::CArgBuilder;
using hllharness::CHLLHarness;
using qeb43vm::CHLLValue;

// Result type codes as GetType reports them. Booleans come back under kBool and their value is
// compared as an integer.
constexpr int32_t kVoid = 0;
constexpr int32_t kInt = 10;
constexpr int32_t kFloat = 11;
constexpr int32_t kBool = 47;

class KiwiLibraryTest : public ::testing::Test {
protected:
  // Builds the argument list and runs function `index` of the KiwiSoundEngine dispatcher through
  // the harness.
  CHLLValue Call(int index, CArgBuilder args) {
    auto built = args.Build();
    return h.Call(kiwi::KiwiSoundEngineDispatcher, index, built);
  }
  // Calls and checks the result's type and value (bool and int as ints).
  void Expect(int index, CArgBuilder args, int32_t type, int32_t value, const char* what) {
    const CHLLValue result = Call(index, std::move(args));
    EXPECT_EQ(result.GetType(), type) << what << " (function " << index << ")";
    // Void results carry no value, and float results are checked with GetFloatValue at the call
    // site instead.
    if (type != kVoid && type != kFloat)
      EXPECT_EQ(result.GetValue(), value) << what << " (function " << index << ")";
  }

  // One harness per test, shared by Call and Expect. It owns the variables and strings that
  // reference arguments point to.
  CHLLHarness h;
};

// No engine has been started, so every function must return the zero of its result type.
TEST_F(KiwiLibraryTest, WithoutAnEngineEveryFunctionAnswersItsNeutralValue) {
  struct SCase {
    int index;
    int32_t type;
  };
  // Indices 29 and 30 are left out because they return a float factor and a computed product, and
  // those are checked separately below.
  const SCase cases[] = {{0, kVoid},   {1, kInt},    {2, kBool},   {3, kBool},   {4, kBool},   {5, kBool},
                         {6, kBool},   {7, kInt},    {8, kBool},   {9, kBool},   {10, kBool},  {11, kBool},
                         {12, kBool},  {13, kBool},  {14, kBool},  {15, kInt},   {16, kBool},  {17, kBool},
                         {18, kBool},  {19, kBool},  {20, kBool},  {21, kBool},  {22, kBool},  {23, kInt},
                         {24, kInt},   {25, kInt},   {26, kBool},  {27, kInt},   {28, kInt},   {31, kInt},
                         {32, kBool},  {33, kBool},  {34, kBool},  {35, kBool},  {36, kBool},  {37, kBool},
                         {38, kBool}};
  // The variable starts at 99, so any write through the reference argument would show in the check
  // after the loop.
  const hllharness::SSlot slot = h.NewIntVariable(99);
  for (const SCase& c : cases) {
    // The same mixed argument list goes to every function whatever its signature, so a function
    // must cope with arguments it does not expect.
    Expect(c.index, h.Args().Int(0).String("x").String("").Bool(true).Int(0), c.type, 0, "no engine");
    Expect(c.index, h.Args().Int(0).RefInt(slot), c.type, 0, "no engine, reference");
  }
  EXPECT_EQ(h.ReadSlot(slot), 99);
  // With no engine, the volume factor of any group is 1.
  const CHLLValue factor = Call(29, h.Args().Int(0));
  EXPECT_EQ(factor.GetType(), kFloat);
  EXPECT_EQ(factor.GetFloatValue(), 1.0f);
  // Both expectations match a × b / 1000 computed wider than 32 bits. 100000 × 100000 = 10^10
  // overflows int32, but 10^10 / 1000 = 10^7 fits. The second gives -1500 / 1000 = -1.5, truncated
  // to -1.
  Expect(30, h.Args().Int(100000).Int(100000), kInt, 10000000, "no 32-bit overflow");
  Expect(30, h.Args().Int(-1500).Int(1), kInt, -1, "truncates toward zero");
  // Index 39 and a negative index lie outside the dispatch table and return no value at all.
  EXPECT_TRUE(Call(39, h.Args()).IsNone());
  EXPECT_TRUE(Call(-1, h.Args()).IsNone());
}

class KiwiLibraryStartedTest : public KiwiLibraryTest {
protected:
  // Four groups with defaults 1.0, 0.5, 0.7 and 0.6. Group 0 acts as the master, so the factors
  // checked later come from group 0 times the sound's group.
  void SetUp() override {
    soundgame::SSettings settings;
    settings.groups = {soundgame::SGroup(1.0f), soundgame::SGroup(0.5f), soundgame::SGroup(0.7f),
                       soundgame::SGroup(0.6f)};
    settings.effects = 1.0f;
    m_sound.SetSettings(settings);
    wavwriter::SWave wave;
    // 4410 frames at the wave's rate give the 100 ms lengths expected below.
    wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(4410, 2, 100, 1));
    // se.wav is in group 2 and voice.wav in group 5. loose.wav has its final field set to false,
    // and later reads as a sound without a row, which falls back to group 2.
    m_sound.WriteArchive({{"se.wav", wavwriter::Write(wave), 2}, {"voice.wav", wavwriter::Write(wave), 5},
                          {"loose.wav", wavwriter::Write(wave), 0, 0, 0, false}});
    ASSERT_TRUE(m_sound.Start());
  }

  soundtest::CSoundEngineFixture m_sound;
};

TEST_F(KiwiLibraryStartedTest, SetsAndChannelsByNumber) {
  struct SCase {
    const char* what;
    int index;
    std::function<CArgBuilder()> args;
    int32_t type;
    int32_t value;
  };
  // The rows run in order against one engine, and later rows rely on earlier ones. Set 3 only
  // exists after its options row, channel 10 after its load, and channel 12 after its loop-count
  // row.
  const std::vector<SCase> cases = {
      {"unknown set", 2, [&] { return h.Args().Int(3); }, kBool, 0},
      {"options make the set", 3, [&] { return h.Args().Int(3).Int(0).Bool(false); }, kBool, 1},
      {"set exists", 2, [&] { return h.Args().Int(3); }, kBool, 1},
      {"free set", 1, [&] { return h.Args().Int(3).Int(6); }, kInt, 4},
      {"no free set", 1, [&] { return h.Args().Int(3).Int(4); }, kInt, 0},
      {"play in a set", 4, [&] { return h.Args().Int(3).String("se").String(""); }, kBool, 1},
      {"play a missing sound", 4, [&] { return h.Args().Int(3).String("none").String(""); }, kBool, 0},
      {"release an unknown set", 5, [&] { return h.Args().Int(9); }, kBool, 0},
      {"unknown set does not play", 6, [&] { return h.Args().Int(9); }, kBool, 0},
      {"no channel yet", 8, [&] { return h.Args().Int(10); }, kBool, 0},
      {"load a channel", 9, [&] { return h.Args().Int(10).String("se").String("").Bool(false); }, kBool, 1},
      {"channel exists", 8, [&] { return h.Args().Int(10); }, kBool, 1},
      {"free channel", 7, [&] { return h.Args().Int(10).Int(20); }, kInt, 11},
      {"whole sound plays once", 15, [&] { return h.Args().Int(10); }, kInt, 1},
      {"length", 24, [&] { return h.Args().Int(10); }, kInt, 100},
      {"group from the table", 25, [&] { return h.Args().Int(10); }, kInt, 2},
      {"pause a whole sound", 16, [&] { return h.Args().Int(10); }, kBool, 0},
      {"play", 11, [&] { return h.Args().Int(10); }, kBool, 1},
      {"fade", 19, [&] { return h.Args().Int(10).Int(1000).Float(0.5f).Bool(false).Int(2); }, kBool, 1},
      {"fading", 21, [&] { return h.Args().Int(10); }, kBool, 1},
      {"stop the fade", 20, [&] { return h.Args().Int(10); }, kBool, 1},
      {"not fading", 21, [&] { return h.Args().Int(10); }, kBool, 0},
      {"stop", 12, [&] { return h.Args().Int(10); }, kBool, 1},
      {"stopped", 13, [&] { return h.Args().Int(10); }, kBool, 0},
      {"loop count makes a streaming channel", 14, [&] { return h.Args().Int(12).Int(4); }, kBool, 1},
      {"its loop count", 15, [&] { return h.Args().Int(12); }, kInt, 4},
      {"load it by name", 9, [&] { return h.Args().Int(12).String("voice").String("").Bool(false); }, kBool, 1},
      {"streaming stays streaming", 25, [&] { return h.Args().Int(12); }, kInt, 5},
      {"remove", 10, [&] { return h.Args().Int(12); }, kBool, 1},
      {"removed", 10, [&] { return h.Args().Int(12); }, kBool, 0},
      {"unknown channel plays not", 11, [&] { return h.Args().Int(40); }, kBool, 0},
      {"unknown channel position", 22, [&] { return h.Args().Int(40).Int(10); }, kBool, 0},
      {"unknown channel length", 24, [&] { return h.Args().Int(40); }, kInt, 0},
      {"unknown channel resume", 17, [&] { return h.Args().Int(40); }, kBool, 0},
      {"unknown channel paused", 18, [&] { return h.Args().Int(40); }, kBool, 0},
      {"sound exists", 26, [&] { return h.Args().String("SE"); }, kBool, 1},
      {"sound missing", 26, [&] { return h.Args().String("none"); }, kBool, 0},
      {"sound length", 27, [&] { return h.Args().String("se"); }, kInt, 100},
      {"sound group", 28, [&] { return h.Args().String("voice"); }, kInt, 5},
      {"group of a sound without a row", 28, [&] { return h.Args().String("loose"); }, kInt, 2},
      {"group of an unknown sound", 28, [&] { return h.Args().String("none"); }, kInt, 2},
  };
  for (const SCase& c : cases)
    Expect(c.index, c.args(), c.type, c.value, c.what);
}

// Group functions take a group index that must lie in 0 to 3. Anything outside that range answers
// 0 and writes nothing.
TEST_F(KiwiLibraryStartedTest, GroupsByRange) {
  Expect(31, h.Args(), kInt, 4, "group count");
  // Starts at -5 so the first read visibly overwrites it.
  const hllharness::SSlot value = h.NewIntVariable(-5);
  const int32_t name = h.NewString("before");
  struct SCase {
    const char* what;
    int index;
    std::function<CArgBuilder()> args;
    int32_t result;
  };
  const std::vector<SCase> cases = {
      {"volume", 33, [&] { return h.Args().Int(2).RefInt(value); }, 1},
      {"default volume", 34, [&] { return h.Args().Int(3).RefInt(value); }, 1},
      {"below the range", 33, [&] { return h.Args().Int(-1).RefInt(value); }, 0},
      {"past the range", 34, [&] { return h.Args().Int(4).RefInt(value); }, 0},
      {"reference to nothing", 33, [&] { return h.Args().Int(1).RefInt({-1, 0}); }, 0},
      {"name to nothing", 32, [&] { return h.Args().Int(1).Page(pf::RefString(), -1); }, 0},
      {"set a name", 36, [&] { return h.Args().Int(1).String("BGM"); }, 1},
      {"set a name past the range", 36, [&] { return h.Args().Int(4).String("x"); }, 0},
      {"set 250", 37, [&] { return h.Args().Int(1).Int(250); }, 1},
      {"set past the range", 37, [&] { return h.Args().Int(64).Int(10); }, 0},
      {"mute", 38, [&] { return h.Args().Int(3).Bool(true); }, 1},
      {"mute past the range", 38, [&] { return h.Args().Int(-1).Bool(true); }, 0},
  };
  // Holds the variable's value after each row, so each row's writes can be checked by position.
  std::vector<int32_t> written;
  for (const SCase& c : cases) {
    Expect(c.index, c.args(), kBool, c.result, c.what);
    written.push_back(h.ReadSlot(value));
  }
  // Group 2's volume is its 0.7 default shown as 70. Group 3's default 0.6 is shown as 60.
  EXPECT_EQ(written[0], 70);
  EXPECT_EQ(written[1], 60);
  EXPECT_EQ(written[4], 60);  // nothing written after the default volume
  // Reads back the name "BGM" that the set-a-name row stored for group 1.
  EXPECT_TRUE(Call(32, h.Args().Int(1).Page(pf::RefString(), name)).GetValue());
  EXPECT_EQ(h.PageText(name), "BGM");
  // The "set 250" row stored group 1's volume clamped to 100.
  Expect(33, h.Args().Int(1).RefInt(value), kBool, 1, "stored clamped");
  EXPECT_EQ(h.ReadSlot(value), 100);
  const hllharness::SSlot mute = h.NewIntVariable(0);
  // Mute is read through a bool reference and reads 1 because the mute row set it.
  Expect(35, h.Args().Int(3).Ref(qeb43vm::kTypeRefBool, mute), kBool, 1, "mute read");
  EXPECT_EQ(h.ReadSlot(mute), 1);

  // Factors: group 1 at 100 under master 100; group 3 muted; background play off while inactive.
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(1)).GetFloatValue(), 1.0f);
  // Group 2 is at 70 under a master of 100, giving 0.7. Group 1's 250 was clamped to 100, giving
  // 1.
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(2)).GetFloatValue(), 0.7f);
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(3)).GetFloatValue(), 0.0f);
  kiwi::SetWindowActive(false);
  // Only being inactive does not change the factor while background play is still on.
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(2)).GetFloatValue(), 0.7f);
  // Function 0 with false turns background play off. From then on the inactive window drives the
  // factor to 0 until the window is active again.
  Expect(0, h.Args().Bool(false), kVoid, 0, "background play off");
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(2)).GetFloatValue(), 0.0f);
  EXPECT_FALSE(m_sound.Engine().GetPlayInBackground());
  kiwi::SetWindowActive(true);
  EXPECT_FLOAT_EQ(Call(29, h.Args().Int(2)).GetFloatValue(), 0.7f);
}

}  // namespace
