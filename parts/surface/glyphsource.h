// Where the sprites get their character pictures: the text surfaces of
// interfaces/textsurface.h, unless a test or fuzz target has put a source of
// its own in their place (glyph boxes of known sizes, no fonts).  Text
// sprites, numerals of text glyphs and the sprite surface's text and dash
// pieces all ask here.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "interfaces/textsurface.h"

namespace partsengine {

class IGlyphSource {
public:
  // One character (one or two Shift-JIS bytes) as a surface; equal requests
  // may answer the same surface object.  Empty on failure.
  virtual common::CInterfacePtr<ISurface> MakeTextSurface(const textsurface::CTextSurfaceProperty& property,
                                                          const std::string& text) = 0;
  // The drawn width of a character; false when it cannot be measured.
  virtual bool GetCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                            int32_t& width) = 0;
  // A width x height horizontal dash bar in the look.  Empty on failure.
  virtual common::CInterfacePtr<ISurface> CreateDashTextSurface(int32_t width, int32_t height,
                                                                const textsurface::CTextSurfaceProperty& property) = 0;

protected:
  ~IGlyphSource() = default;
};

// The source in use: the text surfaces, or the one set below.
IGlyphSource& GetGlyphSource();
// Puts a source in place of the text surfaces for the whole process (null
// puts the text surfaces back).  The source must outlive its use; set it
// before any sprite asks, never while another thread draws text.
void SetGlyphSource(IGlyphSource* source);
// Changes with every SetGlyphSource: pictures kept from a source of an
// earlier number may not be what the source in use makes (a test's source
// can even take a gone one's address).
uint64_t GetGlyphSourceGeneration();

}  // namespace partsengine
