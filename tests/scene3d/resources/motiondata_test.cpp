/*
 * Builds MOT byte streams with motwriter, loads them into CMotionData, and checks the loaded
 * tracks and keys, header and count validation, and failure on every truncated prefix. It also
 * checks pose sampling and matrix cross-fades, extra colour and texture keys read from an EX text
 * tree, and motions shared through resource-manager slots and motion lists. Track, TwoTracks and
 * LoadMotionFile feed almost every test, and LoadMotionFile turns a failed Load into a null
 * pointer so cases can compare IsNotNull with the expected outcome. Tests that check reported
 * errors create a CNoticeCapture and call SetMainThread before loading.
 */
#include "scene3d/resources/motiondata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/sjis.h"
#include "exdata/exfile.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/math/rendermath.h"
#include "tests/scene3d/resources/datafolder.h"
#include "tests/support/motwriter.h"
#include "tests/support/notices.h"

namespace {

using motwriter::SKey;
using motwriter::SMotFile;
using motwriter::STrack;
using sealengine::CMotionData;
using sealengine::SMotionKey;

// A track whose key k sits at (k, 10 k, 0) (file units) turned k times 10
// degrees about z.
STrack Track(const std::string& name, int32_t id, int32_t parentId, int frames, float offset = 0.0f) {
  // Keys start empty; the parent is given as a track ID, which the loader resolves to an index.
  STrack track{name, id, parentId, {}};
  for (int k = 0; k < frames; ++k) {
    // Half of the k times 10 degree turn in radians (0.017453292 per degree), because a quaternion
    // about z holds cos and sin of the half angle; for k = 3 it is 15 degrees.
    const float half = static_cast<float>(k) * 5.0f * 0.017453292f;
    SKey key;
    // The offset moves x only: the arm track uses 100, so its key 3 sits at x = 103.
    key.x = static_cast<float>(k) + offset;
    key.y = 10.0f * static_cast<float>(k);
    key.qw = std::cos(half);
    key.qz = std::sin(half);
    // Filled with a non-zero value; no test expects it to appear in a loaded key.
    key.unread[0] = 1234.0f;
    track.keys.push_back(key);
  }
  return track;
}

// The default key joins a folder and the motion name with "/", and its "walk" part matches the "*
// walk" entries in the definition trees below.
common::CInterfacePtr<CMotionData> LoadMotionFile(const SMotFile& file, IEXTreeReader* tree = nullptr,
                                        const std::string& key = "chara\\hero/walk") {
  // AdoptRef lets the pointer take over the reference held by the new object.
  common::CInterfacePtr<CMotionData> motion(new CMotionData(key, nullptr), common::AdoptRef);
  const motwriter::Bytes bytes = motwriter::Write(file);
  // The bytes live only for this call, so Load has to finish with them before returning; a failed
  // load yields an empty pointer.
  return motion->Load(bytes.data(), bytes.size(), tree) ? motion : common::CInterfacePtr<CMotionData>();
}

SMotFile TwoTracks(int frames = 10) {
  SMotFile file;
  // The root's parent ID -1 matches no track; the arm's parent ID 1 resolves to index 0.
  file.tracks = {Track("root", 1, -1, frames), Track("arm", 2, 1, frames, 100.0f)};
  return file;
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

TEST(MotFile, KeysAreScaledAndTurnedToXYZW) {
  const auto motion = LoadMotionFile(TwoTracks());
  ASSERT_TRUE(motion);
  EXPECT_EQ(motion->GetFrameCount(), 10);
  ASSERT_EQ(motion->GetTracks().size(), 2u);
  const sealengine::SMotionTrack& arm = motion->GetTracks()[1];
  EXPECT_EQ(arm.boneName, "arm");
  EXPECT_EQ(arm.parentIndex, 0);
  ASSERT_EQ(arm.keys.size(), 10u);
  // Key 3 of the arm: x = 3 + 100 file units and y = 10 * 3, each multiplied by the 0.0254 scale
  // the loader applies.
  EXPECT_FLOAT_EQ(arm.keys[3].position.x, 103.0f * 0.0254f);
  EXPECT_FLOAT_EQ(arm.keys[3].position.y, 30.0f * 0.0254f);
  EXPECT_FLOAT_EQ(arm.keys[3].rotation.w, std::cos(15.0f * 0.017453292f));
  EXPECT_FLOAT_EQ(arm.keys[3].rotation.z, std::sin(15.0f * 0.017453292f));
  // The half angle of 15 degrees lands in w and z, and x stays zero, which shows the order the
  // loader stores the quaternion in.
  EXPECT_EQ(arm.keys[3].rotation.x, 0.0f);
}

TEST(MotFile, HeaderCountAndLinkRules) {
  struct SCase {
    const char* name;
    std::function<void(SMotFile&)> change;
    bool ok;
  };
  // Each case changes one field of a valid two-track file; only the last, a file with frames but
  // no tracks, is expected to load.
  const SCase cases[] = {
      {"version 1", [](SMotFile& f) { f.version = 1; }, false},
      {"other tag", [](SMotFile& f) { f.tag = "MOV"; }, false},
      {"negative frame count", [](SMotFile& f) { f.frameCount = -1; }, false},
      {"negative track count", [](SMotFile& f) { f.trackCount = -1; }, false},
      {"frames past the data", [](SMotFile& f) { f.frameCount = 0x7FFFFFFF; }, false},
      {"tracks past the data", [](SMotFile& f) { f.trackCount = 0x7FFFFFFF; }, false},
      {"two frames and no tracks",
       [](SMotFile& f) {
         f.tracks.clear();
         f.frameCount = 2;
       },
       true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SMotFile file = TwoTracks();
    c.change(file);
    EXPECT_EQ(LoadMotionFile(file).IsNotNull(), c.ok);
  }
  // A file with no tracks still keeps its frame count.
  const auto empty = [] {
    SMotFile file;
    file.frameCount = 2;
    return LoadMotionFile(file);
  }();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetFrameCount(), 2);
  EXPECT_TRUE(empty->GetTracks().empty());

  SMotFile links;
  // "c" reuses ID 7 from "b", so "d", whose parent is 7, tests which of the two duplicate IDs
  // wins.
  links.tracks = {Track("a", 5, 99, 1), Track("b", 7, 5, 1), Track("c", 7, -1, 1), Track("d", 8, 7, 1)};
  const auto linked = LoadMotionFile(links);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->GetTracks()[0].parentIndex, -1);  // no track has ID 99
  EXPECT_EQ(linked->GetTracks()[1].parentIndex, 0);
  EXPECT_EQ(linked->GetTracks()[3].parentIndex, 1);  // the first track of ID 7
  // Lookup is by bone name, case-sensitive, and a null motion gives -1.
  EXPECT_EQ(sealengine::FindMotionTrack(linked.Get(), "c"), 2);
  EXPECT_EQ(sealengine::FindMotionTrack(linked.Get(), "C"), -1);
  EXPECT_EQ(sealengine::FindMotionTrack(nullptr, "a"), -1);
}

TEST(MotFile, EveryTruncationFailsCleanly) {
  const motwriter::Bytes bytes = motwriter::Write(TwoTracks(3));
  // Every prefix from zero bytes up to one byte short must fail and leave no tracks and a frame
  // count of 0, so a failed load leaves no partial data behind.
  for (size_t size = 0; size < bytes.size(); ++size) {
    CMotionData motion("m", nullptr);
    EXPECT_FALSE(motion.Load(bytes.data(), size, nullptr)) << size;
    EXPECT_TRUE(motion.GetTracks().empty());
    EXPECT_EQ(motion.GetFrameCount(), 0);
  }
}

TEST(MotFile, CountsWhoseSizeWrapsAreRefusedBeforeAnyAllocation) {
  const motwriter::Bytes bytes = motwriter::WriteWrappingCounts();
  // The stream length is fixed, so a change in the writer's layout shows up here before Load is
  // judged.
  ASSERT_EQ(bytes.size(), 103u);
  CMotionData motion("m", nullptr);
  EXPECT_FALSE(motion.Load(bytes.data(), bytes.size(), nullptr));
  EXPECT_TRUE(motion.GetTracks().empty());
}

// ---------------------------------------------------------------------------
// Sampling and cross-fades
// ---------------------------------------------------------------------------

void ExpectKeyNear(const SMotionKey& actual, const SMotionKey& expected) {
  // Only the fields Track and KeyAt set are compared, with a 1e-5 tolerance for float rounding.
  EXPECT_NEAR(actual.position.x, expected.position.x, 1e-5);
  EXPECT_NEAR(actual.position.y, expected.position.y, 1e-5);
  EXPECT_NEAR(actual.rotation.z, expected.rotation.z, 1e-5);
  EXPECT_NEAR(actual.rotation.w, expected.rotation.w, 1e-5);
}

// Gives the root track's loaded key at any k, including k between keys, in the loaded form:
// position scaled by 0.0254 and rotation in x, y, z, w order.
SMotionKey KeyAt(float k) {
  const float half = k * 5.0f * 0.017453292f;
  SMotionKey key;
  key.position = {k * 0.0254f, 10.0f * k * 0.0254f, 0.0f};
  key.rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
  return key;
}

TEST(MotionPose, SamplesClampAndInterpolate) {
  const auto motion = LoadMotionFile(TwoTracks());
  struct SCase {
    float frame;
    float key;
  };
  // Frames before 0 clamp to key 0, frames past the end clamp to key 9 (the last of 10), and NaN
  // gives key 0.
  const SCase cases[] = {{-3.0f, 0.0f}, {0.0f, 0.0f}, {4.0f, 4.0f}, {99.0f, 9.0f}, {NAN, 0.0f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.frame);
    const std::vector<SMotionKey> pose = sealengine::SampleMotionPose(motion.Get(), c.frame);
    ASSERT_EQ(pose.size(), 2u);
    ExpectKeyNear(pose[0], KeyAt(c.key));
  }
  // Between keys 1 and 2 at t = 0.5: positions halfway; rotations this close
  // are blended component by component.
  const std::vector<SMotionKey> between = sealengine::SampleMotionPose(motion.Get(), 1.5f);
  SMotionKey half = KeyAt(1.5f);
  // The expected rotation is the plain average of the two keys and is not renormalised, so the
  // blend is not a spherical one.
  half.rotation.z = (KeyAt(1.0f).rotation.z + KeyAt(2.0f).rotation.z) / 2;
  half.rotation.w = (KeyAt(1.0f).rotation.w + KeyAt(2.0f).rotation.w) / 2;
  ExpectKeyNear(between[0], half);
  // Without keys a track gives the default key at any frame.
  SMotFile none;
  // A track with zero keys.
  none.tracks = {Track("bare", 1, -1, 0)};
  const auto bare = LoadMotionFile(none);
  for (float frame : {-1.0f, 3.0f}) {
    const std::vector<SMotionKey> pose = sealengine::SampleMotionPose(bare.Get(), frame);
    ASSERT_EQ(pose.size(), 1u);
    // The default key has the identity rotation (w = 1) and a zero position.
    EXPECT_EQ(pose[0].rotation.w, 1.0f);
    EXPECT_EQ(pose[0].position.x, 0.0f);
  }
  // A null motion gives an empty pose, not one of default keys.
  EXPECT_TRUE(sealengine::SampleMotionPose(nullptr, 1.0f).empty());
}

// Turns a key into one rotation-and-translation matrix so expected poses can be built the way the
// blend builds them.
math3d::SMatrix Matrix(const SMotionKey& key) {
  return sealengine::MakeRotationTranslationMatrix(key.rotation, key.position);
}

void ExpectMotionMatrixNear(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  // Compares all 16 elements, with a 1e-4 tolerance to absorb products of rounded floats.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4) << r << c;
}

TEST(MotionBlend, CrossFadesAndChainsParents) {
  const auto a = LoadMotionFile(TwoTracks());
  SMotFile other = TwoTracks();
  // Motion B matches A except that every key has z = 50, so any z in the result shows how much of
  // B was blended in.
  for (STrack& track : other.tracks)
    for (SKey& key : track.keys)
      key.z = 50.0f;
  const auto b = LoadMotionFile(other);
  // Starts with 7 matrices; the blend resizes the output to A's two tracks.
  std::vector<math3d::SMatrix> out(7);
  // Blend 0 takes motion A at frame 2, and B's frame 3 has no effect.
  sealengine::BlendMotionPoseMatrices(a.Get(), 2.0f, 3.0f, b.Get(), 0.0f, out);
  ASSERT_EQ(out.size(), 2u);
  SMotionKey arm = KeyAt(2.0f);
  arm.position.x += 100.0f * 0.0254f;
  math3d::SMatrix chained;
  // The arm's world matrix is its own key multiplied by its parent's, child first, which puts the
  // root's translation after the arm's.
  math3d::MultiplyMatrix(chained, Matrix(arm), Matrix(KeyAt(2.0f)));
  ExpectMotionMatrixNear(out[0], Matrix(KeyAt(2.0f)));
  ExpectMotionMatrixNear(out[1], chained);

  // Blend 1 is motion B at its own frame.
  sealengine::BlendMotionPoseMatrices(a.Get(), 2.0f, 3.0f, b.Get(), 1.0f, out);
  SMotionKey root = KeyAt(3.0f);
  // Blend 1 uses B at frame 3, so z = 50 scaled by 0.0254 appears in the root's matrix.
  root.position.z = 50.0f * 0.0254f;
  ExpectMotionMatrixNear(out[0], Matrix(root));

  // At frame -0.5 keys 0 and 1 are taken with t = -0.5: positions extrapolate.
  sealengine::BlendMotionPoseMatrices(a.Get(), -0.5f, -0.5f, a.Get(), 0.0f, out);
  // y at key 0 is 0 and at key 1 is 10 file units; t = -0.5 gives -5, scaled by 0.0254 and read
  // from the translation row m[3].
  EXPECT_NEAR(out[0].m[3][1], -5.0f * 0.0254f, 1e-5);
}

TEST(MotionBlend, ParentLoopsEndAndShortMotionsLendTheirKeys) {
  SMotFile loop;
  // "a" and "b" name each other as parents, and "self" names its own ID, so each parent chain ends
  // in a loop.
  loop.tracks = {Track("a", 1, 2, 2), Track("b", 2, 1, 2), Track("self", 3, 3, 2)};
  const auto looped = LoadMotionFile(loop);
  ASSERT_EQ(looped->GetTracks()[0].parentIndex, 1);
  ASSERT_EQ(looped->GetTracks()[1].parentIndex, 0);
  std::vector<math3d::SMatrix> out;
  // The blend still returns one matrix per track, so walking a parent cycle has to end.
  sealengine::BlendMotionPoseMatrices(looped.Get(), 1.0f, 1.0f, looped.Get(), 0.5f, out);
  EXPECT_EQ(out.size(), 3u);

  // A long chain adds up its translations, each track finished once.
  SMotFile chain;
  for (int t = 0; t < 5000; ++t)
    chain.tracks.push_back({"b" + std::to_string(t), t, t - 1, {SKey{1.0f, 0, 0, 1, 0, 0, 0, {}}}});
  const auto long_chain = LoadMotionFile(chain);
  sealengine::BlendMotionPoseMatrices(long_chain.Get(), 0.0f, 0.0f, long_chain.Get(), 0.0f, out);
  ASSERT_EQ(out.size(), 5000u);
  // Track t ends at (t + 1) * 0.0254 along x; the last track's tolerance is looser because
  // rounding builds up over 5000 products.
  EXPECT_NEAR(out.back().m[3][0], 5000 * 0.0254f, 1e-2);
  EXPECT_NEAR(out[9].m[3][0], 10 * 0.0254f, 1e-5);

  // B has one track fewer than A: A's own key stands in for it.
  SMotFile shorter = TwoTracks();
  // B keeps only the root track, and its keys get z = 80.
  shorter.tracks.pop_back();
  for (SKey& key : shorter.tracks[0].keys)
    key.z = 80.0f;
  const auto a = LoadMotionFile(TwoTracks());
  const auto b = LoadMotionFile(shorter);
  // Blend 1 takes the root from B; the arm, which B lacks, uses A's key at frame 1 and is still
  // chained under B's root.
  sealengine::BlendMotionPoseMatrices(a.Get(), 1.0f, 1.0f, b.Get(), 1.0f, out);
  ASSERT_EQ(out.size(), 2u);
  SMotionKey root = KeyAt(1.0f);
  root.position.z = 80.0f * 0.0254f;
  SMotionKey arm = KeyAt(1.0f);
  arm.position.x += 100.0f * 0.0254f;
  math3d::SMatrix chained;
  math3d::MultiplyMatrix(chained, Matrix(arm), Matrix(root));
  ExpectMotionMatrixNear(out[1], chained);
}

// ---------------------------------------------------------------------------
// Extra data
// ---------------------------------------------------------------------------

common::CInterfacePtr<IEXReader> MotionDefinition(const std::string& utf8) {
  // The definition is written in UTF-8 here and converted to Shift JIS, and the text reader is
  // built over those SJIS bytes.
  std::string text;
  common::UTF8ToSJIS(text, utf8);
  return exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(MotionExtraData, FramesBecomeSortedKeyLists) {
  // Frames are quoted strings under the motion name, given out of order. "12a" still yields frame
  // 12, and the second motion, "run", belongs to another motion.
  const auto tree = MotionDefinition(
      "モーション追加データ * walk\n"
      "** \"30\"\n"
      "*** オブジェクトディフューズ乗算カラー = [0.5, 0.25]\n"
      "*** オブジェクトアルファ乗算カラー = 0.75\n"
      "*** メッシュアルファ乗算カラー\n"
      "**** body = 0.5\n"
      "*** メッシュテクスチャアニメーション\n"
      "**** face = 3\n"
      "** \"0\"\n"
      "*** オブジェクトディフューズ乗算カラー = [1, 1, 1]\n"
      "*** メッシュディフューズ乗算カラー\n"
      "**** body = [0.1, 0.2, 0.3]\n"
      "** \"12a\"\n"
      "*** オブジェクトアンビエント加算カラー = [0.5, 0.5, 0.5]\n"
      "* run\n"
      "** \"5\"\n"
      "*** オブジェクトアルファ乗算カラー = 0.1\n");
  ASSERT_TRUE(tree);
  const auto motion = LoadMotionFile(TwoTracks(), tree.Get());
  ASSERT_TRUE(motion);
  ASSERT_EQ(motion->objectDiffuse.size(), 2u);
  // Keys come out sorted by frame: the frame 0 key comes before the frame 30 key, even though the
  // file lists 30 first.
  EXPECT_EQ(motion->objectDiffuse[0].frame, 0);
  EXPECT_EQ(motion->objectDiffuse[1].frame, 30);
  EXPECT_EQ(motion->objectDiffuse[1].mode, 1);
  EXPECT_EQ(motion->objectDiffuse[1].g, 0.25f);
  // A two-element list leaves the missing colour elements at 0.
  EXPECT_EQ(motion->objectDiffuse[1].b, 0.0f);  // missing element
  EXPECT_EQ(motion->objectDiffuse[1].a, 0.0f);
  ASSERT_EQ(motion->objectAmbient.size(), 1u);
  EXPECT_EQ(motion->objectAmbient[0].frame, 12);
  ASSERT_EQ(motion->objectAlpha.size(), 1u);  // the run motion's key is not read
  EXPECT_EQ(motion->objectAlpha[0].value, 0.75f);
  ASSERT_EQ(motion->meshAlpha.count("body"), 1u);
  ASSERT_EQ(motion->meshAlpha.at("body").size(), 1u);
  EXPECT_EQ(motion->meshAlpha.at("body")[0].frame, 30);
  EXPECT_EQ(motion->meshAlpha.at("body")[0].mode, 1);
  EXPECT_EQ(motion->meshAlpha.at("body")[0].value, 0.5f);
  EXPECT_EQ(motion->meshDiffuse.at("body")[0].b, 0.3f);
  // Per-mesh keys are held in maps keyed by mesh name, each holding that mesh's own key list.
  EXPECT_EQ(motion->meshTextureFrames.at("face")[0].value, 3);
  EXPECT_EQ(motion->meshTextureFrames.at("face")[0].mode, 0);
  EXPECT_TRUE(motion->meshAmbient.empty());

  // Reloading replaces the keys from a new tree; tracks stay.
  const auto other = MotionDefinition("モーション追加データ * walk\n** \"1\"\n*** オブジェクトアルファ乗算カラー = 0.2\n");
  // Reloading clears every earlier key list, including the object diffuse keys the new tree lacks,
  // and keeps the tracks; a null tree returns false.
  EXPECT_TRUE(motion->ReloadExtraData(other.Get()));
  EXPECT_TRUE(motion->objectDiffuse.empty());
  ASSERT_EQ(motion->objectAlpha.size(), 1u);
  EXPECT_EQ(motion->objectAlpha[0].value, 0.2f);
  EXPECT_EQ(motion->GetTracks().size(), 2u);
  EXPECT_FALSE(motion->ReloadExtraData(nullptr));
}

TEST(MotionExtraData, AFrameNameThatIsNoNumberIsReportedAndTheMotionStillLoads) {
  const auto tree = MotionDefinition(
      "モーション追加データ * walk\n"
      "** \"3\"\n"
      "*** オブジェクトアルファ乗算カラー = 0.5\n"
      "** \"x\"\n"
      "*** オブジェクトアルファ乗算カラー = 0.6\n");
  testsupport::CNoticeCapture notices;
  sealengine::SetMainThread();
  // A name without "/" is the motion name itself.
  const auto motion = LoadMotionFile(TwoTracks(), tree.Get(), "walk");
  ASSERT_TRUE(motion);
  // The frame named "x" is reported once, and its key is dropped; the frame 3 key stays.
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"フレーム番号の解析に失敗しました"});
  ASSERT_EQ(motion->objectAlpha.size(), 1u);
  EXPECT_EQ(motion->objectAlpha[0].frame, 3);
}

// ---------------------------------------------------------------------------
// Slots through the resource manager, and motion lists
// ---------------------------------------------------------------------------

class MotionSlot : public scene3dtest::CDataFolder {};

TEST_F(MotionSlot, SlotsShareTheCachedMotion) {
  const motwriter::Bytes walk = motwriter::Write(TwoTracks());
  // The same bytes are stored under two folders so that identical data still yields two separate
  // motions.
  AddPacked("chara\\hero\\walk.mot", std::string(walk.begin(), walk.end()));
  AddPacked("chara\\heroine\\walk.mot", std::string(walk.begin(), walk.end()));
  // A file holding only the three tag bytes, too short to load.
  AddPacked("chara\\hero\\broken.mot", "MOT");
  sealengine::CResourceManager& manager = MakeManager(false);

  sealengine::CMotionSlot first, second, other;
  ASSERT_TRUE(first.Load("chara\\hero", "walk", manager));
  ASSERT_TRUE(second.Load("chara\\hero", "walk", manager));
  ASSERT_TRUE(other.Load("chara\\heroine", "walk", manager));
  // Two slots given the same folder and name share one cached motion; another folder gives another
  // motion.
  EXPECT_EQ(first.GetMotion(), second.GetMotion());
  EXPECT_NE(first.GetMotion(), other.GetMotion());
  // The cache key is the folder, then "/", then the motion name.
  EXPECT_EQ(first.GetMotion()->GetKey(), "chara\\hero/walk");
  EXPECT_EQ(first.GetName(), "walk");
  EXPECT_EQ(first.GetTrackCount(), 2);

  EXPECT_FALSE(first.Load("chara\\hero", "missing", manager));
  // A failed load clears the slot's motion and name rather than keeping the earlier one.
  EXPECT_EQ(first.GetMotion(), nullptr);
  EXPECT_TRUE(first.GetName().empty());
  EXPECT_FALSE(first.Load("chara\\hero", "broken", manager));
  // An empty name loads and leaves a slot with no tracks.
  EXPECT_TRUE(first.Load("chara\\hero", "", manager));
  EXPECT_EQ(first.GetTrackCount(), 0);
}

TEST_F(MotionSlot, NewDefinitionTextReloadsACachedMotion) {
  const motwriter::Bytes walk = motwriter::Write(TwoTracks());
  AddPacked("chara\\hero\\walk.mot", std::string(walk.begin(), walk.end()));
  sealengine::CResourceManager& manager = MakeManager(true);
  sealengine::CMotionSlot slot;
  ASSERT_TRUE(slot.Load("chara\\hero", "walk", manager));
  EXPECT_TRUE(slot.GetMotion()->objectAlpha.empty());
  std::string text;
  common::UTF8ToSJIS(text, "モーション追加データ * walk\n** \"2\"\n*** オブジェクトアルファ乗算カラー = 0.4\n");
  // The new text is applied to the cached motion at once, and the slot sees the keys through the
  // shared pointer.
  EXPECT_TRUE(manager.ApplyMotionDataDefinitionText("chara\\hero", "walk", text));
  ASSERT_EQ(slot.GetMotion()->objectAlpha.size(), 1u);
  EXPECT_EQ(slot.GetMotion()->objectAlpha[0].value, 0.4f);
  // Not cached: the text waits for the next load.
  EXPECT_FALSE(manager.ApplyMotionDataDefinitionText("chara\\hero", "run", text));
}

TEST(MotionList, EntriesByNameAndByFile) {
  // Two entries share the first name, so the lookup by name must return the first of them.
  const std::vector<sealengine::SPolyDataMotionEntry> list = {
      {"歩く", "walk", 0, 30, 0, 30}, {"走る", "run", 0, 20, 5, 20}, {"走る", "dash", 0, 10, 0, 10}};
  EXPECT_EQ(sealengine::FindMotionEntryByName(list, "走る"), &list[1]);
  EXPECT_EQ(sealengine::FindMotionEntryByFile(list, "dash"), &list[2]);
  // Lookup by name does not fall back to file names, and an empty list gives null.
  EXPECT_EQ(sealengine::FindMotionEntryByName(list, "walk"), nullptr);
  EXPECT_EQ(sealengine::FindMotionEntryByFile({}, "walk"), nullptr);
}

}  // namespace
