// Calls the "SealEngine" dispatcher with an arbitrary function number and
// arbitrary argument records (the record form of fuzz/partsenginefuzz.h),
// half the time without 3D application and half the time with one whose
// scene 0 holds instance 0 (the first input byte after the number picks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/partsenginefuzz.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace {

// One scene position holding a scene with one instance, and an empty one.
class CFuzzSealScenes final : public sealengine::ISealEngineScenes {
public:
  CFuzzSealScenes() : m_instances(nullptr) { m_instances.CreateInstance(nullptr); }
  int32_t GetSceneSlotCount() override { return 2; }
  sealengine::CScene* FindScene(int32_t slot) override {
    if (slot < 0 || slot >= 2)
      __builtin_trap();  // the lookup reads only positions inside the table
    return slot == 0 ? reinterpret_cast<sealengine::CScene*>(&m_token) : nullptr;
  }
  sealengine::CInstanceList* GetInstanceList(sealengine::CScene&) override { return &m_instances; }
  sealengine::CResourceManager* GetResourceManager() override { return nullptr; }

private:
  char m_token = 0;
  sealengine::CInstanceList m_instances;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  static CFuzzSealScenes* const scenes = new CFuzzSealScenes();
  partsenginefuzz::CReader in(data, size);
  const int32_t index = int32_t(in.Word());
  // A light instance saves its record to the file a program names: with an
  // application, the fuzzer would write files wherever its input says.
  constexpr int32_t kSaveLightParamFile = 11;
  const bool withScene = (in.Byte() & 1) != 0 && index != kSaveLightParamFile;
  sealengine::CSealEngineScenesScope installed(withScene ? scenes : nullptr);
  hllharness::CHLLHarness h;
  hllharness::CArgBuilder args = h.Args();
  for (size_t i = 0; i < partsenginefuzz::kMaxRecords && !in.AtEnd(); ++i)
    partsenginefuzz::AddRecord(h, args, in);
  std::vector<qeb43vm::CHLLArg> records = args.Build();
  const qeb43vm::CHLLValue result = h.Call(&sealengine::SealEngineDispatcher, index, records);
  // Every answer is of the listed kind; outside the list, none.
  const auto rows = sealengine::SealEngineSignatures();
  const bool listed = index >= 0 && size_t(index) < rows.size();
  const int32_t expected = listed ? sealengine::SealResultTypeCode(rows[size_t(index)].result) : qeb43vm::kTypeNone;
  if (result.GetType() != expected)
    __builtin_trap();
  return 0;
}
