// Material nodes and the material table: textures taken from the surface
// cache, readiness, normal maps, and the choice of a mesh's materials.
#include "scene3d/resources/meshmaterial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/testsurface.h"

namespace {

using sealengine::CMeshMaterialTable;
using sealengine::CMeshNode;
using sealengine::CPolyData;
using sealengine::CPolyDataMaterial;

// The fixture gives each test its own resource manager and surface cache, and two helpers:
// TextureOf makes a named texture over its own 2x2 test surface, and Material makes a material
// node with no textures and no children.
class MeshMaterial : public ::testing::Test {
protected:
  // Each call makes a new surface, so every texture returned has its own draw surface and its own
  // entry in the surface cache.
  sealengine::GameTexturePtr TextureOf(const std::string& name) {
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(2, 2));
    auto texture = std::make_shared<sealengine::CGameTexture>();
    EXPECT_TRUE(texture->SetSurface(m_manager, surface.Get(), name));
    return texture;
  }
  static std::unique_ptr<CPolyDataMaterial> Material(const std::string& name, int32_t multi = 0) {
    auto material = std::make_unique<CPolyDataMaterial>();
    material->name = name;
    material->multiMaterial = multi;
    return material;
  }

  // The four null arguments are enough here because the manager is only used by TextureOf to
  // register surfaces.
  sealengine::CResourceManager m_manager{nullptr, nullptr, nullptr, nullptr, false};
  // Nodes resolve their textures through this cache. The asserts compare against m_surfaces.Get
  // for the same surface, so the cache must hand back one entry per surface.
  sealengine::CSurfaceTextureCache m_surfaces;
};

TEST_F(MeshMaterial, ANodeTakesItsTexturesFromTheSurfaceCacheAndItsChildrenInOrder) {
  auto material = Material("stone");
  material->textures.push_back({"stone.png", 1, 2.0f, 0.5f});
  const auto frame0 = TextureOf("stone.png"), frame1 = TextureOf("stone[1].png");
  // The null frame in the middle checks that a frame without a texture still takes its slot.
  material->textureList = {frame0, nullptr, frame1};
  material->lightMap = TextureOf("light.png");
  material->children.push_back(Material("a"));
  // A null child is pushed and then reset, so the node must keep an empty slot at index 1 rather
  // than skip it.
  material->children.push_back(nullptr);
  material->children.back().reset();
  auto withNormal = Material("b");
  withNormal->normalMap = TextureOf("normal.png");
  material->children.push_back(std::move(withNormal));

  CMeshNode node;
  // Build copies the name and takes the scale from the first texture entry: the 2.0 and 0.5 given
  // above.
  node.Build(*material, m_surfaces);
  EXPECT_EQ(node.name, "stone");
  EXPECT_EQ(node.textureScale[0], 2.0f);
  EXPECT_EQ(node.textureScale[1], 0.5f);
  ASSERT_EQ(node.textures.size(), 3u);
  EXPECT_EQ(node.textures[0], m_surfaces.Get(frame0->GetDrawSurface().Get()));
  EXPECT_EQ(node.textures[1], nullptr);  // a frame without a surface keeps its place
  EXPECT_EQ(node.GetTexture(2), node.textures[2]);
  // Indexes past the end (7) or below zero (-1) both fall back to frame 0, not to null.
  EXPECT_EQ(node.GetTexture(7), node.textures[0]);
  EXPECT_EQ(node.GetTexture(-1), node.textures[0]);
  EXPECT_NE(node.lightMap, nullptr);
  EXPECT_EQ(node.normalMap, nullptr);
  ASSERT_EQ(node.children.size(), 3u);
  EXPECT_EQ(node.children[1], nullptr);
  EXPECT_TRUE(node.HasNormalMap());  // through a child
  EXPECT_FALSE(node.IsReady());      // nothing is made on a GPU yet

  // With no textures the scale stays at 1.0, GetTexture answers null, and there is nothing to wait
  // for, so the node is ready at once.
  CMeshNode bare;
  bare.Build(*Material("bare"), m_surfaces);
  EXPECT_EQ(bare.textureScale[0], 1.0f);
  EXPECT_EQ(bare.GetTexture(0), nullptr);
  EXPECT_FALSE(bare.HasNormalMap());
  EXPECT_TRUE(bare.IsReady());
}

TEST_F(MeshMaterial, TheTableFindsAMeshsMaterialAndItsSecondLayer) {
  // Entries of materials are keyed by material number. Build below reads every entry, including
  // each material's children.
  common::CInterfacePtr<CPolyData> data(new CPolyData("m", nullptr), common::AdoptRef);
  data->materials[0] = Material("plain");
  data->materials[1] = Material("multi", 1);
  for (const char* child : {"c0", "c1", "c2"})
    data->materials[1]->children.push_back(Material(child));
  data->materials[2] = Material("plain with one", 0);
  data->materials[2]->children.push_back(Material("only"));
  data->materials[3] = Material("empty multi", 0x100 | 1);
  data->materials[4] = Material("multi of multis", 1);
  data->materials[4]->children.push_back(Material("m0", 1));
  data->materials[4]->children.back()->children.push_back(Material("m0a"));
  data->materials[4]->children.back()->children.push_back(Material("m0b"));
  data->materials[5] = Material("high byte only", 0x100);
  data->materials[5]->children.push_back(Material("unused"));
  CMeshMaterialTable table;
  // None of materials 0 to 5, nor any of their children, has a normal map.
  ASSERT_TRUE(table.Build(*data.Get(), m_surfaces));
  EXPECT_FALSE(table.AnyNormalMap());

  // Each case gives a material number and sub index, whether a second layer is asked for, and the
  // names expected in first and second. For example, {4, 0, true} picks m0 as the sub-material,
  // and its two children m0a and m0b become the two layers. {3, 0, true} has no children, so the
  // material itself is the only layer.
  const struct {
    int32_t number, sub;
    bool twoLayer, found;
    const char* first;
    const char* second;
  } cases[] = {
      {0, 0, false, true, "plain", nullptr},
      {9, 0, false, false, nullptr, nullptr},
      {1, 2, false, true, "c2", nullptr},
      {1, 5, false, true, "c0", nullptr},  // an index outside picks the first
      {1, -1, false, true, "c0", nullptr},
      {1, 1, true, true, "c0", "c1"},  // a multi material's layers are its own children
      {2, 0, true, true, "only", nullptr},
      {0, 0, true, false, nullptr, nullptr},  // a plain material without children
      {3, 0, true, true, "empty multi", nullptr},
      {4, 0, true, true, "m0a", "m0b"},                // the chosen sub-material's children
      {5, 0, false, true, "high byte only", nullptr},  // only the lowest byte marks a multi material
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << "/" << c.sub << (c.twoLayer ? " two layers" : ""));
    CMeshNode* first = nullptr;
    CMeshNode* second = nullptr;
    ASSERT_EQ(table.Find(c.number, c.sub, c.twoLayer, first, second), c.found);
    EXPECT_EQ(first ? first->name : std::string(), c.first ? c.first : "");
    EXPECT_EQ(second ? second->name : std::string(), c.second ? c.second : "");
  }

  // Adding one material with a normal map and rebuilding is enough to turn AnyNormalMap on.
  data->materials[6] = Material("bumpy");
  data->materials[6]->normalMap = TextureOf("n.png");
  ASSERT_TRUE(table.Build(*data.Get(), m_surfaces));
  EXPECT_TRUE(table.AnyNormalMap());
  // A null entry makes the whole Build fail.
  data->materials[7] = nullptr;
  EXPECT_FALSE(table.Build(*data.Get(), m_surfaces));
}

// Resize fills new matrices with the identity. Get answers null outside 0..size-1, and SetIdentity
// resets entries that were already written. The index list answers 0 instead of null outside its
// range.
TEST(MatrixLists, ReadsOutsideAnswerNullOrZeroAndNewEntriesAreIdentities) {
  sealengine::CMatrixList matrices;
  matrices.Resize(2);
  EXPECT_EQ(matrices.Get(-1), nullptr);
  EXPECT_EQ(matrices.Get(2), nullptr);
  EXPECT_EQ(matrices.Get(1)->m[2][2], 1.0f);
  matrices.At(0)->m[0][0] = 5.0f;
  matrices.SetIdentity();
  EXPECT_EQ(matrices.Get(0)->m[0][0], 1.0f);

  sealengine::CMatrixIndexList palette;
  palette.Add(40);
  EXPECT_EQ(palette.Get(0), 40);
  EXPECT_EQ(palette.Get(-1), 0);
  EXPECT_EQ(palette.Get(1), 0);
}

}  // namespace
