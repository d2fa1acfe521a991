// Seeds of the widget records: a button saved by its view and written by the
// tests' record writer at the versions around the one-byte text position,
// and a placeholder widget's empty record.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "tests/support/buttonrecordwriter.h"

namespace {

// The type code, the version byte of fuzz_widgetload (34 + byte % 12), then
// the record.
fuzzseeds::Bytes WidgetInput(int32_t type, int32_t version, const fuzzseeds::Bytes& record) {
  fuzzseeds::Bytes input{uint8_t(type), uint8_t(type >> 8), uint8_t(type >> 16), uint8_t(type >> 24),
                         uint8_t(version - 34)};
  input.insert(input.end(), record.begin(), record.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(widgetload) {
  partsengine::CPartsListTable registry(nullptr, nullptr);
  auto parts = registry.GetOrCreateComponent(1);
  auto* button = static_cast<partsengine::CGUIButtonView*>(parts->GetTypedView(partsengine::kPartsTypeButton));
  button->Model().SetCGName("button");
  button->Model().SetText("OK");
  button->Model().SetTextPosition(9);
  fileimage::CFileImageMaker saved;
  button->Save(saved);
  Add("saved button", WidgetInput(partsengine::kPartsTypeButton, partsengine::kPartsDataVersion, saved.GetBytes()));

  buttonrecordwriter::SButtonRecord record;
  record.flatName = "flat";
  record.text = "A\nB";
  for (int32_t version : {38, 39}) {
    Add("written button " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeButton, version, buttonrecordwriter::WriteButtonRecord(version, record)));
  }
  Add("check box", WidgetInput(partsengine::kPartsTypeCheckBox, partsengine::kPartsDataVersion, {}));
}
