// Seeds of the widget records: a button, a check box, both kinds of scroll
// bar, a radio button box, a text box, a multi-line text box and a spin
// box saved by their views, and records written by
// the tests' record writers at the versions around the override names and
// the one-byte text position.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "tests/support/buttonrecordwriter.h"
#include "tests/support/textboxrecordwriter.h"
#include "tests/support/widgetrecordwriter.h"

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

  auto* check = static_cast<partsengine::CGUICheckBoxView*>(
      registry.GetOrCreateComponent(2)->GetTypedView(partsengine::kPartsTypeCheckBox));
  check->Model().SetOverrideCheckedCGName("tick");
  check->Model().SetText("Yes");
  check->SetChecked(true);
  fileimage::CFileImageMaker savedCheck;
  check->Save(savedCheck);
  Add("saved check box",
      WidgetInput(partsengine::kPartsTypeCheckBox, partsengine::kPartsDataVersion, savedCheck.GetBytes()));
  widgetrecordwriter::SCheckBoxRecord checkRecord;
  checkRecord.cgName = "box";
  checkRecord.overrideFlatName = "f";
  checkRecord.text = "A\nB";
  checkRecord.buttonMode = 1;
  for (int32_t version : {36, 37, 38, 39}) {
    Add("written check box " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeCheckBox, version,
                    widgetrecordwriter::WriteCheckBoxRecord(version, checkRecord)));
  }

  for (int32_t type : {partsengine::kPartsTypeVScrollbar, partsengine::kPartsTypeHScrollbar}) {
    auto* bar = static_cast<partsengine::CGUIScrollbarView*>(
        registry.GetOrCreateComponent(3 + type)->GetTypedView(type));
    bar->SetDisplay(10);
    bar->Model().SetScrollRate(0.5f);
    bar->Model().SetCGName("bar");
    bar->Model().SetTotalLink(7);
    fileimage::CFileImageMaker savedBar;
    bar->Save(savedBar);
    Add("saved scroll bar " + std::to_string(type),
        WidgetInput(type, partsengine::kPartsDataVersion, savedBar.GetBytes()));
  }
  widgetrecordwriter::SScrollbarRecord barRecord;
  barRecord.cgNames[0] = "cg";
  barRecord.cgNames[2] = "next";
  barRecord.flatNames[4] = "back";
  barRecord.total = 0;
  barRecord.display = -40;
  for (int32_t version : {36, 37}) {
    Add("written scroll bar " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeVScrollbar, version,
                    widgetrecordwriter::WriteScrollbarRecord(version, barRecord)));
  }

  Add("radio button box",
      WidgetInput(partsengine::kPartsTypeRadioButtonBox, partsengine::kPartsDataVersion,
                  widgetrecordwriter::WriteRadioButtonBoxRecord(3, {5, 7, 5})));

  // The text boxes and the spin box, saved by their views.
  auto* textBox = static_cast<partsengine::CGUITextBoxView*>(
      registry.GetOrCreateComponent(20)->GetTypedView(partsengine::kPartsTypeTextBox));
  textBox->Model().SetText("abc\x82\xA0");
  textBox->Model().SetMaxChars(4);
  textBox->Model().SetCGName("frame");
  fileimage::CFileImageMaker savedTextBox;
  textBox->Save(savedTextBox);
  Add("saved text box",
      WidgetInput(partsengine::kPartsTypeTextBox, partsengine::kPartsDataVersion, savedTextBox.GetBytes()));
  auto* memo = static_cast<partsengine::CGUIMultiTextBoxView*>(
      registry.GetOrCreateComponent(21)->GetTypedView(partsengine::kPartsTypeMultiTextBox));
  memo->Model().SetText("a\nbb\n\x82\xA0");
  memo->Model().SetScrollPos(40, 7);
  memo->Model().SetScrollbarShown(1, false);
  memo->Model().SetCGName("memo");
  memo->Model().SetPadding(1, 2, 3, 4);
  fileimage::CFileImageMaker savedMemo;
  memo->Save(savedMemo);
  Add("saved multi-line text box",
      WidgetInput(partsengine::kPartsTypeMultiTextBox, partsengine::kPartsDataVersion, savedMemo.GetBytes()));
  auto* spin = static_cast<partsengine::CGUISpinBoxView*>(
      registry.GetOrCreateComponent(22)->GetTypedView(partsengine::kPartsTypeSpinBox));
  spin->Model().SetMinimum(-5.0f);
  spin->Model().SetMaximum(5.0f);
  spin->Model().SetDecimals(2);
  spin->Model().SetValue(1.25f);
  spin->Model().SetCGName("spin");
  fileimage::CFileImageMaker savedSpin;
  spin->Save(savedSpin);
  Add("saved spin box",
      WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion, savedSpin.GetBytes()));

  textboxrecordwriter::STextBoxRecord boxRecord;
  boxRecord.text = "abcdef";
  boxRecord.maxChars = 3;
  boxRecord.readOnly = 2;
  Add("written text box", WidgetInput(partsengine::kPartsTypeTextBox, partsengine::kPartsDataVersion,
                                      textboxrecordwriter::WriteTextBoxRecord(boxRecord)));
  textboxrecordwriter::SMultiTextBoxRecord memoRecord;
  memoRecord.text = "a\n\nb";
  memoRecord.scrollPos[0] = -3;
  memoRecord.padding[0] = 300;
  Add("written multi-line text box",
      WidgetInput(partsengine::kPartsTypeMultiTextBox, partsengine::kPartsDataVersion,
                  textboxrecordwriter::WriteMultiTextBoxRecord(memoRecord)));
  textboxrecordwriter::SSpinBoxRecord spinRecord;
  spinRecord.minimum = 5.0f;
  spinRecord.maximum = 1.0f;
  spinRecord.decimals = -1;
  Add("written spin box", WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion,
                                      textboxrecordwriter::WriteSpinBoxRecord(spinRecord)));
}
