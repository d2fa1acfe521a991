// Character rasters from the system's fonts: faces found through fontconfig,
// glyphs drawn by FreeType.
//
// Face names are the engine's own (UTF-8 here): "ＭＳ ゴシック" and "ＭＳ 明朝"
// stand for a fixed-pitch Japanese gothic and a Japanese mincho, found among
// the installed families in order of preference (the IPA fonts first).  A
// name that begins with "@" names the same face in its vertical-writing form
// (see CFontRasterizer::DrawText).  Any other name is asked of fontconfig as
// a family of its own.  When none of the preferred families is installed, the
// first installed face with Japanese coverage stands in and the resolution
// says so (SFontFaceInfo::fallback).
//
// Resolution is process-wide: each name is resolved once, under a lock, and
// remembered.  Fontconfig reads the system's configuration as the process
// found it at the first resolution (FONTCONFIG_FILE, HOME and XDG_* apply).
//
// A CFontRasterizer keeps its own FreeType library and face, so separate
// objects may draw on separate threads; one object is not for concurrent use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct SFontFaceInfo {
  std::string file;       // the font file
  int index = 0;          // the face inside the file
  std::string family;     // the family fontconfig names for it
  bool vertical = false;  // the name asked for the vertical-writing form
  bool fallback = false;  // none of the name's preferred families was there
};

// Resolves a face name (UTF-8).  False when no font file can be had at all.
bool FindFontFace(const std::string& faceName, SFontFaceInfo& out);

// An 8-bit coverage raster, rows top to bottom, `pitch` bytes apart.
struct SCoverageView {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class CFontRasterizer {
public:
  CFontRasterizer();
  ~CFontRasterizer();
  CFontRasterizer(const CFontRasterizer&) = delete;
  CFontRasterizer& operator=(const CFontRasterizer&) = delete;

  // The face for the name at an em height of `emPixels` (1 to kMaxEmPixels).
  // The face file is opened again only when the name's file changes.  False
  // (and no font selected) when the name resolves to nothing or the file
  // cannot be read.
  static constexpr int kMaxEmPixels = 16384;
  bool SelectFont(const std::string& faceName, int emPixels);
  bool HasFont() const;
  const SFontFaceInfo& Face() const;

  // Draws the text white on black into the view: each pixel becomes the
  // larger of its value and the glyph's coverage.  The pen starts at x 0; the
  // baseline lies at the face's ascent scaled so that ascent plus descent
  // span the em, so a character fills an em-high cell from row 0.  Glyphs are
  // clipped to the view; a character the face lacks draws nothing.
  //
  // Vertical-writing form: full-width characters stand upright, placed by the
  // face's vertical metrics (centred in the em-wide cell, hung from its top);
  // brackets, the long vowel mark, dashes, the wave dash and the ellipses are
  // turned a quarter clockwise; the ideographic comma and full stop move to
  // the cell's upper right; small kana move an eighth of the em up and right.
  // Half-width characters draw as in the horizontal form.
  //
  // False when no font is selected or the view has no pixels.
  bool DrawText(const SCoverageView& view, std::string_view utf8);

private:
  struct SImpl;
  std::unique_ptr<SImpl> m_impl;
};

}  // namespace platform
