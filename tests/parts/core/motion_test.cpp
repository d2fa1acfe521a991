// Parts motion tables: loading them from the main EX data, blending keys and
// applying a motion at a time to a model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "exdata/mainexfile.h"
#include "parts/core/model.h"
#include "parts/core/motion.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// The main EX data made of one EX text (UTF-8 here), for one test.
class MotionLoadTest : public ::testing::Test {
protected:
  // Each test starts with fresh main EX data and destroys it afterwards.
  void SetUp() override { ASSERT_TRUE(mainexfile::CreateComponent()); }
  void TearDown() override { mainexfile::DestroyComponent(); }

  // Parses the text after converting it with ToSJIS and appends the result to the main reader
  // list; a parse or append failure stops the test.
  void UseText(const std::string& utf8) {
    const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(ToSJIS(utf8));
    ASSERT_TRUE(reader.IsNotNull()) << utf8;
    ASSERT_TRUE(mainexfile::GetMainEXReaderList()->AddBack(reader.Get()));
  }

  // The debug output captured since the last Clear, split into lines.
  std::vector<std::string> Lines() const { return m_output.Lines(); }

  CDebugOutputCapture m_output;
};

TEST_F(MotionLoadTest, TablesBecomeMotionsByName) {
  // The header declares typed columns with defaults. Row values fill columns in order, and a short
  // row such as "2" keeps the defaults for the columns it leaves out (PosX 0.0, Alpha 255).
  UseText(
      "Ｅ＿パーツモーション\n"
      "* Walk (int Frame, float PosX = 0.0, int Alpha = 255)\n{\n0, 1.5\n1, 2.5, 10\n2\n}\n"
      "* Late (int Frame, int ReverseLR = 0)\n{\n1\n2, 1\n3\n}\n"
      "* Number = 5\n");
  PartsMotionMap motions;
  ASSERT_TRUE(LoadPartsMotions(motions));
  // Three motions, because the plain value Number also becomes a motion.
  ASSERT_EQ(motions.size(), 3u);
  const SPartsMotion& walk = motions.at("Walk");
  EXPECT_EQ(walk.firstFrame, 0);
  ASSERT_EQ(walk.keys.size(), 3u);
  EXPECT_EQ(walk.keys[0].posX, 1.5f);
  EXPECT_EQ(walk.keys[1].alpha, 10);
  EXPECT_EQ(walk.keys[2].alpha, 255);
  EXPECT_EQ(walk.keys[2].posX, 0.0f);
  EXPECT_EQ(walk.keys[0].scaleX, 1.0f);  // a missing column keeps its default
  EXPECT_EQ(walk.keys[0].originType, 1);
  EXPECT_EQ(walk.keys[0].mulColorG, 255);
  // The first row's frame sets firstFrame, here 1.
  EXPECT_EQ(motions.at("Late").firstFrame, 1);
  EXPECT_EQ(motions.at("Late").keys[1].reverseLR, 1);
  // A definition that is no table is a motion without keys.
  EXPECT_TRUE(motions.at("Number").keys.empty());
  // A successful load writes no debug output.
  EXPECT_TRUE(m_output.Texts().empty());
}

TEST_F(MotionLoadTest, BadFramesFailKeepingTheMotionsBefore) {
  const struct {
    std::string table, line;
  } cases[] = {
      {"* Gap (int Frame)\n{\n0\n2\n}\n", "【パーツモーション】フレーム指定が不正です。フレームは１ずつ増やしてください。"},
      {"* Gap (int Frame)\n{\n3\n2\n}\n", "【パーツモーション】フレーム指定が不正です。フレームは１ずつ増やしてください。"},
      {"* Gap (float PosX)\n{\n1.0\n}\n", "【パーツモーション】０フレーム以下の指定データがあります"},
      {"* Gap (int Frame)\n{\n-1\n}\n", "【パーツモーション】０フレーム以下の指定データがあります"},
  };
  for (const auto& c : cases) {
    mainexfile::CreateComponent();
    m_output.Clear();
    UseText("Ｅ＿パーツモーション\n* Before (int Frame)\n{\n0\n}\n" + c.table + "* After (int Frame)\n{\n0\n}\n");
    PartsMotionMap motions;
    EXPECT_FALSE(LoadPartsMotions(motions)) << c.table;
    // Loading stops at the bad table: Before stays, After is never loaded.
    EXPECT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions.count("Before"), 1u);
    // Two lines: the specific error, then the failure line naming the table.
    EXPECT_EQ(Lines(), (std::vector<std::string>{ToSJIS(c.line), ToSJIS("【パーツモーション】読み込みに失敗しました Gap")}))
        << c.table;
  }
}

TEST_F(MotionLoadTest, WithoutMotionsOrWithoutEXData) {
  PartsMotionMap motions;
  UseText("Other = 1\n");
  // The existing comment covers the case without a motion tree.
  EXPECT_TRUE(LoadPartsMotions(motions));  // no motion tree: no motions
  EXPECT_TRUE(motions.empty());

  mainexfile::CreateComponent();
  UseText("Ｅ＿パーツモーション\n* group\n** inner = 1\n");
  EXPECT_TRUE(LoadPartsMotions(motions));  // a tree without tables
  EXPECT_TRUE(motions.empty());

  mainexfile::DestroyComponent();
  // With the main EX data destroyed, loading fails.
  EXPECT_FALSE(LoadPartsMotions(motions));
}

// ---- blending and applying ------------------------------------------------------------

SPartsMotionKey Key(float posX, int32_t areaX, int32_t originType, int32_t reverseLR) {
  SPartsMotionKey key;
  key.posX = posX;
  key.areaX = areaX;
  // areaY is the negative of areaX, and alpha is 255 - areaX, so integer blending is checked on
  // both signs.
  key.areaY = -areaX;
  key.originType = originType;
  key.reverseLR = reverseLR;
  key.alpha = 255 - areaX;
  return key;
}

TEST(Motion, KeysBlendFloatsAndIntsButNotTypes) {
  const SPartsMotionKey a = Key(0.0f, 0, 1, 0);
  const SPartsMotionKey b = Key(1.0f, 3, 2, 1);
  const struct {
    float t;
    int32_t areaX, areaY;
  } cases[] = {{0.25f, 0, 0}, {0.5f, 1, -1}, {0.75f, 2, -2}, {1.0f, 3, -3}};
  for (const auto& c : cases) {
    const SPartsMotionKey k = InterpolateMotionKey(a, b, c.t);
    EXPECT_EQ(k.posX, c.t);
    EXPECT_EQ(k.areaX, c.areaX) << c.t;  // truncated toward zero
    EXPECT_EQ(k.areaY, c.areaY) << c.t;
    // Type fields keep the first key's value even at t = 1.
    EXPECT_EQ(k.originType, 1);
    EXPECT_EQ(k.reverseLR, 0);
    // A field both keys leave at its default stays 1.
    EXPECT_EQ(k.scaleX, 1.0f);
  }
}

TEST(Motion, ApplyingAtATime) {
  SPartsMotion motion;
  for (int i = 0; i < 10; ++i)
    motion.keys.push_back(Key(float(i * 10), i * 2, 1, 0));
  // From the rows, the position in frames is time × rate / 1000, counted from firstFrame. For
  // example, 25 × 60 / 1000 = 1.5 gives x 15 between key 1 (10) and key 2 (20). For the row with
  // firstFrame 2 and time 200, 12 - 2 = 10 is past key 9, so the result is key 9's x of 90.
  const struct {
    int32_t firstFrame, time, rate;
    float x;
  } cases[] = {
      {0, 25, 60, 15.0f},    // position 1.5: keys 1 and 2 half and half
      {0, 1000, 30, 90.0f},  // position 30: the last key
      {0, 0, 60, 0.0f},
      {2, 25, 60, 5.0f},  // before the first frame: key 0 toward key 1 by the fraction
      {2, 200, 60, 100.0f - 10.0f},  // position 12: last key
      {0, -25, 60, -5.0f},  // position -1.5: frame -1, key 0 blended by -0.5
  };
  for (const auto& c : cases) {
    motion.firstFrame = c.firstFrame;
    CGUIModel model;
    // Each case starts from a fresh model so only the motion sets x.
    motion.ApplyAtTime(c.time, c.rate, model);
    EXPECT_FLOAT_EQ(model.x, c.x) << c.firstFrame << " " << c.time << " " << c.rate;
  }

  // A motion without keys changes nothing.
  const SPartsMotion empty;
  CGUIModel model;
  model.x = 42.0f;
  empty.ApplyAtTime(100, 60, model);
  EXPECT_EQ(model.x, 42.0f);
}

// Motion keys reach the model through the clamping setters.
TEST(Motion, KeysApplyThroughTheClampingSetters) {
  SPartsMotionKey key;
  key.posY = 3.0f;
  key.alpha = 300;
  key.reverseLR = 2;
  key.reverseTB = 0;
  key.mulColorR = 400;
  key.addColorG = -5;
  key.originType = 0x105;
  key.textureFilterType = 0;
  key.areaWidth = 64;
  CGUIModel model;
  model.flipVertical = true;
  ApplyMotionKey(key, model);
  EXPECT_EQ(model.y, 3.0f);
  // Alpha 300 is clamped to 255.
  EXPECT_EQ(model.alpha, 255);
  // A reverseLR of 2 still sets the horizontal flip, and a reverseTB of 0 clears the vertical flip
  // set above.
  EXPECT_TRUE(model.flipHorizontal);
  EXPECT_FALSE(model.flipVertical);
  EXPECT_EQ(model.multiplyColor[0], 255);
  EXPECT_EQ(model.addColor[1], 0);
  // Only the low byte of originType is kept: 0x105 gives 5.
  EXPECT_EQ(model.originMode, 5);
  EXPECT_EQ(model.textureFiltering, 0);
  EXPECT_EQ(model.displayArea.size.width, 64);
  key.alpha = -20;
  ApplyMotionKey(key, model);
  // A negative alpha is clamped to 0.
  EXPECT_EQ(model.alpha, 0);
}

}  // namespace
