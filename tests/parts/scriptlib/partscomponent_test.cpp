// The parts engine's component: each start replaces the engine and the
// default projection (the parts of the last start go with them), and the
// supplier's answer is the engine's plug-in manager for the parts engine's
// identifier only.
#include "parts/scriptlib/partscomponent.h"

#include <gtest/gtest.h>

#include "interfaces/imainsystem.h"
#include "parts/core/engine.h"
#include "parts/surface/projection.h"

namespace partsengine {
namespace {

TEST(PartsComponent, EachStartLeavesOneFreshEngineAndProjection) {
  ASSERT_TRUE(CreateComponent());
  ASSERT_NE(GetGUIEngine(), nullptr);
  GetGUIEngine()->GetComponent(5);
  ASSERT_TRUE(CreateComponent());
  ASSERT_TRUE(ComponentExists());
  EXPECT_EQ(GetGUIEngine()->FindComponent(5), nullptr);
  EXPECT_EQ(GetGlobalProjection().width, 0);  // no main window: a 0 x 0 view
  EXPECT_EQ(GetGlobalProjection().angle, 30.0f);
  DestroyComponent();
  EXPECT_FALSE(ComponentExists());
  EXPECT_EQ(GetGUIEngine(), nullptr);
}

TEST(PartsComponent, ThePlugInManagerAnswersOnlyThePartsEnginesIdentifier) {
  EXPECT_EQ(QueryDrawD3DPluginManager(&mainsystem::kPartsEngineId), nullptr);  // no engine yet
  ASSERT_TRUE(CreateComponent());
  void* answer = QueryDrawD3DPluginManager(&mainsystem::kPartsEngineId);
  IDrawD3DPluginManager* manager = GetGUIEngine()->GetDrawPluginManager();
  EXPECT_EQ(answer, static_cast<void*>(manager));
  manager->Release();
  static_cast<IDrawD3DPluginManager*>(answer)->Release();
  EXPECT_EQ(QueryDrawD3DPluginManager(&mainsystem::kSurfaceFactoryId), nullptr);
  EXPECT_EQ(QueryDrawD3DPluginManager(nullptr), nullptr);
  DestroyComponent();
  EXPECT_EQ(QueryDrawD3DPluginManager(&mainsystem::kPartsEngineId), nullptr);
}

}  // namespace
}  // namespace partsengine
