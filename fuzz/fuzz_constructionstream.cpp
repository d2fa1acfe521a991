// The construction sprite's save stream.  Input: one byte choosing the parts
// data version (34 + byte % 12), then the stream.  The sprite has no worker,
// so loading reads the program without running it.
//
// Every stream loads or fails without a crash and without reserving memory
// from a count; a stream that loaded saves to a form that loads back at the
// newest version and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fileimage.h"
#include "base/interfaceptr.h"
#include "parts/construction/constructionsprite.h"
#include "parts/construction/constructionstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int32_t version = 34 + data[0] % 12;
  fileimage::CFileImageAnalyser reader(data + 1, size - 1);
  common::CInterfacePtr<partsengine::CConstructionSprite> sprite(new partsengine::CConstructionSprite(nullptr),
                                                                 common::AdoptRef);
  if (!sprite->Load(version, reader, false))
    return 0;
  fileimage::CFileImageMaker saved;
  sprite->Save(saved);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  common::CInterfacePtr<partsengine::CConstructionSprite> reloaded(new partsengine::CConstructionSprite(nullptr),
                                                                   common::AdoptRef);
  if (!reloaded->Load(partsengine::kConstructionStreamVersion, again, true) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded->Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();
  std::string text;
  sprite->Dump("", text);
  return 0;
}
