// The resource manager's loaders: polygon data through its cache, polygon
// data from triangle lists, light parameters, particle effects with their
// sound, and replaced definition texts.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/polfile.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/largefiles.h"
#include "tests/support/litpwriter.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/sealdefinitionwriter.h"

namespace {

// Builds on the texture-folder fixture, which supplies AddPacked, AddRaw, PutLoose, the game
// folder and MakeImageManager.
class ResourceLoaders : public scene3dtest::CTextureFolder {
protected:
  // Writes a minimal polygon file: one material, and one object named objectName in slot 0 with
  // three vertices at x = 0, 1 and 2 and one default face.
  std::string Pol(const std::string& objectName) {
    polwriter::SPolFile file;
    file.materials.push_back({"mat", 0, {}, {}, {}, {}});
    polwriter::SObject object;
    object.name = objectName;
    object.uv1 = {0, 0};
    for (int k = 0; k < 3; ++k)
      object.vertices.push_back({static_cast<float>(k), 0, 0, {}, {}});
    object.faces.push_back({});
    file.slots.push_back({0, object});
    const polwriter::Bytes bytes = polwriter::Write(file);
    // Returned as a byte string so it can be stored with AddPacked.
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ResourceLoaders, PolygonDataIsCachedByNameAndMissingModelsAreReadAgain) {
  AddPacked("chara\\hero\\hero.pol", Pol("body"));
  AddPacked("chara\\other\\other.pol", Pol("o"));
  // A loose definition for the hero folder naming the body object; the test expects it to turn
  // that object's shadow drawing off.
  PutLoose("chara/hero/hero.txtex",
           sealdefinitionwriter::CDefinitionText().Line("メッシュ追加データ * body").Line("** シャドウ描画 = 0").Build());
  MakeImageManager(true);
  sealengine::CGameTextureCache textures(*m_manager);
  // The key is the model name as given; the source path is the pol file inside the model's folder.
  const auto hero = m_manager->GetPolyData("chara\\hero", false, textures);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->GetKey(), "chara\\hero");
  EXPECT_EQ(hero->sourcePath, "chara\\hero\\hero.pol");
  EXPECT_FALSE(hero->objects[0]->shadowDraw);  // the folder's definition
  // The merge flag is not part of the key.
  EXPECT_EQ(m_manager->GetPolyData("chara\\hero", textures).Get(), hero.Get());

  // A missing model returns null and adds no entry, so a later request looks for it again.
  EXPECT_FALSE(m_manager->GetPolyData("chara\\ghost", false, textures));
  EXPECT_EQ(m_manager->GetPolyDataCache().GetEntryCount(), 1u);

  // Text for the cached model applies at once; for another, at its load.
  EXPECT_TRUE(m_manager->ApplyPolyDataDefinitionText("chara\\hero", sealdefinitionwriter::CDefinitionText()
                                                                         .Float("スケール", 2.0f)
                                                                         .Build()));
  // The new text replaces the folder's definition as a whole: it sets the scale, and since it has
  // no shadow line, body's shadow drawing is back on.
  EXPECT_EQ(hero->scale, 2.0f);
  EXPECT_TRUE(hero->objects[0]->shadowDraw);
  // "other" is not cached, so the call returns false, yet the text is kept and applied when that
  // model loads.
  EXPECT_FALSE(m_manager->ApplyPolyDataDefinitionText("chara\\other",
                                                      sealdefinitionwriter::CDefinitionText().Float("スケール", 3.0f).Build()));
  EXPECT_EQ(m_manager->GetPolyData("chara\\other", textures)->scale, 3.0f);
  testsupport::CNoticeCapture notices;  // the analyser reports the bad text
  // Text the analyser rejects returns false and leaves the cached model as it was.
  EXPECT_FALSE(m_manager->ApplyPolyDataDefinitionText("chara\\hero", std::string("= = =")));
  EXPECT_EQ(hero->scale, 2.0f);
}

TEST_F(ResourceLoaders, TriangleModelsReadBackAsThePolFileTheyWrite) {
  // Two triangles; the second has its first and third corners equal.
  const std::vector<math3d::S3D> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 3, 4}, {5, 6, 7}, {2, 3, 4}};
  // Components outside 0 to 1 check the clamping done when colours are packed into 32 bits.
  const std::vector<math3d::SColorF> colours = {
      {1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}, {2, -1, 0.5f, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  for (const bool collision : {false, true}) {
    // Builds the file image in memory for each collision setting and reads it back with the
    // ordinary pol reader.
    const std::vector<uint8_t> image = sealengine::CResourceManager::MakeTrianglePolImage(positions, colours, collision);
    sealengine::CPolFile pol;
    pol.unitScale = 0.0254f;
    ASSERT_TRUE(pol.Read(image.data(), image.size()));
    EXPECT_EQ(pol.version, 4);
    ASSERT_EQ(pol.materials.size(), 1u);
    EXPECT_EQ(pol.materials[0]->name, "material");
    // A second object, named collision, is written only when asked for.
    ASSERT_EQ(pol.objects.size(), collision ? 2u : 1u);
    EXPECT_EQ(pol.objects[0]->name, "mainmesh");
    if (collision)
      EXPECT_EQ(pol.objects[1]->name, "collision");
    const sealengine::SPolObject& mesh = *pol.objects[0];
    // One vertex per corner: the equal points of the second triangle are not merged.
    ASSERT_EQ(mesh.vertices.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(mesh.vertices[i].position.x, positions[i].x, 1e-5);
      EXPECT_NEAR(mesh.vertices[i].position.z, positions[i].z, 1e-5);
    }
    ASSERT_EQ(mesh.faces.size(), 2u);
    // ARGB with each channel scaled by 255 and clamped: (0, 1, 0, 0.5) gives 7F, 00, FF, 00, and
    // (2, -1, 0.5, 1) gives FF, FF, 00, 7F.
    EXPECT_EQ(mesh.faces[0].colors[1], 0x7F00FF00u);
    EXPECT_EQ(mesh.faces[1].colors[0], 0xFFFF007Fu);
    // (corner 2 - corner 0) x (corner 1 - corner 0) of the unscaled points.
    EXPECT_FLOAT_EQ(mesh.faces[0].normals[0].y, 1.0f);
    EXPECT_EQ(mesh.faces[1].normals[2].x, 0.0f);  // a degenerate triangle
  }

  MakeImageManager(false);
  sealengine::CGameTextureCache textures(*m_manager);
  // With collision on, the data holds both objects, and its key is empty.
  const auto data = m_manager->CreatePolyDataFromTriangles(positions, colours, true, textures);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetKey(), "");
  EXPECT_EQ(data->objects.size(), 2u);
  // Each call builds a new object, and none enters the polygon cache.
  EXPECT_NE(m_manager->CreatePolyDataFromTriangles(positions, colours, false, textures).Get(), data.Get());
  EXPECT_EQ(m_manager->GetPolyDataCache().GetEntryCount(), 0u);
  std::vector<sealengine::SCollisionTriangle> triangles;
  // The predicate picks the collision object, so only its two triangles are collected.
  ASSERT_TRUE(data->CollectTriangles(triangles, [](const auto& o) { return o.collision; }));
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_NEAR(triangles[1].points[1].y, 6.0f, 1e-5);  // corners reversed: the file's second corner stays 1
  // One colour for six positions: mismatched counts give null.
  EXPECT_FALSE(m_manager->CreatePolyDataFromTriangles(positions, {colours[0]}, false, textures));
}

TEST_F(ResourceLoaders, LightParametersEffectsAndSounds) {
  // A light record whose fourth value is 0.5, compressed with zlbwriter::Pack and stored as a raw
  // .zlb entry.
  litpwriter::SLitpRecord record;
  record.values[3] = 0.5f;
  const auto litp = litpwriter::Write(record);
  AddRaw("light\\sun.litp.zlb", zlbwriter::Pack(litp));
  // Compresses nothing, so this light file unpacks to zero bytes.
  AddRaw("light\\empty.litp.zlb", zlbwriter::Pack(std::string()));
  AddPacked("fx\\fire\\fire.wav", "RIFF sound bytes");
  // The test expects fire's definition to yield one emitter with count 3; bad differs only in
  // giving "x" where fire gives "4", and its effect fails to load.
  PutLoose("fx/fire/fire.txtex",
           sealdefinitionwriter::CDefinitionText().Line("エミッタリスト * \"4\"").Line("** 個数 = 3").Build());
  PutLoose("fx/bad/bad.txtex", sealdefinitionwriter::CDefinitionText().Line("エミッタリスト * \"x\"").Build());
  MakeImageManager(true);

  // Asked for without .zlb; the packed entry is found under the name with .zlb added.
  const auto light = m_manager->LoadLightParam("light\\sun.litp");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->values[3], 0.5f);
  // An empty light file and a missing one both give null.
  EXPECT_FALSE(m_manager->LoadLightParam("light\\empty.litp"));
  EXPECT_FALSE(m_manager->LoadLightParam("light\\none.litp"));

  const auto fire = m_manager->CreateParticleEffect("fx\\fire");
  ASSERT_TRUE(fire);
  ASSERT_EQ(fire->GetEmitterCount(), 1);
  EXPECT_EQ(fire->GetEmitter(0)->count, 3);
  ASSERT_TRUE(fire->GetSound());
  // Each call makes a new effect, while the sound read from fire.wav is one shared memory object.
  const auto again = m_manager->CreateParticleEffect("fx\\fire");
  EXPECT_NE(again.get(), fire.get());
  EXPECT_EQ(again->GetSound().Get(), fire->GetSound().Get());  // the sound bytes are shared
  // Without a definition: no emitters, no sound, still an effect.
  const auto none = m_manager->CreateParticleEffect("fx\\none");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetEmitterCount(), 0);
  EXPECT_FALSE(none->GetSound());
  EXPECT_FALSE(m_manager->CreateParticleEffect("fx\\bad"));
  // No sound file, no sound memory.
  EXPECT_FALSE(m_manager->GetSoundMemory("fx\\none\\none.wav"));
}

// The claims a "3D.afa" of about 2 MB can make: each entry's header says
// 2 GiB, which its stream could only just give.  Every kind refuses it by
// its own cap before reserving anything.
TEST_F(ResourceLoaders, EachKindRefusesAnUnpackClaimPastItsCapBeforeAllocating) {
  // A zlb stream whose header claims 0x7FFFFFFF unpacked bytes.
  const zlbwriter::Bytes claim = zlbwriter::WriteUnpackClaim(0x7FFFFFFFu);
  ASSERT_LT(claim.size(), 2100000u);
  AddRaw("m\\m.pol.zlb", claim);
  AddRaw("m\\walk.mot.zlb", claim);
  AddRaw("m\\m.bone.zlb", claim);
  AddRaw("light\\sun.litp.zlb", claim);
  AddRaw("fx\\fire\\fire.wav.zlb", claim);
  MakeImageManager(false);
  sealengine::CGameTextureCache textures(*m_manager);
  // Measures memory growth from here on; staying under the modest limit shows that no kind
  // reserved room for the claimed size.
  const testsupport::CPeakGrowth growth;
  EXPECT_FALSE(m_manager->GetPolyData("m", false, textures));
  EXPECT_FALSE(m_manager->GetMotionData("m", "walk"));
  EXPECT_FALSE(m_manager->LoadLightParam("light\\sun.litp"));
  EXPECT_FALSE(m_manager->GetSoundMemory("fx\\fire\\fire.wav"));
  common::CInterfacePtr<IMemory> bones;
  // Bone files go through LoadMemory with a cap of their own.
  EXPECT_FALSE(m_manager->LoadMemory("m\\m.bone", bones, sealengine::kMaxBoneFileBytes));
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
}

TEST_F(ResourceLoaders, LightFilesAndLooseFilesAreHeldToTheirKindsCap) {
  litpwriter::SLitpRecord record;
  record.values[3] = 0.5f;
  std::string padded = [&] {
    const auto bytes = litpwriter::Write(record);
    return std::string(bytes.begin(), bytes.end());
  }();
  // Exactly the light cap, which is still accepted.
  padded.resize(sealengine::kMaxLightFileBytes, '\0');
  AddPacked("light\\padded.litp", padded);
  // One byte over the cap, both packed and loose; each is refused.
  AddPacked("light\\over.litp", padded + '\0');
  PutLoose("light/loose.litp", padded + '\0');
  PutLoose("big/big.pol", "");
  // A loose model of 1 GiB that takes no disk.
  ASSERT_TRUE(testsupport::WriteSparseFile(m_game.At(std::string(kDataFolder) + "/big/big.pol"), {}, 1u << 30));
  MakeImageManager(true);
  const auto light = m_manager->LoadLightParam("light\\padded.litp");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->values[3], 0.5f);
  EXPECT_FALSE(m_manager->LoadLightParam("light\\over.litp"));
  EXPECT_FALSE(m_manager->LoadLightParam("light\\loose.litp"));
  sealengine::CGameTextureCache textures(*m_manager);
  const testsupport::CPeakGrowth growth;
  EXPECT_FALSE(m_manager->GetPolyData("big", false, textures));
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
}

}  // namespace

namespace {

TEST_F(ResourceLoaders, MeshListsAreCachedByModelNameButTriangleModelsGetTheirOwn) {
  AddPacked("chara\\hero\\hero.pol", Pol("body"));
  MakeImageManager(true);
  sealengine::CGameTextureCache textures(*m_manager);
  sealengine::CSurfaceTextureCache surfaces;
  const auto hero = m_manager->GetPolyData("chara\\hero", false, textures);
  ASSERT_TRUE(hero);
  // The mesh list takes the polygon data's key, the model name.
  const auto skinned = m_manager->GetConstMeshList(*hero.Get(), true, surfaces);
  ASSERT_TRUE(skinned);
  EXPECT_EQ(skinned->GetKey(), "chara\\hero");
  EXPECT_TRUE(skinned->IsSkinning());
  // The first request's skinning choice holds for the name.
  const auto again = m_manager->GetConstMeshList(*hero.Get(), false, surfaces);
  EXPECT_EQ(again.Get(), skinned.Get());
  EXPECT_TRUE(again->IsSkinning());
  EXPECT_EQ(m_manager->GetConstMeshListCache().GetEntryCount(), 1u);

  const std::vector<math3d::S3D> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<math3d::SColorF> colours(3, math3d::SColorF{1, 1, 1, 1});
  // Triangle polygon data has an empty key, so each mesh list built from it is new and uncached.
  const auto triangles = m_manager->CreatePolyDataFromTriangles(positions, colours, false, textures);
  ASSERT_TRUE(triangles);
  const auto first = m_manager->GetConstMeshList(*triangles.Get(), false, surfaces);
  const auto second = m_manager->GetConstMeshList(*triangles.Get(), false, surfaces);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->GetNodes().size(), 1u);
  // Still only the hero's entry.
  EXPECT_EQ(m_manager->GetConstMeshListCache().GetEntryCount(), 1u);

  // Empties the manager's caches; lists held outside stay usable.
  m_manager->ClearCaches();
  EXPECT_EQ(m_manager->GetConstMeshListCache().GetEntryCount(), 0u);
  EXPECT_EQ(skinned->GetNodes().size(), 1u);  // held lists live on
}

}  // namespace
