// The kind table: the rows the kind folders hand to core at the engine's
// start, and the type names and code classes core reads from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "parts/core/kindtable.h"
#include "parts/core/sprite.h"
#include "parts/core/partsnumber.h"
#include "parts/scriptlib/partskinds.h"

namespace {

using namespace partsengine;

// Puts the started table back when a test has handed in another.
class KindTableTest : public ::testing::Test {
protected:
  void TearDown() override { StartPartsKinds(); }
};

TEST_F(KindTableTest, EveryCodeHasItsNameFromItsFolderRow) {
  // Saves, dumps and definition files name the types by these exact bytes.
  const char* const names[] = {
      "ボタン",
      "チェックボックス",
      "縦スクロールバー",
      "横スクロールバー",
      "テキストボックス",
      "リストボックス",
      "コンボボックス",
      "マルチラインテキストボックス",
      "レイアウトボックス",
      "ラジオボタンボックス",
      "メッセージウィンドウ",
      "スピンボックス",
      "パネル",
      "フォーム",
      "フォームグループ",
      "ユーザコンポーネント",
      "低レベルパーツ",
      "ＣＧパーツ",
      "ループＣＧパーツ",
      "テキストパーツ",
      "横ゲージパーツ",
      "縦ゲージパーツ",
      "数字パーツ",
      "矩形パーツ",
      "構築パーツ",
      "ＣＧ判定パーツ",
      "フラットパーツ",
      "３Ｄレイヤパーツ",
      "ムービーパーツ",
  };
  static_assert(std::size(names) == size_t(kPartsTypeCount));
  for (int32_t code = 0; code < kPartsTypeCount; ++code) {
    const std::string sjis = common::SJISFromUTF8Literal(names[code]);
    EXPECT_EQ(PartsKinds().GetName(code), sjis) << code;
    EXPECT_EQ(FindPartsTypeCode(sjis), code) << code;
  }
}

TEST_F(KindTableTest, CodeClassesFollowTheRows) {
  for (int32_t code = -1; code <= kPartsTypeCount; ++code) {
    EXPECT_EQ(IsWidgetType(code), code >= 0 && code <= 15) << code;
    EXPECT_EQ(IsSpriteType(code), code >= 17 && code <= 28) << code;
  }
}

TEST_F(KindTableTest, SpriteKindsAnswerWhatCoreAsksThemByTheirRows) {
  // Core asks the sprite record instead of testing type codes: only the CG
  // and the construction sprite are placed under the stamp and offer a
  // clipper; a new sprite of any kind is loading nothing and has no plug-in.
  for (int32_t code = kPartsTypeCG; code < kPartsTypeCount; ++code) {
    SpritePtr sprite(PartsKinds().MakeSprite(SSpriteKindArgs{code, 0, nullptr}), common::AdoptRef);
    ASSERT_TRUE(sprite) << code;
    EXPECT_EQ(sprite->GetType(), code);
    const bool placed = code == kPartsTypeCG || code == kPartsTypeConstruction;
    EXPECT_EQ(sprite->IsPlacedUnderStamp(), placed) << code;
    EXPECT_EQ(sprite->OffersClipperSprite(), placed) << code;
    EXPECT_EQ(sprite->GetPluginId(), -1) << code;
  }
}

TEST_F(KindTableTest, TheHandedTableReplacesTheEnginesOne) {
  ASSERT_NE(PartsKinds().FindSprite(kPartsTypeCG), nullptr);
  ASSERT_NE(PartsKinds().FindFlatFileService(), nullptr);
  ASSERT_NE(PartsKinds().FindConstructionWorker(), nullptr);
  // A table without rows knows only the low-level parts' own name.
  SetPartsKinds(CPartsKindTable());
  EXPECT_EQ(PartsKinds().FindSprite(kPartsTypeCG), nullptr);
  EXPECT_EQ(PartsKinds().FindView(kPartsTypeButton), nullptr);
  EXPECT_EQ(PartsKinds().FindFlatFileService(), nullptr);
  EXPECT_FALSE(IsWidgetType(kPartsTypeButton));
  EXPECT_EQ(GetPartsTypeName(kPartsTypeButton), "");
  EXPECT_EQ(FindPartsTypeCode(""), kPartsTypeCount);
  EXPECT_EQ(GetPartsTypeName(kPartsTypeLowLevel), SJIS("低レベルパーツ"));
  // The start hands every folder's rows in again.
  StartPartsKinds();
  EXPECT_NE(PartsKinds().FindView(kPartsTypeButton), nullptr);
  EXPECT_EQ(GetPartsTypeName(kPartsTypeButton), SJIS("ボタン"));
}

}  // namespace
