// What the "SealEngine" tests share: the call helpers of the typed-row
// libraries (tests/support/hllcall.h) under the tests' namespace, and a 3D
// application stand-in that answers the library's scene lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/support/hllcall.h"
#include "tests/support/hllharness.h"
#include "vm/pages/objtype.h"

namespace sealenginetest {

using hllharness::CHLLHarness;
using hllharness::FloatElements;
using hllharness::IntElements;
using hllharness::NewFloatArray;
using hllharness::NoVariable;
using hllharness::RefArrayOf;
using hllharness::RefStringType;
using hllharness::SlotFloat;
using hllharness::SSlot;
using qeb43vm::CObjType;

// The application's answers as a table: slot i holds scene i (null for an
// empty slot) with its instance list (null for none).  A slot's scene is a
// token the library hands back and must not look into, or a real scene
// (`scene`), whose own instance table serves when `instances` is null.  A
// slot read outside the table is counted: the lookups must not make one.
class CFakeSealScenes final : public sealengine::ISealEngineScenes {
public:
  struct SSlotEntry {
    bool hasScene = false;
    sealengine::CInstanceList* instances = nullptr;
    sealengine::CScene* scene = nullptr;
  };

  int32_t GetSceneSlotCount() override { return int32_t(slots.size()); }
  sealengine::CScene* FindScene(int32_t slot) override {
    if (slot < 0 || size_t(slot) >= slots.size()) {
      ++readsOutside;
      return nullptr;
    }
    const SSlotEntry& entry = slots[size_t(slot)];
    if (!entry.hasScene)
      return nullptr;
    return entry.scene ? entry.scene : SceneToken(slot);
  }
  sealengine::CInstanceList* GetInstanceList(sealengine::CScene& scene) override {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].scene && &scene == slots[i].scene)
        return slots[i].instances ? slots[i].instances : &slots[i].scene->GetInstances();
      if (&scene == SceneToken(int32_t(i)))
        return slots[i].instances;
    }
    return nullptr;
  }
  sealengine::CResourceManager* GetResourceManager() override { return nullptr; }

  // The token standing for the scene of a slot.
  sealengine::CScene* SceneToken(int32_t slot) {
    return reinterpret_cast<sealengine::CScene*>(&m_tokens[(size_t(slot) % kTokens) * kTokenStride]);
  }

  std::vector<SSlotEntry> slots;
  int readsOutside = 0;

private:
  // Aligned as any object, so a reference bound to a token is well formed.
  static constexpr size_t kTokens = 16;
  static constexpr size_t kTokenStride = alignof(std::max_align_t);
  alignas(std::max_align_t) unsigned char m_tokens[kTokens * kTokenStride] = {};
};

}  // namespace sealenginetest
