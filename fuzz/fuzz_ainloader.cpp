// Fuzzes the compiled program loader and the verifier behind it.
// Input: one mode byte, then either a body (mode even: wrapped into a sound
// file, so the chunk readers see the mutations) or a whole file (mode odd:
// header and zlib handling).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/ainwriter.h"
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"
#include "vm/program/requiredfunctions.h"

namespace {

qeb43vm::CHLLValue* Probe(qeb43vm::CHLLValue* result, int, std::vector<qeb43vm::CHLLArg>*) { return result; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static hllbinder::CScopedProbeLibrary probe("system", &Probe);
  const std::vector<uint8_t> rest(data + 1, data + size);
  const std::vector<uint8_t> file = (data[0] & 1) ? rest : ainwriter::WrapBody(rest);
  qeb43vm::CAinFile image;
  qeb43vm::CNullNoticeSink sink;
  if (!qeb43vm::CAinLoader(image, sink).LoadFromBytes(file.data(), file.size(), "fuzz.ain"))
    return 0;
  // A loaded image answers every lookup without faults.
  for (const qeb43vm::SFunction& f : image.GetFunctions()) {
    image.FindFunctionAt(f.codeOffset);
    std::vector<int32_t> types;
    qeb43vm::GetParameterTypes(image, f.name, types);
    qeb43vm::GetParameter(image, f.name, 1);
  }
  for (int32_t i = 0; i < static_cast<int32_t>(image.GetMessages().size()); ++i)
    image.GetMessageText(i);
  for (int32_t i = 0; i < image.GetStringCount(); ++i)
    image.GetStringConstant(i);
  for (const qeb43vm::SVariable& g : image.GetGlobals())
    g.type.ToText();
  return 0;
}
