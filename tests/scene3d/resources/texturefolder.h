// A 3D data folder with images: the manager gets a surface factory, the
// pixel engine and the image decoder of its own, and images are placed as
// loose files of the data folder or as archive entries name + ".qnt" (any
// format the decoder knows).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/common/errorqueue.h"
#include "tests/scene3d/resources/datafolder.h"
#include "tests/support/imagewriters.h"

namespace scene3dtest {

enum class EWhere { kLoose, kArchive };

class CTextureFolder : public CDataFolder {
protected:
  void SetUp() override {
    CDataFolder::SetUp();
    sealengine::SetMainThread();
  }

  void PutImage(const std::string& name, const imagewriters::Bytes& bytes, EWhere where) {
    if (where == EWhere::kArchive) {
      AddRaw(name + ".qnt", bytes);
      return;
    }
    std::string path = name;
    for (char& c : path)
      if (c == '\\')
        c = '/';
    PutLoose(path, std::string(bytes.begin(), bytes.end()));
  }

  sealengine::CResourceManager& MakeImageManager(bool debugMode, bool withGraph = true) {
    const common::CInterfacePtr<IAFAFile> archive = OpenArchive();
    m_manager = std::make_unique<sealengine::CResourceManager>(archive.Get(), m_factory.Get(),
                                                               withGraph ? m_graph.Get() : nullptr,
                                                               m_decoder.Get(), debugMode);
    EXPECT_TRUE(m_manager->Init(DataFolder()));
    return *m_manager;
  }

  common::CInterfacePtr<ISurfaceFactory> m_factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> m_graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> m_decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(m_factory)))};
};

// Pixel (x, y) of a surface, four bytes.
inline std::vector<uint8_t> PixelOf(ISurface* surface, int32_t x, int32_t y) {
  const uint8_t* p = surface->GetPixelAddress(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// A picture whose every pixel is (r, g, b, a).
inline imagewriters::SPicture Flat(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  imagewriters::SPicture picture;
  picture.width = width;
  picture.height = height;
  for (int32_t i = 0; i < width * height; ++i)
    picture.rgba.insert(picture.rgba.end(), {r, g, b, a});
  return picture;
}

}  // namespace scene3dtest
