// Texture images on arbitrary bytes: a colour image and an alpha map, taken
// as loose files of a 3D data folder, go through the alpha-mapped surface
// (plain and inverted), the inverted-alpha variant and a reduced copy.  Every
// surface handed back has the colour image's size and is read to its last
// byte.
//
// Input: byte 0 the reduction shift, bytes 1-4 the colour image's length
// (taken modulo what is left), then the colour image and the alpha map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/tempfolder.h"

namespace {

// Images are kept small so one input decodes quickly.
constexpr int32_t kMaxPixels = 1 << 20;

struct SWorld {
  testsupport::CTempFolder folder{"fuzz3dtex"};
  common::CInterfacePtr<ISurfaceFactory> factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<decodecg::CDecodeCG> decoder{common::AdoptInterface(new decodecg::CDecodeCG(factory))};
  std::unique_ptr<sealengine::CResourceManager> manager;

  SWorld() {
    folder.Put("c.img", {0});
    folder.Put("a.img", {0});
    manager = std::make_unique<sealengine::CResourceManager>(nullptr, factory.Get(), graph.Get(), decoder.Get(), true);
    if (!manager->Init(folder.EnginePath()))
      __builtin_trap();
  }
};

bool Small(decodecg::CDecodeCG& decoder, const std::vector<uint8_t>& bytes) {
  int32_t width = 0, height = 0;
  if (bytes.empty() || !decoder.GetSize(bytes.data(), static_cast<int32_t>(bytes.size()), width, height))
    return true;  // it will not decode either
  return width > 0 && height > 0 && int64_t{width} * height <= kMaxPixels;
}

void Touch(ISurface* surface, int32_t width, int32_t height) {
  if (surface == nullptr)
    return;
  if (surface->GetWidth() != width || surface->GetHeight() != height)
    __builtin_trap();
  volatile uint8_t sink = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    sink = sink + row[0] + row[width * 4 - 1];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SWorld* const world = new SWorld;  // lives for the run
  if (size < 5 || size > (1u << 22))
    return 0;
  const int32_t shift = data[0] % 40;
  uint32_t colourLength = 0;
  std::memcpy(&colourLength, data + 1, 4);
  const size_t rest = size - 5;
  colourLength = rest == 0 ? 0 : static_cast<uint32_t>(colourLength % (rest + 1));
  const std::vector<uint8_t> colour(data + 5, data + 5 + colourLength);
  const std::vector<uint8_t> alpha(data + 5 + colourLength, data + size);
  if (!Small(*world->decoder.Get(), colour) || !Small(*world->decoder.Get(), alpha))
    return 0;
  world->folder.Put("c.img", colour);
  world->folder.Put("a.img", alpha);

  sealengine::CResourceManager& manager = *world->manager;
  manager.ClearCaches();
  for (const bool invert : {false, true}) {
    const auto merged = manager.GetAlphaMappedSurface("c.img", "a.img", invert);
    if (merged) {
      const auto plain = manager.LoadImageFile("c.img");
      if (!plain)
        __builtin_trap();
      Touch(merged.Get(), plain->GetWidth(), plain->GetHeight());
    }
  }
  const auto inverted = manager.GetInvertedAlphaSurface("c.img");
  if (inverted)
    Touch(inverted.Get(), inverted->GetWidth(), inverted->GetHeight());
  if (const auto surface = manager.GetSurface("c.img")) {
    const auto reduced = manager.MakeReducedSurface(surface.Get(), shift);
    if (shift > 0 && !reduced)
      __builtin_trap();
    if (reduced) {
      const auto side = [shift](int32_t v) { return shift >= 31 ? 1 : std::max(v >> shift, 1); };
      Touch(reduced.Get(), side(surface->GetWidth()), side(surface->GetHeight()));
    }
  }
  manager.ClearCaches();
  return 0;
}
