// The text steps of the drawing programs: kinds 7 (blend), 8 (copy; colour
// only on a target without alpha map), 23 (alpha blend) and 24 (alpha
// copy) write a Shift-JIS text one character at a time from the pen at
// DestRect x, y.  A line break (byte 10) moves the pen down by the cell
// height plus LineSpacing and back to x; a run of dashes (0x81 0x5C) is one
// dash canvas n x (w + spacing) - spacing wide; every glyph and canvas is
// clipped at the target's right and bottom edges.  The pen advances by the
// full glyph width, but by the clipped width of a dash run.  Pen positions
// and dash widths are 64-bit: huge script spacings only move the pen off
// the surface.  An empty target fails silently; a glyph or canvas that
// cannot be made (sizes beyond the surface factory's cap included) stops
// the walk and fails with the one message of the four kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textsurface {
class CTextSurfaceProperty;
}

namespace partsengine {

class CConstructionProcess;
class CSpriteSurface;

// One string per character, line feeds kept (the sprites' text layout drops
// them): a byte 0x81..0x9F or 0xE0..0xEF and the next
// byte make one; every other byte, and a lead byte at the very end, stands
// alone.
std::vector<std::string> SplitStepCharacters(const std::string& text);

// The canvas of n dashes: width n x (w + spacing) - spacing (w the measured
// width of one dash, 0 when it cannot be measured), height the cell height.
void MeasureDashRun(int64_t n, const textsurface::CTextSurfaceProperty& property, int32_t spacing, int64_t& width,
                    int32_t& height);

using TextStepFunction = bool (*)(CSpriteSurface& target, const CConstructionProcess& step);

// The function of a kind of this group, or null.
TextStepFunction FindTextStep(int kind);

}  // namespace partsengine
