// The event message list reader.  Input: one byte choosing the parts data
// version (34 to 45), then one saved list.  Any list loads or fails without
// a crash and without reserving memory from its counts; a list that loaded
// saves to a form that loads back and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/fileimage.h"
#include "parts/core/messagelist.h"
#include "parts/core/partsnumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int32_t version = 34 + data[0] % 12;
  fileimage::CFileImageAnalyser reader(data + 1, size - 1);
  partsengine::CGUIMessageList list;
  if (!list.LoadQueue(version, reader))
    return 0;
  fileimage::CFileImageMaker saved;
  list.SaveQueue(saved);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  partsengine::CGUIMessageList reloaded;
  if (!reloaded.LoadQueue(partsengine::kPartsDataVersion, again) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded.SaveQueue(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();
  return 0;
}
