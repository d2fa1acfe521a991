// The scene state record on arbitrary bytes, read into a scene over a
// resource manager that finds no data: every load of a named model,
// billboard, light or effect fails cleanly, and what reads without one is
// rebuilt.  A record that reads saves again, and what that save holds reads
// back into a new scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "base/workerqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/errorqueue.h"
#include "scene3d/scene/scene.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536)
    return 0;
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  static SSceneStateFuzzWorld* const world = new SSceneStateFuzzWorld();
  sealengine::CErrorDeferral deferral;  // messages go at the end of the input

  sealengine::CScene scene(nullptr, nullptr, &world->textures, &world->manager, &world->queue);
  fileimage::CFileImageAnalyser reader(data, size);
  if (!scene.Load(reader))
    return 0;
  fileimage::CFileImageMaker saved;
  scene.Save(saved);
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
