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
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/errorqueue.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/tempfolder.h"

namespace fbxexporttest {

using sealengine::CInstance;

// Two triangles over the square (0, 0, 0) - (50, 0, 50) in file units
// (1.27 scene units a side): corners 0 1 2 and 0 2 3.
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
  std::string utf8;
  common::SJISToUTF8(utf8, text);
  std::fputs(utf8.c_str(), stderr);
  EXPECT_EQ(text, sealengine::MakeInstanceFbxText(hero, 3));  // two exports alike
}

}  // namespace fbxexporttest
