// The parts model: setters and child lists, the binary block at every version
// gate, the text dump and the EX reading of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/model.h"
#include "parts/core/partsnumber.h"
#include "tests/parts/partstest.h"
#include "tests/support/modelwriter.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Sets the engine's debug-names flag for one test.
class CDebugNames {
public:
  // Records the flag before changing it so the destructor can put it back, and each test leaves
  // the flag as it found it.
  explicit CDebugNames(bool on) : m_saved(IsDebugNamesEnabled()) { SetDebugNamesEnabled(on); }
  ~CDebugNames() { SetDebugNamesEnabled(m_saved); }

private:
  // The flag's value at construction, which the destructor restores.
  bool m_saved;
};

// A model whose every saved field differs from its default.
CGUIModel Changed() {
  // Every value here differs from the default model, so a field that a load or a read skips shows
  // up as a default instead of the changed value.
  CGUIModel m;
  m.firstTag = 11;
  m.secondTag = 12;
  m.enabled = false;
  m.saveTarget = false;
  m.stateHold = true;
  m.x = 1.5f;
  m.y = -2.25f;
  m.z = 3;
  m.originX = 4;
  m.originY = -5;
  m.originMode = 9;
  m.flipVertical = true;
  m.flipHorizontal = true;
  m.shown = false;
  m.shownInEditor = false;
  m.windowShowLink = true;
  m.windowEffectLink = true;
  m.alpha = 100;
  m.addColor[0] = 1, m.addColor[1] = 2, m.addColor[2] = 3;
  m.subtractColor = true;
  m.multiplyColor[0] = 4, m.multiplyColor[1] = 5, m.multiplyColor[2] = 6;
  m.drawFilter = 2;
  m.scaleX = 0.5f;
  m.scaleY = 2.0f;
  m.rotationX = 10.0f;
  m.rotationY = 20.0f;
  m.rotationZ = 30.0f;
  m.displayArea = common::CRect(7, 8, 9, 10);
  m.clipEnabled = true;
  m.clipArea = common::CRect(-1, -2, 30, 40);
  m.margins[0] = 1, m.margins[1] = 2, m.margins[2] = 3, m.margins[3] = 4;
  m.alphaClipperNumber = 21;
  m.onCursorShowLinkNumber = 22;
  m.scrollXLinkNumber = 23;
  m.scrollYLinkNumber = 24;
  m.scrollAlphaLinkNumber = 25;
  m.checkBoxShowLinkNumber = 26;
  // Zero is the changed value because the default texture filtering is 1.
  m.textureFiltering = 0;
  m.textureAddressing = 1;
  m.mipmap = true;
  m.parentNumber = 77;
  // Three children, so the save test can check that loading appends them after a child that is
  // already there.
  m.childNumbers = {5, 6, 7};
  m.clickAllowed = true;
  m.pointerPassesThrough = true;
  m.drag = true;
  m.swipeMode = 3;
  m.gazePointUpdate = true;
  m.anchors[0] = true, m.anchors[1] = true, m.anchors[2] = true, m.anchors[3] = true;
  m.pixelHitTest = true;
  m.soundNames[0] = "s0";
  m.soundNames[1] = "s1";
  // The backslash checks escaping in the dump, where it comes out doubled.
  m.soundNames[2] = "se\\on";
  m.soundNames[3] = ToSJIS("クリック");
  m.coordinatesAsRate = true;
  m.updateLock = 2;
  m.wheelEnabled = true;
  // Tests that load or read this comment back turn the debug-names flag on first, because the
  // setter drops comments while the flag is off.
  m.comment = ToSJIS("名前");
  m.textureSuspend = true;
  m.speedUpEnabled = false;
  return m;
}

// The saved fields in block order, each as a comparison with another model.
struct SField {
  // The stringized member expression, such as "addColor[0]"; tests pick out particular fields by
  // comparing against this text.
  const char* name;
  // Compares only this one field of two models.
  std::function<bool(const CGUIModel&, const CGUIModel&)> equal;
};

// The #expr stringizing makes each name the exact member expression, so the name checks in the
// tests must match these spellings.
#define TAZRE_FIELD(expr) \
  SField { #expr, [](const CGUIModel& a, const CGUIModel& b) { return a.expr == b.expr; } }

// The order must follow the block's byte order, because the cut-block test assumes that a short
// block sets a leading run of this list.
const std::vector<SField>& SavedFields() {
  // A function-local static, built on the first call and then shared by every test.
  static const std::vector<SField> fields = {
      TAZRE_FIELD(firstTag), TAZRE_FIELD(secondTag), TAZRE_FIELD(enabled), TAZRE_FIELD(saveTarget),
      TAZRE_FIELD(stateHold), TAZRE_FIELD(x), TAZRE_FIELD(y), TAZRE_FIELD(z), TAZRE_FIELD(originX),
      TAZRE_FIELD(originY), TAZRE_FIELD(originMode), TAZRE_FIELD(flipVertical), TAZRE_FIELD(flipHorizontal),
      TAZRE_FIELD(shown), TAZRE_FIELD(shownInEditor), TAZRE_FIELD(windowShowLink), TAZRE_FIELD(windowEffectLink),
      TAZRE_FIELD(alpha), TAZRE_FIELD(addColor[0]), TAZRE_FIELD(addColor[1]), TAZRE_FIELD(addColor[2]),
      TAZRE_FIELD(subtractColor), TAZRE_FIELD(multiplyColor[0]), TAZRE_FIELD(multiplyColor[1]),
      TAZRE_FIELD(multiplyColor[2]), TAZRE_FIELD(drawFilter), TAZRE_FIELD(scaleX), TAZRE_FIELD(scaleY),
      TAZRE_FIELD(rotationX), TAZRE_FIELD(rotationY), TAZRE_FIELD(rotationZ), TAZRE_FIELD(displayArea.position.x),
      TAZRE_FIELD(displayArea.position.y), TAZRE_FIELD(displayArea.size.width), TAZRE_FIELD(displayArea.size.height),
      TAZRE_FIELD(clipEnabled), TAZRE_FIELD(clipArea.position.x), TAZRE_FIELD(clipArea.position.y),
      TAZRE_FIELD(clipArea.size.width), TAZRE_FIELD(clipArea.size.height), TAZRE_FIELD(margins[0]),
      TAZRE_FIELD(margins[1]), TAZRE_FIELD(margins[2]), TAZRE_FIELD(margins[3]), TAZRE_FIELD(alphaClipperNumber),
      TAZRE_FIELD(onCursorShowLinkNumber), TAZRE_FIELD(scrollXLinkNumber), TAZRE_FIELD(scrollYLinkNumber),
      TAZRE_FIELD(scrollAlphaLinkNumber), TAZRE_FIELD(checkBoxShowLinkNumber), TAZRE_FIELD(textureFiltering),
      TAZRE_FIELD(textureAddressing), TAZRE_FIELD(mipmap), TAZRE_FIELD(parentNumber), TAZRE_FIELD(childNumbers),
      TAZRE_FIELD(clickAllowed), TAZRE_FIELD(pointerPassesThrough), TAZRE_FIELD(drag), TAZRE_FIELD(swipeMode),
      TAZRE_FIELD(gazePointUpdate), TAZRE_FIELD(anchors[0]), TAZRE_FIELD(anchors[1]), TAZRE_FIELD(anchors[2]),
      TAZRE_FIELD(anchors[3]), TAZRE_FIELD(pixelHitTest), TAZRE_FIELD(coordinatesAsRate), TAZRE_FIELD(updateLock),
      TAZRE_FIELD(wheelEnabled), TAZRE_FIELD(soundNames[0]), TAZRE_FIELD(soundNames[1]), TAZRE_FIELD(soundNames[2]),
      TAZRE_FIELD(soundNames[3]), TAZRE_FIELD(comment), TAZRE_FIELD(textureSuspend), TAZRE_FIELD(speedUpEnabled),
  };
  return fields;
}

#undef TAZRE_FIELD

// Passing a size smaller than bytes.size() limits the reader to the first size bytes, which is how
// the cut-block test truncates a block; version selects the layout that model.Load expects.
bool Load(CGUIModel& model, const std::vector<uint8_t>& bytes, int32_t version, size_t size) {
  fileimage::CFileImageAnalyser reader(bytes.data(), size);
  return model.Load(version, reader);
}

TEST(Model, DefaultsAndClampingSetters) {
  const CGUIModel m;
  EXPECT_EQ(m.firstTag, -1);
  EXPECT_EQ(m.secondTag, -1);
  EXPECT_TRUE(m.enabled && m.saveTarget && m.shown && m.shownInEditor && m.speedUpEnabled);
  EXPECT_EQ(m.originMode, 1);
  EXPECT_EQ(m.multiplyColor[2], 255);
  EXPECT_EQ(m.textureFiltering, 1);
  EXPECT_EQ(m.projection.angle, 30.0f);  // set up for the (here empty) screen

  CGUIModel colours;
  // Each channel is clamped into 0..255: 300 becomes 255, -5 becomes 0, and 128 stays as it is.
  colours.SetAddColor(300, -5, 128);
  colours.SetMultiplyColor(300, -5, 128);
  // Both colour arrays decay to pointers, so one loop checks both setters.
  for (const int32_t* channel : {colours.addColor, colours.multiplyColor}) {
    EXPECT_EQ(channel[0], 255);
    EXPECT_EQ(channel[1], 0);
    EXPECT_EQ(channel[2], 128);
  }
}

TEST(Model, ChildLists) {
  CGUIModel m;
  m.childNumbers = {5, 7, 9};
  // Adding a number already in the list moves it to the end instead of duplicating it: {5, 7, 9}
  // becomes {7, 9, 5}.
  m.AddChildNumber(5);
  EXPECT_EQ(m.childNumbers, (std::vector<int32_t>{7, 9, 5}));

  // Each row is a number, a target index and the list that should result. 7 to index 0 gives {7,
  // 5, 9}. Any index at or past the end of the list without 7 ({5, 9}, so 2, 3 or 5) appends it. A
  // negative index puts the number at the front. A number not in the list (8) leaves the list
  // unchanged.
  const struct {
    int32_t number, index;
    std::vector<int32_t> result;
  } moves[] = {{7, 0, {7, 5, 9}}, {7, 5, {5, 9, 7}}, {7, 3, {5, 9, 7}}, {7, 2, {5, 9, 7}},
               {9, -4, {9, 5, 7}}, {8, 0, {5, 7, 9}}};
  for (const auto& c : moves) {
    m.childNumbers = {5, 7, 9};
    m.MoveChildNumber(c.number, c.index);
    EXPECT_EQ(m.childNumbers, c.result) << c.number << " to " << c.index;
  }
  m.childNumbers = {4, 8, 4};
  // Only the first match is removed: {4, 8, 4} becomes {8, 4}.
  m.RemoveChildNumber(4);
  EXPECT_EQ(m.childNumbers, (std::vector<int32_t>{8, 4}));
  // Removing a number that is not present is a no-op.
  m.RemoveChildNumber(3);
  EXPECT_EQ(m.childNumbers, (std::vector<int32_t>{8, 4}));
}

TEST(Model, CommentsNeedTheDebugNamesFlag) {
  CGUIModel m;
  {
    CDebugNames off(false);
    // With the flag off, the setter leaves the comment empty.
    m.SetComment("layer");
    EXPECT_EQ(m.comment, "");
  }
  CDebugNames on(true);
  m.SetComment("layer");
  EXPECT_EQ(m.comment, "layer");
}

TEST(Model, BlocksOfEveryVersionGate) {
  CDebugNames names(true);
  const CGUIModel changed = Changed();
  const CGUIModel defaults;
  // Each row gives a version and whether its block carries the second tag, the subtract mode and
  // the speed-up flag. From the rows, speed-up appears at 36, the second tag at 42 and subtract
  // mode at 45.
  const struct {
    int32_t version;
    bool secondTag, subtract, speedUp;
  } cases[] = {{34, false, false, false}, {35, false, false, false}, {36, false, false, true},
               {38, false, false, true},  {40, false, false, true},  {42, true, false, true},
               {45, true, true, true}};
  for (const auto& c : cases) {
    // Builds the block for this version from the changed model, so each field either round-trips
    // or falls back to its default.
    const std::vector<uint8_t> bytes = modelwriter::WriteModelBlock(changed, c.version);
    CGUIModel loaded;
    ASSERT_TRUE(Load(loaded, bytes, c.version, bytes.size())) << c.version;
    for (const SField& field : SavedFields()) {
      const std::string name = field.name;
      // Fields the version does not carry: the second tag becomes -1, the
      // subtract mode false, the speed-up flag keeps its value.
      const bool absent = (name == "secondTag" && !c.secondTag) || (name == "subtractColor" && !c.subtract) ||
                          (name == "speedUpEnabled" && !c.speedUp);
      // An absent field must match a fresh model; every other field must match the changed model.
      EXPECT_TRUE(field.equal(loaded, absent ? defaults : changed)) << c.version << " " << name;
    }
  }

  // Before 39 the four small fields are int32s of which the low byte counts.
  std::vector<uint8_t> wide = modelwriter::WriteModelBlock(changed, 38);
  // 27 = 4 for the first tag (version 38 has no second tag), 1 byte each for enabled, saveTarget
  // and stateHold, then 4 bytes each for x, y, z, originX and originY.
  const size_t originMode = 4 + 3 + 8 + 12;  // first tag, three flags, x and y, z and origin
  // The value 9 sits in the first of the four bytes, so the int32 is stored low byte first.
  ASSERT_EQ(wide[originMode], 9);
  // Writing junk into the upper bytes must not change the value read back.
  wide[originMode + 1] = 0x12;
  wide[originMode + 3] = 0x80;
  CGUIModel loaded;
  ASSERT_TRUE(Load(loaded, wide, 38, wide.size()));
  EXPECT_EQ(loaded.originMode, 9);
  // Alpha, later in the block, still reads 100, so the reader stepped over all four bytes of each
  // wide field.
  EXPECT_EQ(loaded.alpha, 100);
}

TEST(Model, SaveWritesTheCurrentBlockAndLoadsItBack) {
  CDebugNames names(true);
  const CGUIModel changed = Changed();
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(changed.Save(saved));
  // Save must produce, byte for byte, the block the writer makes for the current version.
  EXPECT_EQ(saved.GetBytes(), modelwriter::WriteModelBlock(changed, kPartsDataVersion));

  // Children are appended to the list, not put in its place.
  CGUIModel loaded;
  loaded.childNumbers = {1};
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(kPartsDataVersion, reader));
  // Loading consumes exactly the saved bytes, leaving nothing unread.
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(loaded.childNumbers, (std::vector<int32_t>{1, 5, 6, 7}));
}

TEST(Model, BoolBytesOtherThanOneReadFalse) {
  CGUIModel source;
  std::vector<uint8_t> bytes = modelwriter::WriteModelBlock(source, 45);
  ASSERT_EQ(bytes[8], 1);  // "enabled", after the two tags
  // A byte of 2 reads as false: only 1 counts as true.
  bytes[8] = 2;
  CGUIModel loaded;
  ASSERT_TRUE(Load(loaded, bytes, 45, bytes.size()));
  EXPECT_FALSE(loaded.enabled);
  // The next flag is unaffected, so each bool still takes exactly one byte.
  EXPECT_TRUE(loaded.saveTarget);
}

TEST(Model, ACutBlockFailsWithTheFieldsBeforeTheCutSet) {
  CDebugNames names(true);
  const CGUIModel changed = Changed();
  const CGUIModel defaults;
  const std::vector<SField>& fields = SavedFields();
  for (int32_t version : {34, 38, 45}) {
    const std::vector<uint8_t> bytes = modelwriter::WriteModelBlock(changed, version);
    CGUIModel whole;
    // The reference is the model loaded from the whole block, not the changed one, because fields
    // a version lacks load as defaults.
    ASSERT_TRUE(Load(whole, bytes, version, bytes.size()));
    size_t lastRead = 0;
    // Every length shorter than the block must make the load fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      CGUIModel loaded;
      ASSERT_FALSE(Load(loaded, bytes, version, cut)) << cut;
      // A leading run of the fields is read; the rest keep their defaults
      // (the child list may end inside).
      size_t read = 0;
      // Counts the leading fields that already match the full load.
      while (read < fields.size() && fields[read].equal(loaded, whole))
        ++read;
      for (size_t i = read; i < fields.size(); ++i) {
        // The first field that does not match may be the child list, cut partway, with some
        // numbers already appended; it is exempt from the default check.
        if (i == read && std::string(fields[i].name) == "childNumbers")
          continue;
        EXPECT_TRUE(fields[i].equal(loaded, defaults)) << "version " << version << " cut " << cut << " " << fields[i].name;
      }
      // A longer prefix never sets fewer fields.
      EXPECT_GE(read, lastRead) << cut;
      lastRead = read;
    }
    // One byte short of the whole block, at most the last two fields may still differ from the
    // full load.
    EXPECT_GE(lastRead, fields.size() - 2) << version;
  }
}

TEST(Model, ChildCountsTheBlockCannotHoldFailWithoutReservingForThem) {
  CGUIModel source;
  source.childNumbers = {3, 4};
  for (int32_t count : {INT32_MAX, 3}) {
    // The third argument overrides the stored child count, while only the numbers 3 and 4 follow
    // it.
    const std::vector<uint8_t> bytes = modelwriter::WriteModelBlock(source, 45, count);
    CGUIModel loaded;
    // A count larger than the data left (3 against two numbers, or INT32_MAX) fails the load.
    EXPECT_FALSE(Load(loaded, bytes, 45, bytes.size())) << count;
    // The two numbers actually present are still appended before the failure.
    EXPECT_GE(loaded.childNumbers.size(), 2u);
  }
  // A negative count reads no numbers; what follows is read from there.
  source.childNumbers.clear();
  // A count of -7 reads no numbers and the load succeeds, so the fields after the count are read
  // from right after it.
  const std::vector<uint8_t> bytes = modelwriter::WriteModelBlock(source, 45, -7);
  CGUIModel loaded;
  EXPECT_TRUE(Load(loaded, bytes, 45, bytes.size()));
  EXPECT_TRUE(loaded.childNumbers.empty());
}

// ---- text dump and EX reading -----------------------------------------------------------

const char* const kDefaultDump =
    "座標 = [0.000000, 0.000000, 0]\r\n"
    "原点座標 = [0, 0]\r\n"
    "原点座標モード = 1\r\n"
    "上下反転 = 0\r\n"
    "左右反転 = 0\r\n"
    "表示 = 1\r\n"
    "エディタ上表示 = 1\r\n"
    "メッセージウィンドウ表示連動 = 0\r\n"
    "メッセージウィンドウ視覚効果連動 = 0\r\n"
    "アルファ = 255\r\n"
    "加算色 = [0, 0, 0]\r\n"
    "減算色モード = 0\r\n"
    "乗算色 = [255, 255, 255]\r\n"
    "描画フィルタ = 0\r\n"
    "拡大縮小 = [1.000000, 1.000000]\r\n"
    "回転 = [0.000000, 0.000000, 0.000000]\r\n"
    "表示領域 = [0, 0, 0, 0]\r\n"
    "クリップ領域 = [0, 0, 0, 0, 0]\r\n"
    "マージン = [0, 0, 0, 0]\r\n"
    "アルファクリッパー = \"(0)\"\r\n"
    "オンカーソル表示連動 = \"(0)\"\r\n"
    "スクロールＸ座標連動 = \"(0)\"\r\n"
    "スクロールＹ座標連動 = \"(0)\"\r\n"
    "スクロールアルファ連動 = \"(0)\"\r\n"
    "チェックボックス表示連動 = \"(0)\"\r\n"
    "テクスチャフィルタリング = 1\r\n"
    "テクスチャアドレッシング = 0\r\n"
    "ミップマップ = 0\r\n"
    "クリック許可 = 0\r\n"
    "オンカーソル透過 = 0\r\n"
    "ドラッグ = 0\r\n"
    "スワイプ = 0\r\n"
    "注視点更新 = 0\r\n"
    "アンカー = [0, 0, 0, 0]\r\n"
    "マウスカーソルピクセル判定 = 0\r\n"
    "座標をレートとして認識する = 0\r\n"
    "更新のロック = 0\r\n"
    "ホイール有効 = 0\r\n"
    "オンカーソル効果音 = \"\"\r\n"
    "クリック効果音 = \"\"\r\n"
    "コメント = \"\"\r\n"
    "テクスチャサスペンド = 0\r\n"
    "スピードアップ有効 = 1\r\n";

// Names of parts numbers for the dumps: "(n)" unless listed.
const std::map<int32_t, std::string> kNames = {{21, "clipper"}, {22, "cursor"}, {23, "sx"},
                                               {24, "sy"},      {25, "sa"},     {26, "check\"box"}};

// The default model's link numbers are 0, which dumps as "(0)".
std::string NameOf(int32_t number) {
  const auto found = kNames.find(number);
  return found != kNames.end() ? found->second : "(" + std::to_string(number) + ")";
}

// Any name not in the table, including "(0)" or "", maps back to 0, so the default links survive a
// dump and a read.
int32_t NumberOf(const std::string& name) {
  for (const auto& [number, text] : kNames)
    if (text == name)
      return number;
  return 0;
}

TEST(ModelDump, TheDefaultModel) {
  std::string out;
  // An empty indent gives the exact default dump text.
  ASSERT_TRUE(CGUIModel().DumpText("", out, NameOf));
  EXPECT_EQ(out, ToSJIS(kDefaultDump));
  // The indent begins every line.
  std::string indented;
  CGUIModel().DumpText("*\t", indented, NameOf);
  // The 4 is the two indent characters plus the two characters of " =".
  EXPECT_EQ(indented.substr(0, 4 + ToSJIS("座標").size()), "*\t" + ToSJIS("座標") + " =");
  // One tab per line: the dump has 43 lines and none of its values contain a tab.
  EXPECT_EQ(std::count(indented.begin(), indented.end(), '\t'), 43);
}

TEST(ModelDump, AChangedModel) {
  CDebugNames names(true);
  CGUIModel m = Changed();
  // Exercises escaping: in the expected text, the backslash is doubled, the newline becomes \n and
  // the quote becomes \".
  m.comment = "a\\b\n\"" + ToSJIS("ソ");
  std::string out;
  m.DumpText("", out, NameOf);
  // The expected dump shows several rules. The clip area begins with clipEnabled. Link numbers
  // appear through NameOf, with the quote in "check\"box" escaped. Only soundNames[2] and
  // soundNames[3] are dumped. Floats print with six decimals while z prints as an integer.
  const std::string expected = ToSJIS(
      "座標 = [1.500000, -2.250000, 3]\r\n"
      "原点座標 = [4, -5]\r\n"
      "原点座標モード = 9\r\n"
      "上下反転 = 1\r\n"
      "左右反転 = 1\r\n"
      "表示 = 0\r\n"
      "エディタ上表示 = 0\r\n"
      "メッセージウィンドウ表示連動 = 1\r\n"
      "メッセージウィンドウ視覚効果連動 = 1\r\n"
      "アルファ = 100\r\n"
      "加算色 = [1, 2, 3]\r\n"
      "減算色モード = 1\r\n"
      "乗算色 = [4, 5, 6]\r\n"
      "描画フィルタ = 2\r\n"
      "拡大縮小 = [0.500000, 2.000000]\r\n"
      "回転 = [10.000000, 20.000000, 30.000000]\r\n"
      "表示領域 = [7, 8, 9, 10]\r\n"
      "クリップ領域 = [1, -1, -2, 30, 40]\r\n"
      "マージン = [1, 2, 3, 4]\r\n"
      "アルファクリッパー = \"clipper\"\r\n"
      "オンカーソル表示連動 = \"cursor\"\r\n"
      "スクロールＸ座標連動 = \"sx\"\r\n"
      "スクロールＹ座標連動 = \"sy\"\r\n"
      "スクロールアルファ連動 = \"sa\"\r\n"
      "チェックボックス表示連動 = \"check\\\"box\"\r\n"
      "テクスチャフィルタリング = 0\r\n"
      "テクスチャアドレッシング = 1\r\n"
      "ミップマップ = 1\r\n"
      "クリック許可 = 1\r\n"
      "オンカーソル透過 = 1\r\n"
      "ドラッグ = 1\r\n"
      "スワイプ = 3\r\n"
      "注視点更新 = 1\r\n"
      "アンカー = [1, 1, 1, 1]\r\n"
      "マウスカーソルピクセル判定 = 1\r\n"
      "座標をレートとして認識する = 1\r\n"
      "更新のロック = 2\r\n"
      "ホイール有効 = 1\r\n"
      "オンカーソル効果音 = \"se\\\\on\"\r\n"
      "クリック効果音 = \"クリック\"\r\n"
      "コメント = \"a\\\\b\\n\\\"ソ\"\r\n"
      "テクスチャサスペンド = 1\r\n"
      "スピードアップ有効 = 0\r\n");
  EXPECT_EQ(out, expected);
}

// The model's dump as an EX tree named "P", read back into a fresh model.
CGUIModel ReadBack(const CGUIModel& source) {
  // The header line names the root node; DumpText then adds the fields indented one nesting unit
  // below it.
  std::string text = "P\r\n";
  source.DumpText(kDumpNestUnit, text, NameOf);
  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(text);
  EXPECT_TRUE(reader.IsNotNull()) << text;
  CGUIModel read;
  // If parsing failed, a null tree is passed, and every key reads its default.
  read.ReadEX(common::CEXTreeReader(reader ? reader->GetNode("P") : nullptr), NumberOf);
  return read;
}

TEST(ModelDump, EveryDumpedFieldReadsBack) {
  CDebugNames names(true);
  // Each model is taken by value so its comment and sound name can be changed for this loop.
  for (CGUIModel source : {CGUIModel(), Changed()}) {
    source.comment = "a\\b\n\"" + ToSJIS("ソ");
    source.soundNames[2] = "se\\new\\\"";  // backslash sequences stay what they were
    const CGUIModel read = ReadBack(source);
    for (const SField& field : SavedFields()) {
      const std::string name = field.name;
      // Not dumped: the tags, three flags, the family and two sound names.
      if (name == "firstTag" || name == "secondTag" || name == "enabled" || name == "saveTarget" ||
          name == "stateHold" || name == "parentNumber" || name == "childNumbers" || name == "soundNames[0]" ||
          name == "soundNames[1]")
        continue;
      EXPECT_TRUE(field.equal(read, source)) << name;
    }
  }
}

TEST(ModelDump, ReadingTakesItsDefaultsForMissingKeys) {
  CDebugNames names(true);
  const common::CInterfacePtr<IEXReader> reader =
      partstest::ReadEXText(ToSJIS("P\r\n*\tアンカー = [1, 2, 0, 1]\r\n*\t座標 = [3.5]\r\n"));
  ASSERT_TRUE(reader.IsNotNull());
  std::vector<std::string> asked;
  // Records each name asked for and answers 4 every time.
  const PartsNumberOf numberOf = [&](const std::string& name) {
    asked.push_back(name);
    return 4;
  };
  CGUIModel m;
  m.firstTag = 3;
  m.childNumbers = {9};
  m.ReadEX(common::CEXTreeReader(reader->GetNode("P")), numberOf);
  EXPECT_FALSE(m.shown);  // a missing "表示" hides
  EXPECT_TRUE(m.shownInEditor);
  EXPECT_TRUE(m.speedUpEnabled);
  // Missing keys read as zero or false, not the model's defaults. The exceptions shown are
  // shownInEditor and speedUpEnabled, which read true.
  EXPECT_EQ(m.scaleX, 0.0f);
  EXPECT_EQ(m.scaleY, 0.0f);
  EXPECT_EQ(m.multiplyColor[0], 0);
  EXPECT_EQ(m.alpha, 0);
  EXPECT_EQ(m.originMode, 0);
  EXPECT_EQ(m.textureFiltering, 0);
  // A one-element list sets x only; y falls to 0.
  EXPECT_EQ(m.x, 3.5f);
  EXPECT_EQ(m.y, 0.0f);
  EXPECT_TRUE(m.anchors[0]);
  // The 2 in the anchor list reads false, because only 1 counts as true.
  EXPECT_FALSE(m.anchors[1]);
  EXPECT_FALSE(m.anchors[2]);
  EXPECT_TRUE(m.anchors[3]);
  EXPECT_EQ(m.firstTag, 3);  // keys the dump has not are left alone
  EXPECT_EQ(m.childNumbers, std::vector<int32_t>{9});
  EXPECT_EQ(m.alphaClipperNumber, 4);
  EXPECT_EQ(asked, std::vector<std::string>(6, ""));  // once per link key

  // Without a tree every key reads its default.
  CGUIModel none = Changed();
  // With a null tree every key takes its reading default, even over the changed model.
  none.ReadEX(common::CEXTreeReader(nullptr), NumberOf);
  EXPECT_FALSE(none.shown);
  EXPECT_TRUE(none.shownInEditor);
  EXPECT_EQ(none.comment, "");
  EXPECT_EQ(none.soundNames[3], "");
  // The missing link passes "" to NumberOf, which maps it to 0.
  EXPECT_EQ(none.checkBoxShowLinkNumber, 0);
}

TEST(ModelDump, WithoutTheDebugNamesFlagTheCommentIsDroppedOnReading) {
  CGUIModel source;
  {
    CDebugNames on(true);
    // The comment is set while the flag is on, so the source model really holds it.
    source.SetComment("named");
  }
  CDebugNames off(false);
  const CGUIModel read = ReadBack(source);
  // With the flag off, reading drops the comment even though the dump carried it.
  EXPECT_EQ(read.comment, "");
  std::string out;
  read.DumpText("", out, NameOf);
  // A dump of the read model therefore shows an empty comment.
  EXPECT_NE(out.find(ToSJIS("コメント = \"\"\r\n")), std::string::npos);
}

}  // namespace
