/*
 * Exposes GetCharWidth to scripts. Arguments 2 to 11 build a CTextSurfaceProperty, and the
 * component's GetCharWidth measures the text. The width is written through the int reference, and
 * the bool answer says whether that width is exact.
 */
#include "graphics/text/textsurfacelibrary.h"

#include "interfaces/textsurface.h"

namespace textsurface {

qeb43vm::CHLLValue ScriptGetCharWidth(qeb43vm::HLLArgs args) {
  using qeb43vm::ArgAt;
  const std::string text = ArgAt(args, 0).GetString();
  int32_t* width = ArgAt(args, 1).GetRefIntPtr();
  // Without an int slot behind the reference, the call answers false before anything is measured.
  if (!width)
    return qeb43vm::CHLLValue::ConstructBool(false);
  CTextSurfaceProperty property;
  property.Construct(ArgAt(args, 2).GetInt(), ArgAt(args, 3).GetInt(), ArgAt(args, 4).GetInt(), ArgAt(args, 5).GetInt(),
                     ArgAt(args, 6).GetInt(), ArgAt(args, 7).GetFloat(), ArgAt(args, 8).GetFloat(),
                     ArgAt(args, 9).GetInt(), ArgAt(args, 10).GetInt(), ArgAt(args, 11).GetInt());
  int32_t measured = 0;
  const bool exact = GetCharWidth(property, text, measured);
  *width = measured;
  return qeb43vm::CHLLValue::ConstructBool(exact);
}

namespace {
constexpr qeb43vm::SHLLRow kRows[] = {{"GetCharWidth", ScriptGetCharWidth}};
}  // namespace

}  // namespace textsurface

TAZRE_HLL_LIBRARY(TextSurfaceManager, textsurface::kRows)
