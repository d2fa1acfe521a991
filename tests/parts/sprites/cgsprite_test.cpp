// The CG sprite: showing CGs by name and transform, its surface area, its
// save block at both field forms, and its dump read back as EX.
#include "parts/sprites/cgsprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "parts/core/dumpwriter.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/spriteblockwriter.h"

namespace spritestest {
namespace {

using partsengine::CCGSprite;
using partstest::ToSJIS;

// The fixture stores both odd names in the archive as images of pictures.abc, so SetCG and Load
// can find them by those names.
class CGSprite : public CGTest {
protected:
  // A name with every character the dump escapes, two-byte characters whose
  // trail bytes are a backslash (ソ) and a quote-free "表", and a long tail
  // past one formatter piece.
  void SetUp() override {
    awkwardName = "a\\b\"c\nd" + ToSJIS("ソ表") + "\\";
    // 13000 'x' characters end in a quote, so an escaped character falls far into the name.
    longName = std::string(13000, 'x') + "\"";
    CGTest::SetUp();
    archive->Put(awkwardName, imagewriters::WriteQNT(pictures.abc, true, true));
    archive->Put(longName, imagewriters::WriteQNT(pictures.abc, true, true));
  }

  std::string awkwardName;
  std::string longName;
};

// Refused calls must leave the name, the transform, the dirty flag and the loaded image exactly as
// they were.
TEST_F(CGSprite, SetCGLoadsOnlyWhatChangedAndKeepsTheImageOnFailure) {
  CCGSprite sprite;
  EXPECT_EQ(sprite.GetType(), partsengine::kSpriteTypeCG);
  EXPECT_TRUE(sprite.IsDirty());
  EXPECT_FALSE(sprite.HasSprite());
  ASSERT_TRUE(sprite.SetCG("abc", 0));
  // Held, so that a reload cannot get the same address back from the heap.
  const std::shared_ptr<chipmunk::CSprite> held = sprite.Surface().GetSprite();
  const chipmunk::CSprite* first = held.get();
  sprite.ClearDirty();

  // The same name and transform return true without a reload, and the dirty flag stays clear.
  EXPECT_TRUE(sprite.SetCG("abc", 0));
  EXPECT_EQ(sprite.Surface().GetSprite().get(), first) << "unchanged: not loaded again";
  EXPECT_FALSE(sprite.IsDirty());

  struct SCase {
    const char* what;
    std::string name;
    int32_t transform;
    std::string debug;  // the debug output of the call
  };
  // Only the unknown CG writes a debug line. Transforms 3 and -1 fail silently, while 1 and 2 are
  // accepted elsewhere in this file.
  const SCase refused[] = {
      {"unknown CG", "nothing", 0, SJIS("ＣＧファイルが存在しませんでした。【nothing】\n\n")},
      {"transform 3", "plain", 3, ""},
      {"transform -1", "plain", -1, ""},
  };
  for (const SCase& c : refused) {
    CDebugOutputCapture output;
    EXPECT_FALSE(sprite.SetCG(c.name, c.transform)) << c.what;
    EXPECT_EQ(sprite.GetCGName(), "abc") << c.what;
    EXPECT_EQ(sprite.GetTransform(), 0) << c.what;
    EXPECT_FALSE(sprite.IsDirty()) << c.what;
    EXPECT_EQ(sprite.Surface().GetSprite().get(), first) << c.what << ": the image stays";
    const std::vector<std::string> texts = output.Texts();
    // The check compares the first debug text, or an empty string when nothing was written.
    EXPECT_EQ(texts.empty() ? std::string() : texts[0], c.debug) << c.what;
  }

  // Transform 1 loads the same CG again as a new sprite whose pixel (0, 0) is kBlue, and the
  // sprite is marked dirty.
  ASSERT_TRUE(sprite.SetCG("abc", 1));
  EXPECT_NE(sprite.Surface().GetSprite().get(), first) << "another transform loads again";
  EXPECT_EQ(PixelOf(sprite.Surface().GetTexture().Get(), 0, 0), kBlue);
  EXPECT_TRUE(sprite.IsDirty());

  // An empty name succeeds and clears the image, yet CollectEngineSprites still adds one entry.
  ASSERT_TRUE(sprite.SetCG("", 0));
  EXPECT_FALSE(sprite.HasSprite());
  EXPECT_EQ(sprite.GetWidth(), 0);
  EXPECT_EQ(sprite.GetHeight(), 0);
  partsengine::EngineSpriteList list;
  sprite.CollectEngineSprites(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], nullptr) << "an empty holder gives an empty entry";
}

TEST_F(CGSprite, SizesClipTheAreaByTheEitherRule) {
  struct SCase {
    int32_t area[4];
    int32_t width, height;
  };
  // "plain" is 100 x 50. An area whose width or height is 0 shows the whole CG, so {10, 10, 0, 20}
  // still gives 100 x 50. {90, 40, 30, 30} is clipped to the CG's edge: 100 - 90 = 10 and 50 - 40
  // = 10.
  const SCase cases[] = {
      {{0, 0, 0, 0}, 100, 50}, {{10, 10, 0, 20}, 100, 50}, {{90, 40, 30, 30}, 10, 10}, {{5, 5, 20, 10}, 20, 10}};
  CCGSprite sprite;
  ASSERT_TRUE(sprite.SetCG("plain", 0));
  for (const SCase& c : cases) {
    sprite.SetSurfaceArea(c.area[0], c.area[1], c.area[2], c.area[3]);
    EXPECT_EQ(sprite.GetWidth(), c.width) << c.area[0] << "," << c.area[2];
    EXPECT_EQ(sprite.GetHeight(), c.height) << c.area[1] << "," << c.area[3];
  }
  sprite.ClearDirty();
  // A negative value rejects the whole call: the area stays {5, 5, 20, 10} and the dirty flag
  // stays clear.
  sprite.SetSurfaceArea(-1, 0, 10, 10);
  EXPECT_FALSE(sprite.IsDirty());
  EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect(5, 5, 20, 10));
  sprite.SetSurfaceArea(5, 5, 20, 10);
  EXPECT_TRUE(sprite.IsDirty()) << "even unchanged values mark it";

  // The stored area, unclipped, goes into the drawing state.
  partsengine::SPartsDrawState state = StateAt(0, 0);
  sprite.ApplyDrawState(state);
  EXPECT_EQ(state.surfaceArea, common::CRect(5, 5, 20, 10));
  EXPECT_EQ(sprite.Surface().GetSprite()->texels[0], 5.0f) << "the crop reaches the record";
}

// A placement made under a placement stamp is vouched for until anything
// may have changed the sprite or its holder; a placement without a stamp,
// or under another one, vouches for nothing.
TEST_F(CGSprite, APlacementUnderAStampIsVouchedForUntilTheSpriteChanges) {
  constexpr uint64_t kStamp = 7;
  // The stamp scope lasts for the whole lambda, so ApplyDrawState runs under the stamp, and the
  // dirty flag is cleared after it.
  auto place = [](CCGSprite& sprite, uint64_t stamp) {
    const partsengine::CPlacementStampScope scope(stamp, nullptr);
    partsengine::SPartsDrawState state = StateAt(2, 3);
    sprite.ApplyDrawState(state);
    sprite.ClearDirty();
  };
  struct SCase {
    const char* what;
    std::function<void(CCGSprite&)> change;
    bool kept;
  };
  // Reading the holder through a const sprite keeps the placement, but taking Surface() from a
  // non-const sprite drops it even for a call like SetVisible. Repeating the same CG also keeps
  // it, because it loads nothing.
  const SCase cases[] = {
      {"nothing", [](CCGSprite&) {}, true},
      {"the same CG again", [](CCGSprite& s) { s.SetCG("abc", 0); }, true},
      {"the holder read", [](CCGSprite& s) { (void)std::as_const(s).Surface().GetWidth(); }, true},
      {"another CG", [](CCGSprite& s) { s.SetCG("plain", 0); }, false},
      {"a mirrored CG", [](CCGSprite& s) { s.SetCG("abc", 1); }, false},
      {"no CG", [](CCGSprite& s) { s.SetCG("", 0); }, false},
      {"an area", [](CCGSprite& s) { s.SetSurfaceArea(1, 1, 2, 2); }, false},
      {"a mipmap", [](CCGSprite& s) { s.SetMipmap(true); }, false},
      {"a hit test", [](CCGSprite& s) { s.HitTest(0, 0, StateAt(9, 9), false); }, false},
      {"suspended textures", [](CCGSprite& s) { s.SuspendTextures(); }, false},
      {"resumed textures", [](CCGSprite& s) { s.ResumeTextures(); }, false},
      {"the holder taken to change it", [](CCGSprite& s) { s.Surface().SetVisible(false); }, false},
      {"a placement without a stamp", [&](CCGSprite& s) { place(s, 0); }, false},
      {"a placement under another stamp", [&](CCGSprite& s) { place(s, kStamp + 1); }, false},
  };
  for (const SCase& c : cases) {
    CCGSprite sprite;
    // A new sprite is never vouched for, and a placed one only under the exact stamp it was placed
    // under, never under another stamp or 0.
    EXPECT_FALSE(sprite.KeepsPlacementUnder(kStamp)) << "a new sprite";
    ASSERT_TRUE(sprite.SetCG("abc", 0));
    place(sprite, kStamp);
    ASSERT_TRUE(sprite.KeepsPlacementUnder(kStamp)) << c.what;
    EXPECT_FALSE(sprite.KeepsPlacementUnder(kStamp + 1)) << c.what;
    EXPECT_FALSE(sprite.KeepsPlacementUnder(0)) << c.what;
    c.change(sprite);
    EXPECT_EQ(sprite.KeepsPlacementUnder(kStamp), c.kept) << c.what;
  }
}

TEST_F(CGSprite, SaveBlocksOfBothFieldFormsLoad) {
  const int32_t area[4] = {1, 2, 3, 4};
  struct SCase {
    int32_t version;
    spriteblockwriter::Bytes block;
  };
  // In the version 38 form only the transform's low byte counts, so 0x101 loads as transform 1.
  // Both blocks save as the version 45 form.
  const SCase cases[] = {
      {38, spriteblockwriter::WriteCGSpriteBlock("abc", 0x101, area, 38)},  // the low byte counts
      {45, spriteblockwriter::WriteCGSpriteBlock("abc", 1, area, 45)},
  };
  for (const SCase& c : cases) {
    CCGSprite sprite;
    fileimage::CFileImageAnalyser reader(c.block.data(), c.block.size());
    ASSERT_TRUE(sprite.Load(c.version, reader, false)) << c.version;
    EXPECT_TRUE(reader.IsAtEnd()) << c.version;
    EXPECT_EQ(sprite.GetCGName(), "abc");
    EXPECT_EQ(sprite.GetTransform(), 1);
    EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect(1, 2, 3, 4));
    EXPECT_EQ(PixelOf(sprite.Surface().GetTexture().Get(), 0, 0), kBlue) << "mirrored";

    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(sprite.Save(saved));
    EXPECT_EQ(saved.GetBytes(), spriteblockwriter::WriteCGSpriteBlock("abc", 1, area, 45));
    // Every shorter block fails.
    for (size_t cut = 0; cut < c.block.size(); ++cut) {
      // Each prefix of the block, from zero bytes to one short of its end, must fail to load.
      CCGSprite again;
      fileimage::CFileImageAnalyser shortReader(c.block.data(), cut);
      EXPECT_FALSE(again.Load(c.version, shortReader, false)) << c.version << " cut at " << cut;
    }
  }

  // A CG that does not exist fails the load; negative area values are
  // ignored; the suspended flag leaves the record without texture.
  const int32_t negative[4] = {-1, 0, 5, 5};
  // "missing" names a CG the archive lacks, and "ignored" carries a negative area value.
  const auto missing = spriteblockwriter::WriteCGSpriteBlock("nothing", 0, area, 45);
  const auto ignored = spriteblockwriter::WriteCGSpriteBlock("abc", 0, negative, 45);
  CCGSprite sprite;
  fileimage::CFileImageAnalyser missingReader(missing.data(), missing.size());
  EXPECT_FALSE(sprite.Load(45, missingReader, false));
  fileimage::CFileImageAnalyser ignoredReader(ignored.data(), ignored.size());
  // With its last argument true, the load keeps the record without a texture until ResumeTextures,
  // and the negative area leaves an empty CRect.
  ASSERT_TRUE(sprite.Load(45, ignoredReader, true));
  EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect());
  EXPECT_TRUE(sprite.Surface().IsTextureSuspended());
  EXPECT_TRUE(sprite.Surface().GetSprite()->noTexture);
  sprite.ResumeTextures();
  EXPECT_FALSE(sprite.Surface().GetSprite()->noTexture);
}

// The sprite's dump as the EX tree "S", read into a fresh sprite.
CCGSprite* ReadBackCGSprite(const CCGSprite& source, std::string& text) {
  // The dump is written under an "S" header and parsed as EX. The new sprite is returned raw, and
  // each caller adopts it into a SpritePtr. When parsing fails, ReadEX is given a null node.
  text = "S\r\n";
  source.Dump(partsengine::kDumpNestUnit, text);
  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(text);
  EXPECT_TRUE(reader.IsNotNull()) << text;
  auto* read = new CCGSprite();
  read->ReadEX(45, common::CEXTreeReader(reader ? reader->GetNode("S") : nullptr), false);
  return read;
}

TEST_F(CGSprite, TheDumpReadsBackAsEX) {
  CCGSprite source;
  std::string text;
  {
    partsengine::SpritePtr read(ReadBackCGSprite(source, text), common::AdoptRef);
    // An empty sprite still dumps all three fields: an empty name, transform 0 and a zero area.
    EXPECT_EQ(text, ToSJIS("S\r\n*\tＣＧ名 = \"\"\r\n*\t変形 = 0\r\n*\tサーフェイスエリア = [0, 0, 0, 0]\r\n"));
  }
  for (const std::string& name : {awkwardName, longName, std::string("abc")}) {
    // Transform 2 is set with each name so the transform round trip is checked as well.
    ASSERT_TRUE(source.SetCG(name, 2));
    source.SetSurfaceArea(1, 2, 30, 40);
    partsengine::SpritePtr held(ReadBackCGSprite(source, text), common::AdoptRef);
    const auto& read = static_cast<const CCGSprite&>(*held.Get());
    EXPECT_EQ(read.GetCGName(), name);
    EXPECT_EQ(read.GetTransform(), 2);
    EXPECT_EQ(read.GetSurfaceArea(), common::CRect(1, 2, 30, 40));
    EXPECT_TRUE(read.HasSprite());
    // The dump must be longer than the name, so a long name cannot have been cut at a formatter
    // piece.
    EXPECT_GT(text.size(), name.size()) << "the whole name is written";
  }
}

TEST_F(CGSprite, ReadEXResetsAMissingAreaAndKeepsANegativeOne) {
  struct SCase {
    const char* text;
    common::CRect area;
    const char* name;
    uint8_t transform;
  };
  // A missing area resets to zeros, and a negative element keeps the previous area whole. A short
  // list like [5] fills the rest with 0. An unknown CG leaves the name empty, and transform 257 is
  // stored as the byte 1.
  const SCase cases[] = {
      {"S\r\n*\tＣＧ名 = \"abc\"\r\n", {0, 0, 0, 0}, "abc", 0},
      {"S\r\n*\tＣＧ名 = \"abc\"\r\n*\tサーフェイスエリア = [1, 2, 3, 4]\r\n", {1, 2, 3, 4}, "abc", 0},
      {"S\r\n*\tＣＧ名 = \"abc\"\r\n*\tサーフェイスエリア = [1, -2, 3, 4]\r\n", {7, 7, 7, 7}, "abc", 0},
      {"S\r\n*\tＣＧ名 = \"abc\"\r\n*\tサーフェイスエリア = [5]\r\n", {5, 0, 0, 0}, "abc", 0},
      // A CG that does not exist is left out; the area still applies.
      {"S\r\n*\tＣＧ名 = \"nothing\"\r\n*\tサーフェイスエリア = [1, 2, 3, 4]\r\n", {1, 2, 3, 4}, "", 0},
      // The transform is a byte: 257 is 1.
      {"S\r\n*\tＣＧ名 = \"abc\"\r\n*\t変形 = 257\r\n", {0, 0, 0, 0}, "abc", 1},
  };
  for (const SCase& c : cases) {
    const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(ToSJIS(c.text));
    ASSERT_TRUE(reader.IsNotNull()) << c.text;
    CCGSprite sprite;
    // The preset 7s show whether ReadEX reset the area or kept it, and the cleared flag shows that
    // each read marks the sprite dirty.
    sprite.SetSurfaceArea(7, 7, 7, 7);
    sprite.ClearDirty();
    EXPECT_TRUE(sprite.ReadEX(45, common::CEXTreeReader(reader->GetNode("S")), false));
    EXPECT_EQ(sprite.GetSurfaceArea(), c.area) << c.text;
    EXPECT_EQ(sprite.GetCGName(), c.name) << c.text;
    EXPECT_EQ(sprite.GetTransform(), c.transform) << c.text;
    EXPECT_TRUE(sprite.IsDirty()) << c.text;
  }
}

}  // namespace
}  // namespace spritestest
