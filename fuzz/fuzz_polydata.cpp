// The polygon-data build on arbitrary ".pol" bytes, with a fixed texture
// folder and a fixed extra-data definition: it ends without a crash, a hang
// or memory out of proportion to the input, and a model that builds holds
// only corners inside its tables and bone lists of at most 256 real bones,
// ascending.  The queries, the texts and a reapplied definition run on it,
// and its constant mesh lists (static and skinned) index only their own
// vertices and palettes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "exdata/exfile.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/imagewriters.h"
#include "tests/support/tempfolder.h"

namespace {

// Built once and kept for the whole run: a temporary folder holding the test images, a resource
// manager rooted there, a texture cache over it and a parsed extra-data definition. Members start
// in declaration order, so factory must stay above decoder, whose initializer takes it.
struct SWorld {
  testsupport::CTempFolder folder{"fuzzpolydata"};
  common::CInterfacePtr<ISurfaceFactory> factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(factory)))};
  // These are made in the constructor body so that they come after the images are put in the
  // folder that Init reads.
  std::unique_ptr<sealengine::CResourceManager> manager;
  std::unique_ptr<sealengine::CGameTextureCache> textures;
  common::CInterfacePtr<IEXReader> tree;

  SWorld() {
    const imagewriters::Bytes image = imagewriters::WritePNG(imagewriters::Pattern(4, 4), 6, 8);
    // Every name gets the same image bytes, so whichever of these a model looks up, the load finds
    // a file.
    for (const char* name : {"m/t.png", "m/t[1].png", "m/t_a.png", "m/t_a[1].png", "m/l.png", "m/n.png"})
      folder.Put(name, image);
    manager = std::make_unique<sealengine::CResourceManager>(nullptr, factory.Get(), graph.Get(), decoder.Get(), true);
    // A manager that cannot start would make every later run meaningless, so setup traps at once.
    if (!manager->Init(folder.EnginePath()))
      __builtin_trap();
    textures = std::make_unique<sealengine::CGameTextureCache>(*manager);
    const std::string text = SJIS(
        "スケール = 2\n"
        "メッシュ追加データ * \"\"\n** 両面レンダリング = 1\n** 高さ当たり判定 = 1\n"
        "* body\n** 部分指定 = 1\n** アルファブレンディング = 1\n"
        "モーション * idle\n** フレーム = [0, 10]\n");
    // The definition tree is shared by all runs and passed to Build only on the merging pass.
    tree = exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
};

// Traps on an object with more than kBoneLimit bones, a bone outside data.bones, or bones not
// strictly ascending. Because the test is >=, a duplicate also traps: {2, 2} fails at i = 1. It
// also traps on any corner whose position or normal lies outside its table.
void Check(const sealengine::CPolyData& data) {
  for (const auto& object : data.objects) {
    if (object->bones.size() > sealengine::CPolyData::kBoneLimit)
      __builtin_trap();
    for (size_t i = 0; i < object->bones.size(); ++i)
      if (object->bones[i] < 0 || static_cast<size_t>(object->bones[i]) >= data.bones.size() ||
          (i > 0 && object->bones[i - 1] >= object->bones[i]))
        __builtin_trap();
    for (const auto& triangle : object->triangles)
      for (const auto& corner : triangle.corners)
        if (corner.position < 0 || static_cast<size_t>(corner.position) >= data.positions.size() ||
            corner.normal < 0 || static_cast<size_t>(corner.normal) >= data.normals.size())
          __builtin_trap();
  }
}

// A list that does not build is accepted. For one that does, every triangle index must lie in its
// part's window and below the key count: with min 10 and count 5, only 10 to 14 pass.
void CheckMeshList(const sealengine::CPolyData& data, bool skinning, sealengine::CSurfaceTextureCache& surfaces) {
  common::CInterfacePtr<sealengine::CConstMeshList> list(new sealengine::CConstMeshList("m", nullptr),
                                                         common::AdoptRef);
  if (!list->Build(data, skinning, surfaces))
    return;
  const size_t vertexCount = list->GetVertexKeys().size();
  const std::vector<sealengine::SMeshVertex> vertices = list->MakeVertices(data, true, skinning);
  for (const auto& node : list->GetNodes()) {
    const sealengine::CMeshPart& part = node->GetPart();
    for (const auto& triangle : part.GetTriangles())
      for (const int32_t index : triangle.indices)
        if (index < part.GetMinVertex() || index >= part.GetMinVertex() + part.GetVertexCount() ||
            static_cast<size_t>(index) >= vertexCount)
          __builtin_trap();
    // Runs after the range loop, so each index used to read vertices has passed it. Slot 0 passes
    // even with an empty palette; any other slot must be below the palette count.
    for (const auto& triangle : part.GetTriangles())
      for (const int32_t index : triangle.indices)
        for (const uint8_t slot : vertices[static_cast<size_t>(index)].blendIndices)
          if (slot != 0 && slot >= part.GetPalette().Count())
            __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never deleted, so the folder and caches outlive every input.
  static SWorld* const world = new SWorld;  // lives for the run
  // Each input builds twice: first without the definition and without merging, then with both. A
  // failed build only skips to the next pass.
  for (const bool merge : {false, true}) {
    common::CInterfacePtr<sealengine::CPolyData> model(new sealengine::CPolyData("m", nullptr), common::AdoptRef);
    if (!model->Build(data, size, merge ? world->tree.Get() : nullptr, "m\\m.pol", *world->textures,
                      *world->manager, world->factory.Get(), world->graph.Get(), merge))
      continue;
    Check(*model.Get());
    sealengine::CSurfaceTextureCache surfaces;
    CheckMeshList(*model.Get(), false, surfaces);
    CheckMeshList(*model.Get(), true, surfaces);
    math3d::SMatrix matrix;
    matrix.m[0][0] = matrix.m[1][1] = matrix.m[2][2] = 1.0f;
    matrix.m[3][3] = 2.0f;
    // ExportPositions must give three values for each position, whatever the matrix holds.
    if (model->ExportPositions(matrix).size() != model->positions.size() * 3)
      __builtin_trap();
    (void)model->ExportPolygonIndices();
    std::vector<sealengine::SCollisionTriangle> triangles;
    (void)model->CollectTriangles(triangles, [](const sealengine::CPolyDataObject&) { return true; });
    (void)model->FindRootBone();
    (void)model->Describe();
    (void)model->DescribeMaterials();
    (void)model->EstimateTextureMemory();
    // Reapplying the definition is checked again, so it must not leave a bone or corner out of
    // range.
    model->ReapplyExtraData(world->tree.Get());
    Check(*model.Get());
  }
  // Purging after both passes keeps the caches from growing from one input to the next.
  world->textures->PurgeUnused();
  world->manager->GetSurfaceCache().PurgeUnused();
  return 0;
}
