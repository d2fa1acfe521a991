// The FBX export of a scene instance: the whole text of a two-triangle
// model against its golden copy, the generated values (model name,
// translation, vertex values of a rotated and scaled instance, indices),
// the empty answers, and the text read back by the assimp command-line
// tool.
#include "scene3d/scene/fbxexport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/math3d.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/scene3d/scene/fbxexport_golden.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/tempfolder.h"

namespace fbxexporttest {

using sealengine::CInstance;

// Two triangles over the square (0, 0, 0) - (50, 0, 50) in file units
// (1.27 scene units a side): corners 0 1 2 and 0 2 3 in the file, which
// the model holds in the other winding (2 1 0 and 3 2 0).
std::string TwoTrianglePol() {
  polwriter::SPolFile file;
  file.materials.push_back({"mat", 0, {}, {}, {}, {}});
  polwriter::SObject object;
  object.name = "body";
  object.uv1 = {0, 0};
  for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {50.0f, 0.0f}, {50.0f, 50.0f}, {0.0f, 50.0f}})
    object.vertices.push_back({x, 0.0f, z, {}, {}});
  for (const auto& corners : {std::array{0, 1, 2}, {0, 2, 3}}) {
    polwriter::SFace face;
    for (int c = 0; c < 3; ++c)
      face.vertices[c] = corners[static_cast<size_t>(c)];
    object.faces.push_back(face);
  }
  file.slots.push_back({0, object});
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

class FbxExport : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    {
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;
    }
    PutLoose("Chara/Hero/Hero.pol", TwoTrianglePol());
    MakeImageManager(true);
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    m_list.SetThreadLoading(false);
  }

  void TearDown() override {
    m_list.Clear();
    m_textures.reset();
    CTextureFolder::TearDown();
  }

  CInstance& Hero() {
    CInstance& instance = *m_list.GetInstance(m_list.CreateInstance(nullptr));
    instance.SetKind(CInstance::kUnmergedPolygonModel);
    EXPECT_TRUE(instance.Load("Chara\\Hero", *m_textures, *m_manager));
    EXPECT_NE(instance.GetModel(), nullptr);
    return instance;
  }

  thread::CWorkerQueue m_queue;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  sealengine::CInstanceList m_list{&m_queue};
};

// The numbers after "a: " on the line that follows `header`.
std::vector<double> ListAfter(const std::string& text, const std::string& header) {
  const size_t start = text.find("a: ", text.find(header)) + 3;
  std::stringstream line(text.substr(start, text.find('\n', start) - start));
  std::vector<double> values;
  std::string item;
  while (std::getline(line, item, ','))
    values.push_back(std::stod(item));
  return values;
}

TEST_F(FbxExport, TwoTriangleModelGivesTheGoldenText) {
  CInstance& hero = Hero();
  hero.SetPosition(1.0f, 2.0f, 0.0f);
  const std::string text = sealengine::MakeInstanceFbxText(hero, 3);
  const std::string golden = common::SJISFromUTF8Literal(kGoldenTwoTriangleFbx);
  EXPECT_EQ(text, golden);
  if (text != golden) {
    std::string utf8;
    common::SJISToUTF8(utf8, text);
    ADD_FAILURE() << utf8;
  }
  EXPECT_EQ(text, sealengine::MakeInstanceFbxText(hero, 3));  // two exports alike
  // The Japanese property names are Shift-JIS bytes.
  EXPECT_NE(text.find(SJIS("\"mr ディスプレイスメント方法\", \"Integer\"")), std::string::npos);
}

TEST_F(FbxExport, GeneratedValuesFollowTheInstance) {
  CInstance& hero = Hero();
  struct SPlacementCase {
    math3d::S3D position;
    const char* translation;
  };
  for (const SPlacementCase& c : {SPlacementCase{{1, 2, 0}, "\"A\",100.000000,200.000000,-0.000000\n"},
                                  {{-0.5f, 0, 3}, "\"A\",-50.000000,0.000000,-300.000000\n"}}) {
    hero.SetPosition(c.position.x, c.position.y, c.position.z);
    const std::string text = sealengine::MakeInstanceFbxText(hero, 12);
    EXPECT_NE(text.find(c.translation), std::string::npos) << c.translation;
    // Backslashes become "_", the instance number follows; the comment
    // lines keep their fixed names.
    EXPECT_NE(text.find("\tModel: 1120774880, \"Model::Chara_Hero12\", \"Mesh\" {\n"), std::string::npos);
    EXPECT_NE(text.find("\t;Model::Box001, Model::RootNode\n"), std::string::npos);
  }

  // A rotated and scaled instance: every vertex is the stored position
  // times base x scale x rotation x 100, written x, y, -z.  The position
  // stays out of the mesh.
  hero.scale = {2.0f, 0.5f, 3.0f};
  hero.rotation.angle0 = 30.0f;
  hero.rotation.angle1 = -45.0f;
  hero.rotation.angle2 = 10.0f;
  hero.rotation.UpdateMatrix();
  math3d::SMatrix scaling;
  math3d::SetScaling(scaling, hero.scale);
  math3d::SMatrix matrix;
  math3d::MultiplyMatrix(matrix, hero.GetModelBaseMatrix(), scaling);
  math3d::MultiplyMatrix(matrix, matrix, math3d::MakeRotationYXZ(30.0f, -45.0f, 10.0f));
  const std::string text = sealengine::MakeInstanceFbxText(hero, 0);
  const std::vector<double> values = ListAfter(text, "Vertices: *");
  const auto& positions = hero.GetModel()->positions;
  ASSERT_EQ(values.size(), positions.size() * 3);
  EXPECT_NE(text.find("Vertices: *" + std::to_string(values.size()) + " {"), std::string::npos);
  for (size_t i = 0; i < positions.size(); ++i) {
    math3d::S3D expected;
    math3d::TransformCoord(positions[i].point, matrix, expected);
    EXPECT_NEAR(values[i * 3], expected.x * 100.0, 1e-3) << i;
    EXPECT_NEAR(values[i * 3 + 1], expected.y * 100.0, 1e-3) << i;
    EXPECT_NEAR(values[i * 3 + 2], -expected.z * 100.0, 1e-3) << i;
  }
  EXPECT_EQ(ListAfter(text, "PolygonVertexIndex: *"), (std::vector<double>{2, 0, -2, 3, 0, -3}));
}

TEST_F(FbxExport, NothingToExportGivesTheEmptyText) {
  // No 3D application runs in this test: no scene has any instance.
  EXPECT_EQ(sealengine::MakeFbxText(0, 0), "");
  EXPECT_EQ(sealengine::MakeFbxText(-1, 3), "");
  CInstance& empty = *m_list.GetInstance(m_list.CreateInstance(nullptr));
  EXPECT_EQ(sealengine::MakeInstanceFbxText(empty, 0), "");
  empty.SetKind(CInstance::kPolygonModel);
  EXPECT_EQ(sealengine::MakeInstanceFbxText(empty, 0), "");
}

TEST_F(FbxExport, ModelWithoutTrianglesGivesEmptyLists) {
  CInstance& shape = *m_list.GetInstance(m_list.CreateInstance(nullptr));
  shape.SetKind(CInstance::kPolygonModel);
  ASSERT_TRUE(shape.CreatePolyData(sealengine::SScriptGeometry{}, *m_textures, *m_manager));
  const std::string text = sealengine::MakeInstanceFbxText(shape, 7);
  EXPECT_NE(text.find("\t\tVertices: *0 {\n\t\t\ta: \n\t\t} \n"), std::string::npos);
  EXPECT_NE(text.find("\t\tPolygonVertexIndex: *0 {\n\t\t\ta: \n\t\t} \n"), std::string::npos);
  EXPECT_NE(text.find("\"Model::7\""), std::string::npos);
}

// The export read back by the assimp tool (tools/dev.sh installs it): one
// mesh named as the model line says, its vertices and triangles, and the
// node's translation.
TEST_F(FbxExport, AssimpReadsTheExportBack) {
  CInstance& hero = Hero();
  hero.SetPosition(1.0f, 2.0f, -0.5f);
  testsupport::CTempFolder folder("fbxexport");
  const std::string path = folder.At("hero.fbx");
  const std::string text = sealengine::MakeInstanceFbxText(hero, 3);
  folder.Put("hero.fbx", std::vector<uint8_t>(text.begin(), text.end()));

  const auto run = [](const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t read = 0;
      while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
      pclose(pipe);
    }
    return output;
  };
  const std::string info = run("assimp info '" + path + "' 2>&1");
  ASSERT_NE(info.find("Meshes:"), std::string::npos) << "assimp missing? run tools/dev.sh deps\n" << info;
  EXPECT_NE(info.find("Meshes:             1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("    0 (Chara_Hero3): [4 / 0 / 2 | triangle]"), std::string::npos) << info;
  EXPECT_NE(info.find("Faces:              2\n"), std::string::npos) << info;

  // The node's matrix carries the translation in its last column.
  const std::string dumped = folder.At("hero.assxml");
  run("assimp dump '" + path + "' '" + dumped + "' 2>&1");
  const std::string xml = folder.GetText("hero.assxml");
  const size_t node = xml.find("<Node name=\"Chara_Hero3\">");
  ASSERT_NE(node, std::string::npos) << xml;
  std::stringstream matrix(xml.substr(xml.find("<Matrix4>", node) + 9));
  double m[16] = {};
  for (double& value : m)
    matrix >> value;
  EXPECT_NEAR(m[3], 100.0, 1e-4);
  EXPECT_NEAR(m[7], 200.0, 1e-4);
  EXPECT_NEAR(m[11], 50.0, 1e-4);
}

}  // namespace fbxexporttest
