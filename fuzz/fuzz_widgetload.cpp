// A widget's record in the parts data (what follows the parts model of a
// parts of type 0 to 15).  Input: the widget type code (int32, little-
// endian), one byte choosing the data version (34 + byte % 12), then the
// record.
//
// Every record loads or fails without a crash; a record that loaded saves to
// a form that loads back at the current version and saves to the same bytes,
// and dumps to text the EX text reader reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fileimage.h"
#include "exdata/exfile.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"

namespace {

// The widget's view of a new parts, or null.
partsengine::CGUIView* WidgetViewOf(partsengine::CPartsListTable& registry, int32_t number, int32_t type) {
  partsengine::CGUIView* view = registry.GetOrCreateComponent(number)->GetTypedView(type);
  return view != nullptr && view->GetViewType() == type ? view : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > (64u << 10))
    return 0;
  const int32_t type =
      int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  if (!partsengine::IsWidgetType(type))
    return 0;
  const int32_t version = 34 + data[4] % 12;
  partsengine::CPartsListTable registry(nullptr, nullptr);
  partsengine::CGUIView* view = WidgetViewOf(registry, 1, type);
  if (view == nullptr)
    std::abort();
  fileimage::CFileImageAnalyser reader(data + 5, size - 5);
  if (!view->Load(version, reader))
    return 0;
  fileimage::CFileImageMaker saved;
  if (!view->Save(saved))
    std::abort();
  partsengine::CGUIView* reloaded = WidgetViewOf(registry, 2, type);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  if (reloaded == nullptr || !reloaded->Load(partsengine::kPartsDataVersion, again) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded->Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();
  int32_t width = 0, height = 0;
  view->GetSize(width, height, 1);
  const std::string root = "W\r\n";
  std::string text = root;
  view->Dump(partsengine::kDumpNestUnit, text, [](int32_t) { return std::string(); });
  if (exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size()).IsNull())
    std::abort();
  return 0;
}
