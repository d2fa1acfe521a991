// "PartsEngine" LoadPartsData of records it refuses, beside a live scene
// holding a movie stopped at a time, a numeral, a parts with a user id, a
// 3D layer with its plug-in bound and engine ids in use: the whole record
// cut at every byte of its last items (the two message lists, the
// activities and the engine's ids), compressed and not, and the record
// saved for the sub scene.  Every false answer leaves each of them as it
// was and raises no script error (the record saved for the sub scene, which
// a record cut where the engine's ids begin reads as, is noted in the debug
// output).  A cut that leaves the packed words as they were (into the
// padding of an uncompressed record's last word) is the whole record, and
// loads the saved scene.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "interfaces/idrawd3dpluginmanager.h"
#include "parts/core/partsdata.h"
#include "tests/parts/scriptlib/mediaengine.h"
#include "tests/parts/sprites/layer3dtestsupport.h"
#include "tests/support/notices.h"
#include "tests/support/partsdatawriter.h"

namespace partstest {
namespace {

using namespace partsengine;

constexpr int32_t kRefusedMovie = 10;
constexpr int32_t kRefusedNumeral = 20;
constexpr int32_t kRefusedTagged = 30;
constexpr int32_t kRefusedLayer = 40;

// What the checks read of a scene.
struct SRefusedLoadScene {
  int32_t movieTime = 0;
  int32_t numeral = 0;
  int32_t userId = 0;
  bool layerExists = false;
  int32_t pluginId = -1;
  // The plug-in object drawn in the layer's place.
  const IDrawD3DPlugin* drawn = nullptr;
  // A third engine id: the first free one.
  int32_t nextEngineId = 0;
  // The whole scene as its uncompressed record.
  std::vector<int32_t> record;
};

class PartsDataRefusedLoadTest : public MediaEngineTest {
protected:
  void SetUp() override {
    MediaEngineTest::SetUp();
    m_moviePath = WriteMovie("movie.apg", {{'I', 0, 40, true}, {'P', 400, 70}, {'P', 800, 90}}, 1200);
    // The 3D scene binds a plug-in as the 3D engine does: taken from the
    // parts it was bound to, attached to the parts of the number when the
    // main scene holds it.
    m_manager.Attach(Engine().GetDrawPluginManager());
    m_scene.onBind = [this](int32_t id, int32_t number) {
      if (auto bound = m_bound.find(id); bound != m_bound.end())
        (void)m_manager->DetachPlugin(bound->second, &m_plugins[id]);
      m_bound[id] = number;
      (void)m_manager->AttachPlugin(number, &m_plugins[id]);
      return true;
    };
    m_scene.onUnbind = [this](int32_t id) {
      if (auto bound = m_bound.find(id); bound != m_bound.end())
        (void)m_manager->DetachPlugin(bound->second, &m_plugins[id]);
    };
  }
  void TearDown() override {
    // The engine's layers let their plug-ins go as it ends, unbinding
    // through nothing.
    m_scene.onBind = nullptr;
    m_scene.onUnbind = nullptr;
    m_manager.Release();
    MediaEngineTest::TearDown();
  }

  // The movie stopped at the time, the numeral's value, the user id, the
  // 3D layer's scene state and the engine's ids 1 to `ids` in use.
  void Build(int32_t movieTime, int32_t numeral, int32_t userId, int32_t layerState, int32_t ids) {
    ASSERT_TRUE(CreateMovie(kRefusedMovie, m_moviePath));
    ASSERT_EQ(Int("ResetPartsMovieToTime", h.Args().Int(kRefusedMovie).Int(movieTime).Int(1)), 1);
    ASSERT_EQ(Int("SetPartsNumeralValue", h.Args().Int(kRefusedNumeral).Int(numeral).Int(1)), 1);
    Call("SetPartsUserID", h.Args().Int(kRefusedTagged).Int(userId).Int(0));
    if (Int("GetParts3DLayerPluginId", h.Args().Int(kRefusedLayer).Int(1)) == -1)
      ASSERT_EQ(Int("CreateParts3DLayer", h.Args().Int(kRefusedLayer).Int(1)), 1);
    m_scene.states[Int("GetParts3DLayerPluginId", h.Args().Int(kRefusedLayer).Int(1))] = layerState;
    for (int32_t id = 0; id >= 0 && id < ids;)
      id = Int("AllocateEngineId");
  }

  SRefusedLoadScene Read() {
    SRefusedLoadScene scene;
    scene.movieTime = Int("GetPartsMovieTime", h.Args().Int(kRefusedMovie).Int(1));
    scene.numeral = Int("GetPartsNumeralValue", h.Args().Int(kRefusedNumeral).Int(1));
    scene.userId = Int("GetPartsUserID", h.Args().Int(kRefusedTagged));
    scene.layerExists = Exists(kRefusedLayer);
    scene.pluginId = Int("GetParts3DLayerPluginId", h.Args().Int(kRefusedLayer).Int(1));
    if (scene.layerExists) {
      const std::shared_ptr<chipmunk::CSprite> sprite = EngineSprite(kRefusedLayer, 1);
      scene.drawn = sprite ? sprite->drawPlugin.Get() : nullptr;
    }
    scene.nextEngineId = Int("AllocateEngineId");
    Call("ReleaseEngineId", h.Args().Int(scene.nextEngineId));
    EXPECT_TRUE(Engine().SaveAll(scene.record, false));
    return scene;
  }

  // The scene read is the one expected, its layer drawing its own plug-in
  // (the same one when `samePlugin`).
  void ExpectScene(const SRefusedLoadScene& expected, bool samePlugin) {
    const SRefusedLoadScene now = Read();
    EXPECT_EQ(now.movieTime, expected.movieTime) << "the movie's time";
    EXPECT_EQ(now.numeral, expected.numeral) << "the numeral";
    EXPECT_EQ(now.userId, expected.userId) << "the user id";
    EXPECT_EQ(now.layerExists, expected.layerExists) << "the 3D layer parts";
    EXPECT_NE(now.pluginId, -1) << "the 3D layer's plug-in";
    if (samePlugin)
      EXPECT_EQ(now.pluginId, expected.pluginId) << "the 3D layer's plug-in";
    auto plugin = m_plugins.find(now.pluginId);
    EXPECT_TRUE(plugin != m_plugins.end() && now.drawn == &plugin->second) << "the plug-in drawn in the layer";
    EXPECT_EQ(now.nextEngineId, expected.nextEngineId) << "the engine's ids";
    EXPECT_EQ(now.record, expected.record) << "the whole scene";
  }

  bool Load(const std::vector<int32_t>& words) {
    return Int("LoadPartsData", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), h.NewIntArray(words))) != 0;
  }

  std::string m_moviePath;
  layer3dtest::CRecordingScene m_scene;
  common::CInterfacePtr<IDrawD3DPluginManager> m_manager;
  std::map<int32_t, layer3dtest::CRecordingPlugin> m_plugins;
  std::map<int32_t, int32_t> m_bound;
};

TEST_F(PartsDataRefusedLoadTest, ALoadThatAnswersFalseLeavesTheLiveSceneAsItWas) {
  // The saved scene: the movie at 336 ms, the numeral 4321, user id 7, the
  // layer's scene state 5, engine ids 1 and 2.
  Build(336, 4321, 7, 5, 2);
  const SRefusedLoadScene saved = Read();
  ASSERT_EQ(saved.movieTime, 336);
  ASSERT_EQ(saved.numeral, 4321);
  // The record at its exact length (the uncompressed form fills its last
  // word).
  std::vector<int32_t> packed;
  ASSERT_TRUE(Engine().SaveAll(packed, true));
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(packed, record));
  const int32_t subScenePage = h.NewIntArray({});
  ASSERT_EQ(Int("SavePartsDataForSubScene", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), subScenePage)), 1);
  const std::vector<int32_t> subScene = IntElements(h, subScenePage);
  std::vector<uint8_t> subSceneRecord;
  ASSERT_TRUE(UnpackPartsData(subScene, subSceneRecord));

  // The record's last items begin after the version and the layers.
  fileimage::CFileImageMaker stack;
  ASSERT_TRUE(Stack().Save(stack, [](const CGUIComponent&) { return true; }));
  const size_t lastItems = 4 + stack.GetSize();
  ASSERT_LT(lastItems, record.size());

  // The live scene: the movie at 120 ms, the numeral 99, user id 8, the
  // layer's scene state 6, engine ids 1 to 3.
  Build(120, 99, 8, 6, 3);
  SRefusedLoadScene live = Read();
  ASSERT_EQ(live.movieTime, 120);
  ASSERT_EQ(live.nextEngineId, 4);

  struct SCase {
    std::string what;
    std::vector<int32_t> words;
    bool otherKind = false;
  };
  std::vector<SCase> cases;
  for (const bool compress : {false, true}) {
    for (size_t cut = lastItems; cut < record.size(); ++cut) {
      const std::vector<uint8_t> part(record.begin(), record.begin() + long(cut));
      cases.push_back({std::string(compress ? "compressed" : "uncompressed") + " cut at byte " + std::to_string(cut) +
                           " of " + std::to_string(record.size()),
                       partsdatawriter::Pack(part, compress)});
    }
  }
  cases.push_back({"the record saved for the sub scene", subScene, true});
  cases.push_back(
      {"the record saved for the sub scene, uncompressed", partsdatawriter::Pack(subSceneRecord, false), true});

  const std::vector<int32_t> whole = partsdatawriter::Pack(record, false);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::CNoticeCapture notices;
    const bool loaded = Load(c.words);
    // Only the whole record loads: a cut into the padding of its last word.
    ASSERT_EQ(loaded, c.words == whole);
    // Refused quietly: no script error box, whatever the record; the one
    // saved for the sub scene is noted in the debug output.
    EXPECT_FALSE(notices.Saw(SJIS("サブシーン用のパーツデータはメインシーンにロードすることが出来ません")));
    EXPECT_TRUE(notices.Errors().empty());
    if (c.otherKind)
      EXPECT_TRUE(notices.Saw(PartsDataWithoutNumbersLine()));
    if (!loaded)
      ExpectScene(live, true);
    else
      ExpectScene(saved, false);
    // The live scene again, beside which the next record loads.
    if (Read().record != live.record) {
      ASSERT_TRUE(Load(live.record));
      live = Read();
      ASSERT_EQ(live.movieTime, 120);
    }
  }
}

}  // namespace
}  // namespace partstest
