// The debug-information reader on arbitrary input.  The first byte picks
// the form: odd, the rest is a whole ".DebugA" file; even, the rest is a
// body of the version the byte names, compressed and given a sound header,
// so mutations reach the record readers instead of dying in zlib.  A loaded
// file is then walked through every query.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devtools/debugfile/debugfile.h"
#include "tests/support/debugawriter.h"

namespace {

void WalkType(const qeb43vm::IDebugFileObjType* type, int depth) {
  if (!type || depth > debugfile::kMaxTypeDepth + 2)
    return;
  (void)type->GetType();
  (void)type->GetTypeName();
  for (int32_t i = 0; i <= type->GetSubTypeCount(); ++i)
    WalkType(type->GetSubType(i), depth + 1);
}

void Walk(debugfile::CDebugFile& file) {
  for (int32_t i = -1; i <= file.GetFunctionCount(); ++i)
    if (IDebugFileFunction* function = file.GetFunction(i))
      (void)file.FindFunction(function->GetName());
  for (int32_t i = -1; i <= file.GetStructCount(); ++i)
    if (IDebugFileStruct* record = file.GetStruct(i))
      for (int32_t m = -1; m <= record->GetMethodCount(); ++m)
        (void)record->GetMethod(m);
  for (int32_t f = -1; f <= file.GetSourceFileCount(); ++f) {
    (void)file.GetSourceFileName(f);
    if (IMemory* text = file.GetSourceText(f))
      (void)text->GetData()[text->GetSize() - 1];
    for (int32_t v = -1; v <= file.GetVarSourceCount(f); ++v)
      if (IDebugFileVarSource* variable = file.GetVarSource(f, v))
        WalkType(variable->GetType(), 0);
    for (int32_t line = -1; line < 64; ++line) {
      uint32_t address = 0;
      if (file.GetAddressOfLine(f, line, address)) {
        int32_t fileIndex = 0;
        int32_t lineIndex = 0;
        (void)file.FindLineByAddress(fileIndex, lineIndex, address);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  debugfile::CDebugFile file;
  bool loaded = false;
  if (data[0] & 1) {
    loaded = file.LoadFromMemory(data + 1, size - 1);
  } else {
    static const int32_t kVersions[] = {3, 4, 5, 6, 7};
    const int32_t version = kVersions[(data[0] >> 1) % 5];
    const debugawriter::Bytes body(data + 1, data + size);
    const debugawriter::Bytes whole = debugawriter::WrapBody(version, body);
    loaded = file.LoadFromMemory(whole.data(), whole.size());
  }
  if (loaded)
    Walk(file);
  return 0;
}
