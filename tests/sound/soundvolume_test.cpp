// Group volumes taken from the game's default volumes, whatever number the
// data holds.
#include "sound/soundvolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Serves four groups that all name group 0 as parent, with internal volumes of 1 and one default
// volume for every group, so each case sets that single value.
class CFixedTree final : public kiwi::IGroupTree {
public:
  explicit CFixedTree(float value) : m_value(value) {}
  int32_t GetGroupCount() override { return 4; }
  int32_t GetParentGroup(int32_t) override { return 0; }
  float GetInternalVolume(int32_t) override { return 1.0f; }
  float GetDefaultVolume(int32_t) override { return m_value; }
  float GetMovieInternalVolume() override { return 1.0f; }

private:
  float m_value;
};

TEST(SoundVolumeTest, DefaultVolumesOfAnyNumberBecomeVolumes) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct SCase {
    float value;
    int32_t defaultVolume;
    int32_t volume;
  };
  // Each row expects the default scaled by 100 and the volume held to 0..100: 1.2 gives a default
  // of 120 but a volume of 100, NaN of either sign gives 80, and 1e30, infinity and 3e7 all give a
  // default of ±100000.
  const SCase cases[] = {
      {0.5f, 50, 50},
      {1.0f, 100, 100},
      {1.2f, 120, 100},
      {-0.3f, -30, 0},
      {std::nanf(""), 80, 80},
      {-std::nanf(""), 80, 80},
      {1e30f, 100000, 100},
      {-1e30f, -100000, 0},
      {kInf, 100000, 100},
      {-kInf, -100000, 0},
      {3e7f, 100000, 100},
  };
  for (const SCase& c : cases) {
    CFixedTree tree(c.value);
    kiwi::CSoundVolumeManager volumes(&tree);
    volumes.InitDefaults();
    // The tree serves the same value to every group, so group 2 stands for any of them.
    EXPECT_EQ(volumes.GetGroupDefaultVolume(2), c.defaultVolume) << c.value;
    EXPECT_EQ(volumes.GetGroupVolume(2), c.volume) << c.value;
  }
}

}  // namespace
