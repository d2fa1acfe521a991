/*
 * Keeps the process-wide glyph source. A static adapter forwards each request to the textsurface
 * functions and serves until SetGlyphSource installs another pointer. A counter tells holders of
 * kept pictures that the source may have changed since they made them.
 */
#include "parts/surface/glyphsource.h"

#include <atomic>

namespace partsengine {

namespace {

class CTextSurfaceGlyphs final : public IGlyphSource {
public:
  common::CInterfacePtr<ISurface> MakeTextSurface(const textsurface::CTextSurfaceProperty& property,
                                                  const std::string& text) override {
    return textsurface::MakeTextSurface(property, text);
  }
  bool GetCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                    int32_t& width) override {
    return textsurface::GetCharWidth(property, text, width);
  }
  common::CInterfacePtr<ISurface> CreateDashTextSurface(int32_t width, int32_t height,
                                                        const textsurface::CTextSurfaceProperty& property) override {
    return textsurface::CreateDashTextSurface(width, height, property);
  }
};

CTextSurfaceGlyphs g_textSurfaces;
std::atomic<IGlyphSource*> g_source{nullptr};
// Counts every SetGlyphSource call, including one that installs the same pointer again or installs
// null.
std::atomic<uint64_t> g_generation{0};

}  // namespace

IGlyphSource& GetGlyphSource() {
  IGlyphSource* source = g_source.load(std::memory_order_acquire);
  // A null pointer falls back to the text-surface adapter, so callers always get a usable
  // reference.
  return source != nullptr ? *source : g_textSurfaces;
}

void SetGlyphSource(IGlyphSource* source) {
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  g_source.store(source, std::memory_order_release);
}

uint64_t GetGlyphSourceGeneration() { return g_generation.load(std::memory_order_acquire); }

}  // namespace partsengine
