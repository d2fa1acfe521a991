// The 3D engine's two components in the running component set: the model
// engine handed out by the supplier and the 3D application handed to the
// parts engine's 3D layers, both gone again after the destruction.
#include <gtest/gtest.h>

#include "interfaces/i3dlayerscene.h"
#include "interfaces/imainsystem.h"
#include "parts/sprites/layer3dsprite.h"
#include "scene3d/scene/app.h"
#include "scene3d/scene/modelengine.h"
#include "system/mainsystem/components.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/notices.h"

namespace {

TEST(SealEngineComponents, SupplierAndThe3DLayersReachTheRunningComponents) {
  testsupport::CNoticeCapture notices;
  testsupport::CFakeMainSystem system;
  auto* supplier = new mainsystem::CComponentSupplier;
  mainsystem::CComponentManager manager;
  ASSERT_TRUE(manager.CreateAll(0, &system, supplier));

  ASSERT_NE(marmot::GetModelEngine(), nullptr);
  EXPECT_EQ(supplier->GetComponent(&mainsystem::kMarmotModelEngineId),
            static_cast<IMarmotModelEngine*>(marmot::GetModelEngine()));
  ASSERT_NE(sealengine::GetApp(), nullptr);
  EXPECT_EQ(partsengine::Get3DLayerScene(), static_cast<I3DLayerScene*>(sealengine::GetApp()));

  manager.DestroyAll();
  EXPECT_EQ(partsengine::Get3DLayerScene(), nullptr);
  EXPECT_EQ(sealengine::GetApp(), nullptr);
  EXPECT_EQ(marmot::GetModelEngine(), nullptr);
  EXPECT_EQ(supplier->GetComponent(&mainsystem::kMarmotModelEngineId), nullptr);
  supplier->Release();
}

}  // namespace
