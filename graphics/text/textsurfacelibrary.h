// The "TextSurfaceManager" script library: one function, the drawn width of
// one character in a text look given as plain values.
//
//   0 GetCharWidth (text, ref int width, font type, font size, red, green,
//                   blue, weight, edge width, edge red, edge green, edge blue)
//     -> bool: writes the width (margins included) into the reference; false
//     where the width is a fallback (a font-pack type without its pack or
//     glyph).  Colours are clamped to 0..255 and do not change the width.
//     Without an int slot behind the reference nothing is measured: false.
#pragma once

#include "vm/hll/hlltable.h"

namespace textsurface {

qeb43vm::CHLLValue ScriptGetCharWidth(qeb43vm::HLLArgs args);

}  // namespace textsurface

TAZRE_HLL_LIBRARY_DECL(TextSurfaceManager);
