// The parts model's binary block.  Input: one byte choosing the parts data
// version (34 to 45), then the block.  Any block loads or fails without a
// crash and without reserving memory from its child count; a block that
// loaded saves to a form that loads back and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/fileimage.h"
#include "parts/core/model.h"
#include "parts/core/partsnumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  partsengine::SetDebugNamesEnabled(true);
  const int32_t version = 34 + data[0] % 12;
  fileimage::CFileImageAnalyser reader(data + 1, size - 1);
  partsengine::CGUIModel model;
  if (!model.Load(version, reader))
    return 0;
  fileimage::CFileImageMaker saved;
  model.Save(saved);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  partsengine::CGUIModel reloaded;
  if (!reloaded.Load(partsengine::kPartsDataVersion, again) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded.Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();
  return 0;
}
