// Loading a skinned model: 100,352 triangles in four objects of four
// materials, every vertex weighted to two of 60 bones, stored packed in the
// 3D archive.  The load reads the entry through the resource manager
// (archive read and inflate), then builds the polygon data (POL reading,
// normal sharing, bone lists, sorting, merging).  The reference in the same
// run only reads and inflates the same entry.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/globals/globals.h"
#include "media/archive/afafile.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/afawriter.h"
#include "tests/support/polwriter.h"
#include "tests/support/tempfolder.h"
#include "tests/support/zlbwriter.h"

namespace {

constexpr const char* kModel = "chara\\big\\big.pol";

struct SArchive {
  testsupport::CTempFolder folder{"benchpolydata"};
  std::unique_ptr<sealengine::CResourceManager> manager;
  std::unique_ptr<sealengine::CGameTextureCache> textures;

  SArchive() {
    polwriter::SPolFile file = polwriter::MakeGridModel(4, 113, 60);
    file.materials.resize(4);
    for (int m = 0; m < 4; ++m) {
      file.materials[static_cast<size_t>(m)] = {"mat" + std::to_string(m), 0, {}, {}, {}, {}};
      file.slots[static_cast<size_t>(m)].object.material = m;
    }
    afawriter::CAFAWriter archive(3);
    archive.Add(std::string(kModel) + ".zlb", zlbwriter::Pack(polwriter::Write(file)));
    archive.WriteFile(folder.At("3D.afa"));
    globals::GameFolder() = folder.EnginePath();
    common::CInterfacePtr<afafactory::CAFAFile> afa = common::AdoptInterface(new afafactory::CAFAFile);
    afa->AddArchive("3D.afa");
    manager = std::make_unique<sealengine::CResourceManager>(afa.Get(), nullptr, nullptr, nullptr, false);
    manager->Init(folder.EngineAt("data"));
    textures = std::make_unique<sealengine::CGameTextureCache>(*manager);
  }
};

SArchive& Archive() {
  static SArchive* archive = new SArchive;  // lives for the run
  return *archive;
}

void BM_PolyDataLoad(benchmark::State& state) {
  SArchive& archive = Archive();
  for (auto _ : state) {
    sealengine::CResourceFileImage image;
    if (!archive.manager->LoadResourceFile(kModel, image, sealengine::kMaxPolFileBytes) || !image.IsLoaded()) {
      state.SkipWithError("the entry does not load");
      break;
    }
    common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("big", nullptr), common::AdoptRef);
    if (!data->Build(image.GetData(), image.GetSize(), nullptr, kModel, *archive.textures, *archive.manager, nullptr,
                     nullptr, true) ||
        data->triangleCount != 4 * 112 * 112 * 2) {
      state.SkipWithError("the model does not build");
      break;
    }
    benchmark::DoNotOptimize(data->normals.size());
  }
}
BENCHMARK(BM_PolyDataLoad)->Unit(benchmark::kMillisecond);

void BM_Reference_PolyDataReadAndInflate(benchmark::State& state) {
  SArchive& archive = Archive();
  for (auto _ : state) {
    common::CInterfacePtr<IMemory> memory;
    if (!archive.manager->LoadMemory(kModel, memory, sealengine::kMaxPolFileBytes) || memory.IsNull()) {
      state.SkipWithError("the entry does not load");
      break;
    }
    benchmark::DoNotOptimize(memory->GetData());
  }
}
BENCHMARK(BM_Reference_PolyDataReadAndInflate)->Unit(benchmark::kMillisecond);

}  // namespace
