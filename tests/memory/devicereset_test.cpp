// A device reset on the heap as tazrerun has it: every texture and
// target is made again after each reset, and a game that meets many resets
// (a display that sleeps and wakes again and again) keeps the memory of one
// set of them, not of every set.  Not under the sanitizers, whose allocator
// hides the heap's growth (see memoryruns_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/engine/rendertarget.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "platform/process.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/sanitizers.h"

namespace {

class DeviceResets : public graphtest::EngineTest {
protected:
  void Reset() {
    Device()->SimulateDeviceReset();
    ASSERT_TRUE(Engine().Present());
    ASSERT_TRUE(Engine().NeedsRestore());
    ASSERT_TRUE(Engine().ResetDeviceObjects());
    ASSERT_TRUE(Engine().RestoreDeviceObjects());
  }
};

TEST_F(DeviceResets, ObjectsMadeAgainAfterEachResetTakeTheMemoryOfOneSet) {
#if defined(TAZRE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator hides the heap's growth";
#endif
  constexpr int kPictureWidth = 1280, kPictureHeight = 720;
  constexpr int64_t kBuffer = int64_t{kPictureWidth} * kPictureHeight * 4;
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  ASSERT_TRUE(factory.IsNotNull());
  auto picture = common::AdoptInterface(factory->CreateColourSurface(kPictureWidth, kPictureHeight, 32));
  ASSERT_TRUE(picture.IsNotNull());
  // Two pictures (one with its smaller levels) and a target with its depth.
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(texture->CreateFromSurface(picture.Get(), false));
  auto mipmapped = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(mipmapped->CreateFromSurface(picture.Get(), true));
  auto target = common::AdoptInterface(static_cast<graphengined3d11::CRenderTarget*>(Engine().CreateRenderTexture()));
  ASSERT_TRUE(target->Create(kPictureWidth, kPictureHeight, 1, 1, 0, true));

  for (int i = 0; i < 10; ++i)
    ASSERT_NO_FATAL_FAILURE(Reset());
  const int64_t settled = int64_t(platform::WorkingSetBytes());
  for (int i = 0; i < 60; ++i)
    ASSERT_NO_FATAL_FAILURE(Reset());
  const int64_t after = int64_t(platform::WorkingSetBytes());
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_TRUE(target->IsCreated());
  EXPECT_LE(after - settled, 4 * kBuffer) << "60 more resets kept " << (after - settled) / 1024 << " KiB";
  ExpectNoGLErrors();
}

}  // namespace
