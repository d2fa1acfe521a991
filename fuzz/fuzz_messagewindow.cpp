// A message window's data: its record in the parts data and its EX text.
// Input: one byte choosing the form (even: record, odd: EX text), one byte
// choosing the record's data version (34 + byte % 12), then the record or
// the Shift-JIS text whose group "W" holds the window's keys.
//
// Every input loads or fails without a crash.  A window that loaded saves to
// a form that loads back at the current version and saves to the same
// bytes, its dump is read again, and an update and the view's own operations
// run on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exfile.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/messagewindow.h"
#include "parts/surface/drawstate.h"

namespace {

partsengine::CGUIMessageWindowView* MessageWindowOf(partsengine::CPartsListTable& registry, int32_t number) {
  partsengine::CGUIView* view =
      registry.GetOrCreateComponent(number)->GetTypedView(partsengine::kPartsTypeMessageWindow);
  if (view == nullptr || view->GetViewType() != partsengine::kPartsTypeMessageWindow)
    std::abort();
  return static_cast<partsengine::CGUIMessageWindowView*>(view);
}

std::vector<uint8_t> SavedMessageWindow(const partsengine::CGUIMessageWindowView& view) {
  fileimage::CFileImageMaker saved;
  if (!view.Save(saved))
    std::abort();
  return saved.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (64u << 10))
    return 0;
  const bool text = (data[0] & 1) != 0;
  const int32_t version = 34 + data[1] % 12;
  partsengine::CPartsListTable registry(nullptr, nullptr);
  partsengine::CGUIMessageWindowView* window = MessageWindowOf(registry, 1);
  if (text) {
    const common::CInterfacePtr<IEXReader> tree = exfile::CreateTextEXReader(data + 2, size - 2);
    if (!tree || !window->ReadEX(partsengine::kPartsDataVersion, 4, common::CEXTreeReader(tree->GetNode("W")), {}))
      return 0;
  } else {
    fileimage::CFileImageAnalyser reader(data + 2, size - 2);
    if (!window->Load(version, reader))
      return 0;
  }
  const std::vector<uint8_t> saved = SavedMessageWindow(*window);
  partsengine::CGUIMessageWindowView* reloaded = MessageWindowOf(registry, 2);
  fileimage::CFileImageAnalyser again(saved.data(), saved.size());
  if (!reloaded->Load(partsengine::kPartsDataVersion, again) || !again.IsAtEnd() ||
      SavedMessageWindow(*reloaded) != saved)
    std::abort();

  std::string dump = "W\r\n";
  window->Dump("*\t", dump, [](int32_t) { return std::string(); });
  const common::CInterfacePtr<IEXReader> dumped =
      exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(dump.data()), dump.size());
  partsengine::CGUIMessageWindowView* read = MessageWindowOf(registry, 3);
  // Floats print with six decimals and texts lose what the EX text cannot
  // carry (carriage returns, a lone lead byte at the end), so the dump need
  // not read back to the same record.
  if (dumped && !read->ReadEX(partsengine::kPartsDataVersion, 4, common::CEXTreeReader(dumped->GetNode("W")), {}))
    std::abort();

  partsengine::SPartsDrawState state;
  state.windowBrightnessRate = 0.5f;
  state.windowAlphaRate = 0.5f;
  window->Update(16, state, 0, 0);
  window->SetMessage("next", 2, "scene", 1, 1);
  window->Update(16, state, 0, 0);
  window->IsTextDisplayFinished();
  window->IsFlatFrameReached();
  window->RestartFlat();
  window->SeekFlatToEnd();
  int32_t width = 0, height = 0;
  window->GetSize(width, height, 1);
  return 0;
}
