/*
 * Builds printf-style formats from script arguments and passes them, with the number, to the
 * machine's formatting. Argument 0 is always the number. For the Int functions argument 1 is the
 * width; for the Float functions argument 1 is the precision and argument 2 the width.
 * ToCharString uses no width and formats the number with "%c".
 */
#include "scriptlibs/builtin/numberlibs.h"

#include "vm/vmservices/valueformat.h"

namespace numberlibs {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// The width becomes a zero-padded field: 5 gives "05", so IntFormat(5, 'd') is "%05d". A width of
// 0 or below gives no field at all.
std::string WidthPart(int32_t width) { return width < 1 ? std::string() : "0" + std::to_string(width); }

CHLLValue IntText(HLLArgs args, char conversion) {
  return CHLLValue::ConstructString(
      qeb43vm::FormatIntValue(IntFormat(ArgAt(args, 1).GetInt(), conversion), ArgAt(args, 0).GetInt()));
}
CHLLValue ToDecimalString(HLLArgs args) { return IntText(args, 'd'); }
CHLLValue ToFullWidthString(HLLArgs args) { return IntText(args, 'D'); }
CHLLValue ToUpperHexString(HLLArgs args) { return IntText(args, 'X'); }
CHLLValue ToLowerHexString(HLLArgs args) { return IntText(args, 'x'); }
CHLLValue ToCharString(HLLArgs args) {
  // The width argument is not read here; the format is always "%c".
  return CHLLValue::ConstructString(qeb43vm::FormatIntValue("%c", ArgAt(args, 0).GetInt()));
}

CHLLValue FloatText(HLLArgs args, char conversion) {
  const std::string format = FloatFormat(ArgAt(args, 1).GetInt(), ArgAt(args, 2).GetInt(), conversion);
  return CHLLValue::ConstructString(qeb43vm::FormatFloatValue(format, ArgAt(args, 0).GetFloat()));
}
CHLLValue ToFixedString(HLLArgs args) { return FloatText(args, 'f'); }
CHLLValue ToFullWidthFixedString(HLLArgs args) { return FloatText(args, 'F'); }

constexpr qeb43vm::SHLLRow kIntRows[] = {
    {"ToDecimalString", ToDecimalString},   {"ToFullWidthString", ToFullWidthString},
    {"ToUpperHexString", ToUpperHexString}, {"ToLowerHexString", ToLowerHexString},
    {"ToCharString", ToCharString},
};
constexpr qeb43vm::SHLLRow kFloatRows[] = {
    {"ToFixedString", ToFixedString},
    {"ToFullWidthFixedString", ToFullWidthFixedString},
};

}  // namespace

std::string IntFormat(int32_t width, char conversion) { return "%" + WidthPart(width) + conversion; }

std::string FloatFormat(int32_t precision, int32_t width, char conversion) {
  std::string format = "%" + WidthPart(width);
  // A negative precision leaves the precision out; FloatFormat(2, 8, 'f') gives "%08.2f" and
  // FloatFormat(-1, 0, 'f') gives "%f".
  if (precision >= 0)
    format += "." + std::to_string(precision);
  return format + conversion;
}

TAZRE_HLL_LIBRARY(Int, kIntRows)
TAZRE_HLL_LIBRARY(Float, kFloatRows)

}  // namespace numberlibs
