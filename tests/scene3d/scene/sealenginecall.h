// What the "SealEngine" tests share: argument types as a program declares
// them, readers of what a call left in the script's variables, and a 3D
// application stand-in that answers the library's scene lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/objtype.h"

namespace sealenginetest {

using hllharness::CHLLHarness;
using hllharness::SSlot;
using qeb43vm::CObjType;

// "ref array<T>", the form script arrays are passed in.
inline CObjType SealRefArrayOf(int32_t elementCode) {
  CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(CObjType(elementCode));
  return type;
}

inline CObjType SealRefStringType() { return CObjType(qeb43vm::kTypeRefString); }

// A reference that names no variable.
inline SSlot SealNoVariable() { return SSlot{-1, 0}; }

inline float SealSlotFloat(const CHLLHarness& h, SSlot slot) {
  const int32_t word = h.ReadSlot(slot);
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// A float array page the test holds one reference to.
inline int32_t SealNewFloatArray(CHLLHarness& h, const std::vector<float>& values) {
  const int32_t page = h.Pages().CreateArray(CObjType(qeb43vm::kTypeFloat));
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  if (!values.empty())
    array->AllocElements(int32_t(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i)
    array->SetFloat(int32_t(i), values[i]);
  return page;
}

inline std::vector<int32_t> SealIntElements(CHLLHarness& h, int32_t page) {
  std::vector<int32_t> values;
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  for (int32_t i = 0; array && i < array->Numof(); ++i) {
    const int32_t* element = array->GetIntPointer(i);
    values.push_back(element ? *element : 0);
  }
  return values;
}

inline std::vector<float> SealFloatElements(CHLLHarness& h, int32_t page) {
  std::vector<float> values;
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  for (int32_t i = 0; array && i < array->Numof(); ++i) {
    const float* element = array->GetFloatPointer(i);
    float value = 0.0f;
    if (element)
      std::memcpy(&value, element, sizeof value);
    values.push_back(value);
  }
  return values;
}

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
