// The Shift-JIS text constants, kept apart so that only their users link the
// Shift-JIS converter.
#include "base/globals/globals.h"
#include "base/sjis.h"

namespace globals {

const std::string& RootPartsName() { return SJIS("ルートパーツ"); }

const std::string& PartsMotionDataName() { return SJIS("Ｅ＿パーツモーション"); }

}  // namespace globals
