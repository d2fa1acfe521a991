// The scene state record on arbitrary bytes, read through the library's
// load hook into a scene over a resource manager that finds no data: every
// load of a named model, billboard, light or effect fails cleanly, and what
// reads without one is rebuilt.  A record that reads saves again through
// the save hook, and what that save holds reads back into a new scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "scene3d/scene/sealenginestate.h"

namespace {

struct SSceneStateFuzzWorld {
  SSceneStateFuzzWorld() : manager(nullptr, nullptr, nullptr, nullptr, false), textures(manager) {
    if (!manager.Init("nowhere"))
      __builtin_trap();
  }
  sealengine::CResourceManager manager;
  sealengine::CGameTextureCache textures;
  thread::CWorkerQueue queue;  // never started: nothing runs on it
};

// Scene number 0 is the scene being read; 1 is an empty slot.
class CSceneStateFuzzScenes final : public sealengine::ISealEngineScenes {
public:
  int32_t GetSceneSlotCount() override { return 2; }
  sealengine::CScene* FindScene(int32_t slot) override { return slot == 0 ? scene : nullptr; }
  sealengine::CInstanceList* GetInstanceList(sealengine::CScene& found) override { return &found.GetInstances(); }
  sealengine::CResourceManager* GetResourceManager() override { return nullptr; }
  sealengine::CScene* scene = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536)
    return 0;
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  static SSceneStateFuzzWorld* const world = new SSceneStateFuzzWorld();
  sealengine::CErrorDeferral deferral;  // messages go at the end of the input

  sealengine::CScene scene(nullptr, nullptr, &world->textures, &world->manager, &world->queue);
  CSceneStateFuzzScenes scenes;
  scenes.scene = &scene;
  const sealengine::CSealEngineScenesScope installed(&scenes);
  fileimage::CFileImageAnalyser missing(data, size);
  if (sealengine::LoadSceneState(1, missing) || missing.GetRemaining() != size)
    __builtin_trap();
  fileimage::CFileImageAnalyser reader(data, size);
  if (!sealengine::LoadSceneState(0, reader))
    return 0;
  fileimage::CFileImageMaker saved;
  if (!sealengine::SaveSceneState(0, saved))
    __builtin_trap();
  sealengine::CScene again(nullptr, nullptr, &world->textures, &world->manager, &world->queue);
  fileimage::CFileImageAnalyser reread(saved.GetData(), saved.GetSize());
  if (!again.Load(reread) || !reread.IsAtEnd())
    __builtin_trap();
  fileimage::CFileImageMaker savedAgain;
  again.Save(savedAgain);
  if (savedAgain.GetBytes() != saved.GetBytes())
    __builtin_trap();
  return 0;
}
