// Helpers of the CG manager tests: pictures in and out of surfaces, and a
// game folder whose components (surfaces, pixel operations, archives,
// decoder, CG manager) are live while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "media/archive/afacomponent.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/imagewriters.h"

namespace cgtest {

using imagewriters::Bytes;
using imagewriters::SPicture;

inline common::CInterfacePtr<ISurface> ToSurface(const SPicture& picture, bool colour = true, bool alpha = true) {
  common::CInterfacePtr<ISurface> surface =
      common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(picture.width, picture.height, colour, alpha));
  for (int32_t y = 0; y < picture.height; ++y)
    std::memcpy(surface->GetPixelAddress(0, y), picture.At(0, y), size_t(picture.width) * 4);
  return surface;
}

inline SPicture FromSurface(ISurface& surface) {
  SPicture picture{surface.GetWidth(), surface.GetHeight(),
                   Bytes(size_t(surface.GetWidth()) * surface.GetHeight() * 4)};
  for (int32_t y = 0; y < picture.height; ++y)
    std::memcpy(picture.At(0, y), surface.GetPixelAddress(0, y), size_t(picture.width) * 4);
  return picture;
}

// The picture with every colour byte xor-ed, so two pictures differ in every
// pixel.
inline SPicture Tinted(SPicture picture, uint8_t value) {
  for (size_t i = 0; i < picture.rgba.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      picture.rgba[i + c] ^= value;
  return picture;
}

// The first pixel (x, y) where the surface differs from the picture, as text;
// "" when they are equal in size and every pixel.
inline std::string FirstDifference(ISurface* surface, const SPicture& expected) {
  if (!surface)
    return "no surface";
  if (surface->GetWidth() != expected.width || surface->GetHeight() != expected.height)
    return "size " + std::to_string(surface->GetWidth()) + "x" + std::to_string(surface->GetHeight());
  for (int32_t y = 0; y < expected.height; ++y)
    for (int32_t x = 0; x < expected.width; ++x)
      if (std::memcmp(surface->GetPixelAddress(x, y), expected.At(x, y), 4) != 0)
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// A game folder (the fake host's, with its save root and "SaveData" save
// folder) and the components a CG load goes through.
class CCGGameFolder : public testing::Test {
protected:
  void SetUp() override {
    host.SetCodeName("code.ain");
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
    ASSERT_TRUE(cgmanager::CreateComponent());
  }
  void TearDown() override {
    cgmanager::DestroyComponent();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  // Writes a file below the game folder ("/" separators), folders included.
  void Put(const std::string& relative, const Bytes& bytes) const {
    const std::filesystem::path path = host.GameFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void PutArchive(const afawriter::CAFAWriter& writer) const { Put("codeCG.afa", writer.Build()); }
  bool Start(bool debugMode = false) { return cgmanager::OpenArchiveAndInit(&host, debugMode); }
  cgmanager::CCGManager& Manager() const { return *cgmanager::GetCGManager(); }

  fakevmhost::CFakeVMHost host;  // the game folder while it lives
};

}  // namespace cgtest
