// The flat data model: lookup form, lookups, frames and the statistics text.
#include <gtest/gtest.h>

#include "base/sjis.h"
#include "tests/parts/flat/flattestsupport.h"

namespace {

using namespace flattest;
using flatwriter::SAtlas;
using flatwriter::SHeader;
namespace ps = partsengine;

TEST(FlatData, LookupFormReplacesSlashesOutsideTwoByteCharacters) {
  EXPECT_EQ(ps::NormalizeFlatName("a/b/c"), "a\\b\\c");
  EXPECT_EQ(ps::NormalizeFlatName("a\\b"), "a\\b");
  // 0x81 begins a two-byte character: its second byte is never touched.
  EXPECT_EQ(ps::NormalizeFlatName("\x81/x/"), "\x81/x\\");
  const std::string table = SJIS("表/x");  // 表 ends in the byte of '\'
  EXPECT_EQ(ps::NormalizeFlatName(table), SJIS("表") + "\\x");
}

TEST(FlatData, LookupsGoThroughTheLookupForm) {
  CFlatWriter w;
  w.Header({});
  w.Atlases({SAtlas{Picture(16, 16), {{"a\\b", 1, 2, 3, 4}, {"c/d", 0, 0, 5, 5}}, {}}});
  w.Library({w.Image("bg\\room", Picture(6, 5)), w.StopMotion("walk", {"a/b", 2, 0}),
             w.StopMotion("run", {"bg/room", 2, 0}), w.Sound("se\\hit", {1, 2})});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);

  EXPECT_TRUE(data->GetImage("a/b"));
  EXPECT_TRUE(data->GetImage("a\\b"));
  // Stored with '/', so no request can reach it.
  EXPECT_FALSE(data->GetImage("c/d"));
  EXPECT_FALSE(data->GetImage("c\\d"));
  EXPECT_FALSE(data->HasImage("c/d"));
  EXPECT_TRUE(data->HasImage("bg/room"));
  EXPECT_TRUE(data->GetSound("se/hit"));
  EXPECT_TRUE(data->HasStopMotion("walk"));
  EXPECT_FALSE(data->HasTimeLine("walk"));

  int32_t width = -1, height = -1;
  data->GetImageSize("walk", width, height);  // its ImageName, an atlas part
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 4);
  data->GetImageSize("run", width, height);  // its ImageName, a library image
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 5);
  width = height = -7;
  data->GetImageSize("missing", width, height);
  EXPECT_EQ(width, -7);
  EXPECT_EQ(height, -7);

  std::vector<std::string> names = {"stale"};
  data->GetImageNames(names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names.back(), "bg\\room");  // atlas parts come first
}

TEST(FlatData, LabelsAndLastFrames) {
  CFlatWriter w;
  w.Header({});
  w.TimeLine({{GraphicLayer("g", "img", 10, 5), ScriptLayer({Label(12, "loop"), Label(3, "")})}, {}});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->FindScriptKeyFrame("loop"), 12);
  EXPECT_EQ(data->FindScriptKeyFrame("loo"), -1);
  EXPECT_EQ(data->FindScriptKeyFrame("loops"), -1);
  EXPECT_EQ(data->FindScriptKeyFrame(""), -1);
  // The root sound layer (frame 0) does not lower the last frame.
  EXPECT_EQ(data->RootTimeLine->LastFrame, 14);

  CFlatWriter bare;
  bare.Header({});
  std::shared_ptr<CFlatData> none = d.Read(bare.Build());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->RootTimeLine);
  EXPECT_EQ(none->FindScriptKeyFrame("loop"), -1);
  EXPECT_NE(none->GetInfoText().find(SJIS("終了フレーム\n > -1\n\n")), std::string::npos);
}

TEST(FlatData, SoundsAreAddedOnlyWithBytes) {
  CFlatData data;
  EXPECT_FALSE(data.AddSound("", {}));
  EXPECT_TRUE(data.Sounds.empty());
  ASSERT_TRUE(data.AddSound("", {4, 5}));
  ASSERT_TRUE(data.AddSound("", {6, 7, 8}));  // replaces
  ASSERT_TRUE(data.GetSound(""));
  EXPECT_EQ(data.GetSound("")->GetSize(), 3);
  EXPECT_EQ(data.GetSound("")->GetData()[0], 6);
  std::vector<std::string> names;
  data.GetSoundNames(names);
  EXPECT_EQ(names, std::vector<std::string>{""});
}

TEST(FlatData, TheStatisticsTextListsEveryLibraryImage) {
  SHeader header;
  header.frameRate = 30;
  header.viewWidth = 640;
  header.viewHeight = 480;
  header.cameraDistance = 2.5f;
  header.viewWidthInMetres = 8.0f;
  header.partsWidth = 320;
  header.partsHeight = 200;
  CFlatWriter w;
  w.Header(header);
  w.TimeLine({{GraphicLayer("g", "img", 0, 7)}, {}});
  // A 20 x 10 image with alpha and mipmaps: a 32 x 16 texture, 6 bytes a
  // pixel.  Atlas surfaces are neither listed nor counted.
  w.Library({w.Image("img", Picture(20, 10), 1), w.Sound("se", {1})});
  w.Atlases({SAtlas{Picture(64, 64), {{"part", 0, 0, 1, 1}}, {}}});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  const std::string expected = SJIS(
      "FPS\n > 30\n\n"
      "ビューサイズ (px)\n > [640, 480]\n\n"
      "カメラからの距離 (m)\n > 2.500000\n\n"
      "１ｍのピクセル数\n > 80.000000\n\n"
      "パーツとしてのサイズ (px)\n > [320, 200]\n\n"
      "終了フレーム\n > 6\n\n"
      "サウンド数\n > 1\n\n"
      "テクスチャ数\n > 1枚 3.000000 kb\n\n"
      " >> img [20 x 10]\n >> αマップあり ミップマップあり\n >> 3.000000 kb\n\n");
  EXPECT_EQ(data->GetInfoText(), expected);
  data->FrameRate = 99;  // built once and kept
  EXPECT_EQ(data->GetInfoText(), expected);

  // Without alpha and mipmaps: 4 bytes a pixel.
  CFlatWriter plain;
  plain.Header(header, false);  // names stay plain
  plain.Library({plain.Image("flat", imagewriters::WriteQNT(imagewriters::Pattern(5, 3), true, false), 0)});
  std::shared_ptr<CFlatData> other = d.Read(plain.Build());
  ASSERT_TRUE(other);
  EXPECT_NE(other->GetInfoText().find(SJIS(" >> flat [5 x 3]\n >> αマップなし ミップマップなし\n >> 0.125000 kb\n\n")),
            std::string::npos);
}

}  // namespace
