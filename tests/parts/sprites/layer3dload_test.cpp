// 3D layer parts through a parts-data save and load with the real 3D
// application as the layers' scene and the parts engine's own draw plug-in
// manager: after a load, and after a load that fails, of a scene or of one
// parts, every 3D layer of the main scene holds its plug-in on its engine
// sprite; an old layer let go after a new one took its number leaves the
// new one drawing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/globals/globals.h"
#include "graphics/sprites/sprite.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsview.h"
#include "parts/sprites/layer3dsprite.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/scene/app.h"
#include "scene3d/scene/modelengine.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/partsdatawriter.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using namespace partsengine;

class CLoadTimer final : public ITimer {
public:
  int GetTime() override { return 0; }
};

// Serves the 3D application what it asks for: the parts engine's draw
// plug-in manager, the model engine and the picture decoder.
class CLoadSupplier final : public common::UncountedInterface<IComponentSupplier> {
public:
  IMainSystem* GetMainSystem() override { return mainSystem; }
  void* GetComponent(const SInterfaceId* id) override {
    if (*id == mainsystem::kMarmotModelEngineId)
      return static_cast<IMarmotModelEngine*>(marmot::GetModelEngine());
    if (*id == mainsystem::kPartsEngineId && engine)
      return engine->GetDrawPluginManager();
    if (*id == mainsystem::kDecodeCGId)
      return decodecg::GetDecodeCG().Detach();
    return nullptr;
  }
  IMainSystem* mainSystem = nullptr;
  CGUIEngine* engine = nullptr;
};

class Layer3DLoad : public testing::Test {
protected:
  void SetUp() override {
    {
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;
    }
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    decodecg::CreateComponent();
    afafactory::CreateFactory();
    marmot::CreateComponent();
    globals::GameFolder() = m_game.EnginePath();
    m_system.paths.gameFolder = m_game.EnginePath() + "\\";
    m_system.Serve<IQeb4xPath>(&m_system.paths);
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve<IDebugMode>(&m_debugMode);
    m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      m_graphEngine->AddRef();
      return static_cast<IGraphEngine*>(m_graphEngine.Get());
    });
    mainsystem::SetMainSystem(&m_system);
    m_engine = std::make_unique<CGUIEngine>();
    m_supplier.mainSystem = &m_system;
    m_supplier.engine = m_engine.get();
    ASSERT_TRUE(sealengine::CreateComponent(&m_supplier));
    Set3DLayerScene(sealengine::GetApp());
  }
  void TearDown() override {
    // The layers give their plug-ins back, then the application lets go
    // of the engine's plug-in manager before the engine goes.
    m_engine->MainStack().Clear();
    Set3DLayerScene(nullptr);
    sealengine::DestroyComponent();
    m_engine.reset();
    mainsystem::SetMainSystem(nullptr);
    marmot::DestroyComponent();
    afafactory::DestroyFactory();
    decodecg::DestroyComponent();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
    globals::GameFolder().clear();
  }

  // A 3D layer in state 1 of the parts (the missing archive's notice
  // dropped).
  void MakeLayer(int32_t number) {
    testsupport::CNoticeCapture discard;
    ASSERT_TRUE(m_engine->GetComponent(number)->GetPartsView()->Create3DLayer(1));
  }
  // The layer sprite of the main scene's parts (held by the parts) and
  // what its engine sprite draws.
  C3DLayerSprite* LayerOf(int32_t number) {
    std::shared_ptr<CGUIComponent> parts = m_engine->FindComponent(number);
    if (!parts || parts->GetSpriteType(1) != kSpriteType3DLayer)
      return nullptr;
    return parts->GetPartsView()->Get3DLayerSprite(1);
  }
  IDrawD3DPlugin* DrawnBy(int32_t number) {
    const C3DLayerSprite* layer = LayerOf(number);
    EngineSpriteList list;
    if (layer)
      layer->CollectEngineSprites(list);
    return list.empty() || !list.front() ? nullptr : list.front()->drawPlugin.Get();
  }
  IDrawD3DPlugin* PluginOf(int32_t number) {
    const C3DLayerSprite* layer = LayerOf(number);
    return layer ? sealengine::GetApp()->GetPluginSlot(layer->GetPluginId()) : nullptr;
  }
  void ExpectEveryLayerHoldsItsPlugin(const std::vector<int32_t>& numbers, const char* when) {
    for (int32_t number : numbers) {
      SCOPED_TRACE(testing::Message() << when << ", parts " << number);
      ASSERT_NE(PluginOf(number), nullptr);
      EXPECT_EQ(DrawnBy(number), PluginOf(number));
    }
  }

  testsupport::CGameFolder m_game;
  testsupport::CFakeMainSystem m_system;
  testsupport::CFakeDebugMode m_debugMode;
  CLoadTimer m_timer;
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> m_graphEngine{
      common::AdoptInterface(new testsupport::CRecordingGraphEngine(graphengined3d11::SGraphEngineCreate{}))};
  CLoadSupplier m_supplier;
  std::unique_ptr<CGUIEngine> m_engine;
};

TEST_F(Layer3DLoad, EveryLoadedLayerHoldsItsPlugin) {
  MakeLayer(101);
  MakeLayer(102);
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "before the save");
  std::vector<int32_t> words;
  ASSERT_TRUE(m_engine->SaveAll(words, true));

  {
    testsupport::CNoticeCapture discard;
    ASSERT_TRUE(m_engine->LoadAll(words));
  }
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "after the load");
  int32_t plugins = 0;
  for (int32_t i = 0; i < sealengine::GetApp()->GetPluginCount(); ++i)
    plugins += sealengine::GetApp()->GetPluginSlot(i) ? 1 : 0;
  EXPECT_EQ(plugins, 2) << "the old scene's plug-ins were released";

  // The same data loaded again over a scene that has the same layers.
  {
    testsupport::CNoticeCapture discard;
    ASSERT_TRUE(m_engine->LoadAll(words));
  }
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "after the second load");
}

TEST_F(Layer3DLoad, ALoadCutShortAnywhereLeavesEveryLayerDrawing) {
  MakeLayer(101);
  std::vector<int32_t> words;
  ASSERT_TRUE(m_engine->SaveAll(words, false));

  // Uncompressed words cut anywhere: the fresh scene may have made its
  // layer before it fails, and goes then.  A cut in the last item fails
  // after the swap; the layers hold their plug-ins either way.
  bool someFailedBeforeTheSwap = false;
  for (size_t size = words.size() - 1; size >= 2; --size) {
    const std::vector<int32_t> cut(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(size));
    IDrawD3DPlugin* const live = PluginOf(101);
    {
      testsupport::CNoticeCapture discard;
      EXPECT_FALSE(m_engine->LoadAll(cut));
    }
    ExpectEveryLayerHoldsItsPlugin({101}, "after a cut load");
    someFailedBeforeTheSwap |= PluginOf(101) == live;
  }
  EXPECT_TRUE(someFailedBeforeTheSwap);
}

TEST_F(Layer3DLoad, OnePartsLoadedOrRefusedLeavesEveryLayerDrawing) {
  MakeLayer(101);
  MakeLayer(102);
  std::vector<int32_t> words;
  ASSERT_TRUE(m_engine->SaveParts(101, words));
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(words, record));

  // The record cut anywhere past its version: the refused load may have
  // made a layer of the number on trial, and the live layer keeps its own
  // plug-in, drawing.
  for (size_t size = 4; size < record.size(); ++size) {
    SCOPED_TRACE(testing::Message() << "cut at " << size);
    const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
    IDrawD3DPlugin* const live = PluginOf(101);
    {
      testsupport::CNoticeCapture discard;
      EXPECT_FALSE(m_engine->LoadParts(partsdatawriter::Pack(cut, true), 101));
    }
    ExpectEveryLayerHoldsItsPlugin({101, 102}, "after a refused load");
    EXPECT_EQ(PluginOf(101), live);
  }
  {
    testsupport::CNoticeCapture discard;
    ASSERT_TRUE(m_engine->LoadParts(words, 101));
  }
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "after the load");
  int32_t plugins = 0;
  for (int32_t i = 0; i < sealengine::GetApp()->GetPluginCount(); ++i)
    plugins += sealengine::GetApp()->GetPluginSlot(i) ? 1 : 0;
  EXPECT_EQ(plugins, 2) << "the trial's and the old layer's plug-ins were released";
}

// A scene a load refuses, and the trial of one parts' record, make their
// layers' plug-ins and give them back: the count of 3D scenes that scripts
// see (empty slots included) stays as it was.
TEST_F(Layer3DLoad, ALoadOnTrialOrRefusedLeavesTheCountOf3DScenes) {
  MakeLayer(101);
  MakeLayer(102);
  std::vector<int32_t> whole;
  ASSERT_TRUE(m_engine->SaveAll(whole, false));
  std::vector<int32_t> longer = whole;
  longer.push_back(7);
  std::vector<int32_t> words;
  ASSERT_TRUE(m_engine->SaveParts(101, words));
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(words, record));
  record.insert(record.end(), {1, 2, 3, 4});
  const std::vector<int32_t> followed = partsdatawriter::Pack(record, false);

  struct SCase {
    const char* what;
    bool onePart;
    const std::vector<int32_t>& words;
    bool loads;
  };
  const SCase cases[] = {
      {"a scene and a word more", false, longer, false},
      {"one parts and bytes more", true, followed, false},
      {"one parts", true, words, true},
  };
  const int32_t count = sealengine::GetApp()->GetPluginSlotCount();
  ASSERT_EQ(count, 2);
  for (const SCase& c : cases) {
    {
      testsupport::CNoticeCapture discard;
      EXPECT_EQ(c.onePart ? m_engine->LoadParts(c.words, 101) : m_engine->LoadAll(c.words), c.loads) << c.what;
    }
    EXPECT_EQ(sealengine::GetSealSceneCount(), count) << c.what;
    ExpectEveryLayerHoldsItsPlugin({101, 102}, c.what);
  }
}

TEST_F(Layer3DLoad, AnOldLayerLetGoLateLeavesTheNewLayerOfItsNumberDrawing) {
  MakeLayer(101);
  MakeLayer(102);
  IDrawD3DPlugin* const otherPlugin = PluginOf(102);
  // Someone still holds the old layer sprite when the parts takes another
  // kind and then a new 3D layer with a plug-in of its own.
  SpritePtr old = m_engine->FindComponent(101)->GetPartsView()->GetLLParts()->GetSlot(1);
  ASSERT_TRUE(old);
  IDrawD3DPlugin* const oldPlugin = PluginOf(101);
  m_engine->FindComponent(101)->GetPartsView()->GetLLParts()->SetSpriteType(kSpriteTypeCG, 1);
  MakeLayer(101);
  ASSERT_NE(PluginOf(101), oldPlugin);
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "with the old layer held");

  // Its release unbinds and frees its own plug-in only.
  old.Release();
  ExpectEveryLayerHoldsItsPlugin({101, 102}, "after the old layer went");
  EXPECT_EQ(PluginOf(102), otherPlugin);
  int32_t plugins = 0;
  for (int32_t i = 0; i < sealengine::GetApp()->GetPluginCount(); ++i)
    plugins += sealengine::GetApp()->GetPluginSlot(i) ? 1 : 0;
  EXPECT_EQ(plugins, 2) << "the old layer's plug-in was released";
}

TEST_F(Layer3DLoad, APluginIsReleasedFromTheLayerThatDrawsIt) {
  const std::vector<int32_t> numbers{101, 102, 103};
  for (int32_t number : numbers)
    MakeLayer(number);
  IDrawD3DPluginManager* manager = m_engine->GetDrawPluginManager();
  EXPECT_FALSE(manager->ReleasePluginFromParts(nullptr));
  for (size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "parts " << numbers[i]);
    IDrawD3DPlugin* const plugin = PluginOf(numbers[i]);
    EXPECT_TRUE(manager->ReleasePluginFromParts(plugin));
    EXPECT_EQ(DrawnBy(numbers[i]), nullptr);
    EXPECT_FALSE(manager->ReleasePluginFromParts(plugin)) << "no layer draws it any more";
    for (size_t j = i + 1; j < numbers.size(); ++j)
      EXPECT_EQ(DrawnBy(numbers[j]), PluginOf(numbers[j]));
  }
}

}  // namespace
