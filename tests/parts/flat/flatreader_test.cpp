// Reading ".flat" files: chunks, header forms, the layout of every version,
// counts, atlases, masked names and the faults that fail a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "base/sjis.h"
#include "parts/flat/flatmask.h"
#include "tests/parts/flat/flattestsupport.h"

namespace {

using namespace flattest;
using flatwriter::SAtlas;
using flatwriter::SAtlasPart;
using flatwriter::SEmitter;
using flatwriter::SEntry;
using flatwriter::SHeader;
using flatwriter::SLayer;
using flatwriter::SScriptKey;
using flatwriter::STimeLine;
namespace ps = partsengine;

// Only the version is set; every other field keeps the defaults of SHeader, so a test that needs a
// rate, a view or a camera sets them afterwards.
SHeader HeaderOf(int32_t version) {
  SHeader header;
  header.version = version;
  return header;
}

// Writes the value low byte first into the four bytes from offset on, the order the reader takes
// size and count fields in, so offset + 3 must still lie inside bytes.
void SetU32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the first chunk of a tag starts.
size_t ChunkAt(const Bytes& bytes, const char* tag) {
  // Every byte position is tried, not only chunk starts, so the first place the four tag bytes
  // appear wins, even inside an earlier chunk's content.
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], tag, 4) == 0)
      return i;
  // The failure is not fatal, so the caller goes on with offset 0 and its write then lands on the
  // file's first bytes.
  ADD_FAILURE() << "no chunk " << tag;
  return 0;
}

// ---------------------------------------------------------------------------
TEST(FlatReader, HeaderFormsSetTheVersionAndTheMaskedNamesFlag) {
  // form is the size of the header chunk: 32 for the first form, 64 for the second, and 48 for
  // neither. In the table, version 12 turns names masked only in the second form. A 48-byte header
  // is passed over, leaving version and rate at 0, and the load still succeeds.
  struct SCase {
    const char* what;
    uint32_t form;
    int32_t version;
    int32_t wantVersion;
    bool wantMasked;
    int32_t wantRate;
  } cases[] = {
      {"first form, version 12: names stay plain", 32, 12, 12, false, 30},
      {"second form, version 11", 64, 11, 11, false, 30},
      {"second form, version 12", 64, 12, 12, true, 30},
      {"a 48-byte header is skipped", 48, 12, 0, false, 0},
  };
  // ASSERT_TRUE returns from the whole test, so a case that fails to load hides the cases after
  // it; SCOPED_TRACE names the one that failed.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CFlatWriter w;
    // The 48-byte case bypasses Header and writes the chunk by hand, filled with 7s, so no field
    // could be read from it by accident.
    if (c.form == 48) {
      w.Chunk(ps::kFlatTagHeader, Bytes(48, 7));
    } else {
      SHeader header = HeaderOf(c.version);
      header.frameRate = 30;
      // The second argument picks the 64-byte form; every other case uses the 32-byte one.
      w.Header(header, c.form == 64);
    }
    SDecoder d;
    std::shared_ptr<CFlatData> data = d.Read(w.Build());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Version, c.wantVersion);
    EXPECT_EQ(data->NamesMasked, c.wantMasked);
    EXPECT_EQ(data->FrameRate, c.wantRate);
  }
}

// Both forms must give the same fields and derived values. With rate 40, FrameTime is 1 / 40 =
// 0.025 s. With 800 pixels across 8 metres, PixelsPerMetre is 800 / 8 = 100 and MetresPerPixel is
// 8 / 800 = 0.01.
TEST(FlatReader, HeaderFieldsAndTheValuesDerivedFromThem) {
  SHeader header = HeaderOf(15);
  header.frameRate = 40;
  header.viewWidth = 800;
  header.viewHeight = 600;
  header.cameraDistance = 2.5f;
  header.viewWidthInMetres = 8.0f;
  header.partsWidth = 400;
  header.partsHeight = 300;
  for (bool secondForm : {false, true}) {
    CFlatWriter w;
    w.Header(header, secondForm);
    SDecoder d;
    std::shared_ptr<CFlatData> data = d.Read(w.Build());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ViewWidth, 800);
    EXPECT_EQ(data->ViewHeight, 600);
    EXPECT_EQ(data->CameraDistance, 2.5f);
    EXPECT_EQ(data->PartsWidth, 400);
    EXPECT_EQ(data->PartsHeight, 300);
    EXPECT_FLOAT_EQ(data->FrameTime, 1.0f / 40);
    EXPECT_FLOAT_EQ(data->PixelsPerMetre, 100.0f);
    EXPECT_FLOAT_EQ(data->MetresPerPixel, 0.01f);
  }
  // Zero divisors give infinities, not failures.
  header.frameRate = 0;
  // With 0 metres across, 800 / 0 gives PixelsPerMetre as infinity; a rate of 0 likewise makes
  // FrameTime 1 / 0.
  header.viewWidthInMetres = 0;
  CFlatWriter w;
  w.Header(header);
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  EXPECT_TRUE(std::isinf(data->FrameTime));
  EXPECT_TRUE(std::isinf(data->PixelsPerMetre));
}

// An unknown chunk is stepped over by its size field, while the library and atlas chunks are
// parsed field by field, so a wrong size in them does not move the reader.
TEST(FlatReader, LibraryAndAtlasChunksAreReadInPlaceAndOthersSkippedBySize) {
  CFlatWriter w;
  w.Header(HeaderOf(11));
  // Twelve bytes under a tag the reader does not know; both images are found after it only if
  // these bytes are skipped whole.
  w.Chunk("XTRA", Bytes(12, 0xEE));
  w.TimeLine({{GraphicLayer("g", "btn_01", 0, 1)}, {}});
  w.Library({w.Image("bg_01", Picture(4, 4))});
  w.Atlases({SAtlas{Picture(8, 8, 2), {{"btn_01", 0, 0, 4, 4}}, {}}});
  Bytes file = w.Build();
  // The size fields of the two parsed chunks lie; reading goes on right
  // after their content all the same.
  SetU32(file, ChunkAt(file, ps::kFlatTagLibrary) + 4, 0);
  // A size of 2 is far short of the atlas content, and the size of 0 above is just as wrong for
  // the library; both images must still load.
  SetU32(file, ChunkAt(file, ps::kFlatTagAtlases) + 4, 2);
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(file);
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->HasImage("bg_01"));
  EXPECT_TRUE(data->HasImage("btn_01"));
}

// Mask 0x5A applies only to names written after MaskedNames. plain_01 goes out unmasked before the
// mark, and masked_02 and walk_03 go out masked after it. The stop motion record {"plain_01", 2,
// 1} then reads back as image name, frames per image and play mode.
TEST(FlatReader, NamesMarkedMaskedLaterLeaveEarlierNamesAsTheyWere) {
  CFlatWriter w(0x5A);
  w.Header(HeaderOf(11));
  w.Library({w.Image("plain_01", Picture(4, 4))});
  w.MaskedNames();
  w.Library({w.Image("masked_02", Picture(4, 4, 2)), w.StopMotion("walk_03", {"plain_01", 2, 1})});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->NamesMasked);
  EXPECT_TRUE(data->HasImage("plain_01"));
  EXPECT_TRUE(data->HasImage("masked_02"));
  ASSERT_TRUE(data->GetStopMotion("walk_03"));
  EXPECT_EQ(data->GetStopMotion("walk_03")->ImageName, "plain_01");
  EXPECT_EQ(data->GetStopMotion("walk_03")->FramesPerImage, 2);
  EXPECT_EQ(data->GetStopMotion("walk_03")->PlayMode, 1);
}

// Only the last timeline chunk counts. Its two layers come first, then the root sound layer, which
// has a key at frame 0. LastFrame is 6 because "second" starts at 5 and lasts 2 frames (5 and 6);
// the 30 frames of the replaced timeline do not count.
TEST(FlatReader, ASecondRootTimeLineReplacesTheFirstWithItsOwnRootSoundLayer) {
  CFlatWriter w;
  w.Header(HeaderOf(15));
  w.TimeLine({{GraphicLayer("first", "img", 0, 30)}, {}});
  w.TimeLine({{GraphicLayer("second", "img", 5, 2), GraphicLayer("third", "img", 0, 1)}, {}});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->RootTimeLine);
  const auto& layers = data->RootTimeLine->Layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0]->Name, "second");
  EXPECT_EQ(layers[1]->Name, "third");
  EXPECT_EQ(layers[2]->Name, ps::RootSoundLayerName());
  EXPECT_EQ(layers[2]->Type, ps::kFlatLayerSound);
  EXPECT_EQ(layers[2]->SoundKeys.count(0), 1u);
  EXPECT_EQ(data->RootTimeLine->LastFrame, 6);
}

// The three sound frames 0, 4 and 9 become three keys, and a key's SoundName reads empty even
// though the layer's source name is "se_01". The key at frame 12 holds a jump to 42, an item of
// type 7 and a label. Type 7 changes nothing, so Stop stays false. A key with only a stop keeps
// JumpFrame at -1.
TEST(FlatReader, ScriptKeyItemsAndSoundKeyFrames) {
  SLayer sound;
  sound.type = ps::kFlatLayerSound;
  sound.sourceName = "se_01";
  sound.frameCount = 10;
  sound.soundFrames = {0, 4, 9};
  SLayer script = ScriptLayer({
      {12, {{ps::kFlatScriptJump, 42, ""}, {7, 0, ""}, {ps::kFlatScriptLabel, 0, "loop"}}, true},
      {3, {{ps::kFlatScriptStop, 0, ""}}, true},
  });
  CFlatWriter w;
  w.Header(HeaderOf(15));
  w.TimeLine({{sound, script}, {}});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  const ps::CFlatLayerData& soundLayer = *data->RootTimeLine->Layers[0];
  EXPECT_EQ(soundLayer.SoundKeys.size(), 3u);
  EXPECT_EQ(soundLayer.SoundKeys.count(9), 1u);
  EXPECT_EQ(soundLayer.SoundKeys.at(9)->SoundName, "");
  const ps::CFlatLayerData& scriptLayer = *data->RootTimeLine->Layers[1];
  ASSERT_EQ(scriptLayer.ScriptKeys.size(), 2u);
  const ps::CFlatKeyDataScript& key = *scriptLayer.ScriptKeys.at(12);
  EXPECT_EQ(key.JumpFrame, 42);
  EXPECT_FALSE(key.Stop);
  EXPECT_EQ(key.Label, "loop");
  EXPECT_TRUE(scriptLayer.ScriptKeys.at(3)->Stop);
  EXPECT_EQ(scriptLayer.ScriptKeys.at(3)->JumpFrame, -1);
}

// Before version 15 each frame carries exactly one key, so the first frame needs one here. The
// second frame's two keys are cut to the first, whose X is 2.
TEST(FlatReader, GraphicFramesHoldOneKeyBeforeVersion15AndCountedListsFromIt) {
  SLayer layer = GraphicLayer("g", "img", 0, 3);
  layer.keys = {{KeyAt(1, 0)}, {KeyAt(2, 0), KeyAt(3, 0)}, {KeyAt(4, 0)}};
  {
    CFlatWriter w;
    w.Header(HeaderOf(14));
    w.TimeLine({{layer}, {}});
    SDecoder d;
    std::shared_ptr<CFlatData> data = d.Read(w.Build());
    ASSERT_TRUE(data);
    const auto& keys = data->RootTimeLine->Layers[0]->GraphicKeys;
    ASSERT_EQ(keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      ASSERT_EQ(keys[i].size(), 1u);
    EXPECT_EQ(keys[1][0].X, 2);
  }
  // From version 15 each frame has its own count, so an empty first frame and a two-key second
  // frame both survive.
  layer.keys = {{}, {KeyAt(2, 0), KeyAt(3, 0)}, {KeyAt(4, 0)}};
  CFlatWriter w;
  w.Header(HeaderOf(15));
  w.TimeLine({{layer}, {}});
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  const auto& keys = data->RootTimeLine->Layers[0]->GraphicKeys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].size(), 0u);
  ASSERT_EQ(keys[1].size(), 2u);
  EXPECT_EQ(keys[1][1].X, 3);
  EXPECT_EQ(keys[2].size(), 1u);
}

// Every row of the version table, read back through one file per version.
TEST(FlatReader, EveryVersionReadsItsOwnLayout) {
  // Each field is set to a value that differs from what older layouts fill in, so a field read
  // from the wrong offset or defaulted shows up in one of the checks below.
  flatwriter::SGraphicKey key = KeyAt(3.75f, -2.5f);
  key.scaleX = 2;
  key.rotateZ = 90;
  key.mulG = 128;
  key.alpha = 200;
  key.areaWidth = 16;
  key.drawMode = 0x102;  // only the low byte counts
  key.filter = 0;
  key.originX = 5;
  key.anchor = 7;
  key.reverseX = 1;
  key.reverseY = 2;  // only 1 means true
  SLayer layer = GraphicLayer("g", "img", 0, 1);
  layer.keys = {{key}};

  SEmitter e;
  e.imageName = "spark";
  e.anchor = 9;
  e.emitShape = 1;
  e.particleCount = 30;
  e.lifetime = 4;
  for (int i = 0; i < 12; ++i) {
    e.scale[i] = float(i + 1);
    e.rotation[i] = float(-(i + 1));
  }
  e.scaleSameRandom = 1;
  e.coordinateMode = 3;
  e.positionMode = 1;
  e.inheritOrigin = 0;
  for (int i = 0; i < 8; ++i)
    e.inherit[i] = i + 1;
  e.speed = 6;
  e.speedVariance = 12;
  e.gravity = 1;
  e.mass = 2;
  e.drag = 0;
  e.alignToDirection = 1;
  e.rotationSameRandom = 1;
  e.fadeInFrames = 5;
  e.drawMode = 2;
  e.targetZ = 9;
  e.targetImageName = "goal";

  // Version 13 is not in the list; the other versions from 0 to 15 each get one file, written
  // under mask 0xA5.
  for (int32_t v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}) {
    SCOPED_TRACE(testing::Message() << "version " << v);
    CFlatWriter w(0xA5);
    w.Header(HeaderOf(v));
    w.TimeLine({{layer}, {}});
    // The third argument of Image is the flag that IsMipmapped reports from version 1 on; version
    // 0 reads it as false.
    w.Library({w.Image("img", Picture(6, 5), 1), w.Emitter("emitter", e), w.TimeLineEntry("nested", {{layer}, {}})});
    SDecoder d;
    std::shared_ptr<CFlatData> data = d.Read(w.Build());
    ASSERT_TRUE(data);
    // Header's default is the 64-byte form, so names read as masked from version 12 on.
    EXPECT_EQ(data->NamesMasked, v >= 12);

    const ps::CFlatKeyDataGraphic& k = data->RootTimeLine->Layers[0]->GraphicKeys[0][0];
    // Before version 5 positions are read as integers: 3.75 reads as 3 and -2.5 as -2.
    EXPECT_EQ(k.X, v >= 5 ? 3.75f : 3.0f);
    EXPECT_EQ(k.Y, v >= 5 ? -2.5f : -2.0f);
    EXPECT_EQ(k.ScaleX, 2);
    EXPECT_EQ(k.RotateZ, 90);
    EXPECT_EQ(k.MulG, 128);
    EXPECT_EQ(k.Alpha, 200);
    EXPECT_EQ(k.AreaWidth, 16);
    // drawMode 0x102 keeps its low byte, 2. Before version 9 the filter field is not read and
    // comes back as 1. Before version 8 the anchor comes back as 1 instead of 7. A reverse flag is
    // true only when it equals 1, so reverseY = 2 reads false.
    EXPECT_EQ(k.DrawMode, 2);
    EXPECT_EQ(k.Filter, v >= 9 ? 0 : 1);
    EXPECT_EQ(k.OriginX, 5);
    EXPECT_EQ(k.Anchor, v >= 8 ? 7 : 1);
    EXPECT_TRUE(k.ReverseX);
    EXPECT_FALSE(k.ReverseY);
    ASSERT_TRUE(data->GetTimeLine("nested"));
    // A library timeline gets no root sound layer, unlike the root timeline.
    EXPECT_EQ(data->GetTimeLine("nested")->Layers.size(), 1u);  // no root sound layer

    EXPECT_EQ(data->IsMipmapped(data->GetImage("img").Get()), v >= 1);

    std::shared_ptr<ps::CFlatEmitterData> r = data->GetEmitter("emitter");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ImageName, "spark");
    // The anchor reads 5 before version 1. InverseLifetime is 1 / 4 = 0.25.
    EXPECT_EQ(r->Anchor, v >= 1 ? 9 : 5);
    EXPECT_EQ(r->ParticleCount, 30);
    EXPECT_EQ(r->InverseLifetime, 0.25f);
    // From version 1 the twelve scale values are value and variance pairs, so with scale[i] = i +
    // 1, ScaleStartVar is 2 and ScaleYEndVar is 12, and RotZEnd takes rotation[10] = -11.
    if (v >= 1) {
      EXPECT_EQ(r->ScaleStartVar, 2);
      EXPECT_EQ(r->ScaleYEndVar, 12);
      EXPECT_EQ(r->RotZEnd, -11);
    } else {
      // Six values without variances: start and end of each curve.
      EXPECT_EQ(r->ScaleStart, 1);
      EXPECT_EQ(r->ScaleEnd, 3);
      EXPECT_EQ(r->ScaleYEnd, 11);
      EXPECT_EQ(r->ScaleStartVar, 0);
      EXPECT_EQ(r->RotZEnd, -11);
      EXPECT_EQ(r->RotZEndVar, 0);
    }
    // Before version 6 both same-random flags read false. PositionMode reads 2 before version 3,
    // and InheritOrigin reads 2 before version 10. InheritReverseY takes the eighth inherit value,
    // 8, from version 2, as do the speed variance and the align flag.
    EXPECT_EQ(r->ScaleSameRandom, v >= 6);
    EXPECT_EQ(r->RotationSameRandom, v >= 6);
    EXPECT_EQ(r->CoordinateMode, 3);
    EXPECT_EQ(r->PositionMode, v >= 3 ? 1 : 2);
    EXPECT_EQ(r->InheritOrigin, v >= 10 ? 0 : 2);
    EXPECT_EQ(r->InheritReverseY, v >= 2 ? 8 : 0);
    EXPECT_EQ(r->SpeedVariance, v >= 2 ? 12.0f : 0.0f);
    EXPECT_EQ(r->AlignToDirection, v >= 2);
    EXPECT_EQ(r->Speed, 6);
    EXPECT_TRUE(r->Gravity);
    // InverseMass is 1 / 2 = 0.5. A drag of 0 makes InverseDrag 1 / 0, an infinity.
    // InverseFadeInFrames is 1 / 5 = 0.2.
    EXPECT_EQ(r->InverseMass, 0.5f);
    EXPECT_TRUE(std::isinf(r->InverseDrag));
    EXPECT_EQ(r->FadeInFrames, 5);
    EXPECT_EQ(r->InverseFadeInFrames, 0.2f);
    EXPECT_EQ(r->DrawMode, 2);
    EXPECT_EQ(r->TargetZ, 9);
    EXPECT_EQ(r->TargetImageName, "goal");
  }
}

// A count of 0x80000000 is read as zero entries, not as a fault. The "after" library chunk written
// last must still load in every case.
TEST(FlatReader, CountsWithTheTopBitSetReadAsNoEntries) {
  const uint32_t none = 0x80000000u;
  // Each kind of count is set on its own in a separate file, so one case cannot hide another.
  auto build = [&](const char* which) {
    CFlatWriter w;
    // The 32-byte header keeps names plain, so the images can be found without recovering a mask.
    w.Header(HeaderOf(15), false);  // names stay plain
    STimeLine timeLine;
    if (std::strcmp(which, "layers") == 0)
      timeLine.claimedLayerCount = none;
    if (std::strcmp(which, "key lists") == 0) {
      SLayer layer = GraphicLayer("g", "img", 0, 2);
      layer.keys = {{}, {}};
      layer.claimedListCount = none;
      timeLine.layers.push_back(layer);
    }
    if (std::strcmp(which, "sound keys") == 0) {
      SLayer layer;
      layer.type = ps::kFlatLayerSound;
      layer.claimedKeyCount = none;
      timeLine.layers.push_back(layer);
    }
    if (std::strcmp(which, "script keys") == 0) {
      SLayer layer = ScriptLayer({});
      layer.claimedKeyCount = none;
      timeLine.layers.push_back(layer);
    }
    w.TimeLine(timeLine);
    if (std::strcmp(which, "entries") == 0)
      w.Library({}, none);
    if (std::strcmp(which, "atlases") == 0)
      w.Atlases({}, none);
    // Reading goes on after the chunk.
    w.Library({w.Image("after", Picture(4, 4))});
    return w.Build();
  };
  for (const char* which : {"layers", "key lists", "sound keys", "script keys", "entries", "atlases"}) {
    SCOPED_TRACE(which);
    SDecoder d;
    std::shared_ptr<CFlatData> data = d.Read(build(which));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->HasImage("after"));
    const auto& layers = data->RootTimeLine->Layers;
    if (std::strcmp(which, "layers") == 0)
      EXPECT_EQ(layers.size(), 1u);  // the root sound layer only
    // The two frames still exist, but the frame lists hold no keys.
    if (std::strcmp(which, "key lists") == 0) {
      ASSERT_EQ(layers[0]->GraphicKeys.size(), 2u);
      EXPECT_TRUE(layers[0]->GraphicKeys[0].empty());
    }
    if (std::strcmp(which, "sound keys") == 0)
      EXPECT_TRUE(layers[0]->SoundKeys.empty());
    if (std::strcmp(which, "script keys") == 0)
      EXPECT_TRUE(layers[0]->ScriptKeys.empty());
  }
}

// Three atlases: the first gives btn_on and btn_off, one 16-pixel-wide surface. The second has no
// image, so its part is dropped. In the third, btn_on is a duplicate and is ignored, keeping the
// first one's rect (0, 0, 8, 8), while icon_2 is kept on a surface of its own. That makes three
// parts, two surfaces and two mipmap flags.
TEST(FlatReader, AtlasPartsShareTheirAtlasSurfaceAndTheFirstOfANameStays) {
  CFlatWriter w(0x33);
  w.Header(HeaderOf(15));
  // Atlas part names are always masked; layers showing them help find the
  // mask.
  w.TimeLine({{GraphicLayer("a", "btn_on", 0, 1), GraphicLayer("b", "icon_2", 0, 1)}, {}});
  w.Atlases({
      SAtlas{Picture(16, 8), {{"btn_on", 0, 0, 8, 8}, {"btn_off", 8, 0, 8, 8}}, {}},
      SAtlas{{}, {{"dropped_1", 0, 0, 2, 2}}, {}},  // image size 0: parts are not kept
      SAtlas{Picture(4, 4, 3), {{"btn_on", 1, 1, 2, 2}, {"icon_2", 0, 0, 4, 4}}, {}},
  });
  SDecoder d;
  std::shared_ptr<CFlatData> data = d.Read(w.Build());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->AtlasParts.size(), 3u);
  EXPECT_FALSE(data->HasImage("dropped_1"));
  common::CRect rect;
  ASSERT_TRUE(data->GetAtlasRect("btn_on", rect));
  EXPECT_EQ(rect, common::CRect(0, 0, 8, 8));
  ICGSurface* first = data->GetImage("btn_on").Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 16);
  EXPECT_EQ(data->GetImage("btn_off").Get(), first);
  EXPECT_NE(data->GetImage("icon_2").Get(), first);
  EXPECT_TRUE(data->IsMipmapped(first));
  EXPECT_TRUE(data->IsMipmapped(data->GetImage("icon_2").Get()));
  EXPECT_EQ(data->MipmapFlags.size(), 2u);
}

// ---------------------------------------------------------------------------
// The mask byte

TEST(FlatReader, TheMaskIsRecoveredFromEachFile) {
  // SJIS turns the text into Shift JIS bytes, so these names carry two-byte characters and a
  // backslash.
  const std::string face = SJIS("キャラ\\顔_02");
  const std::string button = SJIS("ボタン\\通常");
  // Masks at both ends of the byte range and in between, each read with and without a stop motion
  // record.
  for (int mask : {0x00, 0x5A, 0xFF, 0x81, 0x20}) {
    for (bool withRecord : {true, false}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << (withRecord ? " with a stop motion" : " names only"));
      CFlatWriter w(static_cast<uint8_t>(mask));
      w.Header(HeaderOf(15));
      std::vector<SEntry> entries = {w.Image("bg_01", Picture(4, 4)), w.Image(face, Picture(4, 4, 2)),
                                     w.Sound("se_03", {1, 2, 3})};
      if (withRecord)
        entries.push_back(w.StopMotion("walk_04", {"bg_01", 3, 2}));
      w.Library(entries);
      w.Atlases({SAtlas{Picture(8, 8), {{button, 0, 0, 8, 8}, {"btn_on", 0, 0, 4, 4}}, {}}});
      SDecoder d;
      std::shared_ptr<CFlatData> data = d.Read(w.Build());
      ASSERT_TRUE(data);
      EXPECT_TRUE(data->HasImage("bg_01"));
      EXPECT_TRUE(data->HasImage(face));
      EXPECT_TRUE(data->HasImage(button));
      EXPECT_TRUE(data->HasImage("btn_on"));
      EXPECT_TRUE(data->GetSound("se_03"));
      if (withRecord) {
        ASSERT_TRUE(data->GetStopMotion("walk_04"));
        EXPECT_EQ(data->GetStopMotion("walk_04")->ImageName, "bg_01");
      }
    }
  }
}

// A file whose names cannot all read under any mask is refused as a whole.
TEST(FlatReader, AFileWithoutAMaskUnderWhichItsNamesReadFails) {
  // No mask makes all of these printable.
  CFlatWriter impossible(0x00);
  impossible.Header(HeaderOf(15));
  impossible.Library({impossible.Sound(std::string(1, '\x00'), {1}), impossible.Sound("\x80", {1}),
                      impossible.Sound("\x40", {1}), impossible.Sound("\xC0", {1})});
  SDecoder d;
  EXPECT_FALSE(d.Read(impossible.Build()));

  // A layer showing the part tells apart two masks under which the name
  // reads alike ("aB" and "Ab").
  CFlatWriter shown(0x5A);
  shown.Header(HeaderOf(15));
  // A single atlas part on its own leaves two masks open. The layer showing it below settles which
  // of the two applies.
  shown.Atlases({SAtlas{Picture(4, 4), {{"aB", 0, 0, 4, 4}}, {}}});
  shown.TimeLine({{GraphicLayer("g", "aB", 0, 1)}, {}});
  std::shared_ptr<CFlatData> data = d.Read(shown.Build());
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->HasImage("aB"));
}

// Name sets whose mask used to be refused or left open: lead bytes of the
// code page's extensions and user-defined area under which the right byte
// was refused, and letters that read as letters under several bytes,
// settled by the byte a record of the file, or of an earlier file, gave.
TEST(FlatReader, TheMaskOfNameSetsThatUsedToFail) {
  // Each case is read under six masks. A layer showing the first name, a stop motion in the same
  // file, or one in a file read earlier is the extra fact that settles the mask.
  struct SCase {
    const char* what;
    std::vector<std::string> names;  // atlas parts, all masked
    bool shown;                      // a layer shows the first name
    bool withRecord;                 // a stop motion of "walk" in the library
    bool afterRecord;                // an earlier file with a record was read
  };
  const SCase cases[] = {
      {"IBM extension lead bytes", {"ui\\\xFA\x40_01.png", "bg_\xFB\x41.bmp"}, true, false, false},
      {"NEC selected IBM extension", {"\xED\x40\xEE\xEC_face.png"}, true, false, false},
      {"user-defined area", {"icon\xF0\x40.png", "\xF9\xFC_02.bmp"}, true, false, false},
      {"extension bytes with a record", {"\xFC\x4B.png"}, false, true, false},
      {"letters with a record", {"ab", "cd"}, false, true, false},
      {"letters after a file with a record", {"fire", "smoke", "spark"}, false, false, true},
  };
  for (const SCase& c : cases)
    for (int mask : {0x00, 0x20, 0x5A, 0x7A, 0xA5, 0xFF}) {
      SCOPED_TRACE(testing::Message() << c.what << ", mask " << mask);
      // A mask recorded by an earlier read carries over to later ones, so it is cleared first;
      // otherwise one case or mask would settle the next.
      ps::ForgetRecordedFlatMask();
      SDecoder d;
      // The earlier file is read with the same decoder and mask, and only its record is there to
      // give the mask to the file after it.
      if (c.afterRecord) {
        CFlatWriter earlier(static_cast<uint8_t>(mask));
        earlier.Header(HeaderOf(15));
        earlier.Library({earlier.Image("frames", Picture(4, 4)), earlier.StopMotion("walk", {"frames", 3, 2})});
        ASSERT_TRUE(d.Read(earlier.Build()));
      }
      CFlatWriter w(static_cast<uint8_t>(mask));
      w.Header(HeaderOf(15));
      if (c.withRecord)
        w.Library({w.Image("walkframes", Picture(4, 4)), w.StopMotion("walk", {"walkframes", 3, 2})});
      std::vector<SAtlasPart> parts;
      for (const std::string& name : c.names)
        parts.push_back({name, 0, 0, 4, 4});
      w.Atlases({SAtlas{Picture(4, 4), parts, {}}});
      if (c.shown)
        w.TimeLine({{GraphicLayer("g", c.names.front(), 0, 1)}, {}});
      std::shared_ptr<CFlatData> data = d.Read(w.Build());
      ASSERT_TRUE(data);
      for (const std::string& name : c.names)
        EXPECT_TRUE(data->HasImage(name)) << name;
      if (c.withRecord) {
        ASSERT_TRUE(data->GetStopMotion("walk"));
        EXPECT_EQ(data->GetStopMotion("walk")->ImageName, "walkframes");
      }
    }
  // Cleared again so that no test run later sees a mask recorded here.
  ps::ForgetRecordedFlatMask();
}

// ---------------------------------------------------------------------------
// Faults

TEST(FlatReader, FaultsFailTheLoad) {
  struct SCase {
    const char* what;
    std::function<Bytes()> build;
  };
  // Version 15 unless a case asks for another; layerFile wraps one layer in a root timeline of
  // such a file.
  auto withHeader = [](int32_t version = 15) {
    CFlatWriter w;
    w.Header(HeaderOf(version));
    return w;
  };
  auto layerFile = [&](SLayer layer) {
    CFlatWriter w = withHeader();
    w.TimeLine({{layer}, {}});
    return w.Build();
  };
  const SCase cases[] = {
      {"names alike in lookup form, a/b first",
       [&] {
         // "a/b" and "a\\b" clash in the name lookup, and the load fails whichever of the two
         // comes first.
         CFlatWriter w = withHeader(11);
         w.Library({w.Image("a/b", Picture(4, 4)), w.Sound("a\\b", {1})});
         return w.Build();
       }},
      {"names alike in lookup form, a\\b first",
       [&] {
         CFlatWriter w = withHeader(11);
         w.Library({w.Sound("a\\b", {1}), w.Image("a/b", Picture(4, 4))});
         return w.Build();
       }},
      {"a library name already taken by an atlas part",
       [&] {
         // An atlas part and a library entry under the same name fail the load.
         CFlatWriter w = withHeader(11);
         w.Atlases({SAtlas{Picture(4, 4), {{"part_1", 0, 0, 4, 4}}, {}}});
         w.Library({w.Sound("part_1", {1})});
         // The layer tells the mask apart from one that reads "sbqw\2".
         w.TimeLine({{GraphicLayer("g", "part_1", 0, 1)}, {}});
         return w.Build();
       }},
      {"a sound frame twice",
       [&] {
         SLayer layer;
         layer.type = ps::kFlatLayerSound;
         // Two sound keys on frame 3; the script case below does the same with two labels on frame
         // 1.
         layer.soundFrames = {3, 3};
         return layerFile(layer);
       }},
      {"a script frame twice", [&] { return layerFile(ScriptLayer({Label(1, "a"), Label(1, "b")})); }},
      {"a script key without its end tag", [&] { return layerFile(ScriptLayer({{1, {{1, 5, ""}}, false}})); }},
      {"a last frame beyond int32",
       [&] {
         SLayer layer;
         // The last frame is start + count - 1 = INT32_MAX + 1, which does not fit in int32.
         layer.startFrame = std::numeric_limits<int32_t>::max();
         layer.frameCount = 2;
         return layerFile(layer);
       }},
      {"a negative frame count",
       [&] {
         SLayer layer;
         layer.frameCount = -1;
         return layerFile(layer);
       }},
      {"more graphic frames than bytes",
       [&] {
         SLayer layer = GraphicLayer("g", "img", 0, 1);
         // Frame, layer, key and entry counts larger than the bytes left are refused before
         // anything is built for them.
         layer.frameCount = 0x7FFFFFFF - 1;
         return layerFile(layer);
       }},
      {"more layers than bytes",
       [&] {
         CFlatWriter w = withHeader();
         w.TimeLine({{GraphicLayer("g", "img", 0, 1)}, 100000});
         return w.Build();
       }},
      {"more keys in a list than bytes",
       [&] {
         SLayer layer = GraphicLayer("g", "img", 0, 1);
         layer.claimedListCount = 0x7FFFFFFF;
         return layerFile(layer);
       }},
      {"more script keys than bytes",
       [&] {
         SLayer layer = ScriptLayer({Label(1, "a")});
         layer.claimedKeyCount = 0x10000000;
         return layerFile(layer);
       }},
      {"a stop motion of 0 frames per image",
       [&] {
         CFlatWriter w = withHeader(11);
         w.Library({w.StopMotion("walk", {"img", 0, 0})});
         return w.Build();
       }},
      {"an image entry that does not decode",
       [&] {
         CFlatWriter w = withHeader(11);
         w.Library({w.Image("img", {'n', 'o', 'p', 'e', 0, 0, 0, 0})});
         return w.Build();
       }},
      {"an entry of size 0",
       [&] {
         CFlatWriter w = withHeader(11);
         SEntry entry = w.Sound("se", {1, 2, 3, 4});
         entry.claimedSize = 0;
         w.Library({entry});
         return w.Build();
       }},
      {"an entry larger than the file",
       [&] {
         CFlatWriter w = withHeader(11);
         SEntry entry = w.Sound("se", {1, 2, 3, 4});
         entry.claimedSize = 4000;
         w.Library({entry});
         return w.Build();
       }},
      {"a raw name longer than the file",
       [&] {
         CFlatWriter w = withHeader(11);
         // A library count of 1 followed by a name length of 0x7FFFFFF0, far past the 32 bytes
         // that follow it.
         Bytes payload = {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F};
         payload.resize(payload.size() + 32, 0);
         w.Chunk(ps::kFlatTagLibrary, payload);
         return w.Build();
       }},
      {"more entries than bytes",
       [&] {
         CFlatWriter w = withHeader(11);
         w.Library({w.Sound("se", {1})}, 1000);
         return w.Build();
       }},
      {"an atlas image size with the top bit",
       [&] {
         CFlatWriter w = withHeader();
         // The third field sets the written image size; its top bit is a fault here, whereas the
         // same bit on a count reads as zero.
         w.Atlases({SAtlas{Picture(4, 4), {}, 0x80000004u}});
         return w.Build();
       }},
      {"an atlas image that does not decode",
       [&] {
         CFlatWriter w = withHeader();
         w.Atlases({SAtlas{Bytes(16, 0x11), {{"x_1", 0, 0, 1, 1}}, {}}});
         return w.Build();
       }},
      {"a compressed timeline payload under 4 bytes",
       [&] {
         CFlatWriter w = withHeader();
         // The first four bytes of a timeline payload hold the unpacked size, so a 3-byte payload
         // cannot even hold that field.
         w.Chunk(ps::kFlatTagTimeLine, {1, 2, 3});
         return w.Build();
       }},
      {"an unpacked size beyond what the stream can make",
       [&] {
         CFlatWriter w = withHeader();
         Bytes payload = w.TimeLinePayload({{GraphicLayer("g", "img", 0, 2)}, {}});
         // The largest unpacked size accepted is (packed size) * kFlatMaxInflateRatio +
         // kFlatInflateSlack, where the packed size excludes the 4-byte size field; one more than
         // that is refused.
         SetU32(payload, 0, uint32_t((payload.size() - 4) * ps::kFlatMaxInflateRatio + ps::kFlatInflateSlack + 1));
         w.Chunk(ps::kFlatTagTimeLine, payload);
         return w.Build();
       }},
      {"a timeline stream that does not inflate",
       [&] {
         CFlatWriter w = withHeader();
         Bytes payload = w.TimeLinePayload({{GraphicLayer("g", "img", 0, 2)}, {}});
         // Starting at byte 6 leaves the size field and the next two bytes as written, so only the
         // stream after them is garbled.
         for (size_t i = 6; i < payload.size(); ++i)
           payload[i] ^= 0x55;
         w.Chunk(ps::kFlatTagTimeLine, payload);
         return w.Build();
       }},
      {"a library timeline with a fault",
       [&] {
         CFlatWriter w = withHeader(3);
         // A fault in a library timeline fails the whole load, here at version 3.
         w.Library({w.TimeLineEntry("nested", {{ScriptLayer({Label(1, "a"), Label(1, "b")})}, {}})});
         return w.Build();
       }},
      {"a header that passes the end",
       [&] {
         CFlatWriter w;
         // The third argument claims 64 bytes while only 32 follow.
         w.Chunk(ps::kFlatTagHeader, Bytes(32, 0), 64);
         return w.Build();
       }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SDecoder d;
    EXPECT_FALSE(d.Read(c.build()));
  }
}

// Loading with no image decoder fails once a library or atlas chunk is present, even an empty one.
TEST(FlatReader, LibraryAndAtlasChunksNeedADecoder) {
  for (bool atlas : {false, true}) {
    CFlatWriter w;
    w.Header(HeaderOf(15));
    if (atlas)
      w.Atlases({});
    else
      w.Library({});
    CFlatData data;
    EXPECT_FALSE(data.Load(w.Build().data(), int64_t(w.Build().size()), nullptr));
  }
  CFlatData data;
  const uint8_t byte = 0;
  // A null pointer or a size of 0 fails before anything is read.
  EXPECT_FALSE(data.Load(nullptr, 10, nullptr));
  EXPECT_FALSE(data.Load(&byte, 0, nullptr));
}

// What a file becomes in memory is bounded, whatever its counts claim.
TEST(FlatReader, ReadingStopsWhereTheMemoryBudgetEnds) {
  SLayer sound;
  sound.type = ps::kFlatLayerSound;
  for (int32_t frame = 0; frame < 200; ++frame)
    sound.soundFrames.push_back(frame);
  SLayer script = ScriptLayer({});
  for (int32_t frame = 0; frame < 50; ++frame)
    script.scriptKeys.push_back(Label(frame, "label"));
  CFlatWriter w;
  w.Header(HeaderOf(15));
  // The body is read directly by ReadBody, with no chunk framing around it. Its 300 graphic
  // frames, 200 sound keys and 50 script keys need more than 60000 bytes of budget, yet fit in 1
  // MiB.
  const Bytes body = w.TimeLineBody({{GraphicLayer("g", "img", 0, 300), sound, script}, {}});
  for (uint64_t limit : {uint64_t{100}, uint64_t{20000}, uint64_t{60000}, uint64_t{1} << 20}) {
    SCOPED_TRACE(limit);
    fileimage::CFileImageAnalyser reader(body.data(), body.size());
    ps::CFlatReadBudget budget(limit);
    ps::CFlatTimeLineData timeLine;
    // Only the 1 MiB budget lets the read succeed; every smaller limit must make it fail.
    EXPECT_EQ(timeLine.ReadBody(reader, 15, budget), limit == uint64_t{1} << 20);
  }
}

// A file cut anywhere reads only when the cut falls between chunks.
TEST(FlatReader, FilesCutAtEveryOffsetFailCleanly) {
  // mark records the file size after each step, so a cut of exactly that length ends on a chunk
  // boundary. That includes the boundary after MaskedNames, which by then equals the whole file.
  CFlatWriter w(0x6C);
  std::vector<size_t> boundaries;
  auto mark = [&] { boundaries.push_back(w.Build().size()); };
  SHeader header = HeaderOf(15);
  w.Header(header);
  mark();
  SLayer sound;
  sound.type = ps::kFlatLayerSound;
  sound.soundFrames = {0, 2};
  w.TimeLine({{GraphicLayer("g", "bg_01", 0, 3), sound, ScriptLayer({Label(2, "loop")})}, {}});
  mark();
  SEmitter emitter;
  emitter.imageName = "bg_01";
  emitter.targetImageName = "end";
  w.Library({w.Image("bg_01", Picture(3, 2)), w.Sound("se_01", {9, 8, 7}),
             w.TimeLineEntry("nested_01", {{GraphicLayer("n", "bg_01", 0, 2)}, {}}),
             w.StopMotion("walk_01", {"bg_01", 2, 1}), w.Emitter("spark_01", emitter)});
  mark();
  w.Atlases({SAtlas{Picture(4, 4), {{"btn_01", 0, 0, 2, 2}}, {}}});
  mark();
  w.MaskedNames();
  mark();
  const Bytes file = w.Build();
  SDecoder d;
  ASSERT_TRUE(d.Read(file));
  // Every length shorter than the file must load exactly when it ends on a recorded boundary,
  // using the same decoder each time.
  for (size_t length = 1; length < file.size(); ++length) {
    const bool boundary = std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end();
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(bool(d.Read(cut)), boundary) << "cut at " << length;
  }
}

}  // namespace
